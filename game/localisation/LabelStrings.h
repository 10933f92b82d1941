// The table strings that code puts into a label (the label's own key, if any, aside), and the
// whole text the label shows for each: what a check needs to lay every string out in the label
// that shows it.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "game/localisation/LocalizedStringHelper.h"

namespace Quillmoor::Utils {

class LabelStrings : public Engine::Component {
public:
    std::vector<std::string> keys;
    // The label's text when it shows `key`; none: the table's text with "{0}" filled by `sample`.
    std::function<std::string(const std::string& key)> compose;
    std::string sample = "240";

    std::string Compose(const std::string& key) const {
        if (compose) return compose(key);
        return LocalizedStringHelper::Format(LocalizedStringHelper::Instance().LocalizedString(key, key), sample);
    }
};

}  // namespace Quillmoor::Utils
