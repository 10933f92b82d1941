// A game pad through the runtime's input: its buttons as the frame's queries, the d-pad, A and B
// as the keys they stand for, and the stick read as a d-pad with a margin against flicker.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/backend/headless/HeadlessHost.h"
#include "engine/core/Input.h"
#include "engine/core/World.h"

using namespace Engine;

namespace {

TEST(PadInput, ButtonsAreDownForOneFrameAndTheDpadABAndBArriveAsKeys) {
    HeadlessHost host;
    World& w = host.world();
    struct Case {
        PadButton button;
        Key key;
    };
    const Case cases[] = {
        {PadButton::Up, Key::Up},       {PadButton::Down, Key::Down}, {PadButton::Left, Key::Left},
        {PadButton::Right, Key::Right}, {PadButton::A, Key::Enter},   {PadButton::B, Key::Escape},
        {PadButton::X, Key::Unknown},   {PadButton::Y, Key::Unknown}, {PadButton::Start, Key::Unknown}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.button));
        w.QueuePad({c.button, true});
        host.StepFrame();
        EXPECT_TRUE(w.padButtonDown(c.button));
        EXPECT_TRUE(w.padButtonHeld(c.button));
        if (c.key != Key::Unknown) {
            EXPECT_TRUE(w.keyDown(c.key));
        }
        host.StepFrame();
        EXPECT_FALSE(w.padButtonDown(c.button)) << "down only in the frame it went down";
        EXPECT_TRUE(w.padButtonHeld(c.button));
        w.QueuePad({c.button, false});
        host.StepFrame();
        EXPECT_FALSE(w.padButtonHeld(c.button));
        if (c.key != Key::Unknown) {
            EXPECT_TRUE(w.keyUp(c.key));
        }
    }
    w.QueuePad({PadButton::Count, true});  // out of range: ignored, not a crash
    host.StepFrame();
}

std::string Text(const std::vector<PadEvent>& events) {
    static const char* const names[] = {"A", "B", "X", "Y", "Start", "Back", "Up", "Down", "Left", "Right"};
    std::string s;
    for (const PadEvent& e : events) s += std::string(e.down ? "+" : "-") + names[static_cast<int>(e.button)] + " ";
    return s;
}

TEST(PadInput, TheStickPressesADirectionPastHalfwayAndLetsGoUnderThreeTenths) {
    StickDirections stick;
    struct Step {
        float x, y;
        const char* events;
    };
    const Step steps[] = {
        {0.4f, 0, ""},  // inside the dead zone
        {0.6f, 0, "+Right "},  // past halfway
        {0.4f, 0, ""},  // between the two: still held
        {0.2f, 0, "-Right "},  // under three tenths: let go
        {0, -0.9f, "+Up "},  // y grows downwards, as SDL gives it
        {0.7f, -0.7f, "+Right "},  // a diagonal holds both
        {-0.8f, 0.1f, "-Up -Right +Left "},  // ups before downs
        {0, 0, "-Left "},
    };
    for (const Step& s : steps) EXPECT_EQ(Text(stick.Move(s.x, s.y)), s.events) << s.x << "," << s.y;
}

}  // namespace
