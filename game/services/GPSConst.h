// Identifiers of the game's leaderboard and achievements on the game-services platform. Nothing
// reads them yet; they are issued for the game's account there and kept here in one place.
#pragma once

class GPSConst {
public:
    GPSConst() = delete;
    static constexpr const char* leaderboard_quillmoor = "CgkIqNm0lKQbEAIQAA";
    static constexpr const char* achievement_200_fails = "CgkIqNm0lKQbEAIQAQ";
    static constexpr const char* achievement_complete_level_50 = "CgkIqNm0lKQbEAIQAg";
    static constexpr const char* achievement_collect_270_stars = "CgkIqNm0lKQbEAIQAw";
    static constexpr const char* achievement_collect_100_stars = "CgkIqNm0lKQbEAIQBA";
    static constexpr const char* achievement_complete_level_90 = "CgkIqNm0lKQbEAIQBQ";
    static constexpr const char* achievement_100_replays = "CgkIqNm0lKQbEAIQBg";
    static constexpr const char* achievement_collect_50_stars = "CgkIqNm0lKQbEAIQBw";
    static constexpr const char* achievement_complete_level_3 = "CgkIqNm0lKQbEAIQCA";
    static constexpr const char* achievement_collect_20_stars = "CgkIqNm0lKQbEAIQCQ";
    static constexpr const char* achievement_complete_level_10 = "CgkIqNm0lKQbEAIQCg";
    static constexpr const char* achievement_complete_level_150 = "CgkIqNm0lKQbEAIQCw";
    static constexpr const char* achievement_collect_450_stars = "CgkIqNm0lKQbEAIQDA";
    static constexpr const char* achievement_complete_level_240 = "CgkIqNm0lKQbEAIQDQ";
    static constexpr const char* achievement_collect_720_stars = "CgkIqNm0lKQbEAIQDg";
};
