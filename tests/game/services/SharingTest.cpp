// The share button: the send intent's calls in the JVM in their order, a failing step that ends
// the share, and the desktop share (the picture as a whole PNG in the pictures folder, the text
// on the clipboard, the line that says where the picture is).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <system_error>

#include "engine/ui/Button.h"
#include "game/services/Sharing.h"
#include "tests/game/services/ServicesHost.h"

#ifdef QM_HAVE_SDL_IMAGE
#include <SDL.h>
#include <SDL_image.h>
#endif

namespace {

namespace fs = std::filesystem;
using namespace ServicesTest;

// Plays a share from the button press to its result, on the desktop path and on the Android path.
// The fixture redirects the home, configuration and pictures folders into a folder of its own and
// supplies the capture and clipboard hooks, recording what each one receives. A click only starts
// the share; the frame step after it takes the picture, checks it and passes it on. Tests vary the
// capture function, the environment or a failing JVM call, and then compare files, messages and
// logs.
const std::string kStore = "https://play.google.com/store/apps/details?id=com.brisklet.quillmoor";
// A failed lookup of the message or of the store address would change this text, so it checks both
// parts at once.
const std::string kShareText = "I'm solving element puzzles in Quillmoor. Can you clear this board?\n" + kStore;

// Sets or clears an environment variable for a scope.
class ScopedEnv {
public:
    // The name is kept as a pointer and must outlive the object; string literals do. The old value
    // is copied because the pointer from getenv may not stay valid once the variable is changed.
    ScopedEnv(const char* name, const std::optional<std::string>& value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value)
            setenv(name, value->c_str(), 1);
        else
            unsetenv(name);
    }
    // A variable that was unset before is unset again, not left behind with an empty value.
    ~ScopedEnv() {
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }
    // A copy would restore the variable a second time, possibly after someone else had set it.
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* name_;
    std::optional<std::string> old_;
};

// Emptied before use, so files from an earlier run cannot satisfy a check or upset a file count.
fs::path FreshDir(const std::string& name) {
    fs::path dir = fs::path(QM_BINARY_DIR) / "tests-tmp" / "sharing" / name;
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

void WriteFile(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    // The stream is a temporary that closes at the end of the statement, so the content is on disk
    // when the function returns.
    std::ofstream(file, std::ios::binary) << text;
}

// The desktop environment of one test: its own data, home and configuration folders, and the
// capture and clipboard hooks the window would give.
class SharingFixture : public HostTest {
protected:
    // The folder is named after the running test, which keeps tests apart. The variables are set
    // before any component exists, so a share looks in these folders and not in the user's own.
    SharingFixture()
        : root(FreshDir(testing::UnitTest::GetInstance()->current_test_info()->name())),
          pictures(root / "Pictures"),
          home("HOME", (root / "home").string()),
          config("XDG_CONFIG_HOME", (root / "config").string()),
          picturesEnv("XDG_PICTURES_DIR", pictures.string()) {
        host.app().persistentDataPath = root / "data";
        fs::create_directories(root / "data");
        InstallCapture();
        // Reports success, so the share goes on to mention the clipboard in its message.
        host.app().setClipboardText = [this](const std::string& text) {
            clipboard = text;
            return true;
        };
        host.log().StartCapture();
    }
    ~SharingFixture() override {
        // The error code form is used because a failed clean-up must not throw out of a
        // destructor.
        std::error_code ec;
        fs::remove_all(root, ec);
    }

    // The window's capture, through `capture`.
    void InstallCapture() {
        // The hook looks up `capture` when it is called, not when it is installed. A test or
        // derived fixture can therefore replace `capture` later without installing the hook again.
        host.app().captureScreenshot = [this](const fs::path& file) {
            ++captures;
            captured = file;
            return capture(file);
        };
    }

    Sharing& MakeSharing(bool android) {
        auto& s = Make<Sharing>("Share");
        // Chosen by the caller and not by the build, so both paths can be tested on one machine.
        s.useAndroidIntent = android;
        s.onShareMessage = [this](const std::string& m) { messages.push_back(m); };
        return s;
    }

    // A share as the button starts it, played out to the end of its frame.
    void Share(Sharing& s) {
        // The click alone captures nothing; the picture is taken in the frame that follows.
        s.OnAndroidMediaSharingClick();
        host.StepFrame();
    }

    fs::path root;
    fs::path pictures;
    // Declared after root and pictures because their values are built from those two, and members
    // are initialised in declaration order.
    ScopedEnv home, config, picturesEnv;
    // The default capture fails and leaves an empty file behind, so a test that needs a picture
    // must supply its own.
    std::function<bool(const fs::path&)> capture = [](const fs::path& file) {
        WriteFile(file, "");
        return false;
    };
    int captures = 0;
    fs::path captured;
    // Empty means the hook was never called, which differs from being called with an empty text.
    std::optional<std::string> clipboard;
    std::vector<std::string> messages;
};

#ifdef QM_HAVE_SDL_IMAGE

// A 6 x 4 picture in four colour quarters, written as the window's capture would write it.
struct Picture {
    static constexpr int width = 6, height = 4;
    // Red is in the lowest byte and alpha in the highest. Each quarter has its own colour, so a
    // flipped or shifted picture is noticed: x = 4, y = 1 gives index 1 + 0 = 1, which is
    // 0xff10c020.
    static Uint32 ColourAt(int x, int y) {
        const Uint32 colours[4] = {0xff2040e0, 0xff10c020, 0xffe0e0e0, 0xff000080};
        return colours[(x < width / 2 ? 0 : 1) + (y < height / 2 ? 0 : 2)];
    }
    static bool Write(const fs::path& file) {
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
        if (s == nullptr) return false;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                Uint32 c = ColourAt(x, y);
                // The colour is taken apart and mapped through the surface's format, so the
                // packing does not depend on the machine's byte order.
                Uint32 pixel = SDL_MapRGBA(s->format, c & 0xff, (c >> 8) & 0xff, (c >> 16) & 0xff, c >> 24);
                *reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch + x * 4) = pixel;
            }
        // Zero means success here. The result is kept so that the surface is freed in both cases.
        bool ok = IMG_SavePNG(s, file.string().c_str()) == 0;
        SDL_FreeSurface(s);
        return ok;
    }
    // The file decodes as this picture, pixel for pixel.
    static void ExpectIn(const fs::path& file) {
        SDL_Surface* loaded = IMG_Load(file.string().c_str());
        ASSERT_NE(loaded, nullptr) << file << ": " << IMG_GetError();
        // A decoded PNG may come in another pixel layout, so it is converted before pixels are
        // read as four bytes.
        SDL_Surface* s = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(loaded);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->w, width);
        EXPECT_EQ(s->h, height);
        // The loops stop at the smaller size. A picture of the wrong size fails the checks above
        // without a read outside its surface.
        for (int y = 0; y < std::min(height, s->h); ++y)
            for (int x = 0; x < std::min(width, s->w); ++x) {
                Uint8 r, g, b, a;
                SDL_GetRGBA(*reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch + x * 4),
                            s->format, &r, &g, &b, &a);
                // Put together in the same byte order as ColourAt, red lowest, so the two can be
                // compared directly.
                Uint32 got = Uint32{r} | Uint32{g} << 8 | Uint32{b} << 16 | Uint32{a} << 24;
                EXPECT_EQ(got, ColourAt(x, y)) << "pixel " << x << ", " << y;
            }
        SDL_FreeSurface(s);
    }
};

class DesktopSharingTest : public SharingFixture {
protected:
    // Assigning here is early enough although the base constructor has already installed the hook.
    DesktopSharingTest() { capture = Picture::Write; }
};

TEST_F(DesktopSharingTest, SavesTheScreenInThePicturesFolderAndCopiesTheText) {
    auto& s = MakeSharing(false);
    auto& button = Make<Engine::Button>("ShareButton");
    s.shareButton = Engine::Ref<Engine::Button>(&button);
    // Without this frame the press below would have no listener.
    host.StepFrame();  // Start binds the button

    button.Press();
    EXPECT_EQ(captures, 0) << "the capture waits for the frame to be drawn";
    host.StepFrame();
    ASSERT_EQ(captures, 1);

    const fs::path file = pictures / "ShareScreenshot.png";
    EXPECT_EQ(s.LastScreenshot(), file);
    Picture::ExpectIn(file);
    // The capture may be given a temporary path. If that differs from the final one, it must be
    // gone once the share is done.
    EXPECT_FALSE(fs::exists(captured) && captured != file) << "the partial file " << captured << " was left behind";
    EXPECT_EQ(clipboard, kShareText);
    // The message has two lines: the first names the file, the second confirms the clipboard.
    EXPECT_EQ(messages,
              std::vector<std::string>{"Screenshot saved: " + file.string() + "\nShare text copied to the clipboard."});
    EXPECT_EQ(Errors(), std::vector<std::string>{});

    // The next share overwrites the same file.
    Share(s);
    EXPECT_EQ(captures, 2);
    Picture::ExpectIn(file);
    int files = 0;
    // Counts everything in the folder, so a second picture or a leftover partial file would raise
    // it above 1.
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(pictures)) ++files;
    EXPECT_EQ(files, 1);
}

TEST_F(DesktopSharingTest, PicturesFolderComesFromTheEnvironmentTheUserDirsOrTheDataFolder) {
    struct Case {
        const char* name;
        std::optional<std::string> env;  // XDG_PICTURES_DIR
        std::optional<std::string> userDirs;
        fs::path expected;
    };
    // The order of preference is the environment, then the user-dirs file, then the data folder. A
    // relative environment value or an unquoted entry counts as absent, so both cases end in the
    // data folder.
    const Case cases[] = {
        {"environment", pictures.string(), "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n", pictures},
        {"user dirs under home", std::nullopt, "# written by xdg-user-dirs-update\nXDG_PICTURES_DIR=\"$HOME/Bilder\"\n",
         root / "home" / "Bilder"},
        {"user dirs absolute", std::nullopt, "XDG_PICTURES_DIR=\"" + (root / "abs").string() + "\"\n", root / "abs"},
        {"relative environment value", "Pictures", std::nullopt, root / "data"},
        {"nothing set", std::nullopt, std::nullopt, root / "data"},
        {"user dirs in another form", std::nullopt, "XDG_PICTURES_DIR=Bilder\n", root / "data"},
    };
    for (const auto& c : cases) {
        // Overrides the fixture's variable for one pass of the loop and puts it back at the end of
        // that pass.
        ScopedEnv env("XDG_PICTURES_DIR", c.env);
        // Removes the previous case's file, so a case without one really has none; removing a file
        // that is not there is no error.
        fs::remove(root / "config" / "user-dirs.dirs");
        if (c.userDirs) WriteFile(root / "config" / "user-dirs.dirs", *c.userDirs);
        auto& s = MakeSharing(false);
        Share(s);
        EXPECT_EQ(s.LastScreenshot(), c.expected / "ShareScreenshot.png") << c.name;
        Picture::ExpectIn(c.expected / "ShareScreenshot.png");
    }
}

TEST_F(DesktopSharingTest, WithoutAClipboardTheMessageSaysOnlyWhereThePictureIs) {
    // With no hook the share still succeeds. The missing clipboard costs one warning and the
    // second line of the message.
    host.app().setClipboardText = nullptr;
    auto& s = MakeSharing(false);
    Share(s);
    EXPECT_EQ(messages, std::vector<std::string>{"Screenshot saved: " + (pictures / "ShareScreenshot.png").string()});
    EXPECT_EQ(LinesAt(host.log(), Engine::LogLevel::Warning).size(), 1u);
}

#endif  // QM_HAVE_SDL_IMAGE

// Needs no image library, because its tests either fail the capture or never reach one.
class SharingTest : public SharingFixture {};

// A capture that fails, or leaves no whole PNG, shares nothing and keeps the last good picture.
TEST_F(SharingTest, FailedCaptureSharesNothingAndKeepsTheLastPicture) {
    struct Case {
        const char* name;
        std::function<bool(const fs::path&)> capture;  // empty: the platform has no capture
    };
    // The cut-off case has the correct first eight bytes followed by filler. A check of the
    // beginning alone would accept it, so the end has to be checked too.
    const std::string pngSignature = "\x89PNG\r\n\x1a\n";
    const Case cases[] = {
        {"no capture on this platform", nullptr},
        {"capture reports failure",
         [](const fs::path& f) {
             WriteFile(f, "half");
             return false;
         }},
        {"capture writes no PNG",
         [](const fs::path& f) {
             WriteFile(f, "not a picture at all");
             return true;
         }},
        {"capture writes a cut-off PNG",
         [&](const fs::path& f) {
             WriteFile(f, pngSignature + std::string(40, 'x'));
             return true;
         }},
    };
    const fs::path file = pictures / "ShareScreenshot.png";
    // Only a marker text: if it is still there unchanged, the failed capture never touched the
    // final file.
    WriteFile(file, "the last good picture");
    for (const auto& c : cases) {
        messages.clear();
        clipboard.reset();
        capture = c.capture;
        // For the case without capture the hook itself is removed. Leaving it installed with an
        // empty function inside would throw when called.
        if (c.capture)
            InstallCapture();
        else
            host.app().captureScreenshot = nullptr;
        auto& s = MakeSharing(false);
        Share(s);
        EXPECT_EQ(messages, std::vector<std::string>{"The screenshot could not be saved."}) << c.name;
        EXPECT_EQ(clipboard, std::nullopt) << c.name;
        // A failed share must not offer the old picture as its own result, even though that file
        // still exists.
        EXPECT_TRUE(s.LastScreenshot().empty()) << c.name;
        std::ifstream in(file, std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "the last good picture") << c.name;
        int files = 0;
        for ([[maybe_unused]] const auto& e : fs::directory_iterator(pictures)) ++files;
        EXPECT_EQ(files, 1) << c.name << ": a partial file was left behind";
    }
    // The host and its log last through the whole loop, so the four cases add up to one error
    // each.
    EXPECT_EQ(Errors().size(), std::size(cases));
}

TEST_F(SharingTest, ShareTextIsTheMessageALineBreakAndTheStoreAddress) { EXPECT_EQ(Sharing::ShareText(), kShareText); }

TEST_F(SharingTest, MissingMessageLeavesTheLineBreakAndTheAddress) {
    WriteFile(root / "assets" / "LocalizedStrings" / "LocalizedStrings.json", "{\"English\": \"\"}");
    // This table has another entry but no share message, so only the line break and the address
    // are left.
    WriteFile(root / "assets" / "LocalizedStrings" / "LocalizedStringsEN.json", "{\"Share.Saved\": \"Saved: {0}\"}");
    // The address is this prefix with the application's identifier added, which gives the expected
    // line below.
    WriteFile(root / "assets" / "Settings" / "Store.json",
              "{\"storePagePrefix\": \"https://store.example/store/apps/details?id=\"}");
    host.SetResources(root / "assets");
    // The table must be reset after the resource folder changes, or texts loaded from the earlier
    // folder could still be used.
    Quillmoor::Utils::LocalizedStringHelper::ResetInstance();
    EXPECT_EQ(Sharing::ShareText(), "\nhttps://store.example/store/apps/details?id=com.brisklet.quillmoor");
}

#ifdef QM_HAVE_TEST_JVM

// The same environment with the JNI bridge in place of the desktop one.
class AndroidSharingTest : public SharingFixture {
protected:
    // This fixture derives from SharingFixture and not from JvmTest, so it connects the bridge and
    // clears the JVM's log and complaints itself.
    AndroidSharingTest() : bridge(Engine::JniAndroidBridge::FromJavaVm(QmTest::TestJavaVm())) {
        host.runtime().bridge = &bridge;
        // Any file that starts and ends as a PNG does for the intent.
        capture = [](const fs::path& f) {
            // The picture is written before any part of the intent exists.
            EXPECT_EQ(QmTest::JavaCallLog(), std::vector<std::string>{});
            // The explicit length of 8 takes each literal as raw bytes. The file is 8 + 4 + 8 = 20
            // bytes long, a size one of the tests checks.
            WriteFile(f, std::string("\x89PNG\r\n\x1a\n", 8) + "body" + std::string("IEND\xae\x42\x60\x82", 8));
            return true;
        };
        QmTest::ClearJavaCallLog();
        QmTest::TakeJvmComplaints();
    }
    ~AndroidSharingTest() override { QmTest::ClearJavaCallLog(); }
    // A bridge call that broke the JVM's rules fails the test here even if its visible results
    // were right.
    void TearDown() override { EXPECT_EQ(QmTest::TakeJvmComplaints(), std::vector<std::string>{}); }

    // The eight expected calls in order. The list doubles as the source for the failure cases,
    // which use its first entries. The line break in the text is written as a backslash and n
    // because the log shows strings escaped.
    std::vector<std::string> Intent() const {
        const std::string file = (root / "data" / "ShareScreenshot.png").string();
        return {
            "android.content.Intent.<init>()",
            "android.content.Intent.setAction(\"android.intent.action.SEND\")",
            "android.support.v4.content.FileProvider.getUriForFile(org.libsdl.app.SDLActivity, "
            "\"com.brisklet.quillmoor.provider\", " +
                file + ")",
            "android.content.Intent.putExtra(\"android.intent.extra.STREAM\", "
            "content://com.brisklet.quillmoor.provider/files/ShareScreenshot.png)",
            "android.content.Intent.putExtra(\"android.intent.extra.TEXT\", "
            "\"I'm solving element puzzles in Quillmoor. Can you clear this board?\\n" +
                kStore + "\")",
            "android.content.Intent.setType(\"image/png\")",
            "android.content.Intent.addFlags(1)",
            "org.libsdl.app.SDLActivity.startActivity(android.content.Intent)",
        };
    }

    Engine::JniAndroidBridge bridge;
};

TEST_F(AndroidSharingTest, TheIntentIsBuiltAndSentInOrder) {
    auto& s = MakeSharing(true);
    Share(s);
    EXPECT_EQ(QmTest::JavaCallLog(), Intent());
    // The picture is in the data folder the provider covers, whole, before the intent goes.
    EXPECT_EQ(s.LastScreenshot(), root / "data" / "ShareScreenshot.png");
    // The size of the test picture, 8 + 4 + 8 bytes, so nothing was cut off or added on the way.
    EXPECT_EQ(fs::file_size(s.LastScreenshot()), 20u);
    // The Android path leaves the desktop's pictures folder, clipboard and message alone.
    EXPECT_FALSE(fs::exists(pictures / "ShareScreenshot.png"));
    EXPECT_EQ(clipboard, std::nullopt);
    EXPECT_EQ(messages, std::vector<std::string>{});
    EXPECT_EQ(Errors(), std::vector<std::string>{});
}

TEST_F(AndroidSharingTest, AFailingStepEndsTheShareAndIsLogged) {
    struct Case {
        const char* failing;
        std::size_t callsMade;  // stand-in calls up to and including the failing one
    };
    const Case cases[] = {
        {"android.content.Intent.setAction", 2},
        {"android.support.v4.content.FileProvider.getUriForFile", 3},
        {"android.content.Intent.setType", 6},
        {"org.libsdl.app.SDLActivity.startActivity", 8},
    };
    for (const auto& c : cases) {
        QmTest::ClearJavaCallLog();
        QmTest::FailJavaCall(c.failing);
        messages.clear();
        // Takes out the lines of earlier cases, so that the errors examined below belong to this
        // one.
        host.log().TakeCaptured();
        auto& s = MakeSharing(true);
        Share(s);
        auto expected = Intent();
        // Keeps the first calls only: a failure in setType leaves 6 of the 8, so neither addFlags
        // nor startActivity may appear.
        expected.resize(c.callsMade);
        EXPECT_EQ(QmTest::JavaCallLog(), expected) << c.failing;
        std::string errors = Joined(Errors());
        EXPECT_NE(errors.find("requested failure of " + std::string(c.failing)), std::string::npos) << errors;
        EXPECT_NE(errors.find("the send intent was not started"), std::string::npos) << errors;
        // The message is the same as for a failed capture, although here the picture was written;
        // the log has the real cause.
        EXPECT_EQ(messages, std::vector<std::string>{"The screenshot could not be saved."}) << c.failing;
    }
    // Nothing is left pending: a share after the failures goes through.
    QmTest::ClearJavaCallLog();
    // A new component on the same bridge must produce the full list again.
    Share(MakeSharing(true));
    EXPECT_EQ(QmTest::JavaCallLog(), Intent());
}

TEST_F(AndroidSharingTest, NoPictureNoIntent) {
    // Reports failure without writing anything, so the share has to stop before it creates the
    // intent.
    capture = [](const fs::path&) { return false; };
    Share(MakeSharing(true));
    EXPECT_EQ(QmTest::JavaCallLog(), std::vector<std::string>{});
    EXPECT_EQ(messages, std::vector<std::string>{"The screenshot could not be saved."});
}

#endif  // QM_HAVE_TEST_JVM

}  // namespace
