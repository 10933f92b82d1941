// A headless game with a bridge to Android for the services' tests: the real JNI bridge into
// the test JVM's stand-ins, or the desktop recording bridge.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/backend/headless/HeadlessHost.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/platform/RecordingAndroidBridge.h"
#include "game/localisation/LocalizedStringHelper.h"

#ifdef QM_HAVE_TEST_JVM
#include "engine/backend/jni/JniAndroidBridge.h"
#include "tests/engine/jni/TestJvm.h"
#endif

namespace ServicesTest {

inline std::vector<std::string> LinesAt(const Engine::Log& log, Engine::LogLevel level) {
    std::vector<std::string> lines;
    for (const auto& line : log.Captured())
        if (line.level == level) lines.push_back(line.text);
    return lines;
}

inline std::string Joined(const std::vector<std::string>& lines) {
    std::string all;
    for (const auto& l : lines) all += l + "\n";
    return all;
}

// The runtime's services and a fresh string table for each test.
class HostTest : public testing::Test {
protected:
    HostTest() { Quillmoor::Utils::LocalizedStringHelper::ResetInstance(); }
    ~HostTest() override { Quillmoor::Utils::LocalizedStringHelper::ResetInstance(); }

    template <class T>
    T& Make(const char* name = "Service") {
        return host.world().CreateObject(name, nullptr, false).AddComponent<T>();
    }
    std::vector<std::string> Errors() { return LinesAt(host.log(), Engine::LogLevel::Error); }

    Engine::HeadlessHost host;
};

#ifdef QM_HAVE_TEST_JVM
// The JNI bridge on the test JVM; every test starts with an empty call log on platform 30.
class JvmTest : public HostTest {
protected:
    JvmTest() : bridge(Engine::JniAndroidBridge::FromJavaVm(QmTest::TestJavaVm())) {
        host.runtime().bridge = &bridge;
        QmTest::SetJavaSdkInt(30);
        QmTest::ClearJavaCallLog();
        QmTest::TakeJvmComplaints();
    }
    ~JvmTest() override {
        QmTest::SetJavaSdkInt(30);
        QmTest::ClearJavaCallLog();
    }
    void TearDown() override {
        // CheckJNI names any call made with an exception pending or a misused reference.
        EXPECT_EQ(QmTest::TakeJvmComplaints(), std::vector<std::string>{});
    }

    Engine::JniAndroidBridge bridge;
};
#endif

// The desktop game's bridge.
class RecordingTest : public HostTest {
protected:
    RecordingTest() { host.runtime().bridge = &bridge; }
    Engine::RecordingAndroidBridge bridge;
};

}  // namespace ServicesTest
