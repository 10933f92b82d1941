// Marks the hint offer panel.
#pragma once

#include "engine/core/Component.h"

class UIBuyHint : public Engine::Component {};
