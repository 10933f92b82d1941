/*
 * Runs the real game on a private Xvfb display, feeds it input through xdotool and reads back its
 * state and its pixels. A session starts the server, then an optional window manager, then the
 * game, and takes them down in the reverse order. State travels through a file: SIGUSR1 asks the
 * game to write it, and the waiting helpers repeat that question until a condition holds. Input
 * and screenshots depend on the display name and window id found during the start, so Start has to
 * succeed before they are used. The session's folder holds the game's data, the state file and the
 * logs, and is deleted at the end unless it is to be kept.
 */
#include "tests/window/WindowSession.h"

#include <sqlite3.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <SDL_image.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;

namespace Quillmoor::WindowTest {

namespace {

using Clock = std::chrono::steady_clock;

// The name goes into a shell line as it stands, so it has to be a plain program name without
// spaces or shell characters.
bool OnPath(const std::string& program) {
    return std::system(("command -v " + program + " > /dev/null 2>&1").c_str()) == 0;
}

// Forks and execs `argv` with `env` added, its output into `log` when given. The child's pid.
pid_t Spawn(const std::vector<std::string>& argv, const std::vector<std::pair<std::string, std::string>>& env,
            const fs::path& log, int keepFd = -1) {
    // The parent returns at once with the child's pid, or with -1 when the fork failed; the rest
    // of the function runs in the child.
    const pid_t pid = fork();
    if (pid != 0) return pid;
    // The child leads its own process group, whose id equals its pid. That is what lets Stop
    // signal the program together with its children through kill(-pid).
    setpgid(0, 0);
    for (const auto& [k, v] : env) setenv(k.c_str(), v.c_str(), 1);
    const int in = open("/dev/null", O_RDONLY);
    if (in >= 0) dup2(in, 0);
    if (!log.empty()) {
        const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        if (out >= 0) {
            dup2(out, 1);
            dup2(out, 2);
        }
    }
    // Drops descriptors inherited from the test, such as pipe ends that would otherwise stay open
    // in the child. keepFd is the exception Xvfb needs to report its display; the default of -1
    // matches no descriptor.
    for (int fd = 3; fd < 1024; ++fd)
        if (fd != keepFd) close(fd);
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    // Reached only when execvp fails. 127 is the shell's status for a command that was not found,
    // and _exit leaves without running the exit handlers or flushing the buffers copied from the
    // test process.
    _exit(127);
}

// Waits for `pid` up to `seconds`; its exit status, or -1 when it is still running.
int WaitExit(pid_t pid, double seconds) {
    const auto end = Clock::now() + std::chrono::duration<double>(seconds);
    // The check comes before the deadline test, so even a wait of 0 seconds looks once.
    do {
        int raw = 0;
        const pid_t r = waitpid(pid, &raw, WNOHANG);
        // A death by signal is reported as the shell does it, so SIGKILL, signal 9, gives 137. A
        // failed waitpid, for example on a child already collected, gives -2 and is thus not
        // mistaken for a running process.
        if (r == pid) return WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + (WIFSIGNALED(raw) ? WTERMSIG(raw) : 0);
        if (r < 0) return -2;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    } while (Clock::now() < end);
    return -1;
}

// Asks the whole group to end and, if its leader still runs after 5 seconds, kills the group. The
// pid is reset to -1, so a second call does nothing.
void Stop(pid_t& pid) {
    if (pid <= 0) return;
    kill(-pid, SIGTERM);
    if (WaitExit(pid, 5) == -1) {
        kill(-pid, SIGKILL);
        WaitExit(pid, 5);
    }
    pid = -1;
}

// A file that cannot be opened reads as an empty string, so callers can put a log into a message
// without checking that it exists.
std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Turns an sRGB channel between 0 and 1 into linear light, because the luminance weights apply to
// light and not to stored values. A stored 0.5 becomes about 0.214.
double Linear(double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); }

}  // namespace

// The weights add up to 1, so black gives 0 and white 1. A grey of 26 in each channel gives about
// 0.0103, just above the 0.01 that LitShare counts as lit.
double Image::Luminance(int x, int y) const {
    const std::uint8_t* p = At(x, y);
    return 0.2126 * Linear(p[0] / 255.0) + 0.7152 * Linear(p[1] / 255.0) + 0.0722 * Linear(p[2] / 255.0);
}

// Gives the share of pixels in which at least one colour channel is off by more than the
// tolerance; alpha is left out. With a tolerance of 8, 100 against 108 is equal and 100 against
// 109 differs. Images of unequal size, or an empty one, count as wholly different.
double Image::DifferenceFrom(const Image& other, int tolerance) const {
    if (other.width != width || other.height != height || empty()) return 1.0;
    std::size_t differ = 0;
    for (std::size_t i = 0; i < rgba.size(); i += 4)
        for (int c = 0; c < 3; ++c)
            if (std::abs(int(rgba[i + c]) - int(other.rgba[i + c])) > tolerance) {
                // A pixel counts once, however many of its channels differ.
                ++differ;
                break;
            }
    return static_cast<double>(differ) / (static_cast<double>(width) * height);
}

bool Image::WritePng(const fs::path& file) const {
    if (empty()) return false;
    // The surface borrows the image's pixels instead of copying them, so the image must outlive
    // it, and freeing the surface leaves the pixels alone.
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(rgba.data()), width, height, 32,
                                                        width * 4, SDL_PIXELFORMAT_RGBA32);
    if (s == nullptr) return false;
    const bool ok = IMG_SavePNG(s, file.c_str()) == 0;
    SDL_FreeSurface(s);
    return ok;
}

// An entry in the list holds the cell's column and row, then its x and y in the window. A cell
// that is not listed gives (-1, -1), which callers should check before they click there.
std::pair<int, int> CellAt(const nlohmann::json& state, int x, int y) {
    for (const auto& c : state["window"]["cells"])
        if (c[0] == x && c[1] == y) return {c[2].get<int>(), c[3].get<int>()};
    return {-1, -1};
}

bool Playing(const nlohmann::json& j) {
    // The object check has to come first: State gives null when the game does not answer, and
    // looking up a key in null throws.
    return j.is_object() && j["scene"] == "Game" && j["input"] == true && j["board"].is_array() &&
           !j["board"].empty() && j["window"]["cells"].is_array() && !j["window"]["cells"].empty();
}

// The order of the two luminances does not matter. White on black gives 1.05 / 0.05 = 21, and
// equal luminances give 1.
double ContrastRatio(double l1, double l2) {
    if (l1 < l2) std::swap(l1, l2);
    return (l1 + 0.05) / (l2 + 0.05);
}

// Returns the first obstacle found as the reason to skip, or an empty string when the tests can
// run.
std::string Session::Unavailable() {
    if (std::string(QM_GAME_EXE).empty()) return "the game is not built (QM_BUILD_SDL is off)";
    if (!OnPath("Xvfb")) return "Xvfb is not installed (scripts/setup installs it)";
    if (!OnPath("xdotool")) return "xdotool is not installed (scripts/setup installs it)";
    return {};
}

Session::Session(const std::string& name) {
    // The pid keeps test processes that run at the same time apart. Within one process, two live
    // sessions need different names, because the constructor clears the folder it is about to use.
    folder_ = fs::temp_directory_path() / ("qm_window_" + name + "_" + std::to_string(getpid()));
    fs::remove_all(folder_);
    fs::create_directories(folder_ / "data");
}

Session::~Session() {
    // The game and the manager are clients of the server, so they go first and can still close
    // down in order. The error code overload below keeps a failed removal from throwing out of the
    // destructor.
    StopGame();
    Stop(manager_);
    Stop(server_);
    if (!keep_) {
        std::error_code ec;
        fs::remove_all(folder_, ec);
    }
}

bool Session::StartServer(const Options& options, std::string& why) {
    int fds[2];
    if (pipe(fds) != 0) {
        why = "cannot make a pipe for Xvfb";
        return false;
    }
    const std::string screen = std::to_string(options.screenWidth) + "x" + std::to_string(options.screenHeight) + "x24";
    // With -displayfd Xvfb picks a free display number itself and writes it to the pipe, so
    // sessions running side by side need not agree on numbers. The write end is passed both as
    // text and as the descriptor Spawn leaves open.
    server_ = Spawn({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", screen, "-nolisten", "tcp"}, {},
                    folder_ / "xvfb.log", fds[1]);
    // The test's own copy of the write end must be closed, or read would not see the end of the
    // pipe when Xvfb dies early.
    close(fds[1]);
    // Xvfb writes its display number when it is ready for clients.
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    const auto end = Clock::now() + std::chrono::seconds(20);
    // The number may arrive in pieces, so it counts as complete only with its newline. The poll of
    // 200 ms lets the loop notice the 20 second limit while nothing is written.
    while (Clock::now() < end && number.find('\n') == std::string::npos) {
        if (poll(&p, 1, 200) > 0) {
            char buf[32];
            const ssize_t n = read(fds[0], buf, sizeof buf);
            if (n <= 0) break;
            number.append(buf, static_cast<std::size_t>(n));
        }
    }
    close(fds[0]);
    if (number.find('\n') == std::string::npos) {
        why = "Xvfb did not start: " + ReadFile(folder_ / "xvfb.log");
        return false;
    }
    // The text "99" and a newline become the display name ":99".
    display_ = ":" + number.substr(0, number.find('\n'));
    if (!options.windowManager.empty()) {
        manager_ = Spawn(options.windowManager, {{"DISPLAY", display_}}, folder_ / "wm.log");
        // Nothing here tells when the manager is ready, so it gets a fixed half second before the
        // game's window appears.
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
    return true;
}

bool Session::StartGame(const Options& options, std::string& why) {
    std::vector<std::string> argv = {options.program.empty() ? QM_GAME_EXE : options.program, "--data-dir",
                                     dataDir().string(), "--state-file", (folder_ / "state.json").string()};
    argv.insert(argv.end(), options.args.begin(), options.args.end());
    std::vector<std::pair<std::string, std::string>> env = {
        {"DISPLAY", display_},
        {"SDL_AUDIODRIVER", "dummy"},
        {"LSAN_OPTIONS", std::string("suppressions=") + QM_TESTS_DIR + "/app/smoke/lsan.supp:print_suppressions=0"}};
    // The caller's variables come last, and Spawn overwrites as it sets them, so they win over the
    // defaults above.
    env.insert(env.end(), options.env.begin(), options.env.end());
    // The window is there once it is mapped; SDL names the process that owns it.
    auto showed = [&](std::chrono::seconds wait) {
        // Starts a fresh game on each call. On a false result game_ tells the two failures apart:
        // -1 means the game exited, a live pid means that time ran out.
        game_ = Spawn(argv, env, folder_ / "game.log");
        gameStatus_ = -1;
        const auto started = Clock::now(), end = started + wait;
        while (Clock::now() < end) {
            std::string out;
            if (Xdo("search --onlyvisible --pid " + std::to_string(game_), &out) == 0 && !out.empty()) {
                // The search prints one window id per line, and the first is taken.
                window_ = out.substr(0, out.find('\n'));
                return true;
            }
            // On a crowded machine the search by process has come back empty while the game ran;
            // the game also says which window is its own.
            if (Clock::now() - started > std::chrono::seconds(3)) {
                const nlohmann::json st = State(2);
                const nlohmann::json* xid = st.is_object() ? &st["window"]["host"]["xid"] : nullptr;
                if (xid != nullptr && xid->is_number_unsigned() && xid->get<unsigned long>() != 0) {
                    window_ = std::to_string(xid->get<unsigned long>());
                    return true;
                }
            }
            // This is also the pause between two searches. WaitExit collects a game that has
            // ended, so its pid must be forgotten here and not signalled again.
            if (WaitExit(game_, 0.1) != -1) {
                game_ = -1;
                return false;
            }
        }
        return false;
    };
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (showed(std::chrono::seconds(30))) break;
        if (game_ == -1) {
            why = "the game exited before its window showed: " + Output();
            return false;
        }
        // Seen rarely on a loaded machine: a start that shows nothing for half a minute. Say
        // where it stands, for whoever looks into it, and start it once more.
        std::cerr << "window test: no window of the game after 30 s; its output: " << Output() << "\n";
        if (OnPath("gdb"))
            (void)std::system(("gdb -p " + std::to_string(game_) +
                               " -batch -ex 'thread apply all bt' 2>/dev/null | grep -E '^(#|Thread)' >&2")
                                  .c_str());
        // The stuck game has to be gone before the next start, since both would use the same data
        // folder and state file.
        StopGame();
    }
    // An id is set only when a window was found, so an empty one means that both starts failed.
    if (window_.empty()) {
        why = "no window of the game showed in two starts of 30 s: " + Output();
        return false;
    }
    // The first frames are drawn before the game takes input; its state answering says it runs.
    if (State(30).is_null()) {
        why = "the game does not answer for its state: " + Output();
        return false;
    }
    return true;
}

bool Session::Start(const Options& options, std::string& why) {
    return StartServer(options, why) && StartGame(options, why);
}

// The server, the manager and the data folder stay, so the new game finds what the old one saved.
// Screen size and window manager in the options have no effect here. The old window id must be
// cleared, or StartGame would take it for a window found.
bool Session::Restart(const Options& options, std::string& why) {
    StopGame();
    window_.clear();
    return StartGame(options, why);
}

int Session::Xdo(const std::string& arguments, std::string* out) const {
    const std::string command = "DISPLAY=" + display_ + " timeout 20 xdotool " + arguments + " 2>/dev/null";
    // Without an output string the result is the raw status of system, otherwise the exit code, so
    // callers should compare it with 0 and nothing else. The timeout of 20 seconds keeps a hanging
    // xdotool from blocking the test.
    if (out == nullptr) return std::system((command + " > /dev/null").c_str());
    out->clear();
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return -1;
    char buf[256];
    while (std::fgets(buf, sizeof buf, pipe) != nullptr) out->append(buf);
    const int raw = pclose(pipe);
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

void Session::Keys(const std::vector<std::string>& keys, int delayMs) {
    for (const auto& k : keys) {
        // One entry is one key press, and a chord such as ctrl+z is a single entry.
        Xdo("key --clearmodifiers " + k);
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
    }
}

void Session::MoveTo(int x, int y) {
    // Coordinates count from the window's top left corner, so positions from the game's state can
    // be used unchanged wherever the window stands.
    Xdo("mousemove --window " + window_ + " " + std::to_string(x) + " " + std::to_string(y));
}

void Session::Press() { Xdo("mousedown 1"); }
void Session::Release() { Xdo("mouseup 1"); }

void Session::Click(int x, int y) {
    MoveTo(x, y);
    // The pauses keep move, press and release apart in time, so the game can handle them as
    // separate events.
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
    Press();
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    Release();
}

void Session::Wheel(int x, int y, int notches) {
    MoveTo(x, y);
    if (notches == 0) return;
    // X reports the wheel as buttons, 4 for up and 5 for down, so positive notches scroll down.
    // Zero notches just move the pointer.
    Xdo("click --repeat " + std::to_string(std::abs(notches)) + " --delay 30 " + (notches > 0 ? "5" : "4"));
}

void Session::Drag(int x0, int y0, int x1, int y1, int steps) {
    MoveTo(x0, y0);
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
    Press();
    for (int i = 1; i <= steps; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
        // Multiplying before dividing makes the last step land exactly on the target: from 100 to
        // 160 in 4 steps the pointer goes to 115, 130, 145 and 160.
        MoveTo(x0 + (x1 - x0) * i / steps, y0 + (y1 - y0) * i / steps);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
    Release();
}

// Reads the size from X and not from the game, so tests can compare the two. When the query fails
// the result is (0, 0).
std::pair<int, int> Session::WindowSize() const {
    std::string out;
    Xdo("getwindowgeometry --shell " + window_, &out);
    int w = 0, h = 0;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("WIDTH=", 0) == 0) w = std::atoi(line.c_str() + 6);
        if (line.rfind("HEIGHT=", 0) == 0) h = std::atoi(line.c_str() + 7);
    }
    return {w, h};
}

// Opens its own connection to the display and copies the window's pixels into RGBA. An unreachable
// display or window gives an empty image, so callers have to check the size.
Image Session::Screenshot() const {
    Image image;
    Display* d = XOpenDisplay(display_.c_str());
    if (d == nullptr) return image;
    const Window w = static_cast<Window>(std::strtoul(window_.c_str(), nullptr, 10));
    XWindowAttributes a;
    if (w != 0 && XGetWindowAttributes(d, w, &a) != 0) {
        XImage* x =
            XGetImage(d, w, 0, 0, static_cast<unsigned>(a.width), static_cast<unsigned>(a.height), AllPlanes, ZPixmap);
        if (x != nullptr) {
            image.width = a.width;
            image.height = a.height;
            image.rgba.resize(static_cast<std::size_t>(a.width) * static_cast<std::size_t>(a.height) * 4);
            for (int y = 0; y < a.height; ++y)
                for (int xx = 0; xx < a.width; ++xx) {
                    const unsigned long px = XGetPixel(x, xx, y);
                    std::uint8_t* o = &image.rgba[(static_cast<std::size_t>(y) * static_cast<std::size_t>(a.width) +
                                                   static_cast<std::size_t>(xx)) *
                                                  4];
                    // The masks tell where a channel sits in the pixel. With a red mask of
                    // 0xff0000 the shift is 16, and the pixel 0x123456 gives a red of 0x12.
                    o[0] = static_cast<std::uint8_t>((px & x->red_mask) >> __builtin_ctzl(x->red_mask));
                    o[1] = static_cast<std::uint8_t>((px & x->green_mask) >> __builtin_ctzl(x->green_mask));
                    o[2] = static_cast<std::uint8_t>((px & x->blue_mask) >> __builtin_ctzl(x->blue_mask));
                    o[3] = 255;
                }
            XDestroyImage(x);
        }
    }
    XCloseDisplay(d);
    return image;
}

nlohmann::json Session::State(double timeoutSeconds) {
    if (game_ <= 0) return nullptr;
    const fs::path file = folder_ / "state.json";
    std::error_code ec;
    // The old answer is removed before asking, so a file found later is not left over from an
    // earlier question.
    fs::remove(file, ec);
    kill(game_, SIGUSR1);
    const auto end = Clock::now() + std::chrono::duration<double>(timeoutSeconds);
    auto nextAsk = Clock::now() + std::chrono::seconds(1);
    while (Clock::now() < end) {
        if (fs::exists(file)) {
            // A file caught half written does not parse; it is discarded without an exception and
            // read again on the next round.
            auto j = nlohmann::json::parse(ReadFile(file), nullptr, false);
            if (!j.is_discarded()) {
                // Log lines are gathered over the answers received, so LogCount looks at the
                // session so far and not just at the last state.
                if (j["log"].is_array())
                    for (const auto& line : j["log"])
                        if (line.is_string()) log_.push_back(line.get<std::string>());
                return j;
            }
        }
        if (!Running()) return nullptr;
        // A signal that came before the handler was installed is lost: ask again.
        if (Clock::now() > nextAsk) {
            kill(game_, SIGUSR1);
            nextAsk = Clock::now() + std::chrono::seconds(1);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return nullptr;
}

// Returns the last state whether or not the condition was met, and null when the game did not
// answer, so callers must check the result themselves. The limit is tested between questions, so a
// slow answer can overrun it by some seconds.
nlohmann::json Session::WaitFor(const std::function<bool(const nlohmann::json&)>& done, double timeoutSeconds) {
    const auto end = Clock::now() + std::chrono::duration<double>(timeoutSeconds);
    nlohmann::json last;
    do {
        last = State(5);
        if (!last.is_null() && done(last)) return last;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    } while (Clock::now() < end && Running());
    return last;
}

nlohmann::json Session::WaitSettled(const std::function<bool(const nlohmann::json&)>& ready, double timeoutSeconds) {
    nlohmann::json previous;
    return WaitFor(
        [&](const nlohmann::json& j) {
            // Two answers in a row must show the same buttons, so at least two are needed. This
            // keeps a click from aiming at a button that is still sliding into place.
            const bool settled =
                ready(j) && !previous.is_null() && previous["window"]["buttons"] == j["window"]["buttons"];
            previous = j;
            return settled;
        },
        timeoutSeconds);
}

nlohmann::json Session::ClickButtonUntil(const std::string& name,
                                         const std::function<bool(const nlohmann::json&)>& arrived, int tries) {
    nlohmann::json state;
    for (int i = 0; i < tries; ++i) {
        state = WaitSettled([&](const nlohmann::json& j) { return j["window"]["buttons"].contains(name); });
        // The button may be gone because an earlier click took effect late, so the state is handed
        // back for the caller to judge.
        if (state.is_null() || !state["window"]["buttons"].contains(name)) return state;
        // Checked before clicking, so a click that worked after its 15 seconds were over is not
        // followed by a second one.
        if (arrived(state)) return state;
        const auto b = state["window"]["buttons"][name];
        Click(b[0].get<int>(), b[1].get<int>());
        state = WaitFor(arrived, 15);
        if (!state.is_null() && arrived(state)) return state;
    }
    return state;
}

int Session::LogCount(const std::string& part) const {
    // Counts lines that contain the text, so a line holding it twice counts once.
    return static_cast<int>(std::count_if(log_.begin(), log_.end(),
                                          [&](const std::string& l) { return l.find(part) != std::string::npos; }));
}

bool Session::Running() const {
    if (game_ <= 0) return false;
    siginfo_t info{};
    // Looks without reaping: Quit still collects the exit status.
    if (waitid(P_PID, static_cast<id_t>(game_), &info, WEXITED | WNOHANG | WNOWAIT) != 0) return false;
    // waitid succeeds both for a running child and for an ended one. While the child runs, si_pid
    // stays at the zero set above.
    return info.si_pid == 0;
}

// Gives the game's exit status, or -1 when it did not end in time and had to be killed. The status
// is kept, so a later call returns it again without signalling anything.
int Session::Quit(double timeoutSeconds) {
    if (game_ <= 0) return gameStatus_;
    // SDL turns SIGTERM into the quit event a window manager's close also gives.
    kill(game_, SIGTERM);
    int status = WaitExit(game_, timeoutSeconds);
    if (status == -1) {
        kill(-game_, SIGKILL);
        WaitExit(game_, 5);
    }
    game_ = -1;
    gameStatus_ = status;
    return status;
}

void Session::StopGame() {
    if (game_ > 0) Quit(10);
}

// The log is opened for appending, so after a restart it holds the output of the earlier starts as
// well.
std::string Session::Output() const { return ReadFile(folder_ / "game.log"); }

bool Session::StorePrefs(const std::vector<std::pair<std::string, int>>& prefs, std::string& why) const {
    sqlite3* db = nullptr;
    const std::string file = (dataDir() / "prefs.sqlite").string();
    if (sqlite3_open(file.c_str(), &db) != SQLITE_OK) {
        why = "cannot open " + file;
        // SQLite may hand out a handle even when opening fails, and it has to be closed all the
        // same.
        sqlite3_close(db);
        return false;
    }
    // Creates the table if needed, so preferences can be stored before the game has run for the
    // first time. The data folder already exists from the constructor.
    bool ok = sqlite3_exec(db, "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY NOT NULL, value) WITHOUT ROWID",
                           nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_stmt* insert = nullptr;
    ok = ok && sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO prefs(key, value) VALUES(?1, ?2)", -1, &insert,
                                  nullptr) == SQLITE_OK;
    for (const auto& [key, value] : prefs) {
        // After a failed step the remaining pairs are skipped, while rows already stored stay, as
        // no transaction surrounds them.
        if (!ok) break;
        sqlite3_bind_text(insert, 1, key.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(insert, 2, value);
        ok = sqlite3_step(insert) == SQLITE_DONE;
        // The statement has to be reset before it can be bound and run again for the next pair.
        sqlite3_reset(insert);
    }
    // The message belongs to the connection, so it is copied before the handle is closed.
    // Finalizing a statement that was not prepared does nothing.
    if (!ok) why = std::string("cannot store the preferences: ") + sqlite3_errmsg(db);
    sqlite3_finalize(insert);
    sqlite3_close(db);
    return ok;
}

}  // namespace Quillmoor::WindowTest
