// The settings dialog's controls and what each of them changes.
#include "game/screens/UIPlayerSettings.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/World.h"
#include "engine/platform/Application.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "game/audio/SoundsController.h"
#include "game/localisation/LabelStrings.h"
#include "game/localisation/LocalizableText.h"
#include "game/localisation/LocalizedStringHelper.h"
#include "game/localisation/SystemLanguage.h"
#include "game/play/GameController.h"
#include "game/progress/LoadSaveManager.h"
#include "game/progress/PlayerSettings.h"
#include "game/screens/BackgroundEffectsController.h"
#include "game/screens/ScreenPieces.h"

using namespace Engine;
using namespace ScreenPieces;
using Quillmoor::Utils::LocalizedStringHelper;

namespace {

void PlayClick() {
    if (SoundsController* s = SoundsController::controller.Get()) s->PlaySound(SoundsController::SoundType::Click);
}

std::string Tr(const char* key) { return LocalizedStringHelper::Instance().LocalizedString(key, key); }

std::string OnOff(bool on) { return Tr(on ? "Common.On" : "Common.Off"); }

Application* App() {
    Runtime* rt = Runtime::TryCurrent();
    return rt != nullptr ? rt->app : nullptr;
}

const Color kInk = {0.22f, 0.16f, 0.1f, 1};

}  // namespace

// The first name of a pair is compared with LanguageName() and saved as the setting, the second is
// what the player reads. The order of the list is the order in which the arrow buttons step.
const std::vector<std::pair<std::string, std::string>>& UIPlayerSettings::Languages() {
    static const std::vector<std::pair<std::string, std::string>> names = {
        {"English", "English"},  {"German", "Deutsch"},       {"French", "Français"},  {"Spanish", "Español"},
        {"Italian", "Italiano"}, {"Portuguese", "Português"}, {"Polish", "Polski"},    {"Turkish", "Türkçe"},
        {"Russian", "Русский"},  {"Ukrainian", "Українська"}, {"Dutch", "Nederlands"}, {"Swedish", "Svenska"},
        {"Czech", "Čeština"},    {"Greek", "Ελληνικά"}};
    return names;
}

// Build puts this component on the dialog's root, so the root's active flag is the open state; it
// stays true until the closing animation has ended.
bool UIPlayerSettings::IsOpen() const { return gameObject().activeSelf(); }

bool UIPlayerSettings::IsConfirmOpen() const {
    const GameObject* c = resetConfirm.Get();
    return c != nullptr && c->activeSelf();
}

// A call while an animation runs, or while the dialog is already open, plays the click and does
// nothing else. Activation comes before PopUp, since PopUp only animates.
void UIPlayerSettings::Open() {
    PlayClick();
    if (busy_ || IsOpen()) return;
    // Taken before the focus moves to the slider, so that Close can give it back.
    returnFocus_ = Ref<Selectable>(EventSystem::Current().focused());
    gameObject().SetActive(true);
    Refresh();
    // Set before PopUp, because without a panel the callback runs inside that call; set
    // afterwards, busy_ would then stay true and block Open and Close.
    busy_ = true;
    // Keys and the pad work the dialog from its first control on.
    if (Slider* first = musicSlider.Get()) EventSystem::Current().SetFocus(first);
    // The dialog may be destroyed before the animation ends, so the callback holds a Ref and not
    // this.
    Ref<UIPlayerSettings> self(this);
    PopUp(panel.Get(), [self] {
        UIPlayerSettings* s = self.Get();
        if (s == nullptr) return;
        s->busy_ = false;
        // Again, as a control shrunk to nothing by the pop-up may have lost it.
        if (EventSystem::Current().focused() == nullptr)
            Focus(s->musicSlider.Get() ? &s->musicSlider->gameObject() : nullptr);
    });
}

// Plays the closing animation first and hides the root in its callback; until then busy_ turns
// away a second call.
void UIPlayerSettings::Close() {
    PlayClick();
    if (busy_ || !IsOpen()) return;
    busy_ = true;
    Ref<UIPlayerSettings> self(this);
    PopDown(panel.Get(), [self] {
        UIPlayerSettings* s = self.Get();
        if (s == nullptr) return;
        s->busy_ = false;
        s->gameObject().SetActive(false);
        // If that control is gone by now, the focus is not moved.
        if (Selectable* back = s->returnFocus_.Get()) EventSystem::Current().SetFocus(back);
        s->returnFocus_ = {};
        // Comes last, with the dialog hidden and busy_ false, so a handler may open it again.
        if (s->onClosed) s->onClosed();
    });
}

// Closes the innermost dialog first: with the reset question open, one Back leaves the settings
// open.
void UIPlayerSettings::Back() {
    if (IsConfirmOpen())
        CancelResetClick();
    else
        Close();
}

void UIPlayerSettings::Focus(GameObject* control) {
    if (control == nullptr) return;
    if (Selectable* s = control->GetComponent<Selectable>()) EventSystem::Current().SetFocus(s);
}

// The slider's float is rounded to the nearest whole number, 39.6 to 40, and stored before
// ApplyVolumes runs. Refresh then rewrites the caption without setting off another change.
void UIPlayerSettings::MusicChanged(float value) {
    PlayerSettings::SetMusicVolume(static_cast<int>(std::lround(value)));
    if (SoundsController* s = SoundsController::controller.Get()) s->ApplyVolumes();
    Refresh();
}

void UIPlayerSettings::EffectsChanged(float value) {
    PlayerSettings::SetEffectsVolume(static_cast<int>(std::lround(value)));
    if (SoundsController* s = SoundsController::controller.Get()) s->ApplyVolumes();
    Refresh();
}

void UIPlayerSettings::SoundClick() {
    PlayClick();
    SoundsController::ToggleStoredSound();
    if (onSoundSwitched) onSoundSwitched();
    Refresh();
}

void UIPlayerSettings::ReducedMotionClick() {
    PlayClick();
    PlayerSettings::SetReducedMotion(!PlayerSettings::ReducedMotion());
    for (auto* fx : world().FindObjectsOfType<BackgroundEffectsController>()) fx->ApplyMotionSetting();
    Refresh();
}

// The order matters: save the choice, drop the override, discard the string helper, then redraw
// the labels. Labels refreshed before the reset would still get the old language's texts.
void UIPlayerSettings::SwitchLanguage(int step) {
    PlayClick();
    const auto& all = Languages();
    const std::string current = LocalizedStringHelper::Instance().LanguageName();
    // A current language outside the list counts as the first entry, so a step forward goes to
    // German.
    int at = 0;
    for (std::size_t i = 0; i < all.size(); ++i)
        if (all[i].first == current) at = static_cast<int>(i);
    const int n = static_cast<int>(all.size());
    // Wraps both ways: with 14 languages, -1 from index 0 gives (-1 % 14 + 14) % 14 = 13, and 1
    // from index 13 gives 0. The extra + n is needed because % keeps the minus sign.
    const std::string& next = all[static_cast<std::size_t>(((at + step) % n + n) % n)].first;
    PlayerSettings::SetLanguage(next);
    // The player's choice now outranks --lang for the rest of this run; the flag wins again at
    // the next start.
    Quillmoor::Utils::SystemLanguage::SetOverride("");
    LocalizedStringHelper::ResetInstance();
    for (auto* label : world().FindObjectsOfType<Quillmoor::Utils::LocalizableText>(true)) label->Refresh();
    if (GameController* gc = GameController::instance.Get()) gc->UpdateMovesView();
    Refresh();
}

void UIPlayerSettings::NextLanguageClick() { SwitchLanguage(1); }
void UIPlayerSettings::PreviousLanguageClick() { SwitchLanguage(-1); }

void UIPlayerSettings::FullScreenClick() {
    PlayClick();
    Application* app = App();
    if (app == nullptr) return;
    // The same switch as F11.
    if (app->toggleFullscreen)
        app->fullScreen = app->toggleFullscreen();
    else
        app->fullScreen = !app->fullScreen;
    // When there is a toggle function, its return value is the state kept and saved here.
    PlayerSettings::SetFullScreen(app->fullScreen);
    Refresh();
}

// Only opens the question; the progress goes in ConfirmResetClick. The question's root is made
// active before its button takes the focus and its panel pops up.
void UIPlayerSettings::ResetProgressClick() {
    PlayClick();
    if (GameObject* c = resetConfirm.Get()) {
        c->SetActive(true);
        // Back, not yes, takes focus: a second Enter must not wipe the progress.
        Focus(resetCancelButton.Get());
        PopUp(resetConfirmPanel.Get());
    }
}

void UIPlayerSettings::ConfirmResetClick() {
    PlayClick();
    PlayerSettings::ResetProgress();
    if (GameObject* c = resetConfirm.Get()) c->SetActive(false);
    // The button that had the focus has just been hidden with the question, so the focus goes back
    // to the one that opened it.
    Focus(resetButton.Get());
}

void UIPlayerSettings::CancelResetClick() {
    PlayClick();
    if (GameObject* c = resetConfirm.Get()) c->SetActive(false);
    Focus(resetButton.Get());
}

// Reads the settings afresh from where they are stored and writes them to the controls, so
// handlers change the stored value first and call this last. Each control is checked, so one that
// is unset is skipped.
void UIPlayerSettings::Refresh() {
    const int music = PlayerSettings::MusicVolume();
    const int effects = PlayerSettings::EffectsVolume();
    // A notifying SetValue here could call MusicChanged, which calls Refresh again.
    if (Slider* s = musicSlider.Get()) s->SetValueWithoutNotify(static_cast<float>(music));
    if (Slider* s = effectsSlider.Get()) s->SetValueWithoutNotify(static_cast<float>(effects));
    if (Text* t = musicText.Get()) t->text = Tr("Settings.Music") + ": " + std::to_string(music);
    if (Text* t = effectsText.Get()) t->text = Tr("Settings.Effects") + ": " + std::to_string(effects);
    // isSounds() is 0 when the sound is on.
    if (Text* t = soundText.Get())
        t->text = Tr("Common.Sound") + ": " + OnOff(LoadSaveManager::GetInstance().isSounds() == 0);
    if (Text* t = motionText.Get())
        t->text = Tr("Settings.ReducedMotion") + ": " + OnOff(PlayerSettings::ReducedMotion());
    if (Text* t = languageText.Get()) {
        const std::string current = LocalizedStringHelper::Instance().LanguageName();
        // A language outside the list is shown by the name LanguageName() gives.
        std::string own = current;
        for (const auto& [name, ownName] : Languages())
            if (name == current) own = ownName;
        t->text = own;
    }
    Application* app = App();
    // Hidden on mobile platforms, and also without an application, as FullScreenClick could then
    // switch nothing.
    if (GameObject* b = fullScreenButton.Get()) b->SetActive(app != nullptr && !app->isMobilePlatform);
    if (Text* t = fullScreenText.Get())
        t->text = Tr("Settings.FullScreen") + ": " + OnOff(app != nullptr && app->fullScreen);
}

// Makes two hidden dialogs under one parent: the settings, with this component on the root, and
// the reset question, which has its own backdrop and can be hidden alone. Captions made with an
// empty key get their text from Refresh.
UIPlayerSettings& UIPlayerSettings::Build(Transform* parent) {
    Dialog d = MakeDialog("SettingsDialog", parent, "MainMenu.Settings", {900, 1560});
    auto& ui = d.root->AddComponent<UIPlayerSettings>();
    Ref<UIPlayerSettings> ref(&ui);
    // Makes a click handler from a member function; it holds a Ref, so a click after the component
    // is gone does nothing.
    auto on = [ref](void (UIPlayerSettings::*handler)()) {
        return [ref, handler] {
            if (UIPlayerSettings* s = ref.Get()) (s->*handler)();
        };
    };
    ui.panel = Ref<GameObject>(d.panel);
    Transform* p = &d.panel->transform();

    auto slider = [&](const std::string& name, float y, Ref<Text>& caption, void (UIPlayerSettings::*changed)(float)) {
        Text& label = Label(name + "Text", p, "", Centre, {0, y + 70}, {760, 70}, 46);
        label.color = kInk;
        caption = Ref<Text>(&label);
        auto& strings = label.gameObject().AddComponent<Quillmoor::Utils::LabelStrings>();
        // Every name but "MusicVolumeSlider" gets the effects key, so a third slider needs a case
        // of its own.
        const std::string key = name == "MusicVolumeSlider" ? "Settings.Music" : "Settings.Effects";
        strings.keys = {key};
        strings.compose = [](const std::string& k) { return Tr(k.c_str()) + ": 100"; };
        Image& track = Picture(name, p, "Sprites/UI/SliderTrack", Centre, {0, y}, {700, 56}, true);
        Image& fill = Picture(name + "Fill", &track.transform(), "Sprites/UI/ProgressFill", Centre, {}, {});
        Stretch(fill.gameObject());
        Image& handle = Picture(name + "Handle", &track.transform(), "Sprites/UI/SliderHandle", Centre, {}, {80, 80});
        auto& s = track.gameObject().AddComponent<Slider>();
        s.minValue = 0;
        s.maxValue = PlayerSettings::MaxVolume;
        s.wholeNumbers = true;
        s.fillRect = Ref<GameObject>(&fill.gameObject());
        s.handleRect = Ref<GameObject>(&handle.gameObject());
        // Added after the range is set, so setting up the slider cannot store a volume.
        s.onValueChanged.AddListener([ref, changed](float v) {
            if (UIPlayerSettings* u = ref.Get()) (u->*changed)(v);
        });
        return Ref<Slider>(&s);
    };
    ui.musicSlider = slider("MusicVolumeSlider", 500, ui.musicText, &UIPlayerSettings::MusicChanged);
    ui.effectsSlider = slider("EffectsVolumeSlider", 310, ui.effectsText, &UIPlayerSettings::EffectsChanged);

    auto wide = [&](const std::string& name, float y, void (UIPlayerSettings::*handler)(), Ref<Text>* caption,
                    const char* labelKey) {
        Button& b = TextButton(name, p, "", Centre, {0, y}, {700, 130}, on(handler), true);
        // Depends on TextButton naming the caption after the button: "FullScreenButton" has
        // "FullScreenButtonLabel".
        if (Transform* l = b.transform().Find(name + "Label")) {
            // "Sound: On": the setting's name and its state, each from the table.
            auto& strings = l->gameObject().AddComponent<Quillmoor::Utils::LabelStrings>();
            strings.keys = {labelKey, "Common.On", "Common.Off"};
            // labelKey is captured as a bare pointer, so it must outlive the button; the calls
            // below pass string literals.
            strings.compose = [labelKey](const std::string& k) {
                return Tr(labelKey) + ": " + Tr(k == "Common.Off" ? "Common.Off" : "Common.On");
            };
        }
        if (caption != nullptr)
            *caption = Ref<Text>(b.transform().Find(name + "Label")->gameObject().GetComponent<Text>());
        return &b.gameObject();
    };
    wide("SettingsSoundButton", 150, &UIPlayerSettings::SoundClick, &ui.soundText, "Common.Sound");
    wide("ReducedMotionButton", 0, &UIPlayerSettings::ReducedMotionClick, &ui.motionText, "Settings.ReducedMotion");
    Text& language = Label("LanguageText", p, "", Centre, {0, -150}, {420, 110}, 50);
    language.color = kInk;
    ui.languageText = Ref<Text>(&language);
    IconButton("LanguagePreviousButton", p, "Sprites/UI/IconBack", Centre, {-300, -150}, {120, 120},
               on(&UIPlayerSettings::PreviousLanguageClick));
    IconButton("LanguageNextButton", p, "Sprites/UI/IconNext", Centre, {300, -150}, {120, 120},
               on(&UIPlayerSettings::NextLanguageClick));
    ui.fullScreenButton = Ref<GameObject>(
        wide("FullScreenButton", -300, &UIPlayerSettings::FullScreenClick, &ui.fullScreenText, "Settings.FullScreen"));
    ui.resetButton = Ref<GameObject>(&TextButton("ResetProgressButton", p, "Settings.ResetProgress", Centre, {0, -450},
                                                 {700, 130}, on(&UIPlayerSettings::ResetProgressClick), true)
                                          .gameObject());
    TextButton("SettingsCloseButton", p, "Common.Close", Bottom, {0, 110}, {500, 140}, on(&UIPlayerSettings::Close));

    Dialog c = MakeDialog("ResetConfirmDialog", parent, "Settings.ResetProgress", {860, 760});
    Label("ResetConfirmMessage", &c.panel->transform(), "Settings.ResetConfirm", Centre, {0, 60}, {720, 260}, 46)
        .color = kInk;
    TextButton("ResetConfirmButton", &c.panel->transform(), "Settings.ResetYes", Bottom, {0, 250}, {560, 140},
               on(&UIPlayerSettings::ConfirmResetClick));
    ui.resetCancelButton =
        Ref<GameObject>(&TextButton("ResetCancelButton", &c.panel->transform(), "Common.Back", Bottom, {0, 90},
                                    {560, 130}, on(&UIPlayerSettings::CancelResetClick), true)
                             .gameObject());
    ui.resetConfirm = Ref<GameObject>(c.root);
    ui.resetConfirmPanel = Ref<GameObject>(c.panel);
    return ui;
}
