// The real game in a real X window, driven from outside as a player would: a private Xvfb server,
// the shipped `quillmoor` on it, real pointer and key events through xdotool (XTEST), the window's
// pixels read back, and the game's state asked for through --state-file. Each session has a folder
// of its own that it removes unless a test failed.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace Quillmoor::WindowTest {

// A window's pixels, RGBA, row-major from the top left.
struct Image {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgba;

    bool empty() const { return width == 0 || height == 0; }
    const std::uint8_t* At(int x, int y) const {
        return &rgba[(static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4];
    }
    // Relative luminance (sRGB, 0..1) of one pixel, as contrast ratios use it.
    double Luminance(int x, int y) const;
    // Share of pixels (0..1) that differ between two pictures of one size, by more than `tolerance`
    // in any channel.
    double DifferenceFrom(const Image& other, int tolerance = 8) const;
    bool WritePng(const std::filesystem::path& file) const;
};

// Whether a state is of a level in play: the game screen with its board built and taking input.
// (Input alone is not enough: the gate is still open from the screen before until the level's
// start closes it.)
bool Playing(const nlohmann::json& state);

// The window point of playable cell (x, y) in a state (border columns are x = -1 and x = width),
// or {-1, -1} when the board has no such cell.
std::pair<int, int> CellAt(const nlohmann::json& state, int x, int y);

// WCAG contrast ratio of two relative luminances.
double ContrastRatio(double l1, double l2);

struct Options {
    std::vector<std::string> args;  // the game's flags besides --data-dir and --state-file
    int screenWidth = 1280, screenHeight = 1024;
    // A command that manages windows on the server before the game starts, or empty for none.
    std::vector<std::string> windowManager;
    std::vector<std::pair<std::string, std::string>> env;  // extra environment for the game
    std::string program;  // the game to run; empty: the one built with these tests
};

class Session {
public:
    // Why the window cannot be tested on this machine (no game built, no Xvfb, no xdotool), or empty.
    static std::string Unavailable();

    // `name` names the session's folder under the system's temporary folder.
    explicit Session(const std::string& name);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // Starts the server and the game and waits until its window is mapped. False with `why`.
    bool Start(const Options& options, std::string& why);
    // The same data folder again: for a second start after Quit.
    bool Restart(const Options& options, std::string& why);

    // Key names as xdotool spells them ("Right", "space", "ctrl+z", "F11"), pressed in order.
    void Keys(const std::vector<std::string>& keys, int delayMs = 60);
    // Pointer in window coordinates (the window's own pixels).
    void MoveTo(int x, int y);
    void Press();
    void Release();
    void Click(int x, int y);
    // Turns the mouse wheel over (x, y): `notches` toward the end of a list when positive, toward its
    // start when negative.
    void Wheel(int x, int y, int notches);
    // Press at the start, move in `steps` steps, release at the end.
    void Drag(int x0, int y0, int x1, int y1, int steps = 8);

    // The window's size as the server has it now.
    std::pair<int, int> WindowSize() const;
    Image Screenshot() const;

    // The game's state (the object a script's dump prints), or null when it did not answer.
    nlohmann::json State(double timeoutSeconds = 10);
    // Every log line the states read so far carried, the first start's included (each state
    // carries only the lines that are new since the one before).
    const std::vector<std::string>& LogLines() const { return log_; }
    int LogCount(const std::string& part) const;
    // Asks for the state until `done` holds for it or the time is up; returns the last state.
    nlohmann::json WaitFor(const std::function<bool(const nlohmann::json&)>& done, double timeoutSeconds = 20);
    // As WaitFor, and the buttons have stopped moving between two answers (a scroll or a pop-up
    // has come to rest): what a screenshot should be taken of.
    nlohmann::json WaitSettled(const std::function<bool(const nlohmann::json&)>& ready, double timeoutSeconds = 20);
    // Clicks the active button `name` once the screen holds still, until `arrived` holds for the
    // state after it: on a loaded machine a click can land while the buttons still slide in.
    // Returns the last state.
    nlohmann::json ClickButtonUntil(const std::string& name, const std::function<bool(const nlohmann::json&)>& arrived,
                                    int tries = 3);

    // Asks the game to quit (as a window manager's close does) and waits; the exit status, or -1
    // when it had to be killed.
    int Quit(double timeoutSeconds = 20);
    bool Running() const;
    // What the game printed so far (stdout and stderr).
    std::string Output() const;

    // Stores progress in the data folder before Start, as an earlier session would have left it.
    bool StorePrefs(const std::vector<std::pair<std::string, int>>& prefs, std::string& why) const;

    const std::filesystem::path& folder() const { return folder_; }
    std::filesystem::path dataDir() const { return folder_ / "data"; }
    std::string display() const { return display_; }
    // Keeps the folder after the session, for a failing test to be looked at.
    void Keep() { keep_ = true; }

private:
    bool StartServer(const Options& options, std::string& why);
    bool StartGame(const Options& options, std::string& why);
    int Xdo(const std::string& arguments, std::string* out = nullptr) const;
    void StopGame();

    std::filesystem::path folder_;
    std::string display_;
    pid_t server_ = -1, manager_ = -1, game_ = -1;
    std::string window_;
    int gameStatus_ = -1;
    bool keep_ = false;
    std::vector<std::string> log_;
};

}  // namespace Quillmoor::WindowTest
