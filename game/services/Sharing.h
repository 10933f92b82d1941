// The share button: captures the screen as a PNG and hands it, with a short message and the
// store address, to Android's send intent; on desktop the picture goes to the pictures folder,
// the text to the clipboard, and a line says where the picture is.
#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/platform/AndroidBridge.h"
#include "engine/ui/Button.h"

class Sharing : public Engine::Component {
public:
    Engine::Ref<Engine::Button> shareButton;

    // The send intent on Android, the desktop share elsewhere; tests choose.
#ifdef __ANDROID__
    bool useAndroidIntent = true;
#else
    bool useAndroidIntent = false;
#endif
    // A short text for the player: where the desktop share put the picture, or that a share
    // failed. The screen shows it; the log has it too.
    std::function<void(const std::string&)> onShareMessage;

    // Intent.FLAG_GRANT_READ_URI_PERMISSION: the receiving app may read the shared file.
    static constexpr std::int32_t grantReadUriPermission = 0x00000001;
    static constexpr const char* mimeType = "image/png";

    void OnAndroidMediaSharingClick();

    // "Share.Message", a line break, the store address of the game.
    static std::string ShareText();
    // The file the last share wrote; empty before the first.
    const std::filesystem::path& LastScreenshot() const { return lastScreenshot_; }

protected:
    void Start() override;

private:
    Engine::Routine SaveAndShare(std::string fileName);
    // Writes the capture under a temporary name and moves it into place once it is a whole PNG.
    bool Capture(const std::filesystem::path& target);
    void ShareOnAndroid(const std::filesystem::path& file);
    void ShareOnDesktop(const std::filesystem::path& file);
    void Tell(const std::string& message);

    std::string screenshotFilename = "ShareScreenshot.png";
    std::filesystem::path lastScreenshot_;
};
