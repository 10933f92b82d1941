#include "engine/core/Object.h"

namespace Engine {

namespace {
long long nextId = 1;
}

Object::Object() : id_(nextId++), handle_(std::make_shared<ObjectHandle>()) { handle_->object = this; }

Object::~Object() { handle_->object = nullptr; }

}  // namespace Engine
