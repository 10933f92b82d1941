// Marks the lose dialog.
#pragma once

#include "engine/core/Component.h"

class UILose : public Engine::Component {};
