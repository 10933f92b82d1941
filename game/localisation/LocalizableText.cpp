// Fills the label on the same object from the string table, once.
#include "game/localisation/LocalizableText.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/ui/Text.h"
#include "game/localisation/LocalizedStringHelper.h"

namespace Quillmoor::Utils {

void LocalizableText::Awake() { filled_ = Fill(false); }

void LocalizableText::Start() {
    if (!filled_) filled_ = Fill(true);
}

bool LocalizableText::Fill(bool complain) {
    auto* label = gameObject().GetComponent<Engine::Text>();
    if (label == nullptr) {
        if (complain)
            Engine::Log::Warning("LocalizableText on " + gameObject().name() + " has no Text to fill (key " +
                                 resourceKey + ")");
        return false;
    }
    // Added outside a scene's build, the part wakes before its key is set: wait for Start.
    if (resourceKey.empty()) {
        if (complain) Engine::Log::Warning("LocalizableText on " + gameObject().name() + " has no key");
        return false;
    }
    std::string text = LocalizedStringHelper::Instance().LocalizedString(resourceKey, resourceKey);
    if (!parameter.empty()) text = LocalizedStringHelper::Format(text, parameter);
    label->text = text;
    return true;
}

}  // namespace Quillmoor::Utils
