/*
 * Answers SIGUSR1 by writing a JSON snapshot of the running game to a file. The signal handler
 * sets a flag and nothing else; the frame loop's call to Poll sees the flag, takes the runner's
 * dump, adds what Where finds in the window, and renames the finished file into place. Where walks
 * the live scene and passes screen positions through the host's screen-to-window function, so a
 * reader can aim real clicks from the numbers. DrawnLines does the same for the lines of one
 * label. The flag is shared by the whole process, and the scene is read in Poll's own call, not in
 * the handler.
 */
#include "harness/StateFile.h"

#include <algorithm>
#include <cmath>
#include <csignal>
#include <fstream>
#include <iostream>
#include <system_error>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/ui/Button.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"
#include "game/localisation/LabelStrings.h"
#include "game/localisation/LocalizableText.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Selectable.h"
#include "game/play/KeyboardCursor.h"
#include "game/play/GameController.h"
#include "game/screens/LoadingController.h"

namespace Quillmoor::Scenario {

namespace {

// The handler gets no context pointer, so the request lives at file scope. A volatile sig_atomic_t
// is a type a signal handler may write.
volatile std::sig_atomic_t stateAsked = 0;

// Dumping here would allocate and do stream output in the middle of whatever the signal
// interrupted, so the work waits for Poll.
void AskForState(int) { stateAsked = 1; }

}  // namespace

// The driver is copied into driver_ before the parameter is moved into runner_. Members initialise
// in declaration order, so runner_ must stay declared after driver_.
StateFile::StateFile(Driver driver, std::filesystem::path file, ScreenToWindow toWindow)
    : driver_(driver),
      file_(std::move(file)),
      toWindow_(std::move(toWindow)),
      runner_(std::move(driver), std::cout, std::cerr) {
    std::signal(SIGUSR1, AskForState);
}

// The default action for SIGUSR1 ends the process, so a request sent after this point terminates
// the game.
StateFile::~StateFile() { std::signal(SIGUSR1, SIG_DFL); }

void StateFile::Poll() {
    if (stateAsked == 0) return;
    // Cleared before the work starts: a signal that arrives during the dump sets it again and gets
    // a fresh file at the next Poll. Several signals before one Poll yield one file.
    stateAsked = 0;
    // A reader polling for the file never sees half of it: write aside, then rename over.
    std::filesystem::path part = file_;
    // The part file sits beside the target, in the same directory, so the rename need not cross
    // file systems.
    part += ".part";
    {
        std::ofstream out(part, std::ios::binary | std::ios::trunc);
        nlohmann::ordered_json state = runner_.Dump("state");
        state["still"] = runner_.IsStill();
        state["window"] = Where();
        // One line of JSON. The replace handler substitutes bytes that are not valid UTF-8, where
        // the default handler would throw.
        out << state.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) << "\n";
        // Pushes the buffered text out so that a full disk shows in the stream state tested next.
        // On failure the request is dropped and the previous state file stays.
        out.flush();
        if (!out) {
            std::cerr << "quillmoor: cannot write the state to " << part.string() << "\n";
            return;
        }
    }
    // The inner block has closed the stream by now, so the whole text is in the part file before
    // it takes the final name.
    std::error_code ec;
    std::filesystem::rename(part, file_, ec);
    if (ec) std::cerr << "quillmoor: cannot write the state to " << file_.string() << ": " << ec.message() << "\n";
}

// The lines a label draws now, in window points (left, top, right, bottom), cut to its clip.
nlohmann::ordered_json StateFile::DrawnLines(const Engine::Text& t) const {
    using namespace Engine;
    nlohmann::ordered_json lines = nlohmann::ordered_json::array();
    if (!t.gameObject().activeInHierarchy() || !t.enabled()) return lines;
    std::vector<UiDrawItem> items;
    t.AddDrawItems(items);
    for (const UiDrawItem& item : items) {
        Rect r = item.rect;
        if (item.clipped) {
            // Intersects the line with its clip. A line from x = 10 to 60 under a clip from 30 to
            // 130 keeps 30 to 60, a width of 30; a line with no area left is skipped.
            const float x0 = std::max(r.x, item.clip.x), y0 = std::max(r.y, item.clip.y);
            const float x1 = std::min(r.x + r.width, item.clip.x + item.clip.width);
            const float y1 = std::min(r.y + r.height, item.clip.y + item.clip.height);
            if (x1 <= x0 || y1 <= y0) continue;
            r = {x0, y0, x1 - x0, y1 - y0};
        }
        // Screen y grows upwards and window y downwards, so the upper left corner is at r.y +
        // r.height here.
        auto [ax, ay] = toWindow_(r.x, r.y + r.height);
        auto [bx, by] = toWindow_(r.x + r.width, r.y);
        lines.push_back({std::lround(ax), std::lround(ay), std::lround(bx), std::lround(by)});
    }
    return lines;
}

nlohmann::ordered_json StateFile::Where() const {
    using namespace Engine;
    nlohmann::ordered_json where;
    auto point = [&](Vec2 screen) {
        auto [x, y] = toWindow_(screen.x, screen.y);
        return nlohmann::ordered_json::array({std::lround(x), std::lround(y)});
    };
    // Cells in playable coordinates, border columns included (x = -1 and x = size.x).
    nlohmann::ordered_json cells = nlohmann::ordered_json::array();
    Camera* cam = Camera::main();
    GameController* gc = GameController::instance.Get();
    if (gc != nullptr && cam != nullptr) {
        for (int gx = 0; gx < gc->arrayObjects.width(); ++gx)
            for (int gy = 0; gy < gc->arrayObjects.height(); ++gy)
                if (const Block* b = gc->arrayObjects.at(gx, gy)) {
                    const auto at = point(cam->WorldToScreenPoint(b->transform().position()));
                    cells.push_back({gx - gc->countLR, gy, at[0], at[1]});
                }
        // The size of a cell in screen pixels: the pitch in local units, scaled by the grid object
        // when there is one, times the camera's pixels per unit.
        const float pitch =
            gc->CellPitch() * (gc->gridObjects ? gc->gridObjects->lossyScale().x : 1.f) * cam->PixelsPerUnit();
        // Measuring between two converted points cancels the window's offset. If (0, 0) maps to
        // (5, 300) and (pitch, 0) to (45, 300), the cell is 40 points.
        auto [x0, y0] = toWindow_(0, 0);
        auto [x1, y1] = toWindow_(pitch, 0);
        where["cell"] = std::lround(std::hypot(x1 - x0, y1 - y0));
    }
    where["cells"] = cells;
    // Active buttons and sliders by object name: the centre and size of each in window points.
    nlohmann::ordered_json buttons = nlohmann::ordered_json::object();
    for (Selectable* b : driver_.world->FindObjectsOfType<Selectable>()) {
        GameObject& go = b->gameObject();
        if (!go.transform().IsRect()) continue;
        Canvas* canvas = Canvas::Of(go);
        if (canvas == nullptr) continue;
        const Rect r = canvas->CanvasToScreen(go.rectTransform().CanvasRect());
        auto [ax, ay] = toWindow_(r.x, r.y);
        auto [bx, by] = toWindow_(r.x + r.width, r.y + r.height);
        // Keyed by object name, so of two widgets with one name the later one found stays. The
        // vertical flip makes by smaller than ay, hence fabs: ay = 500 and by = 460 give centre
        // 480 and height 40.
        buttons[go.name()] = {std::lround((ax + bx) / 2), std::lround((ay + by) / 2), std::lround(std::fabs(bx - ax)),
                              std::lround(std::fabs(by - ay))};
    }
    where["buttons"] = buttons;
    // The loading overlay covers the screen while its panel shows or a fade runs.
    bool covered = false;
    for (auto* lc : driver_.world->FindObjectsOfType<Quillmoor::Controllers::LoadingController>())
        covered = covered || lc->IsLoadingPanelShown() || lc->IsFading();
    where["covered"] = covered;
    // Every label, hidden ones too (a dialog's texts are laid out before it opens): whether its
    // text shows whole, and for the ones drawn now their lines in window points.
    nlohmann::ordered_json texts = nlohmann::ordered_json::array();
    for (Text* t : driver_.world->FindObjectsOfType<Text>(true)) {
        GameObject& go = t->gameObject();
        if (!go.transform().IsRect()) continue;
        const Color c = t->DrawColor();
        // A label without text gets no entry of its own, yet the strings listed in its
        // LabelStrings are still reported below.
        if (!t->text.empty()) {
            nlohmann::ordered_json entry;
            entry["name"] = go.name();
            const auto* key = go.GetComponent<Quillmoor::Utils::LocalizableText>();
            entry["key"] = key != nullptr ? key->resourceKey : std::string();
            entry["text"] = t->text;
            entry["fits"] = t->Fits();
            entry["size"] = {t->fontSize, t->FittedFontSize()};
            entry["shown"] = go.activeInHierarchy() && t->enabled();
            entry["lines"] = DrawnLines(*t);
            entry["color"] = {c.r, c.g, c.b, c.a};
            texts.push_back(std::move(entry));
        }
        // The strings code puts there, each laid out in this label as it would be shown.
        if (const auto* others = go.GetComponent<Quillmoor::Utils::LabelStrings>())
            for (const std::string& k : others->keys) {
                // The fit is tested on the composed string without putting it in the label, so the
                // running game's text does not change.
                const std::string composed = others->Compose(k);
                texts.push_back({{"name", go.name()},
                                 {"key", k},
                                 {"text", composed},
                                 {"fits", t->FitsText(composed)},
                                 {"size", {t->fontSize, t->fontSize}},
                                 {"shown", false},
                                 {"lines", nlohmann::ordered_json::array()},
                                 {"color", {c.r, c.g, c.b, c.a}},
                                 {"composed", true}});
            }
    }
    where["texts"] = texts;
    // The keyboard's place: the focused widget, and the board cursor in playable cells.
    // The focused widget by its path of names ("Level_01/LevelButtonPin"), and where it is.
    const Selectable* focused = EventSystem::Of(*driver_.world).focused();
    // Built from the widget up to the root, each parent's name going in front; it stays empty when
    // nothing has the focus.
    std::string path;
    for (const Transform* t = focused != nullptr ? &focused->transform() : nullptr; t != nullptr; t = t->parent())
        path = t->gameObject().name() + (path.empty() ? "" : "/" + path);
    where["focused"] = path;
    if (focused != nullptr && focused->transform().IsRect())
        if (Canvas* canvas = Canvas::Of(focused->gameObject())) {
            const Rect r = canvas->CanvasToScreen(focused->gameObject().rectTransform().CanvasRect());
            auto [ax, ay] = toWindow_(r.x, r.y);
            auto [bx, by] = toWindow_(r.x + r.width, r.y + r.height);
            where["focusedRect"] = {std::lround((ax + bx) / 2), std::lround((ay + by) / 2),
                                    std::lround(std::fabs(bx - ax)), std::lround(std::fabs(by - ay))};
        }
    // The cursor is stored in grid columns, and the controller's countLR turns them into playable
    // ones, so without a controller there is no "cursor" entry.
    if (const KeyboardCursor* k = driver_.world->FindObjectOfType<KeyboardCursor>(); k != nullptr && gc != nullptr)
        where["cursor"] = {k->cellX - gc->countLR, k->cellY, k->shown, k->picked};
    if (hostState) where["host"] = hostState();
    return where;
}

}  // namespace Quillmoor::Scenario
