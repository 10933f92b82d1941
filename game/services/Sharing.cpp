/*
 * Runs a share as one coroutine: wait for the end of the frame, choose a folder, capture the
 * screen into it, then pass the file to the Android or the desktop branch. The capture must
 * succeed before either branch runs. Both branches build their text from the same message and
 * store address, and report to the player through one function that also logs. The application
 * object is checked once at the start, and the later steps rely on that check.
 */
#include "game/services/Sharing.h"

#include <array>
#include <fstream>
#include <system_error>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/platform/Application.h"
#include "engine/platform/DataFolder.h"
#include "game/localisation/LocalizedStringHelper.h"
#include "game/services/PicturesFolder.h"
#include "game/services/PlayerActivity.h"
#include "game/services/StorePage.h"

using namespace Engine;
namespace fs = std::filesystem;
using Quillmoor::Utils::LocalizedStringHelper;

namespace {

// Compares only the first and last eight bytes: the PNG signature, and the type and checksum of
// the closing IEND chunk. A write that was cut short lacks the ending and fails; the data between
// is not examined. A file under eight bytes already fails the first read.
bool IsWholePng(const fs::path& file) {
    static constexpr std::array<unsigned char, 8> signature{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    static constexpr std::array<unsigned char, 8> end{'I', 'E', 'N', 'D', 0xae, 0x42, 0x60, 0x82};
    std::ifstream in(file, std::ios::binary);
    std::array<char, 8> head{}, tail{};
    if (!in.read(head.data(), head.size())) return false;
    in.seekg(-8, std::ios::end);
    if (!in.read(tail.data(), tail.size())) return false;
    for (std::size_t i = 0; i < 8; ++i)
        if (static_cast<unsigned char>(head[i]) != signature[i] || static_cast<unsigned char>(tail[i]) != end[i])
            return false;
    return true;
}

std::string Text(std::string_view key, std::string_view fallback) {
    return LocalizedStringHelper::Instance().LocalizedString(key, fallback);
}

}  // namespace

// Without a button nothing is connected, and a share starts only through a direct call of the
// click method.
void Sharing::Start() {
    if (shareButton) shareButton->onClick.AddListener([this] { OnAndroidMediaSharingClick(); });
}

void Sharing::OnAndroidMediaSharingClick() { StartCoroutine(SaveAndShare(screenshotFilename)); }

// A missing message leaves an empty first line, and a refused identifier an empty second one. The
// application is used without a null check, so callers must know that it exists.
std::string Sharing::ShareText() {
    std::string text = LocalizedStringHelper::Instance().Find("Share.Message").value_or("");
    return text + "\n" + StorePage::Address(Runtime::Current().app->identifier);
}

// The name is taken by value because the coroutine keeps its own copy across the wait; a reference
// could dangle by the time it resumes.
Routine Sharing::SaveAndShare(std::string fileName) {
    // The frame is drawn by then, so the capture shows what the player saw when pressing.
    co_await WaitForEndOfFrame{};
    if (Runtime::Current().app == nullptr) {
        Log::Error("Sharing: no application to capture the screen from");
        co_return;
    }
    Application& app = *Runtime::Current().app;
    fs::path folder = app.persistentDataPath;
    // On desktop this data folder is only the fallback handed to the pictures folder lookup; on
    // Android it is where the file goes.
    if (folder.empty()) folder = DataFolder::DefaultDataDir();
    if (!useAndroidIntent) folder = PicturesFolder::Resolve(folder);
    const fs::path file = folder / fileName;
    if (!Capture(file)) {
        Tell(Text("Share.Failed", "The screenshot could not be saved."));
        co_return;
    }
    // Set only after a capture that worked, so a failed one keeps the previous path. It stays set
    // even if the sending below fails.
    lastScreenshot_ = file;
    if (useAndroidIntent)
        ShareOnAndroid(file);
    else
        ShareOnDesktop(file);
}

bool Sharing::Capture(const fs::path& target) {
    Application& app = *Runtime::Current().app;
    if (!app.captureScreenshot) {
        Log::Error("Sharing: this platform cannot capture the screen");
        return false;
    }
    // A receiving app must never see half a file, and a failed capture must not leave one
    // under the shared name.
    fs::path partial = target;
    // The suffix is added to the whole name, as in ShareScreenshot.png.part. The file lies in the
    // target's own folder, so the move is a plain rename, which also replaces the picture of an
    // earlier share.
    partial += ".part";
    std::error_code ec;
    bool ok = app.captureScreenshot(partial) && IsWholePng(partial);
    // A failed capture skips the rename and leaves ec clear, so the error line below carries a
    // system reason only when the rename itself failed.
    if (ok) fs::rename(partial, target, ec);
    if (!ok || ec) {
        Log::Error("Sharing: the screenshot could not be written to " + target.string() +
                   (ec ? " (" + ec.message() + ")" : std::string()));
        // Passing ec keeps remove from throwing; its result is ignored, as there may be no partial
        // file to delete.
        fs::remove(partial, ec);
        return false;
    }
    return true;
}

// Builds the intent through the bridge one call at a time, then starts it from the current
// activity. The file is already written, so a failure here ends only the sending.
void Sharing::ShareOnAndroid(const fs::path& file) {
    AndroidBridge* bridge = Runtime::Current().bridge;
    // Returns void, so each step can report and leave in one statement; the log names the step
    // that failed.
    auto fail = [this](const char* what) {
        Log::Error(std::string("Sharing: the send intent was not started: ") + what + " failed");
        Tell(Text("Share.Failed", "The screenshot could not be saved."));
    };
    if (bridge == nullptr) return fail("finding the Android bridge");
    // Each step needs the one before; the first one that fails ends the share.
    JavaClass intentClass = bridge->FindClass("android.content.Intent");
    JavaObject intent = intentClass ? bridge->New(intentClass) : JavaObject();
    if (!intent) return fail("new android.content.Intent");
    // The names of the action and the extras are read from the Intent class instead of being
    // written out here.
    auto action = bridge->GetStaticString(intentClass, "ACTION_SEND");
    if (!action ||
        !bridge->CallObject(intent, "setAction", "(Ljava/lang/String;)Landroid/content/Intent;", {JString(*action)}))
        return fail("Intent.setAction");
    JavaObject activity = PlayerActivity::Current(*bridge);
    if (!activity) return fail("reading the current activity");
    JavaClass fileClass = bridge->FindClass("java.io.File");
    JavaObject javaFile =
        fileClass ? bridge->New(fileClass, "(Ljava/lang/String;)V", {JString(file.string())}) : JavaObject();
    if (!javaFile) return fail("new java.io.File");
    // The file travels as a content address made by FileProvider. Its authority is the identifier
    // plus ".provider", so com.example.game gives com.example.game.provider, and the application's
    // manifest must declare a provider under exactly that name.
    JavaClass provider = bridge->FindClass("android.support.v4.content.FileProvider");
    JavaObject uri =
        provider
            ? bridge->CallStaticObject(
                  provider, "getUriForFile",
                  "(Landroid/content/Context;Ljava/lang/String;Ljava/io/File;)Landroid/net/Uri;",
                  {JObject(activity), JString(Runtime::Current().app->identifier + ".provider"), JObject(javaFile)})
            : JavaObject();
    if (!uri) return fail("FileProvider.getUriForFile");
    auto stream = bridge->GetStaticString(intentClass, "EXTRA_STREAM");
    // The signature string picks the putExtra overload: Parcelable for the address here, String
    // for the text below.
    if (!stream ||
        !bridge->CallObject(intent, "putExtra", "(Ljava/lang/String;Landroid/os/Parcelable;)Landroid/content/Intent;",
                            {JString(*stream), JObject(uri)}))
        return fail("Intent.putExtra of the picture");
    auto extraText = bridge->GetStaticString(intentClass, "EXTRA_TEXT");
    if (!extraText ||
        !bridge->CallObject(intent, "putExtra", "(Ljava/lang/String;Ljava/lang/String;)Landroid/content/Intent;",
                            {JString(*extraText), JString(ShareText())}))
        return fail("Intent.putExtra of the text");
    if (!bridge->CallObject(intent, "setType", "(Ljava/lang/String;)Landroid/content/Intent;", {JString(mimeType)}))
        return fail("Intent.setType");
    // Without this grant the receiving app cannot open the content address.
    if (!bridge->CallObject(intent, "addFlags", "(I)Landroid/content/Intent;", {JInt(grantReadUriPermission)}))
        return fail("Intent.addFlags");
    if (!bridge->CallVoid(activity, "startActivity", "(Landroid/content/Intent;)V", {JObject(intent)}))
        return fail("Activity.startActivity");
}

// The picture is already saved at this point, so a clipboard that is missing or refuses costs only
// the second line of the message and a warning.
void Sharing::ShareOnDesktop(const fs::path& file) {
    Application& app = *Runtime::Current().app;
    std::string message = LocalizedStringHelper::Format(Text("Share.Saved", "Screenshot saved: {0}"), file.string());
    if (app.setClipboardText && app.setClipboardText(ShareText()))
        message += "\n" + Text("Share.Copied", "Share text copied to the clipboard.");
    else
        Log::Warning("Sharing: the share text could not be put on the clipboard");
    Tell(message);
}

// The log line is written even when no listener is set.
void Sharing::Tell(const std::string& message) {
    Log::Info("Sharing: " + message);
    if (onShareMessage) onShareMessage(message);
}
