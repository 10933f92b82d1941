#include "game/screens/ProgressNotice.h"

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/World.h"
#include "engine/platform/PreferenceStore.h"
#include "engine/ui/Image.h"
#include "game/screens/ScreenPieces.h"

using namespace Engine;
using namespace ScreenPieces;

namespace Quillmoor::View {

namespace {
bool StoreSaves() {
    PreferenceStore* prefs = Runtime::Current().prefs;
    return prefs == nullptr || prefs->SavesProgress();
}
}  // namespace

void ProgressNotice::Ensure() {
    if (CurrentWorld().FindObjectOfType<ProgressNotice>(true) != nullptr) return;
    // Above the loading overlay, so it stays readable through screen changes.
    GameObject& canvas = MakeCanvas("ProgressNoticeCanvas", 1000);
    auto& notice = canvas.AddComponent<ProgressNotice>();
    GameObject& strip = Box("ProgressNoticeStrip", &canvas.transform(), Bottom, {0, 28}, {0, 56});
    strip.rectTransform().anchorMin = {0, 0};
    strip.rectTransform().anchorMax = {1, 0};
    auto& back = strip.AddComponent<Image>();
    back.color = {0, 0, 0, 0.7f};
    back.raycastTarget = false;
    Text& label = Label(LabelName, &strip.transform(), TextKey, Centre, {}, {1040, 56}, 34);
    label.color = Color::White();
    notice.strip = Ref<GameObject>(&strip);
    strip.SetActive(!StoreSaves());
    // Last, so that the pieces made above go along with it.
    canvas.DontDestroyOnLoad();
}

std::string ProgressNotice::Shown() {
    const GameObject* label = CurrentWorld().FindObject(LabelName);
    const Text* text = label != nullptr ? label->GetComponent<Text>() : nullptr;
    return text != nullptr ? text->text : std::string();
}

void ProgressNotice::Update() {
    // The store can come back on a later write, and the notice goes with it.
    if (GameObject* s = strip.Get(); s != nullptr && s->activeSelf() == StoreSaves()) s->SetActive(!StoreSaves());
}

}  // namespace Quillmoor::View
