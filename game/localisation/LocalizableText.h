// The label component of the string tables: fills the Text on its object from the table once,
// when it is created.
#pragma once

#include <string>

#include "engine/core/Component.h"

namespace Quillmoor::Utils {

class LocalizableText : public Engine::Component {
public:
    // The key of the label's text; set by the scene.
    std::string resourceKey;
    // Put in for "{0}" when not empty.
    std::string parameter;

    // Fills the label again from the table now in use (after the player changed the language).
    void Refresh() { filled_ = Fill(false); }

protected:
    void Awake() override;
    // Only when Awake found no Text yet (a label built by code that adds its Text afterwards).
    void Start() override;

private:
    bool Fill(bool complain);
    bool filled_ = false;
};

}  // namespace Quillmoor::Utils
