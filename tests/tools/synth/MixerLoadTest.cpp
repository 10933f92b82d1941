// The sound files the build made are ones SDL_mixer plays (a silent dummy device, so no sound card
// is needed): each effect loads as a chunk of the expected length once converted to the device
// format, and each music file opens as music whose loop SDL_mixer reads from its tags.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#ifndef QM_NO_SDL_MIXER
#include <SDL.h>
#include <SDL_mixer.h>
#endif

namespace {

TEST(MixerLoad, GeneratedSoundsLoadWithTheirLength) {
#ifdef QM_NO_SDL_MIXER
    GTEST_SKIP() << "built without SDL";
#else
    SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
    ASSERT_EQ(SDL_Init(SDL_INIT_AUDIO), 0) << SDL_GetError();
    ASSERT_EQ(Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024), 0) << Mix_GetError();
    int rate = 0, channels = 0;
    Uint16 format = 0;
    Mix_QuerySpec(&rate, &format, &channels);
    const int bytesPerFrame = channels * static_cast<int>(SDL_AUDIO_BITSIZE(format) / 8);
    struct Expect {
        const char* name;
        double minSeconds, maxSeconds;
    };
    const Expect effects[] = {
        {"Click", 0.02, 0.6}, {"Swipe", 0.05, 0.6}, {"Destroy", 0.1, 0.6}, {"Win", 1.5, 3.0}, {"Lose", 1.5, 3.0}};
    const std::filesystem::path dir = std::filesystem::path(QM_BINARY_DIR) / "assets" / "Sounds";
    for (const Expect& s : effects) {
        SCOPED_TRACE(s.name);
        const std::string path = (dir / (std::string(s.name) + ".wav")).string();
        Mix_Chunk* chunk = Mix_LoadWAV(path.c_str());
        ASSERT_NE(chunk, nullptr) << Mix_GetError();
        const double seconds = static_cast<double>(chunk->alen) / bytesPerFrame / rate;
        EXPECT_GE(seconds, s.minSeconds);
        EXPECT_LE(seconds, s.maxSeconds);
        Mix_FreeChunk(chunk);
    }
    for (const char* name : {"Main", "Pack1", "Pack2", "Pack3", "Pack4", "Pack5", "Pack6", "Pack7", "Pack8"}) {
        SCOPED_TRACE(name);
        const std::string path = (dir / (std::string(name) + ".ogg")).string();
        Mix_Music* music = Mix_LoadMUS(path.c_str());
        ASSERT_NE(music, nullptr) << Mix_GetError();
        EXPECT_EQ(Mix_GetMusicType(music), MUS_OGG);
        const double loop = Mix_GetMusicLoopLengthTime(music);
        EXPECT_GE(loop, 20.0);
        EXPECT_LE(loop, 40.0);
        EXPECT_GT(Mix_GetMusicLoopStartTime(music), 0.0);
        Mix_FreeMusic(music);
    }
    Mix_CloseAudio();
    SDL_Quit();
#endif
}

}  // namespace
