// The ads facade: one copy per run, paced interstitial requests as log lines, the rewarded video.
#include <gtest/gtest.h>

#include "engine/backend/headless/HeadlessHost.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "game/services/AdsSDK.h"
#include "game/services/Analitycs.h"
#include "game/services/ScreenAnalitycs.h"
#include "game/play/GameController.h"

namespace {

// Steps a headless host through time and checks the ads component by what it leaves behind:
// captured log lines, a stored preference and subscriber calls. Each test builds its own host and
// adds components through GameObject::Create, then StepFrame or StepSeconds lets delayed work come
// due. The last test checks the screen reports in the same way. The static handles AdsSDK::ads and
// Analitycs::analitycs and the static level number are shared state that a test may have to set or
// put back.
int Lines(Engine::HeadlessHost& host, const std::string& text) {
    int n = 0;
    for (const auto& l : host.log().Captured()) n += l.text == text ? 1 : 0;
    return n;
}

AdsSDK& MakeAds() { return Engine::GameObject::Create("AdsSDK").AddComponent<AdsSDK>(); }

}  // namespace

TEST(AdsSDK, TheFirstCopyStaysAndALaterOneRemovesItself) {
    Engine::HeadlessHost host;
    AdsSDK& first = MakeAds();
    MakeAds();
    // The frame is stepped before the count, so the second copy has removed itself by then and the
    // handle still names the first.
    host.StepFrame();
    EXPECT_EQ(AdsSDK::ads.Get(), &first);
    EXPECT_EQ(host.world().FindObjectsOfType<AdsSDK>().size(), 1u);
    EXPECT_TRUE(first.gameObject().survivesSceneLoad());
    EXPECT_TRUE(first.isNetworkRewardedVideo());
}

TEST(AdsSDK, APacedRequestWaitsItsDelayAndOneMadeMeanwhileIsDropped) {
    Engine::HeadlessHost host;
    AdsSDK& ads = MakeAds();
    ads.ShowInterstitial(0.5f);
    // Had this shorter request been accepted, its line would already be in the log at 0.4 s.
    ads.ShowInterstitial(0.1f);
    EXPECT_TRUE(ads.IsWaitingInterstitial());
    host.StepSeconds(0.4);
    EXPECT_EQ(Lines(host, "Show Interstitial"), 0);
    // 0.4 + 0.2 = 0.6 s passes the 0.5 s delay, so exactly one line appears.
    host.StepSeconds(0.2);
    EXPECT_EQ(Lines(host, "Show Interstitial"), 1);
    EXPECT_FALSE(ads.IsWaitingInterstitial());
    ads.ShowInterstitial(0.1f);
    host.StepSeconds(0.2);
    EXPECT_EQ(Lines(host, "Show Interstitial"), 2) << "accepted again after the first ran";
    // A direct call during a wait clears the flag early; the scheduled call still logs.
    ads.ShowInterstitial(0.3f);
    // Two lines are logged before this point; the direct call and the scheduled one bring the
    // total to 4.
    ads.ShowInterstitial();
    EXPECT_FALSE(ads.IsWaitingInterstitial());
    host.StepSeconds(0.4);
    EXPECT_EQ(Lines(host, "Show Interstitial"), 4);
}

TEST(AdsSDK, TheRewardedVideoSetsTheHintPointerSeenAndCallsItsSubscribers) {
    Engine::HeadlessHost host;
    AdsSDK& ads = MakeAds();
    ads.ShowRewerdedVideo();
    EXPECT_EQ(host.prefs().GetInt("isTutorialHint"), 1);
    EXPECT_EQ(Lines(host, "Show RewerdedVideo"), 1);
    int calls = 0;
    // The returned id is the only handle the test has for removing the subscriber, which refers to
    // a local counter.
    const int id = ads.AddRewardedFinished([&] { ++calls; });
    ads.onRewardedVideoFinished(1, "coins");
    EXPECT_EQ(calls, 1);
    ads.RemoveRewardedFinished(id);
    ads.ShowRewerdedVideo();
    EXPECT_EQ(calls, 1);
}

TEST(Analitycs, ReportsGoToTheLogAndAScreenReportsWhenEnabled) {
    Engine::HeadlessHost host;
    auto& early = Engine::GameObject::Create("Early").AddComponent<ScreenAnalitycs>();
    (void)early;
    EXPECT_EQ(host.log().CountAtLeast(Engine::LogLevel::Info), 0) << "nothing is reported before the facade exists";
    Engine::GameObject::Create("Analitycs").AddComponent<Analitycs>();
    ASSERT_TRUE(Analitycs::analitycs);
    // The level number is static, so it is set back to 1 at the end to keep 37 out of later tests.
    GameController::numberLevel = 37;
    const std::pair<ScreenAnalitycs::ETypeScreen, const char*> screens[] = {
        {ScreenAnalitycs::ETypeScreen::Main, "Analytics screen: MainMenu"},
        {ScreenAnalitycs::ETypeScreen::Map, "Analytics screen: SelectLevel"},
        {ScreenAnalitycs::ETypeScreen::Game, "Analytics screen: Level_37"}};
    for (auto [type, line] : screens) {
        auto& go = Engine::GameObject::Create("Screen");
        // The object is inactive while the component is added and its screen chosen, so the first
        // report comes from SetActive(true) and already carries the right screen.
        go.SetActive(false);
        go.AddComponent<ScreenAnalitycs>().screen = type;
        go.SetActive(true);
        EXPECT_EQ(Lines(host, line), 1);
        go.SetActive(false);
        go.SetActive(true);
        EXPECT_EQ(Lines(host, line), 2) << "again each time it is enabled";
    }
    Analitycs::analitycs->LogEvent("Event", "Event", "replay_37");
    EXPECT_EQ(Lines(host, "Analytics event: Event / Event / replay_37"), 1);
    GameController::numberLevel = 1;
}
