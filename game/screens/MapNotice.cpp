/*
 * Puts a sentence on a panel and hides the panel again once a countdown, run down by frame time in
 * Update, is over.
 */
#include "game/screens/MapNotice.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/ui/Text.h"

namespace Quillmoor::Controllers {

void MapNotice::Show(const std::string& sentence) {
    if (Engine::Text* t = text.Get()) t->text = sentence;
    if (Engine::GameObject* p = panel.Get()) p->SetActive(true);
    // A second Show while the panel is up restarts the full time instead of adding to it.
    left_ = seconds;
}

bool MapNotice::IsShown() const {
    const Engine::GameObject* p = panel.Get();
    return p != nullptr && p->activeSelf();
}

void MapNotice::Update() {
    if (left_ <= 0) return;
    left_ -= world().deltaTime();
    if (left_ <= 0)
        if (Engine::GameObject* p = panel.Get()) p->SetActive(false);
}

}  // namespace Quillmoor::Controllers
