#include "harness/StateFile.h"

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
#include "game/play/GameController.h"

namespace Quillmoor::Scenario {

namespace {

volatile std::sig_atomic_t stateAsked = 0;

void AskForState(int) { stateAsked = 1; }

}  // namespace

StateFile::StateFile(Driver driver, std::filesystem::path file, ScreenToWindow toWindow)
    : driver_(driver),
      file_(std::move(file)),
      toWindow_(std::move(toWindow)),
      runner_(std::move(driver), std::cout, std::cerr) {
    std::signal(SIGUSR1, AskForState);
}

StateFile::~StateFile() { std::signal(SIGUSR1, SIG_DFL); }

void StateFile::Poll() {
    if (stateAsked == 0) return;
    stateAsked = 0;
    // A reader polling for the file never sees half of it: write aside, then rename over.
    std::filesystem::path part = file_;
    part += ".part";
    {
        std::ofstream out(part, std::ios::binary | std::ios::trunc);
        nlohmann::ordered_json state = runner_.Dump("state");
        state["window"] = Where();
        out << state.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) << "\n";
        out.flush();
        if (!out) {
            std::cerr << "quillmoor: cannot write the state to " << part.string() << "\n";
            return;
        }
    }
    std::error_code ec;
    std::filesystem::rename(part, file_, ec);
    if (ec) std::cerr << "quillmoor: cannot write the state to " << file_.string() << ": " << ec.message() << "\n";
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
        const float pitch =
            gc->CellPitch() * (gc->gridObjects ? gc->gridObjects->lossyScale().x : 1.f) * cam->PixelsPerUnit();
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
        buttons[go.name()] = {std::lround((ax + bx) / 2), std::lround((ay + by) / 2), std::lround(std::fabs(bx - ax)),
                              std::lround(std::fabs(by - ay))};
    }
    where["buttons"] = buttons;
    return where;
}

}  // namespace Quillmoor::Scenario
