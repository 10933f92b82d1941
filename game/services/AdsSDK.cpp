/*
 * Keeps one ad object alive across scenes, answers ad requests with log lines and tells
 * subscribers when a rewarded video has been watched. Subscribers are reached in two ways:
 * directly from ShowRewerdedVideo(), or through onRewardedVideoFinished(). The video callbacks
 * also mute and unmute SoundsController, if there is one.
 */
#include "game/services/AdsSDK.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "game/audio/SoundsController.h"
#include "game/progress/LoadSaveManager.h"

using namespace Engine;

AdsSDK::AdsSDK() {
    // Invoke() in the paced overload looks this name up, so both strings must match; the lambda
    // picks the overload without a delay.
    DefineMethod("ShowInterstitial", [this] { ShowInterstitial(); });
}

void AdsSDK::Awake() {
    if (ads && ads.Get() != this) {
        world().Destroy(&gameObject());
        return;
    }
    ads = Ref<AdsSDK>(this);
    // With no network linked the initialisation step has nothing to do.
    gameObject().DontDestroyOnLoad();
}

void AdsSDK::OnDestroy() {
    // A duplicate destroyed in Awake() also ends here, and must not clear the reference to the
    // live instance.
    if (ads.Get() == this) ads.Reset();
}

void AdsSDK::ShowInterstitial(float wait) {
    if (activeWaitInterstitial) return;
    activeWaitInterstitial = true;
    Invoke("ShowInterstitial", wait);
}

void AdsSDK::ShowInterstitial() {
    Log::Info("Show Interstitial");
    activeWaitInterstitial = false;
}

void AdsSDK::ShowRewerdedVideo() {
    Log::Info("Show RewerdedVideo");
    LoadSaveManager::GetInstance().SetIsTutorialHint(1);
    RunRewardedFinished();
}

int AdsSDK::AddRewardedFinished(RewardedVideoDelegate callback) {
    // An empty callback still uses up an id, but is not stored, so removing that id does nothing.
    const int id = nextSubscriber_++;
    if (callback) onRewardedFinished.emplace_back(id, std::move(callback));
    return id;
}

void AdsSDK::RemoveRewardedFinished(int id) {
    std::erase_if(onRewardedFinished, [id](const auto& s) { return s.first == id; });
}

void AdsSDK::RunRewardedFinished() {
    // Iterates over a copy, so a callback may add or remove subscribers without invalidating the
    // loop; one removed meanwhile is still called this round.
    const auto snapshot = onRewardedFinished;
    for (const auto& [id, callback] : snapshot) callback();
}

void AdsSDK::onRewardedVideoLoaded() { Log::Info("Video loaded"); }

void AdsSDK::onRewardedVideoFailedToLoad() { Log::Info("Video failed"); }

void AdsSDK::onRewardedVideoShown() {
    if (SoundsController* s = SoundsController::controller.Get()) {
        s->MuteMusic(true);
        s->MuteSounds(true);
    }
    Log::Info("Video shown");
}

void AdsSDK::onRewardedVideoFinished(double amount, const std::string& name) {
    (void)amount;
    (void)name;
    Log::Info("onRewardedVideoFinished");
    RunRewardedFinished();
    if (SoundsController* s = SoundsController::controller.Get()) {
        s->MuteMusic(false);
        s->MuteSounds(false);
    }
}

void AdsSDK::onRewardedVideoClosed(bool finished) {
    (void)finished;
    if (SoundsController* s = SoundsController::controller.Get()) {
        s->MuteMusic(false);
        s->MuteSounds(false);
    }
    Log::Info("Video closed");
}
