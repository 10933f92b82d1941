/*
 * Opens the SDL window, feeds its input to the world and drives the game loop. The constructor
 * brings the parts up in order of dependence and stops at the first failure with error_ set; the
 * destructor takes down whatever came up. Run() alternates two steps: Frame() queues the events,
 * steps the world and presents only if something was drawn, and Pace() waits and measures the time
 * for the next step. They share the counts of still and calm frames, which decide how long to
 * wait. Pointer positions pass through box_, which UpdateLayout() keeps in step with the window.
 */
#include "engine/backend/sdl/SdlHost.h"

#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "engine/backend/sdl/SdlRenderer.h"
#include "engine/backend/sdl/SdlText.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/platform/Application.h"
#include "engine/ui/EventSystem.h"

#if defined(QM_HAS_X11)
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#endif

namespace Engine {

namespace {

// A frame longer than this is a stall (a window drag, a debugger); the game sees it as this long.
constexpr Micros kMaxStep = 100000;

// True when the kernel offers a GPU render node, an entry such as renderD128. Where the directory
// is missing, the error code is set, the loop has no turns and the answer is false. The rfind from
// position 0 is a test for the prefix.
bool HasRenderNode() {
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", ec))
        if (entry.path().filename().string().rfind("renderD", 0) == 0) return true;
    return false;
}

// Whether an OpenGL renderer runs on the CPU (Mesa's llvmpipe or softpipe): then SDL's own
// software renderer is faster to start, smaller and draws on one thread.
bool GlIsSoftware() {
    using GetString = const unsigned char* (*)(unsigned int);
    // Asked through SDL, so nothing here links against OpenGL. glGetString answers only with a
    // current context, which is why this is called right after the OpenGL renderer was created.
    auto get = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    if (get == nullptr) return false;
    const unsigned char* name = get(0x1F01);  // GL_RENDERER
    if (name == nullptr) return false;
    const char* s = reinterpret_cast<const char*>(name);
    return std::strstr(s, "llvmpipe") != nullptr || std::strstr(s, "softpipe") != nullptr ||
           std::strstr(s, "Software") != nullptr;
}

// Whether a window manager runs on the window's display. Without one the full-screen request
// SDL sends reaches nobody, and the window keeps its size while SDL draws for the screen's.
bool HasWindowManager(SDL_Window* window) {
#if defined(QM_HAS_X11)
    SDL_SysWMinfo info;
    // SDL refuses the query unless the struct carries the version it was compiled for.
    SDL_VERSION(&info.version);
    // Other window systems are taken as managed, so they get SDL's ordinary full-screen request.
    if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return true;
    Display* d = info.info.x11.display;
    // With True the atom is looked up but not created. If no program on this display ever named
    // it, no manager that follows the convention has run.
    const Atom check = XInternAtom(d, "_NET_SUPPORTING_WM_CHECK", True);
    if (check == None) return false;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    // Such a manager stores the id of a window of its own in this property of the root window.
    // Success alone proves nothing, as a missing property also reports it; the type and the count
    // of one do.
    const bool has = XGetWindowProperty(d, DefaultRootWindow(d), check, 0, 1, False, XA_WINDOW, &type, &format, &count,
                                        &after, &data) == Success &&
                     type == XA_WINDOW && count == 1;
    if (data != nullptr) XFree(data);
    return has;
#else
    (void)window;
    return true;
#endif
}

}  // namespace

// The hints come before SDL starts and before anything is created, since SDL reads them then. Each
// early return leaves error_ set and the later members empty, which the destructor and Frame()
// allow for.
SdlHost::SdlHost(World& world, Application& app, const Resources& resources, Options options)
    : world_(world), app_(app), options_(std::move(options)) {
    // The plain window surface for the software renderer: SDL would otherwise back it with
    // OpenGL, which loads a software GL on machines without a GPU.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // Touches arrive as finger events; the mouse copies SDL would add would press twice.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    // SDL keeps the screen awake by default. Here it may sleep, and Frame() changes that when
    // app_.neverSleep does.
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        error_ = std::string("window: SDL video cannot start: ") + SDL_GetError();
        return;
    }
    videoUp_ = true;
    if (TTF_Init() != 0) {
        error_ = std::string("text: SDL_ttf cannot start: ") + TTF_GetError();
        return;
    }
    ttfUp_ = true;
    // Pads are welcome, never needed: without the subsystem the game plays as before.
    padsUp_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
    if (!padsUp_) Log::Info(std::string("window: no game controller support: ") + SDL_GetError());

    // Hidden until the renderer, the font and the layout are ready, so that no unpainted window is
    // seen.
    const Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN;
    window_ = SDL_CreateWindow(options_.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                               std::max(1, options_.windowWidth), std::max(1, options_.windowHeight), flags);
    if (window_ == nullptr) {
        error_ = std::string("window: cannot be opened: ") + SDL_GetError();
        return;
    }
    // The same 9:16 shape as the Letterbox.
    SDL_SetWindowMinimumSize(window_, 90, 160);
    if (!CreateRenderer()) return;

    // A font named in the options is used as it is; the search runs only without one, and its
    // failure ends the start.
    std::filesystem::path font = options_.fontFile;
    if (font.empty()) {
        auto found = SdlText::FindDefaultFont();
        if (!found) {
            error_ = std::string("text: DejaVu Sans not found (asked fc-match, then looked at ") +
                     SdlText::kStandardFontPath + "); install the fonts-dejavu-core package";
            return;
        }
        font = *found;
    }
    text_ = std::make_unique<SdlText>(renderer_, font);
    if (!text_->ok()) {
        error_ = "text: " + text_->error();
        return;
    }
    // Takes a bare pointer to text_, so text_ is created before it and destroyed after it.
    draw_ = std::make_unique<SdlRenderer>(renderer_, resources, text_.get());
    if (!options_.pictureCache.empty()) draw_->textures().SetDiskCache(options_.pictureCache);
    // The world and its event system get bare pointers too; the destructor has to take them back.
    world_.SetRenderer(draw_.get());
    EventSystem::Of(world_).SetTextMeasurer(text_.get());
    // Needs draw_, whose viewport it sets, and goes before the window is shown so the first
    // picture has its place.
    UpdateLayout();
    SDL_ShowWindow(window_);
    if (options_.fullscreen) SetFullscreen(true);
    // Taken last, so the time spent on opening does not count as game time in the first Pace().
    lastFrame_ = SDL_GetPerformanceCounter();
}

SdlHost::~SdlHost() {
    // A renderer that someone else has put in place since then is left alone. After a failed start
    // draw_ is null.
    if (draw_ && world_.renderer() == draw_.get()) world_.SetRenderer(nullptr);
    if (text_) {
        // The measurer goes with the font; the world may outlive the window.
        if (world_.FindObjectOfType<EventSystem>(true) != nullptr) EventSystem::Of(world_).SetTextMeasurer(nullptr);
    }
    // Reverse order of creation: the drawing and text objects work with the SDL renderer, and the
    // renderer draws to the window, so each goes before what it stands on.
    draw_.reset();
    text_.reset();
    if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
    if (window_ != nullptr) SDL_DestroyWindow(window_);
    if (screensaverOff_) SDL_EnableScreenSaver();
    // Controllers are closed while their subsystem is still up.
    for (auto& [id, pad] : pads_) SDL_GameControllerClose(pad.controller);
    pads_.clear();
    if (padsUp_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    if (ttfUp_) TTF_Quit();
    // Video only: the audio device is left to the process exit (see SdlMixer::ReleaseForExit).
    if (videoUp_) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

// Tries the chosen kind first and falls back until some renderer works. Auto becomes Accelerated
// where a render node exists and Software elsewhere. It stays Auto when the SDL render driver hint
// is set, so that the driver asked for is tried and is not second-guessed by the check for OpenGL
// on the CPU.
bool SdlHost::CreateRenderer() {
    Uint32 vsync = options_.vsync ? SDL_RENDERER_PRESENTVSYNC : 0;
    const char* forced = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
    RendererChoice choice = options_.renderer;
    if (choice == RendererChoice::Auto && (forced == nullptr || *forced == '\0'))
        choice = HasRenderNode() ? RendererChoice::Accelerated : RendererChoice::Software;
    if (choice == RendererChoice::Accelerated || choice == RendererChoice::Auto) {
        renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | vsync);
        // Only a choice made here is taken back. When the options ask for Accelerated outright,
        // even an OpenGL that draws on the CPU is kept.
        if (renderer_ != nullptr && choice == RendererChoice::Accelerated &&
            options_.renderer == RendererChoice::Auto) {
            SDL_RendererInfo info;
            // Six letters match "opengl" as well as "opengles2".
            if (SDL_GetRendererInfo(renderer_, &info) == 0 && std::strncmp(info.name, "opengl", 6) == 0 &&
                GlIsSoftware()) {
                Log::Info("window: the OpenGL driver draws on the CPU; using the software renderer");
                SDL_DestroyRenderer(renderer_);
                renderer_ = nullptr;
            }
        }
    }
    // Reached with Software chosen, after a failed attempt, or after the renderer was dropped
    // above.
    if (renderer_ == nullptr) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE | vsync);
    // The last resort asks for nothing, not even vsync, and takes any driver SDL has.
    if (renderer_ == nullptr) renderer_ = SDL_CreateRenderer(window_, -1, 0);
    if (renderer_ == nullptr) {
        error_ = std::string("window: no renderer: ") + SDL_GetError();
        return false;
    }
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    return true;
}

std::string SdlHost::rendererName() const {
    SDL_RendererInfo info;
    if (renderer_ == nullptr || SDL_GetRendererInfo(renderer_, &info) != 0) return {};
    return info.name;
}

// Fits the game's area into the output and tells the renderer and the world. The window size is in
// points, the output size in pixels: 800 points over 1600 pixels give 2 pixels per point. An
// output of 1600 by 1200 gives an area 675 wide and 1200 high that starts at x 462.
void SdlHost::UpdateLayout() {
    int ww = 0, wh = 0, dw = 0, dh = 0;
    SDL_GetWindowSize(window_, &ww, &wh);
    SDL_GetRendererOutputSize(renderer_, &dw, &dh);
    box_ = Letterbox::Fit(dw, dh, ww > 0 ? static_cast<float>(dw) / static_cast<float>(ww) : 1.f);
    draw_->SetViewport(SDL_Rect{box_.x, box_.y, box_.width, box_.height});
    ScreenInfo& s = world_.screen;
    s.width = box_.width;
    s.height = box_.height;
    // The screen's origin is at the lower left, so taking the margin off the height cuts it from
    // the top: 60 of 1200 leave a safe area from 0 to 1140. The clamp keeps a margin larger than
    // the area from making the height negative.
    const float top = static_cast<float>(std::clamp(options_.safeTop, 0, box_.height));
    s.safeArea = {0, 0, static_cast<float>(box_.width), static_cast<float>(box_.height) - top};
    float ddpi = 0;
    // The display's density counts points here, hence the factor. Where SDL knows no density, 96
    // stands in.
    const int display = SDL_GetWindowDisplayIndex(window_);
    if (display >= 0 && SDL_GetDisplayDPI(display, &ddpi, nullptr, nullptr) == 0 && ddpi > 0)
        s.dpi = ddpi * box_.pixelsPerPoint;
    else
        s.dpi = 96 * box_.pixelsPerPoint;
}

Key SdlHost::MapKey(SDL_Keycode key) {
    switch (key) {
        case SDLK_ESCAPE:
            return Key::Escape;
        case SDLK_AC_BACK:
            return Key::Back;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            return Key::Enter;
        case SDLK_SPACE:
            return Key::Space;
        case SDLK_LEFT:
            return Key::Left;
        case SDLK_RIGHT:
            return Key::Right;
        case SDLK_UP:
            return Key::Up;
        case SDLK_DOWN:
            return Key::Down;
        case SDLK_PAGEUP:
            return Key::PageUp;
        case SDLK_PAGEDOWN:
            return Key::PageDown;
        case SDLK_HOME:
            return Key::Home;
        case SDLK_END:
            return Key::End;
        case SDLK_TAB:
            return Key::Tab;
        case SDLK_BACKSPACE:
            return Key::Backspace;
        case SDLK_F11:
            return Key::F11;
        case SDLK_MINUS:
        case SDLK_KP_MINUS:
            return Key::Minus;
        case SDLK_u:
            return Key::U;
        case SDLK_z:
            return Key::Z;
        case SDLK_LCTRL:
        case SDLK_RCTRL:
            return Key::Control;
        default:
            break;
    }
    // SDL's codes for the digits follow one another, so the distance from 0 is the digit: SDLK_5
    // gives Digit0 + 5. This needs Digit0 to Digit9 to stay consecutive in Key.
    if (key >= SDLK_0 && key <= SDLK_9) return static_cast<Key>(static_cast<int>(Key::Digit0) + (key - SDLK_0));
    // On the keypad SDL puts 0 after 9, so the range starts at 1 and the 0 is handled by itself.
    if (key >= SDLK_KP_1 && key <= SDLK_KP_9)
        return static_cast<Key>(static_cast<int>(Key::Digit1) + (key - SDLK_KP_1));
    if (key == SDLK_KP_0) return Key::Digit0;
    return Key::Unknown;
}

// On false the output is left unset, so the caller must test the result before it reads the
// button.
bool SdlHost::MapPadButton(Uint8 button, PadButton& out) {
    switch (button) {
        case SDL_CONTROLLER_BUTTON_A:
            out = PadButton::A;
            return true;
        case SDL_CONTROLLER_BUTTON_B:
            out = PadButton::B;
            return true;
        case SDL_CONTROLLER_BUTTON_X:
            out = PadButton::X;
            return true;
        case SDL_CONTROLLER_BUTTON_Y:
            out = PadButton::Y;
            return true;
        case SDL_CONTROLLER_BUTTON_START:
            out = PadButton::Start;
            return true;
        case SDL_CONTROLLER_BUTTON_BACK:
            out = PadButton::Back;
            return true;
        case SDL_CONTROLLER_BUTTON_DPAD_UP:
            out = PadButton::Up;
            return true;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
            out = PadButton::Down;
            return true;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
            out = PadButton::Left;
            return true;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
            out = PadButton::Right;
            return true;
        default:
            return false;
    }
}

// SDL announces a new pad by device index, but its later events carry the instance id. The id is
// therefore asked for here and used as the key of pads_.
void SdlHost::OpenPad(int deviceIndex) {
    if (!SDL_IsGameController(deviceIndex)) return;
    SDL_GameController* c = SDL_GameControllerOpen(deviceIndex);
    if (c == nullptr) {
        Log::Warning(std::string("window: a game controller cannot be opened: ") + SDL_GetError());
        return;
    }
    const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c));
    if (pads_.count(id) != 0) {
        SDL_GameControllerClose(c);  // SDL opens it again for each reference; one is enough
        return;
    }
    pads_[id].controller = c;
    const char* name = SDL_GameControllerName(c);
    Log::Info(std::string("window: game controller ") + (name != nullptr ? name : "(no name)") + " connected");
}

// Gives a finger a small pointer number that it keeps until it is lifted, or -1 when it is to be
// ignored. A move or lift of a finger whose press was not accepted is ignored too, so the world
// gets no release without a press.
int SdlHost::TouchPointer(SDL_FingerID finger, bool down) {
    if (auto it = fingers_.find(finger); it != fingers_.end()) return it->second;
    if (!down) return -1;
    // With multi-touch off only the first finger down counts, as on the phone.
    if (!app_.multiTouchEnabled && !fingers_.empty()) return -1;
    int id = 1;  // 0 is the mouse
    // Finds the lowest free number: with 1 and 3 in use the new finger gets 2. The break leaves
    // before the increment, so id is still the free one.
    for (bool taken = true; taken; ++id) {
        taken = false;
        for (const auto& [f, used] : fingers_) taken = taken || used == id;
        if (!taken) break;
    }
    fingers_[finger] = id;
    return id;
}

// Translates one SDL event into the world's queues; the queued input is there when Frame() steps
// the world afterwards. Window events change the layout at once, so pointer events behind them in
// the queue already use the new box.
void SdlHost::HandleEvent(const SDL_Event& e) {
    switch (e.type) {
        case SDL_QUIT:
            quit_ = true;
            break;
        case SDL_WINDOWEVENT:
            // A move to another display can change the pixels per point without a resize.
            if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_RESIZED ||
                e.window.event == SDL_WINDOWEVENT_DISPLAY_CHANGED)
                UpdateLayout();
            // Frames that change nothing are not presented: an uncovered window needs one.
            if (e.window.event == SDL_WINDOWEVENT_EXPOSED && draw_) draw_->Invalidate();
            break;
        case SDL_RENDER_TARGETS_RESET:
        case SDL_RENDER_DEVICE_RESET:
            // The graphics device has lost what was drawn, so the next frame must be drawn in
            // full.
            if (draw_) draw_->Invalidate();
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            // Clicks SDL made out of touches are dropped, as the fingers are handled below. The
            // left button alone counts, and the mouse is pointer 0.
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
            world_.QueuePointer({e.type == SDL_MOUSEBUTTONDOWN ? PointerPhase::Down : PointerPhase::Up, 0,
                                 box_.WindowToScreen(static_cast<float>(e.button.x), static_cast<float>(e.button.y))});
            break;
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID) break;
            world_.QueuePointer({PointerPhase::Move, 0,
                                 box_.WindowToScreen(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y))});
            break;
        case SDL_MOUSEWHEEL: {
            if (e.wheel.which == SDL_TOUCH_MOUSEID) break;
            int mx = 0, my = 0;
            // The scroll goes to where the mouse is now, as SDL reports it in window points.
            SDL_GetMouseState(&mx, &my);
            // With the direction flipped, as for natural scrolling, SDL reports the opposite sign;
            // this turns it back.
            const float flip = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.f : 1.f;
            world_.QueueScroll(box_.WindowToScreen(static_cast<float>(mx), static_cast<float>(my)),
                               {e.wheel.preciseX * flip, e.wheel.preciseY * flip});
            break;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            const int id = TouchPointer(e.tfinger.fingerId, e.type == SDL_FINGERDOWN);
            if (id < 0) break;
            int ww = 0, wh = 0;
            // Finger positions run from 0 to 1 across the window, while the box expects points:
            // 0.5 in a window 800 wide becomes 400.
            SDL_GetWindowSize(window_, &ww, &wh);
            const Vec2 p =
                box_.WindowToScreen(e.tfinger.x * static_cast<float>(ww), e.tfinger.y * static_cast<float>(wh));
            const PointerPhase phase = e.type == SDL_FINGERDOWN ? PointerPhase::Down
                                       : e.type == SDL_FINGERUP ? PointerPhase::Up
                                                                : PointerPhase::Move;
            world_.QueuePointer({phase, id, p});
            // Forgotten only after the release is queued under its number; from here on a new
            // finger may get that number.
            if (e.type == SDL_FINGERUP) fingers_.erase(e.tfinger.fingerId);
            break;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            const Key key = MapKey(e.key.keysym.sym);
            if (key == Key::Unknown) break;
            const bool down = e.type == SDL_KEYDOWN;
            if (down && e.key.repeat != 0) {
                // Held arrows and paging repeat; a held Escape or Enter must not act again.
                const bool repeats = key == Key::Left || key == Key::Right || key == Key::Up || key == Key::Down ||
                                     key == Key::PageUp || key == Key::PageDown || key == Key::Backspace;
                if (!repeats) break;
                // A release goes before the repeated press, so a held arrow reads as a row of
                // separate presses.
                world_.QueueKey({key, false});
            }
            if (down && key == Key::F11 && e.key.repeat == 0) ToggleFullscreen();
            world_.QueueKey({key, down});
            break;
        }
        case SDL_CONTROLLERDEVICEADDED:
            OpenPad(e.cdevice.which);
            break;
        case SDL_CONTROLLERDEVICEREMOVED:
            // A removal carries the instance id, so it can be looked up directly. A device that
            // was not opened here is not found and needs nothing.
            if (auto it = pads_.find(e.cdevice.which); it != pads_.end()) {
                // Whatever it held is let go, so no direction stays pressed.
                for (const PadEvent& up : it->second.stick.Move(0, 0)) world_.QueuePad(up);
                SDL_GameControllerClose(it->second.controller);
                pads_.erase(it);
                Log::Info("window: a game controller was disconnected");
            }
            break;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: {
            PadButton b;
            if (pads_.count(e.cbutton.which) != 0 && MapPadButton(e.cbutton.button, b))
                world_.QueuePad({b, e.type == SDL_CONTROLLERBUTTONDOWN});
            break;
        }
        case SDL_CONTROLLERAXISMOTION: {
            auto it = pads_.find(e.caxis.which);
            if (it == pads_.end()) break;
            Pad& pad = it->second;
            // SDL's range is -32768 to 32767, so the far negative end comes out a hair beyond -1.
            const float v = static_cast<float>(e.caxis.value) / 32767.f;
            if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX)
                pad.x = v;
            else if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY)
                pad.y = v;
            else
                break;
            // An event brings one axis, but a direction needs both; the pad remembers the other.
            // Move() returns the presses and releases that follow, if any.
            for (const PadEvent& d : pad.stick.Move(pad.x, pad.y)) world_.QueuePad(d);
            break;
        }
        case SDL_TEXTINPUT:
            EventSystem::Of(world_).QueueText(e.text.text);
            break;
        default:
            break;
    }
}

// Empties the queue, so the coming step sees all input that has arrived. The count of still frames
// is not touched here; it starts over when a frame draws something.
void SdlHost::PollEvents() {
    SDL_Event e;
    while (SDL_PollEvent(&e) != 0) {
        HandleEvent(e);
        // Anything the player does ends the calm pace at once.
        calmFrames_ = 0;
    }
}

void SdlHost::ToggleFullscreen() { SetFullscreen(!IsFullscreen()); }

// Full screen made by hand does not show in SDL's window flags, so it has its own flag.
bool SdlHost::IsFullscreen() const {
    return fullscreenByHand_ || (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
}

// Three ways: by hand when no window manager would answer, back by hand when it was made so, and
// SDL's own request otherwise. Asking for the state the window is already in does nothing.
void SdlHost::SetFullscreen(bool on) {
    if (window_ == nullptr || on == IsFullscreen()) return;
    if (on && !HasWindowManager(window_)) {
        // Saved before anything changes, since the way back restores exactly this rectangle.
        SDL_GetWindowPosition(window_, &windowedRect_.x, &windowedRect_.y);
        SDL_GetWindowSize(window_, &windowedRect_.w, &windowedRect_.h);
        SDL_Rect display{0, 0, 0, 0};
        // SDL gives -1 for an unknown display; the first one is used then. If its size is not
        // known either, the window stays as it was.
        if (SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(window_)), &display) != 0 || display.w <= 0) {
            Log::Warning(std::string("window: no display size for full screen: ") + SDL_GetError());
            return;
        }
        SDL_SetWindowBordered(window_, SDL_FALSE);
        SDL_SetWindowPosition(window_, display.x, display.y);
        SDL_SetWindowSize(window_, display.w, display.h);
        fullscreenByHand_ = true;
    } else if (!on && fullscreenByHand_) {
        // Chosen by the flag, not by asking for a manager again: one that was started meanwhile
        // knows nothing of this full screen.
        SDL_SetWindowBordered(window_, SDL_TRUE);
        SDL_SetWindowSize(window_, windowedRect_.w, windowedRect_.h);
        SDL_SetWindowPosition(window_, windowedRect_.x, windowedRect_.y);
        fullscreenByHand_ = false;
    } else if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        Log::Warning(std::string("window: full screen cannot be changed: ") + SDL_GetError());
    }
    // The size may come later, from the window system; the resize event lays out again then.
    UpdateLayout();
}

// One turn of the loop; false ends it. The order matters: input before the step that uses it, the
// screenshot after the step but before the present, the counters last, when it is known whether
// the frame drew.
bool SdlHost::Frame(Micros dt) {
    if (!ok()) return false;
    PollEvents();
    // SDL is called only when the wish changes, not in every frame.
    if (app_.neverSleep != screensaverOff_) {
        screensaverOff_ = app_.neverSleep;
        if (screensaverOff_)
            SDL_DisableScreenSaver();
        else
            SDL_EnableScreenSaver();
    }
    if (screenshot_) draw_->Invalidate();  // the whole window is read back
    world_.Step(dt);
    if (screenshot_) {
        std::string error;
        // Read before presenting, as SDL does not promise the picture is still there afterwards.
        // An empty result means the file was saved.
        screenshotResult_ = SdlRenderer::SaveScreenshot(renderer_, *screenshot_, error) ? std::string() : error;
        screenshot_.reset();
    }
    // A frame that drew what the last one did is not presented: standing still costs nothing.
    if (draw_->drewFrame()) {
        // An empty list stands for the whole picture, which takes the ordinary present.
        const std::vector<SDL_Rect>& parts = draw_->changedOnTarget();
        if (parts.empty()) {
            SDL_RenderPresent(renderer_);
        } else {
            // The software renderer draws on the window's surface: only what changed goes to the
            // window system, instead of the whole window every frame.
            SDL_RenderFlush(renderer_);
            // SDL may hold drawing commands back in a batch, so the flush above must put them on
            // the surface before its parts are sent.
            SDL_UpdateWindowSurfaceRects(window_, parts.data(), static_cast<int>(parts.size()));
        }
        ++presented_;
    }
    // Counts the frames in a row that drew nothing; Pace() slows down once there are enough of
    // them.
    stillFrames_ = draw_->drewFrame() ? 0 : stillFrames_ + 1;
    // The mark is cleared after each frame, so it has to be set again during every step to count;
    // one frame without it starts the count over.
    calmFrames_ = app_.calm ? calmFrames_ + 1 : 0;
    app_.calm = false;
    return !quit_ && !app_.quitRequested;
}

// Draws the world as it stands and saves it, without a step, so game time does not move, and
// without presenting it.
bool SdlHost::Capture(const std::filesystem::path& file, std::string& error) {
    if (!ok()) {
        error = "screenshot: no window (" + error_ + ")";
        return false;
    }
    draw_->Invalidate();
    draw_->Render(world_);
    return SdlRenderer::SaveScreenshot(renderer_, file, error);
}

// The calm pace must be slower than the normal one to be of use: 30 against a target of 60
// qualifies, 60 against 60 does not. A target of 0, meaning no limit, rules it out as well.
bool SdlHost::calm() const {
    return calmFrames_ >= kCalmAfterFrames && app_.calmFrameRate > 0 && app_.calmFrameRate < app_.targetFrameRate;
}

// Waits for what is left of the frame, then returns the time since the last call, which becomes
// the next step. The wait is chosen from the counters Frame() left behind.
Micros SdlHost::Pace() {
    const Uint64 freq = SDL_GetPerformanceFrequency();
    auto elapsedMicros = [&] {
        // Multiplied before it is divided, so fractions of a second survive: 160000 ticks at 10
        // MHz are 16000 microseconds.
        return static_cast<Micros>((SDL_GetPerformanceCounter() - lastFrame_) * 1000000 / freq);
    };
    Micros cap = kMaxStep;
    // A screen just loaded, and its first frame, are followed at once: nothing on it moves yet
    // that a wait would keep in step, and it shows a frame or two sooner.
    const bool newScreen = world_.sceneLoadedFrame() > 0 && world_.frameCount() - world_.sceneLoadedFrame() <= 1;
    // With no target rate there is no wait at all, and only vsync, if on, holds the loop back.
    if (app_.targetFrameRate > 0 && !newScreen) {
        const Micros frame = 1000000 / app_.targetFrameRate;
        // Standing still, nothing drawn for a while: the world steps a few times a second
        // instead, and any input wakes it at once.
        const bool still = stillFrames_ >= kStillAfterFrames;
        // Only loops moving for a while: they move at the calm rate, input wakes as above.
        const bool calmPace = !still && calm();
        // At a target of 60 a frame is 16666 microseconds; at a calm rate of 30 it is 33333.
        // Stillness wins over calm when both hold.
        const Micros length = still ? kStillStepFrames * frame : calmPace ? 1000000 / app_.calmFrameRate : frame;
        const Micros left = length - elapsedMicros();
        if (calmPace) {
            // Given null, SDL leaves the event in its queue, so the wait ends early and
            // PollEvents() still finds the event. Waits are in whole milliseconds: 11666 left
            // become 11.
            if (left > 1000) SDL_WaitEventTimeout(nullptr, static_cast<int>(left / 1000));
        } else if (still) {
            // The slow steps keep the clock's pace; the step that input woke is one frame, so
            // that what the input starts starts from its beginning.
            cap = std::max(kMaxStep, kStillStepFrames * frame);
            // A result of 1 means input cut the wait short. At a target of 60 the step is then at
            // most 16666 microseconds, however long the world had stood still.
            if (left > 1000 && SDL_WaitEventTimeout(nullptr, static_cast<int>(left / 1000)) == 1) cap = frame;
        } else if (left > 1000) {
            // At the normal pace input does not shorten the wait, which keeps the frames even.
            SDL_Delay(static_cast<Uint32>(left / 1000));
        }
    }
    // Read again after the wait, so oversleeping counts in the step and nothing is lost between
    // two calls.
    const Uint64 now = SDL_GetPerformanceCounter();
    const Micros dt = static_cast<Micros>((now - lastFrame_) * 1000000 / freq);
    lastFrame_ = now;
    // The cap drops the rest of a stall: after two seconds in a debugger the world moves on by
    // 100000 microseconds at the normal pace.
    return std::min(dt, cap);
}

// The first frame gets a step of 0, so the game's first picture shows its starting state. After
// the frame that ends the loop there is no further wait.
void SdlHost::Run() {
    Micros dt = 0;
    while (Frame(dt)) dt = Pace();
}

}  // namespace Engine
