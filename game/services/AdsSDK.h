// The one gateway to advertising: banner, paced interstitials and the rewarded video. No ad
// network is linked, so every request is a log line and the game runs as it would with one.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

class AdsSDK : public Engine::Component {
public:
    enum class BannerAlignment { Top = 0, Bottom = 1 };
    using RewardedVideoDelegate = std::function<void()>;

    // The one live instance; the first copy wins, later ones remove themselves.
    static inline Engine::Ref<AdsSDK> ads;

    bool isBanner = false;
    bool isInterstitial = true;
    bool isRewerdedVideo = true;
    BannerAlignment alignmentBanner = BannerAlignment::Bottom;
    int minWinLoseInterstitial = 0;
    int maxWinLoseInterstitial = 0;
    int minRestartInterstitial = 0;
    int maxRestartInterstitial = 0;
    // Configuration a linked network would read.
    std::string appKeyAndroid;
    std::string appKeyIOS;
    bool isTestAds = false;
    bool isBannerAtStart = false;
    bool isNetwork = true;

    AdsSDK();

    void ShowBanner() {}
    void HideBanner() {}
    // A paced request: dropped while an earlier one waits, else the interstitial `wait` s later.
    void ShowInterstitial(float wait);
    void ShowInterstitial();
    bool isNetworkRewardedVideo() const { return true; }
    void ShowRewerdedVideo();

    // Subscribers of a watched rewarded video; the id removes one again.
    int AddRewardedFinished(RewardedVideoDelegate callback);
    void RemoveRewardedFinished(int id);

    // What a network would call back.
    void onRewardedVideoLoaded();
    void onRewardedVideoLoaded(bool precache) { (void)precache; }
    void onRewardedVideoFailedToLoad();
    void onRewardedVideoShown();
    void onRewardedVideoFinished(double amount, const std::string& name);
    void onRewardedVideoClosed(bool finished);
    void onRewardedVideoExpired() {}
    void onRewardedVideoClicked() {}

    // A paced request is waiting for its delay.
    bool IsWaitingInterstitial() const { return activeWaitInterstitial; }

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    void RunRewardedFinished();

    std::vector<std::pair<int, RewardedVideoDelegate>> onRewardedFinished;
    int nextSubscriber_ = 1;
    bool activeWaitInterstitial = false;
};
