// The application as the platform sees it: identity, folders, language, display settings,
// opening addresses and quitting. Backends fill in what their platform can do.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace Engine {

class Application {
public:
    virtual ~Application() = default;

    std::string identifier = "com.brisklet.quillmoor";
    std::string version = "0.1.0";
    std::filesystem::path persistentDataPath;
    // The platform language as a code such as "en" or "de_DE" (the backend fills it).
    std::string systemLanguage = "en";
    std::vector<std::string> preferredLocales;

    int targetFrameRate = 40;
    // The screen shows nothing but loops (blocks breathing, motes drifting): a window may then
    // step at calmFrameRate. A screen sets it in each frame it holds; the window clears it
    // after every frame, so a screen that never sets it always runs at the full rate.
    bool calm = false;
    int calmFrameRate = 20;
    bool neverSleep = false;
    bool multiTouchEnabled = true;
    bool isMobilePlatform = false;
    // The platform has an app store that a rating prompt can send the player to.
    bool hasAppStore = true;
    // The map shows its level test panel (the desktop game's --test-panel flag).
    bool testPanelEnabled = false;

    // Opens an address in the platform's browser or store app; false when it could not.
    virtual bool OpenURL(const std::string& url);
    virtual void Quit() { quitRequested = true; }
    bool quitRequested = false;

    // Every address asked to be opened, in order (for logs and tests).
    std::vector<std::string> openedUrls;

    // Writes the frame last drawn as a PNG file at this path, complete and closed on return;
    // false when it could not. Empty when the backend has no screen to capture.
    std::function<bool(const std::filesystem::path&)> captureScreenshot;
    // Full screen on or off, as F11 does; returns whether the game is full screen now. Empty
    // where the platform has no windows to change.
    std::function<bool()> toggleFullscreen;
    // The game fills the screen: what the settings show and store. Where toggleFullscreen is empty
    // only this flag moves.
    bool fullScreen = false;
    // Puts text on the system clipboard; false when it could not. Empty without a clipboard.
    std::function<bool(const std::string&)> setClipboardText;
};

}  // namespace Engine
