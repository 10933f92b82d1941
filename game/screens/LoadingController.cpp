/*
 * Runs the overlay's transitions as two tweens of one image's alpha: up to opaque, a change made
 * behind it, then back to clear. FadeLoadingView swaps the loading panel at the opaque moment,
 * while FlickAnimation hands that moment to its caller. Both count themselves in fades_ until the
 * second tween ends, which is what IsFading reports.
 */
#include "game/screens/LoadingController.h"

#include "engine/core/GameObject.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Image.h"
#include "game/screens/LoadingPanelView.h"

using namespace Engine;

namespace Quillmoor::Controllers {

bool LoadingController::IsLoadingPanelShown() const {
    const View::LoadingPanelView* panel = loadingPanelView.Get();
    return panel != nullptr && panel->gameObject().activeSelf();
}

void LoadingController::SetPanelShown(bool shown) {
    if (View::LoadingPanelView* panel = loadingPanelView.Get()) panel->gameObject().SetActive(shown);
}

void LoadingController::FadeTo(float alpha, bool easeIn, Callback then) {
    Image* image = fadeImage.Get();
    // Without an image the callback runs at once, inside this call, so a transition still reaches
    // its end.
    if (image == nullptr) {
        if (then) then();
        return;
    }
    // A transition has two of these tweens, so each takes half the duration: 0.15 of the default
    // 0.3 seconds.
    Tweens::Float(
        image, [image] { return image->color.a; }, [image](const float& a) { image->color.a = a; }, alpha,
        fadeAnimationDuration * 0.5f)
        ->SetEase(easeIn ? Ease::InCubic : Ease::OutCubic)
        .OnComplete(std::move(then));
}

void LoadingController::FadeInLoadingView(Callback onComplete, bool animated) {
    FadeLoadingView(true, std::move(onComplete), animated);
}

void LoadingController::FadeOutLoadingView(Callback onComplete, bool animated) {
    FadeLoadingView(false, std::move(onComplete), animated);
}

void LoadingController::FadeLoadingView(bool fadeIn, Callback onComplete, bool animated) {
    // Refreshes the panel's picture before the panel can come into view, in both directions.
    if (View::LoadingPanelView* panel = loadingPanelView.Get()) panel->OnShow();
    if (!animated) {
        SetPanelShown(fadeIn);
        if (Image* image = fadeImage.Get()) image->color = ClearColor;
        if (onComplete) onComplete();
        return;
    }
    // The panel starts in the opposite state and is switched once the image is opaque, so the swap
    // itself is not seen.
    SetPanelShown(!fadeIn);
    if (Image* image = fadeImage.Get()) image->color = ClearColor;
    ++fades_;
    Ref<LoadingController> self(this);
    FadeTo(1, true, [self, fadeIn, onComplete] {
        LoadingController* lc = self.Get();
        if (lc == nullptr) return;
        lc->SetPanelShown(fadeIn);
        lc->FadeTo(0, false, [self, onComplete] {
            // The count drops before onComplete runs, so IsFading no longer includes this fade
            // when the callback asks.
            if (LoadingController* l = self.Get()) --l->fades_;
            if (onComplete) onComplete();
        });
    });
}

void LoadingController::FlickAnimation(Callback onFadeOut, Callback onComplete) {
    SetPanelShown(false);
    if (Image* image = fadeImage.Get()) image->color = ClearColor;
    ++fades_;
    Ref<LoadingController> self(this);
    FadeTo(1, true, [self, onFadeOut, onComplete] {
        if (onFadeOut) onFadeOut();
        // Looked up after onFadeOut, since that callback may have removed this controller; in that
        // case onComplete is not called.
        LoadingController* lc = self.Get();
        if (lc == nullptr) return;
        lc->FadeTo(0, false, [self, onComplete] {
            if (LoadingController* l = self.Get()) --l->fades_;
            if (onComplete) onComplete();
        });
    });
}

void LoadingController::ShowLoadingPanelView() { SetPanelShown(!IsLoadingPanelShown()); }

}  // namespace Quillmoor::Controllers
