// The emulated shake: what a quick back-and-forth of the mouse gives.
#include <gtest/gtest.h>

#include "platform/desktop/shake.h"

namespace plk {
namespace {

// Feeds `steps` motion events of `delta` pixels each, 5 ms apart, from time t.
int countShakes(MouseShake& s, Vec2 delta, int steps, double& t) {
    int n = 0;
    for (int i = 0; i < steps; ++i, t += 0.005)
        if (auto r = s.motion(delta, t)) {
            EXPECT_GT(glm::length(*r), 2.0f);
            ++n;
        }
    return n;
}

TEST(DesktopShake, QuickReversalGivesOneStrongReading) {
    MouseShake s;
    double t = 0.0;
    EXPECT_EQ(countShakes(s, {20.0f, 0.0f}, 10, t), 0);  // 4000 px/s one way: not yet a shake
    EXPECT_EQ(countShakes(s, {-20.0f, 0.0f}, 10, t), 1);
    // Straight on, however fast, is no shake.
    MouseShake straight;
    double t2 = 0.0;
    EXPECT_EQ(countShakes(straight, {0.0f, 40.0f}, 100, t2), 0);
}

TEST(DesktopShake, SlowWavingIsNoShake) {
    MouseShake s;
    double t = 0.0;
    for (int k = 0; k < 10; ++k) EXPECT_EQ(countShakes(s, {(k % 2 ? -2.0f : 2.0f), 0.0f}, 20, t), 0);  // 400 px/s
}

TEST(DesktopShake, ReadingsComeAtMostEveryThirdOfASecond) {
    MouseShake s;
    double t = 0.0;
    int shakes = 0;
    // Ten reversals 50 ms apart: half a second of frantic shaking.
    for (int k = 0; k < 10; ++k) shakes += countShakes(s, {(k % 2 ? -25.0f : 25.0f), 0.0f}, 10, t);
    EXPECT_EQ(shakes, 2);
}

TEST(DesktopShake, ResetForgetsTheLastDirection) {
    MouseShake s;
    double t = 0.0;
    countShakes(s, {20.0f, 0.0f}, 10, t);
    s.reset();  // the right button went up
    EXPECT_EQ(countShakes(s, {-20.0f, 0.0f}, 10, t), 0);
}

TEST(DesktopShake, KeyReadingIsAboveTheShakeThreshold) {
    EXPECT_GT(glm::length(MouseShake::keyReading()), 2.0f);
    EXPECT_GT(glm::length(MouseShake::reading(Vec2(0.0f))), 2.0f);  // no direction still shakes
}

}  // namespace
}  // namespace plk
