// A placeholder data class that came with the device-info sample; nothing uses it.
#pragma once

#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

class TestClass {
public:
    std::string myString;
    Engine::Ref<Engine::GameObject> go;
    std::string go_id;
    Engine::Vec3 somePosition;
    Engine::Color color;
    std::vector<int> myArray{2, 43, 12};
};
