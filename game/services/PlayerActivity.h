// The Android activity that hosts the game, read from SDL's player class: the share and the
// device-info sample hand it to Android as their context.
#pragma once

#include "engine/platform/AndroidBridge.h"

class PlayerActivity {
public:
    PlayerActivity() = delete;

    static constexpr const char* className = "org.libsdl.app.SDLActivity";
    static constexpr const char* fieldName = "mSingleton";
    static constexpr const char* fieldType = "Lorg/libsdl/app/SDLActivity;";

    // The current activity; empty (with the bridge's error line) when it cannot be read.
    static Engine::JavaObject Current(Engine::AndroidBridge& bridge);
};
