/*
 * Builds UI objects in layers and animates dialogs. Box makes a placed rectangle, Picture and
 * Label add an image or text to it, the buttons are made from those, and MakeDialog nests a panel
 * inside a dimmed backdrop. PopUp and PopDown depend on that nesting, as they find the backdrop
 * through the panel's parent. They only animate and do not switch objects on or off, so the caller
 * activates the dialog before PopUp and hides it in PopDown's callback. With reduced motion the
 * backdrop's alpha is animated in place of the panel's scale.
 */
#include "game/screens/ScreenPieces.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/PicturesAhead.h"
#include "engine/tween/Tween.h"
#include "game/localisation/LocalizableText.h"
#include "game/localisation/LocalizedStringHelper.h"
#include "game/screens/LoadingController.h"
#include "game/screens/LoadingPanelView.h"
#include "game/progress/PlayerSettings.h"

using namespace Engine;

namespace ScreenPieces {

namespace {
Sprite UiSprite(const std::string& resource) { return {resource, {1, 1}}; }
}  // namespace

GameObject& MakeCanvas(const std::string& name, int sortingOrder, bool front) {
    GameObject& go = GameObject::CreateUI(name);
    auto& canvas = go.AddComponent<Engine::Canvas>();
    canvas.sortingOrder = sortingOrder;
    canvas.inFrontOfWorld = front;
    canvas.referenceResolution = {1080, 1920};
    return go;
}

// With the anchors on opposite corners, a zero sizeDelta means exactly the parent's size, so this
// discards the position and size that Box had set.
void Stretch(GameObject& go) {
    RectTransform& rt = go.rectTransform();
    rt.anchorMin = {0, 0};
    rt.anchorMax = {1, 1};
    rt.pivot = {0.5f, 0.5f};
    rt.anchoredPosition = {};
    rt.sizeDelta = {};
}

// Both anchors share one point, so sizeDelta is the size itself: Top with at = {0, -110} puts the
// centre 110 units below the parent's top edge.
GameObject& Box(const std::string& name, Transform* parent, Vec2 anchor, Vec2 at, Vec2 size) {
    GameObject& go = GameObject::CreateUI(name, parent);
    RectTransform& rt = go.rectTransform();
    rt.anchorMin = anchor;
    rt.anchorMax = anchor;
    rt.pivot = {0.5f, 0.5f};
    rt.anchoredPosition = at;
    rt.sizeDelta = size;
    return go;
}

Image& Picture(const std::string& name, Transform* parent, const std::string& sprite, Vec2 anchor, Vec2 at, Vec2 size,
               bool catches) {
    GameObject& go = Box(name, parent, anchor, at, size);
    auto& image = go.AddComponent<Image>();
    // Without a sprite name the image stays a plain area for its colour, as the dialog backdrop
    // and the loading fade use it.
    if (!sprite.empty()) image.sprite = UiSprite(sprite);
    image.raycastTarget = catches;
    return image;
}

Text& Label(const std::string& name, Transform* parent, const std::string& key, Vec2 anchor, Vec2 at, Vec2 size,
            int fontSize, TextAnchor align) {
    GameObject& go = Box(name, parent, anchor, at, size);
    auto& text = go.AddComponent<Text>();
    text.fontSize = fontSize;
    text.alignment = align;
    text.raycastTarget = false;
    // The key stays on the object as well, so that the label can be refreshed after a language
    // change.
    if (!key.empty()) {
        text.text = Quillmoor::Utils::LocalizedStringHelper::Instance().LocalizedString(key, key);
        go.AddComponent<Quillmoor::Utils::LocalizableText>().resourceKey = key;
    }
    return text;
}

Button& IconButton(const std::string& name, Transform* parent, const std::string& icon, Vec2 anchor, Vec2 at, Vec2 size,
                   std::function<void()> onClick) {
    Image& image = Picture(name, parent, icon, anchor, at, size, true);
    auto& button = image.gameObject().AddComponent<Button>();
    button.transition = Selectable::Transition::SpriteSwap;
    // "Sprites/UI/IconPause" swaps to "Sprites/UI/IconPause_pressed" while held.
    button.spriteState.pressedSprite = UiSprite(icon + "_pressed");
    button.onClick.AddListener(std::move(onClick));
    return button;
}

Button& TextButton(const std::string& name, Transform* parent, const std::string& captionKey, Vec2 anchor, Vec2 at,
                   Vec2 size, std::function<void()> onClick, bool alt) {
    Button& button = IconButton(name, parent, alt ? "Sprites/UI/ButtonAlt" : "Sprites/UI/Button", anchor, at, size,
                                std::move(onClick));
    // The caption's object is named after the button plus "Label"; UIPlayerSettings::Build looks
    // it up by that name.
    Text& caption = Label(name + "Label", &button.transform(), captionKey, Centre, {}, size, 52);
    // Ink on the orange and teal of the kit: white on them stays under 2:1.
    caption.color = {0.141f, 0.106f, 0.227f, 1};
    return button;
}

Dialog MakeDialog(const std::string& name, Transform* parent, const std::string& titleKey, Vec2 panelSize) {
    Dialog d;
    Image& dim = Picture(name, parent, "", Centre, {}, {}, true);
    Stretch(dim.gameObject());
    dim.color = {0, 0, 0, 0.6f};
    d.root = &dim.gameObject();
    Image& panel =
        Picture(name + "Panel", &dim.transform(), "Sprites/UI/DialogPanel", Centre, {0, 40}, panelSize, true);
    d.panel = &panel.gameObject();
    // A 900 wide panel leaves 780 for the title, 60 free on each side.
    Text& title = Label(name + "Title", &panel.transform(), titleKey, Top, {0, -110}, {panelSize.x - 120, 120}, 72);
    title.color = {0.22f, 0.16f, 0.1f, 1};
    d.root->SetActive(false);
    return d;
}

namespace {
// The dimmed backdrop a panel of MakeDialog sits on.
Image* Backdrop(GameObject* panel) {
    Transform* parent = panel->transform().parent();
    return parent != nullptr ? parent->gameObject().GetComponent<Image>() : nullptr;
}
// The same alpha that MakeDialog gives the backdrop; PopUp and PopDown write this one over it.
constexpr float kBackdropAlpha = 0.6f;

// Runs done at once when the panel has no backdrop, so that an opening or closing still completes.
void FadeBackdrop(GameObject* panel, float from, float to, std::function<void()> done) {
    Image* dim = Backdrop(panel);
    if (dim == nullptr) {
        if (done) done();
        return;
    }
    // An earlier fade still running would write the same alpha, so it is ended first.
    Tweens::Kill(dim);
    dim->color.a = from;
    // The tween can outlive the image; the Ref then gives null and the setter does nothing.
    Ref<Image> ref(dim);
    Tweens::Float(
        dim, [ref] { return ref ? ref->color.a : 0.f; },
        [ref](const float& a) {
            if (Image* i = ref.Get()) i->color.a = a;
        },
        to, 0.3f)
        ->OnComplete([done] {
            if (done) done();
        });
}
}  // namespace

void PopUp(GameObject* panel, std::function<void()> onOpened) {
    // Without a panel the callback still runs, at once, so a caller waiting for it is not left
    // busy.
    if (panel == nullptr) {
        if (onOpened) onOpened();
        return;
    }
    Tweens::Kill(panel);
    if (PlayerSettings::ReducedMotion()) {
        // The scaling in PopDown leaves the panel at 0, so full size must be set here.
        panel->transform().localScale = {1, 1, 1};
        FadeBackdrop(panel, 0, kBackdropAlpha, std::move(onOpened));
        return;
    }
    // A fade may have left another alpha, and the scaling below does not touch it.
    if (Image* dim = Backdrop(panel)) dim->color.a = kBackdropAlpha;
    // Its pictures are made once, for where it comes to rest, while it grows.
    panel->transform().localScale = {1, 1, 1};
    AskPicturesAhead(*panel);
    panel->transform().localScale = {0, 0, 1};
    Ref<GameObject> ref(panel);
    // onOpened runs after both steps, 0.3 s in all, and not at all if the panel is gone when the
    // first one ends.
    Tweens::Scale(panel->transform(), Vec3{1.1f, 1.1f, 1}, 0.2f)->OnComplete([ref, onOpened] {
        GameObject* p = ref.Get();
        if (p == nullptr) return;
        Tweens::Scale(p->transform(), Vec3{1, 1, 1}, 0.1f)->OnComplete([onOpened] {
            if (onOpened) onOpened();
        });
    });
}

void PopDown(GameObject* panel, std::function<void()> onClosed) {
    if (panel == nullptr) {
        if (onClosed) onClosed();
        return;
    }
    Tweens::Kill(panel);
    if (PlayerSettings::ReducedMotion()) {
        Ref<GameObject> ref(panel);
        FadeBackdrop(panel, kBackdropAlpha, 0, [ref, onClosed] {
            // The backdrop is dark again for the next opening, whichever way it opens.
            if (GameObject* p = ref.Get())
                if (Image* dim = Backdrop(p)) dim->color.a = kBackdropAlpha;
            // Runs in the same call that restored the alpha, so a caller that hides the dialog
            // here leaves no frame with the backdrop dark again.
            if (onClosed) onClosed();
        });
        return;
    }
    Ref<GameObject> ref(panel);
    Tweens::Scale(panel->transform(), Vec3{1.1f, 1.1f, 1}, 0.1f)->OnComplete([ref, onClosed] {
        GameObject* p = ref.Get();
        if (p == nullptr) return;
        Tweens::Scale(p->transform(), Vec3{0, 0, 1}, 0.2f)->OnComplete([onClosed] {
            if (onClosed) onClosed();
        });
    });
}

Quillmoor::Controllers::LoadingController& LoadingOverlay() {
    GameObject& canvas = MakeCanvas("LoadingCanvas", 1000);
    Image& panel = Picture("LoadingPanel", &canvas.transform(), "Sprites/UI/LoadingPanel", Centre, {}, {}, true);
    Stretch(panel.gameObject());
    auto& view = panel.gameObject().AddComponent<Quillmoor::View::LoadingPanelView>();
    Image& spinner =
        Picture("LoadingSpinner", &panel.transform(), "Sprites/UI/LoadingSpinner", Centre, {0, -200}, {160, 160});
    (void)spinner;
    Image& fade = Picture("LoadingFade", &canvas.transform(), "", Centre, {}, {});
    Stretch(fade.gameObject());
    fade.color = Quillmoor::Controllers::LoadingController::ClearColor;
    auto& controller = canvas.AddComponent<Quillmoor::Controllers::LoadingController>();
    controller.loadingPanelView = Ref<Quillmoor::View::LoadingPanelView>(&view);
    controller.fadeImage = Ref<Image>(&fade);
    // Hidden once the controller has its references; the spinner is the panel's child and goes
    // with it, while the fade image stays active beside it.
    panel.gameObject().SetActive(false);
    return controller;
}

}  // namespace ScreenPieces
