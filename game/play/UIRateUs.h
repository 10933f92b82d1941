// Marks the rating prompt.
#pragma once

#include "engine/core/Component.h"

class UIRateUs : public Engine::Component {};
