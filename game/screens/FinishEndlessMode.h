// The endless run's progress, kept for the whole run of the program: how many levels of the run
// are won and whether the player is in a run now. The first holder wins.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"

class FinishEndlessMode : public Engine::Component {
public:
    static inline Engine::Ref<FinishEndlessMode> controller;

    int completedLevels = 0;
    bool isEndless = false;

    // Makes the holder unless one is alive.
    static FinishEndlessMode& Ensure();

protected:
    void Awake() override;
    void Start() override;
};
