// Marks the hint offer panel; its message says how many moves the hint shows.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace Engine {
class Text;
}

class UIBuyHint : public Engine::Component {
public:
    Engine::Ref<Engine::Text> message;
};
