// A sample of the device-info plugin: toasts, an alert dialog, a text share, the camera and a
// plain notification, each one static call of the plugin's native class with fixed texts.
#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/platform/JavaClass.h"

class NativeFeatues : public Engine::Component {
public:
    static inline std::string pluginClassName = "com.brisklet.plugins.DeviceInfo";

    // The plugin's class; empty until a sample is created, or when the plugin is missing.
    static inline Engine::JavaClass nativeJavaClass;

    void ShowShortToast();
    void ShowLongToast();
    void ShowAlertDialog();
    void Share();
    void OpenCamera();
    void SendNotification();

protected:
    void Awake() override;
};
