/*
 * Reads the activity from a static field through the bridge, stopping early when the class is
 * missing.
 */
#include "game/services/PlayerActivity.h"

Engine::JavaObject PlayerActivity::Current(Engine::AndroidBridge& bridge) {
    Engine::JavaClass player = bridge.FindClass(className);
    if (!player) return {};
    return bridge.GetStaticObject(player, fieldName, fieldType);
}
