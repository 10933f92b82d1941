// A loaded scene: a name and the objects built by its factory. Objects that survive scene loads
// live in the world's persistent scene.
#pragma once

#include <string>

namespace Engine {

class Scene {
public:
    Scene(std::string name, int buildIndex, bool persistent)
        : name_(std::move(name)), buildIndex_(buildIndex), persistent_(persistent) {}
    const std::string& name() const { return name_; }
    int buildIndex() const { return buildIndex_; }
    bool persistent() const { return persistent_; }

private:
    std::string name_;
    int buildIndex_;
    bool persistent_;
};

}  // namespace Engine
