// The floating score, bonus and time-bonus texts, driven frame by frame.
#include <gtest/gtest.h>

#include "platform/engine.h"
#include "platform/headless/runner.h"
#include "platform/camera.h"
#include "platform/toolkit/label.h"
#include "platform/toolkit/number_format.h"
#include "platform/toolkit/tweens.h"
#include "platform/toolkit/ui_root.h"
#include "platform/toolkit/widget.h"
#include "state/global_objects.h"
#include "ui/floating_messages.h"

using namespace plk;

namespace {

// The runner is built from the engine, so `engine` has to stay declared above it. A new fixture is
// made for each test, so objects, time and globals never carry over from one test to the next.
struct MessagesTest : ::testing::Test {
    Engine engine;
    HeadlessRunner run{engine};
    GameObject* root = nullptr;
    GlobalObjects* globals = nullptr;

    void SetUp() override {
        // Fixes how digits are grouped, apart from the game's language: this is why the German
        // case below still expects 17,316 with a comma.
        ui::setNumberLocale(engine, ui::NumberLocale::English);
        globals = findOrCreateGlobalObjects(engine);
        auto* cam = engine.createObject("Main Camera");
        cam->setLocalPosition({0, 0, -11});
        cam->addComponent<Camera>();
        root = engine.createObject("UI Root");
        root->addComponent<ui::UIRoot>();
    }

    // Builds a message under the UI root with the label and the three tweens it works with. The
    // active flag is applied last, and no frame runs in here, so a test can still set tween values
    // or an anchor before the message's first frame.
    template <class M>
    M* message(const char* name, bool active = true) {
        auto* o = engine.createObject(name, root);
        o->addComponent<ui::Label>();
        auto* m = o->addComponent<M>();
        o->addComponent<ui::TweenPosition>();
        o->addComponent<ui::TweenAlpha>();
        o->addComponent<ui::TweenScale>();
        o->setActive(active);
        return m;
    }
    float scaleX(Component* c) { return c->gameObject().localScale().x; }
};

}  // namespace

TEST_F(MessagesTest, ScoreMessageWaitsForItsAnchorThenPopsRisesSinksAndGoes) {
    auto* msg = message<ScoreMessage>("score");
    run.frames(5);
    EXPECT_FALSE(msg->initiated) << "no anchor target: it never begins";
    EXPECT_EQ(msg->phase, 0);

    auto* target = engine.createObject("anchor");
    target->setPosition({1, 2, 0});
    msg->label->setAnchorTarget(target);
    // The message destroys itself, so this reference is what tells the last loop that it has gone;
    // `msg` must not be read after that.
    Ref<GameObject> obj(&msg->gameObject());
    run.frames(1);
    ASSERT_TRUE(msg->initiated);
    EXPECT_EQ(msg->phase, 1);
    EXPECT_FLOAT_EQ(msg->label->width, 584);
    EXPECT_FLOAT_EQ(msg->label->height, 56);
    EXPECT_FLOAT_EQ(msg->label->topAnchor.absolute, 50);
    // A copy, because the tween's own start is overwritten when the sink begins. The message rises
    // from p.y to p.y + 40, then sinks from there to p.y - 150, 190 units in all.
    const Vec3 p = msg->tween->from;
    EXPECT_FLOAT_EQ(msg->tween->to.y, p.y + 40);
    EXPECT_NEAR(msg->timer, engine.time().time() + 0.3f - HeadlessRunner::kFrame, 0.02f);

    // The pop (0.15 s) hands over to the settle and the sink in the frame it ends.
    int frames = 1;
    while (msg->phase == 1) { run.frames(1); ++frames; }
    EXPECT_EQ(msg->phase, 2);
    EXPECT_TRUE(msg->scale_tween->enabled());
    EXPECT_FLOAT_EQ(msg->scale_tween->from.x, 2.5f);
    EXPECT_FLOAT_EQ(msg->scale_tween->to.x, 2.0f);
    EXPECT_FLOAT_EQ(msg->tween->from.y, p.y + 40);
    EXPECT_FLOAT_EQ(msg->tween->to.y, p.y - 150);
    EXPECT_FLOAT_EQ(msg->tween->duration, 2.0f);
    EXPECT_NEAR(frames * HeadlessRunner::kFrame, 0.15, 2 * HeadlessRunner::kFrame);

    while (msg->phase == 2) { run.frames(1); ++frames; }
    EXPECT_EQ(msg->phase, 3);
    EXPECT_FLOAT_EQ(msg->alpha_tween->from, 1.0f);
    EXPECT_FLOAT_EQ(msg->alpha_tween->to, 0.0f);
    EXPECT_FLOAT_EQ(msg->alpha_tween->duration, 2.0f);

    // The whole life is the 0.15 s pop plus the 2 s sink, about 129 frames at 60 a second; the
    // limit of 400 ends the loop if the message never goes.
    while (obj && frames < 400) { run.frames(1); ++frames; }
    EXPECT_FALSE(obj) << "destroyed at the end of the sink";
    EXPECT_NEAR(frames * HeadlessRunner::kFrame, 2.15, 3 * HeadlessRunner::kFrame);
}

TEST_F(MessagesTest, TwoScoreMessagesRunAtOnceEachAtItsOwnAnchor) {
    auto* a = message<ScoreMessage>("score a");
    auto* b = message<ScoreMessage>("score b");
    auto* ta = engine.createObject("anchor a");
    ta->setPosition({-2, 0, 0});
    auto* tb = engine.createObject("anchor b");
    tb->setPosition({2, 0, 0});
    // No frame has run yet, so the label is looked up on the object rather than through the
    // message's own field.
    a->gameObject().getComponent<ui::Label>()->setAnchorTarget(ta);
    run.frames(30);
    b->gameObject().getComponent<ui::Label>()->setAnchorTarget(tb);
    run.frames(1);
    // By now the first message has run 31 frames, about 0.52 s, past its pop and its 0.3 s timer,
    // while the second waited unanchored and has run just one.
    EXPECT_EQ(a->phase, 3);
    EXPECT_EQ(b->phase, 1);
    EXPECT_LT(a->gameObject().position().x, b->gameObject().position().x);
}

TEST_F(MessagesTest, BonusMessageRestartsFromThePopAndHidesItselfAtTheEnd) {
    auto* msg = message<IngameBonusMessage>("bonus", false);
    // The scene's rise and fade; the component takes them up in its start hook.
    auto* rise = msg->gameObject().getComponent<ui::TweenPosition>();
    rise->from = Vec3(0, 100, 0);
    rise->to = Vec3(0, 200, 0);
    rise->duration = 1.0f;
    auto* fade = msg->gameObject().getComponent<ui::TweenAlpha>();
    fade->from = 1.0f;
    fade->to = 0.0f;
    fade->duration = 1.0f;

    // Clearing `initiated` is what makes the next frame begin again from the pop, even if the last
    // text is still showing; activating an object that is already active would not do it.
    auto display = [&](const char* text) {
        msg->gameObject().setActive(true);
        msg->initiated = false;
        msg->gameObject().getComponent<ui::Label>()->text = text;
    };
    display("9 IN A ROW!\n+13500");
    run.frames(1);
    EXPECT_EQ(msg->phase, 1);
    EXPECT_FLOAT_EQ(msg->scale_tween->to.x, 1.2f);
    EXPECT_TRUE(msg->tween->enabled()) << "the scene's rise runs";
    run.frames(30);  // 0.5 s: settling, rising
    EXPECT_EQ(msg->phase, 2);
    // Halfway through a one-second rise from 100 to 200, an even climb stands near 150.
    EXPECT_GT(msg->gameObject().localPosition().y, 140);

    display("a lot of gems X 3 combo\n+1000");
    run.frames(1);
    EXPECT_EQ(msg->phase, 1) << "restarted from the pop";
    EXPECT_NEAR(msg->gameObject().localPosition().y, 100, 3) << "the rise starts over";
    EXPECT_EQ(msg->label->text, "a lot of gems X 3 combo\n+1000");

    // 70 frames is about 1.17 s, longer than the one-second rise and fade. The message is hidden,
    // not destroyed, so it can still be read and shown again.
    run.frames(70);
    EXPECT_FALSE(msg->gameObject().activeSelf());
    EXPECT_FALSE(msg->initiated);
    EXPECT_EQ(msg->phase, 0);
}

TEST_F(MessagesTest, TimeBonusWritesItsTextFadesAndResetsForTheNextStage) {
    struct Case { const char* lang; const char* text; };
    for (Case c : {Case{"EN", "Time Bonus: 17,316"}, Case{"DE", "Zeit Bonus: 17,316"}}) {
        globals->current_language = c.lang;
        auto* msg = message<TimeBonusMessage>("time bonus", false);
        msg->gameObject().setActive(true);
        // Set after activation but before the first frame, which is when the text is written.
        msg->value = 17316;
        run.frames(1);
        EXPECT_EQ(msg->label->text, c.text);
        EXPECT_EQ(msg->phase, 1);
        EXPECT_FLOAT_EQ(msg->scale_tween->to.x, 1.5f);

        int frames = 1;
        while (msg->gameObject().activeSelf() && frames < 600) { run.frames(1); ++frames; }
        EXPECT_NEAR(frames * HeadlessRunner::kFrame, 3.6, 4 * HeadlessRunner::kFrame);
        EXPECT_FALSE(msg->initiated);
        EXPECT_EQ(msg->phase, 0);
        EXPECT_FLOAT_EQ(msg->label->alpha(), 1.0f) << "reset to its start for the next time";
        engine.destroy(&msg->gameObject());
        run.frames(1);
    }
}

// Unlike the bonus message's restart above, `initiated` is left alone here, so the run in progress
// goes on and the new value is not written to the label.
TEST_F(MessagesTest, ATimeBonusActivatedAgainBeforeItsEndKeepsItsFirstText) {
    auto* msg = message<TimeBonusMessage>("time bonus", false);
    msg->gameObject().setActive(true);
    msg->value = 222;
    run.frames(10);
    msg->value = 999;
    msg->gameObject().setActive(true);
    run.frames(1);
    EXPECT_EQ(msg->label->text, "Time Bonus: 222");
}
