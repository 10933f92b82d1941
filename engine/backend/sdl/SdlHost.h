// The real window: SDL video and events, the renderer chosen for the machine, the game's 9:16
// area letterboxed in a resizable HiDPI-aware window (F11 full screen), input turned into the
// runtime's pointer, key, scroll and text events, and frames paced to the target frame rate.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include <SDL.h>

#include "engine/backend/sdl/Letterbox.h"
#include "engine/core/Input.h"
#include "engine/routine/RoutineScheduler.h"  // Micros

namespace Engine {

class Application;
class Resources;
class SdlRenderer;
class SdlText;
class World;

class SdlHost {
public:
    enum class RendererChoice {
        // SDL's software renderer on a plain window surface unless the machine has a GPU (a DRM
        // render node); SDL_RENDER_DRIVER from the environment wins over both.
        Auto,
        Software,
        Accelerated,
    };
    struct Options {
        int windowWidth = 540;
        int windowHeight = 960;
        bool fullscreen = false;
        // Pixels taken off the top of the safe area, to see the inset code work on a desktop.
        int safeTop = 0;
        RendererChoice renderer = RendererChoice::Auto;
        bool vsync = true;
        std::filesystem::path fontFile;  // empty: the system's DejaVu Sans
        // Where large rasterised pictures are kept between runs; empty: nowhere.
        std::filesystem::path pictureCache;
        std::string title = "Quillmoor";
    };

    // Opens the window; ok() is false and error() says what failed when it could not.
    SdlHost(World& world, Application& app, const Resources& resources, Options options);
    ~SdlHost();
    SdlHost(const SdlHost&) = delete;
    SdlHost& operator=(const SdlHost&) = delete;

    bool ok() const { return error_.empty(); }
    const std::string& error() const { return error_; }
    // The SDL render driver in use ("software", "opengl", ...).
    std::string rendererName() const;

    // One frame: events, the world's step of dt (it draws), a pending screenshot, present.
    // False once the player or the game asked to quit.
    bool Frame(Micros dt);
    // Sleeps what is left of the current frame at the application's target frame rate and
    // returns the wall time since the previous call, capped so a stall is not one huge step.
    // While calm() it sleeps a frame of the calm rate, waking at input.
    // After kStillAfterFrames frames that drew nothing it waits kStillStepFrames frames instead,
    // or until input comes.
    Micros Pace();
    // Frames presented since the start, and frames in a row that presented nothing (standing
    // still costs nothing once the screen has settled).
    long long presentedFrames() const { return presented_; }
    int stillFrames() const { return stillFrames_; }
    static constexpr int kStillAfterFrames = 40;
    // The screen has said for kCalmAfterFrames frames in a row, with no input, that only loops
    // move (Application::calm): Pace then steps at the application's calm rate.
    bool calm() const;
    static constexpr int kCalmAfterFrames = 40;
    static constexpr int kStillStepFrames = 10;
    // Frames on the wall clock until quit.
    void Run();

    // Draws the world as it stands into the back buffer and writes the whole window as a PNG,
    // complete on return; false with the reason in `error`. Does not step or present.
    bool Capture(const std::filesystem::path& file, std::string& error);
    // Saved at the next frame, after drawing and before presenting.
    void RequestScreenshot(std::filesystem::path file) { screenshot_ = std::move(file); }
    // The result of the last screenshot taken: empty when it was written.
    const std::optional<std::string>& screenshotResult() const { return screenshotResult_; }

    // SDL's desktop-sized full screen where a window manager runs; without one, which nobody
    // would act on, a borderless window the size of its display. The layout follows the size
    // the window then really has.
    void ToggleFullscreen();
    void SetFullscreen(bool on);
    bool IsFullscreen() const;
    const Letterbox& letterbox() const { return box_; }
    SDL_Window* window() const { return window_; }
    SDL_Renderer* sdlRenderer() const { return renderer_; }
    SdlText* text() const { return text_.get(); }
    SdlRenderer* drawer() const { return draw_.get(); }

    static Key MapKey(SDL_Keycode key);
    // A game controller's button as the runtime names it; false for buttons the game has no use for.
    static bool MapPadButton(Uint8 button, PadButton& out);

private:
    bool CreateRenderer();
    void UpdateLayout();
    void PollEvents();
    void HandleEvent(const SDL_Event& e);
    int TouchPointer(SDL_FingerID finger, bool down);
    void OpenPad(int deviceIndex);

    World& world_;
    Application& app_;
    Options options_;
    std::string error_;
    bool videoUp_ = false;
    bool ttfUp_ = false;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    std::unique_ptr<SdlText> text_;
    std::unique_ptr<SdlRenderer> draw_;
    Letterbox box_;
    bool quit_ = false;
    bool screensaverOff_ = false;
    std::optional<std::filesystem::path> screenshot_;
    std::optional<std::string> screenshotResult_;
    std::map<SDL_FingerID, int> fingers_;
    bool padsUp_ = false;
    // Open game controllers by instance id, each with its left stick read as a d-pad.
    struct Pad {
        SDL_GameController* controller = nullptr;
        StickDirections stick;
        float x = 0, y = 0;
    };
    std::map<SDL_JoystickID, Pad> pads_;
    // Full screen made by hand (no window manager), and the window it replaced.
    bool fullscreenByHand_ = false;
    SDL_Rect windowedRect_{0, 0, 0, 0};
    Uint64 lastFrame_ = 0;
    int stillFrames_ = 0;  // frames in a row that drew nothing
    int calmFrames_ = 0;  // frames in a row the screen said were calm, with no input
    long long presented_ = 0;
};

}  // namespace Engine
