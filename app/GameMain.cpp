// quillmoor: the game in its window. Owns the runtime's services (log, random, preference
// store, resources, mixer, Android stand-in), reads the flags, and runs frames until quit or
// until a scenario script is played out.
#include <SDL.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>

#include "app/FrameLog.h"
#include "app/GameFlags.h"
#include "engine/backend/sdl/NativeWindow.h"
#include "engine/backend/sdl/SdlHost.h"
#include "engine/backend/sdl/SdlMixer.h"
#include "engine/backend/sdl/SdlRenderer.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/World.h"
#include "engine/platform/Application.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/RecordingAndroidBridge.h"
#include "engine/platform/Resources.h"
#include "engine/platform/SqlitePreferenceStore.h"
#include "game/board/Parcer.h"
#include "game/localisation/SystemLanguage.h"
#include "game/play/GameController.h"
#include "game/progress/PlayerSettings.h"
#include "game/screens/GameScene.h"
#include "game/services/MyLocalNotification.h"
#include "game/screens/SceneController.h"
#include "harness/ScenarioRunner.h"
#include "harness/ScenarioScript.h"
#include "harness/SessionRecorder.h"
#include "harness/StateFile.h"

using namespace Engine;
using Quillmoor::Utils::SystemLanguage;

namespace {

constexpr int kBadUsage = 2;

int UsageError(const std::string& message) {
    std::cerr << "quillmoor: " << message << "\n"
              << "Try 'quillmoor --help'.\n";
    return kBadUsage;
}

// The system's preferred locales as "de_DE" codes, most wanted first.
std::vector<std::string> PreferredLocales() {
    std::vector<std::string> codes;
    if (SDL_Locale* locales = SDL_GetPreferredLocales()) {
        for (SDL_Locale* l = locales; l->language != nullptr; ++l)
            codes.push_back(l->country != nullptr ? std::string(l->language) + "_" + l->country
                                                  : std::string(l->language));
        SDL_free(locales);
    }
    return codes;
}

// Where rasterised pictures are kept between runs: beside the progress when --data-dir moves
// it (so that a run with its own folder shares nothing), else the user's cache folder.
std::filesystem::path PictureCacheDir(const std::string& dataDirFlag, const std::filesystem::path& dataDir) {
    if (!dataDirFlag.empty()) return dataDir / "cache" / "pictures";
    if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg != nullptr && *xdg == '/')
        return std::filesystem::path(xdg) / "quillmoor" / "pictures";
    if (const char* home = std::getenv("HOME"); home != nullptr && *home == '/')
        return std::filesystem::path(home) / ".cache" / "quillmoor" / "pictures";
    return dataDir / "cache" / "pictures";
}

// The game screen of a level, through the scene flow so that the pack's music comes with it.
// Without the splash, the reminders of this start are scheduled here.
void StartLevel(World& world, int level) {
    EnsureProcessObjects(world);
    MyLocalNotification::CreateWithGameReminders();
    GameController::numberLevel = level;
    SceneController::Instance().LoadGameScene();
}

// The first screen: the splash, which brings up the title behind its progress bar.
void StartGame(World& world) {
    if (world.HasScene("Splash"))
        world.LoadScene("Splash");
    else
        StartLevel(world, GameController::numberLevel);
}

}  // namespace

int main(int argc, char** argv) {
    std::string error;
    auto flagsOr = Quillmoor::App::ParseGameFlags(std::vector<std::string>(argv + 1, argv + argc), error);
    if (!flagsOr) return UsageError(error);
    const Quillmoor::App::GameFlags flags = *flagsOr;
    if (flags.help) {
        std::cout << Quillmoor::App::UsageText("quillmoor");
        return 0;
    }
    if (flags.lang && !SystemLanguage::SetOverride(*flags.lang))
        return UsageError("--lang: no language known as \"" + *flags.lang + "\"");
    if (flags.record && flags.script) return UsageError("--record and --script cannot be used together");
    Quillmoor::App::FrameLog frameLog;
    if (flags.frameLog && !frameLog.Open(*flags.frameLog))
        return UsageError("--frame-log: cannot write " + flags.frameLog->string());
    // A test asks for the state as soon as the window shows, which is before the state file's
    // handler is in place; until then the request is dropped (the test asks again), not fatal.
    if (flags.stateFile) std::signal(SIGUSR1, SIG_IGN);

    std::optional<Quillmoor::Scenario::Script> script;
    if (flags.script) {
        std::ifstream in(*flags.script, std::ios::binary);
        if (!in) return UsageError("--script: cannot read " + flags.script->string());
        std::ostringstream text;
        text << in.rdbuf();
        script = Quillmoor::Scenario::ParseScript(text.str(), flags.script->parent_path(), error);
        if (!script) {
            std::cerr << "quillmoor: script " << flags.script->string() << ": " << error << "\n";
            return 1;
        }
    }

    // ---- the services
    Log log;
    Runtime runtime;
    runtime.log = &log;
    ScopedRuntime scope(runtime);
    if (script || flags.stateFile) log.StartCapture();  // the script's dumps carry the log lines
    const std::uint64_t seed =
        script ? script->seed : static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    Random random(seed);
    runtime.random = &random;
    Resources resources(Resources::FindAssetsRoot());
    runtime.resources = &resources;
    if (flags.level && !script && !resources.LoadText(Parcer::ResourceName(*flags.level)))
        return UsageError("--level: there is no level " + std::to_string(*flags.level) + " (" +
                          Parcer::ResourceName(*flags.level) + " under " + resources.Root().string() + ")");
    const std::filesystem::path dataDir = DataFolder::DefaultDataDir(flags.dataDir);
    SqlitePreferenceStore prefs(SqlitePreferenceStore::FileIn(dataDir));
    runtime.prefs = &prefs;
    RecordingAndroidBridge bridge;
    runtime.bridge = &bridge;
    Application app;
    app.persistentDataPath = dataDir;
    app.testPanelEnabled = flags.testPanel;
#ifndef __ANDROID__
    app.hasAppStore = false;  // no phone store to rate the game in on a desktop
#endif
    runtime.app = &app;
    World world;
    runtime.world = &world;

    SdlHost::Options options;
    if (flags.windowed) {
        options.windowWidth = flags.windowed->first;
        options.windowHeight = flags.windowed->second;
    }
    options.safeTop = flags.safeTop;
    // The stored full-screen setting, unless the command line asks for a window of a given size.
    if (!flags.windowed && PlayerSettings::FullScreen()) options.fullscreen = true;
    options.pictureCache = PictureCacheDir(flags.dataDir, dataDir);
    SdlHost host(world, app, resources, options);
    if (!host.ok()) {
        std::cerr << "quillmoor: " << host.error() << "\n";
        return 1;
    }
    log.Write(LogLevel::Info, "window: renderer " + host.rendererName());
    app.fullScreen = host.IsFullscreen();
    app.captureScreenshot = [&host](const std::filesystem::path& file) {
        std::string why;
        if (host.Capture(file, why)) return true;
        Log::Error(why);
        return false;
    };
    app.toggleFullscreen = [&host, &app] {
        host.ToggleFullscreen();
        app.fullScreen = host.IsFullscreen();
        return app.fullScreen;
    };
    app.setClipboardText = [](const std::string& text) { return SDL_SetClipboardText(text.c_str()) == 0; };

    // One frame of the window, logged when asked to.
    auto frame = [&](Micros dt) {
        if (!frameLog.IsOpen()) return host.Frame(dt);
        SdlTextureCache& pictures = host.drawer()->textures();
        const long long made = pictures.rasterised(), read = pictures.readFromDisk();
        const std::int64_t start = Quillmoor::App::FrameLog::NowMicros();
        const bool more = host.Frame(dt);
        frameLog.Frame(start, Quillmoor::App::FrameLog::NowMicros(), world.activeScene().name(),
                       pictures.rasterised() - made, pictures.readFromDisk() - read, host.drawer()->drewFrame());
        return more;
    };

    SystemLanguage::SetPreferredLocales(PreferredLocales());
    app.preferredLocales = PreferredLocales();
    const std::string language = SystemLanguage::Detect();
    if (auto code = SystemLanguage::CodeForName(language); !code.empty()) app.systemLanguage = std::string(code);

    SdlMixer mixer(resources);
    runtime.mixer = &mixer;

    RegisterGameContent(world);

    int status = 0;
    if (script) {
        // A script plays on a fixed step, as on the headless host, drawn in the window as fast as
        // frames come; the player closing the window ends it without drawing.
        Quillmoor::Scenario::Driver driver;
        driver.world = &world;
        driver.log = &log;
        const Micros step = 1000000 / 40;
        driver.frameSeconds = 0.025;
        bool closed = false;
        driver.stepFrame = [&] {
            if (!closed && !frame(step)) closed = true;
            if (closed) world.Step(step);
        };
        Quillmoor::Scenario::Runner runner(driver, std::cout, std::cerr);
        // The script's own start wins; else --level, else the game's first screen.
        if (!script->startLevel && !script->startScene) {
            if (flags.level)
                script->startLevel = *flags.level;
            else
                StartGame(world);
        }
        status = runner.Setup(*script) ? runner.Run(*script) : 1;
        if (closed) {
            std::cerr << "quillmoor: the window was closed during the script\n";
            status = 1;
        }
    } else {
        // A recording counts frames of the runner's fixed step, so the game steps that way too
        // while it records; frames are still paced to the target frame rate.
        const Micros step = 1000000 / 40;
        std::unique_ptr<Quillmoor::Scenario::SessionRecorder> recorder;
        if (flags.record)
            recorder = Quillmoor::Scenario::SessionRecorder::Attach(
                world,
                Quillmoor::Scenario::SessionRecorder::StartOf(seed, prefs, flags.level, flags.level ? "" : "Splash"),
                *flags.record, 0.025);
        std::unique_ptr<Quillmoor::Scenario::StateFile> stateFile;
        if (flags.stateFile) {
            Quillmoor::Scenario::Driver driver;
            driver.world = &world;
            driver.log = &log;
            auto toWindow = [&host](float x, float y) {
                const Letterbox& box = host.letterbox();
                return std::pair<float, float>{
                    (x + static_cast<float>(box.x)) / box.pixelsPerPoint,
                    (static_cast<float>(box.height) - y + static_cast<float>(box.y)) / box.pixelsPerPoint};
            };
            stateFile = std::make_unique<Quillmoor::Scenario::StateFile>(driver, *flags.stateFile, toWindow);
            stateFile->hostState = [&host] {
                int ww = 0, wh = 0, dw = 0, dh = 0;
                SDL_GetWindowSize(host.window(), &ww, &wh);
                SDL_GetRendererOutputSize(host.sdlRenderer(), &dw, &dh);
                const Letterbox& box = host.letterbox();
                // The X window's id, for a driver that cannot find the window by its process.
                const unsigned long xid = NativeWindowId(host.window());
                return nlohmann::ordered_json{{"size", {ww, wh}},
                                              {"xid", xid},
                                              {"drawable", {dw, dh}},
                                              {"box", {box.x, box.y, box.width, box.height}},
                                              {"fullscreen", host.IsFullscreen()},
                                              {"presented", host.presentedFrames()},
                                              {"stillFrames", host.stillFrames()},
                                              {"calm", host.calm()}};
            };
        }
        if (flags.level)
            StartLevel(world, *flags.level);
        else
            StartGame(world);
        Micros dt = 0;
        while (frame(dt)) {
            if (stateFile) stateFile->Poll();
            const Micros real = host.Pace();
            dt = recorder ? step : real;
        }
        if (recorder && !recorder->Finish()) status = 1;
    }

    if (flags.screenshot) {
        std::string why;
        if (!host.Capture(*flags.screenshot, why)) {
            std::cerr << "quillmoor: " << why << "\n";
            if (status == 0) status = 1;
        }
    }
    world.ApplicationQuit();
    // Quitting must not wait for the audio thread; the process exit takes the device.
    mixer.ReleaseForExit();
    runtime.mixer = nullptr;
    // The window goes before the world: nothing may capture it from here on.
    app.captureScreenshot = nullptr;
    app.toggleFullscreen = nullptr;
    return status;
}
