// A sentence at the foot of the map for a moment: what a locked pin or the locked endless start
// needs before it opens.
#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace Engine {
class GameObject;
class Text;
}  // namespace Engine

namespace Quillmoor::Controllers {

class MapNotice : public Engine::Component {
public:
    Engine::Ref<Engine::GameObject> panel;  // shown while the sentence is up
    Engine::Ref<Engine::Text> text;
    float seconds = 2.5f;

    void Show(const std::string& sentence);
    bool IsShown() const;

protected:
    void Update() override;

private:
    float left_ = 0;
};

}  // namespace Quillmoor::Controllers
