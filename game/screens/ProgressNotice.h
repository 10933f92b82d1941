// A one-line notice at the foot of every screen while the preference store cannot save: the
// player learns that this session's progress will not last, instead of finding out next time.
#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace Engine {
class GameObject;
}

namespace Quillmoor::View {

class ProgressNotice : public Engine::Component {
public:
    static constexpr const char* TextKey = "Common.ProgressNotSaved";
    static constexpr const char* LabelName = "ProgressNotice";

    // The notice on its own canvas in front of everything, surviving scene loads; once per world.
    static void Ensure();
    // The notice's text while it shows, else empty (for dumps).
    static std::string Shown();

    Engine::Ref<Engine::GameObject> strip;

    void Update() override;
};

}  // namespace Quillmoor::View
