// A handle to a Java class found by name through an Android bridge; empty when it was not found.
// Kept apart from object handles so that a static call can never be aimed at an instance.
#pragma once

#include <memory>
#include <string>
#include <utility>

#include "engine/platform/JavaObject.h"

namespace Engine {

class JavaClass {
public:
    JavaClass() = default;
    JavaClass(std::string name, std::shared_ptr<JavaRef> ref) : name_(std::move(name)), ref_(std::move(ref)) {}

    explicit operator bool() const { return ref_ != nullptr; }
    // Dotted name as asked for, nested classes with '$' ("android.os.Build$VERSION").
    const std::string& Name() const { return name_; }
    JavaRef* Ref() const { return ref_.get(); }

private:
    std::string name_;
    std::shared_ptr<JavaRef> ref_;
};

}  // namespace Engine
