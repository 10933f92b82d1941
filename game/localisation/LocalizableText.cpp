#include "game/localisation/LocalizableText.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/ui/Text.h"
#include "game/localisation/LocalizedStringHelper.h"

namespace Quillmoor::Utils {

void LocalizableText::Awake() {
    std::string text = LocalizedStringHelper::Instance().LocalizedString(resourceKey, resourceKey);
    if (!parameter.empty()) text = LocalizedStringHelper::Format(text, parameter);
    auto* label = gameObject().GetComponent<Engine::Text>();
    if (label == nullptr) {
        Engine::Log::Warning("LocalizableText on " + gameObject().name() + " has no Text to fill (key " + resourceKey + ")");
        return;
    }
    label->text = text;
}

}  // namespace Quillmoor::Utils
