// A placeholder component that came with the device-info sample; it does nothing.
#pragma once

#include "engine/core/Component.h"

class TestCompression : public Engine::Component {
protected:
    void Start() override {}
    void Update() override {}
};
