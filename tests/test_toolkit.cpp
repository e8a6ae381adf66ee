// The interface toolkit: pointer dispatch, sliders, tweens, anchors, colour
// inheritance, clipping, scrolling and the draw list.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/extensions.h"
#include "platform/headless/runner.h"
#include "platform/camera.h"
#include "platform/toolkit/images.h"
#include "platform/toolkit/toolkit.h"
#include "platform/toolkit/button.h"
#include "platform/toolkit/draw_list.h"
#include "platform/toolkit/label.h"
#include "platform/toolkit/number_format.h"
#include "platform/toolkit/panel.h"
#include "platform/toolkit/scroll_panel.h"
#include "platform/toolkit/shape.h"
#include "platform/toolkit/slider.h"
#include "platform/toolkit/text_measure.h"
#include "platform/toolkit/texture.h"
#include "platform/toolkit/tweens.h"
#include "platform/toolkit/ui_root.h"
#include "platform/toolkit/widget.h"

using namespace plk;
using namespace plk::ui;

namespace {

// The engine creates the components, so hooks reach the running test's log through this pointer.
// While it is null, uiLog drops its line, which lets hooks run when no test is listening.
std::vector<std::string>* g_uiLog = nullptr;
void uiLog(const std::string& s) { if (g_uiLog) g_uiLog->push_back(s); }

// Logs the toolkit's hooks on its object.
class HookLog : public Component {
    PLK_COMPONENT(HookLog)
public:
    // Set after addComponent returns, so a hook that ran during creation would log an empty tag.
    std::string tag;
    void onPress(bool pressed) override { uiLog(tag + (pressed ? " down" : " up")); }
    void onClick() override { uiLog(tag + " click"); }
};

// Stands for a gem: notes in its start hook and frame tick whether the pointer went down.
class PointerWatcher : public Component {
    PLK_COMPONENT(PointerWatcher)
public:
    void onStart() override { uiLog("start"); }
    void onFrame() override {
        // Logs in the frame the press arrives and stays silent while the pointer is merely held,
        // so one press gives one line.
        if (input().pointerWentDown()) uiLog("tick sees press");
    }
};

// The component a slider notifies, like a volume setting.
class ValueSink : public Component {
    PLK_COMPONENT(ValueSink)
public:
    std::vector<float> seen;
    // Reads the value back from the slider instead of receiving it, so a sink must sit on the same
    // object as its Slider. A cloned sink therefore reads the cloned slider.
    void Changed() { seen.push_back(gameObject().getComponent<Slider>()->value()); }
};

// Shared scene for the toolkit tests: one engine, a runner that feeds it pointer input and steps
// its frames, and a UI root under which make() puts its widgets by default. Derived fixtures
// extend SetUp and rely on root existing by then.
struct ToolkitTest : ::testing::Test {
    Engine engine;
    // Built from engine, so it has to stay declared after it.
    HeadlessRunner run{engine};
    GameObject* root = nullptr;
    UIRoot* ui = nullptr;
    // Declared after engine and thus destroyed before it. TearDown has to unhook the global
    // pointer first, or a hook running during the engine's destruction would write into a dead
    // vector.
    std::vector<std::string> log;

    void SetUp() override {
        // Hooked up before the first component exists, so nothing a hook logs is lost.
        g_uiLog = &log;
        root = engine.createObject("ui root");
        ui = root->addComponent<UIRoot>();
    }
    void TearDown() override { g_uiLog = nullptr; }

    // Creates a fresh object with one widget of type W. The position is local to the parent and,
    // like the size, is in UI units. Creation order matters to callers, because it settles which
    // of two widgets of equal depth lies on top.
    template <class W>
    W* make(const std::string& name, Vec2 pos, Vec2 size, int depth = 0, GameObject* parent = nullptr) {
        // Without a parent the widget goes directly below the UI root, where local coordinates are
        // UI coordinates.
        GameObject* o = engine.createObject(name, parent ? parent : root);
        o->setLocalPosition(Vec3(pos, 0.0f));
        W* w = o->addComponent<W>();
        w->width = size.x;
        w->height = size.y;
        w->depth = depth;
        return w;
    }
    Button* button(const std::string& tag, Vec2 pos, Vec2 size, int depth = 0, GameObject* parent = nullptr) {
        auto* b = make<Button>(tag, pos, size, depth, parent);
        // The log sits on the button's own object, because that is where the toolkit calls onPress
        // and onClick.
        b->gameObject().addComponent<HookLog>()->tag = tag;
        return b;
    }
    // Screen pixels of a UI point (540 x 960 screen: UI (0, 0) is pixel (270, 480)).
    Vec2 px(float x, float y) const { return ui->uiToScreen(Vec2(x, y)); }
};

// ---- Pointer dispatch ----

TEST_F(ToolkitTest, TopmostOfOverlappingButtonsGetsPressThenClickAndTheOtherNothing) {
    // Each row varies one reason for B to win or lose. The two depths are given separately, so
    // that A can win by depth as well as by B dropping out.
    struct Case { const char* what; int depthA, depthB; bool disableB, hideB; float alphaB; const char* winner; };
    const Case cases[] = {
        {"higher depth wins", 0, 1, false, false, 1.0f, "B"},
        {"higher depth wins whatever the order", 3, 1, false, false, 1.0f, "A"},
        {"equal depth: later in the hierarchy", 0, 0, false, false, 1.0f, "B"},
        {"a disabled button lets the pointer through", 0, 1, true, false, 1.0f, "A"},
        {"an inactive button is not there", 0, 1, false, true, 1.0f, "A"},
        {"a button faded out to nothing lets the pointer through", 0, 1, false, false, 0.0f, "A"},
        {"a faint button still takes it", 0, 1, false, false, 0.1f, "B"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        log.clear();
        // A covers x -100 to 100 and B covers -50 to 150, so the tap at 60 falls in both. A is
        // always made first, which makes B the later one in the hierarchy for the equal-depth row.
        Button* a = button("A", {0, 0}, {200, 100}, c.depthA);
        Button* b = button("B", {50, 0}, {200, 100}, c.depthB);
        b->isEnabled = !c.disableB;
        b->gameObject().setActive(!c.hideB);
        b->color.a = c.alphaB;
        run.tap(px(60, 0));  // inside both
        const std::string w = c.winner;
        // Comparing the whole log proves two things at once: the winner hears down, up and click
        // in that order, and the loser hears nothing.
        EXPECT_EQ(log, (std::vector<std::string>{w + " down", w + " up", w + " click"}));
        engine.destroy(&a->gameObject());
        engine.destroy(&b->gameObject());
        // Gives the destruction a frame to complete, so the next row's pair is alone under the
        // pointer.
        run.frames(1);
    }
}

TEST_F(ToolkitTest, PressOnOneButtonReleasedOnAnotherClicksNeither) {
    // A covers x -150 to -50 and B covers 50 to 150. They don't touch, so the move from -100 to
    // 100 leaves A completely.
    button("A", {-100, 0}, {100, 100});
    button("B", {100, 0}, {100, 100});
    run.press(px(-100, 0));
    run.frames(1);
    // The press belongs to the widget that was under the pointer when it went down, and
    // pressedWidget reports that owner until the release.
    EXPECT_EQ(pressedWidget(engine), widgetAt(engine, px(-100, 0)));
    run.pointer(px(100, 0));
    // The move gets a frame of its own, so the pointer is seen resting on B while A still owns the
    // press.
    run.frames(1);
    run.release();
    run.frames(1);
    // The press's owner hears the release; nobody clicks.
    EXPECT_EQ(log, (std::vector<std::string>{"A down", "A up"}));
    EXPECT_EQ(pressedWidget(engine), nullptr);
}

TEST_F(ToolkitTest, PressReachesWidgetsBeforeStartHooksAndTicks) {
    button("B", {0, 0}, {100, 100});
    // Made before the first frame has run, so its start hook falls in the same frame as the press
    // and the log shows the order inside that one frame.
    engine.createObject("gem")->addComponent<PointerWatcher>();
    run.press(px(0, 0));
    run.frames(1);
    // Pointer dispatch runs first, then start hooks, then frame ticks. Game code that asks about
    // the pointer in a tick can thus rely on the interface having handled the press already.
    EXPECT_EQ(log, (std::vector<std::string>{"B down", "start", "tick sees press"}));
}

TEST_F(ToolkitTest, DownAndUpInOneFrameStillClick) {
    Button* b = button("B", {0, 0}, {100, 100});
    // Both edges arrive before a frame runs. Looking just at the pointer's state at frame time
    // would find it up and lose the tap, so both edges have to be delivered, in order, in that
    // frame.
    run.press(px(0, 0));
    run.release();
    run.frames(1);
    EXPECT_EQ(log, (std::vector<std::string>{"B down", "B up", "B click"}));
    EXPECT_FALSE(b->isPressed());
}

TEST_F(ToolkitTest, ButtonWithoutSizeTakesTheBoxOfTheWidgetBesideIt) {
    Texture* t = make<Texture>("icon", {0, 0}, {80, 40});
    // The button gets no size of its own. The texture's 80 x 40 box spans x -40 to 40 and y -20 to
    // 20, so (35, 15) is a hit and (45, 0) misses by 5 units.
    t->gameObject().addComponent<Button>();
    t->gameObject().addComponent<HookLog>()->tag = "icon";
    run.tap(px(35, 15));
    run.tap(px(45, 0));  // outside the texture
    EXPECT_EQ(log, (std::vector<std::string>{"icon down", "icon up", "icon click"}));
}

TEST_F(ToolkitTest, PressedAndDisabledButtonsTintWhatTheyCarry) {
    Button* b = button("B", {0, 0}, {100, 100});
    // The caption is a child of the button, and the tint reaches it through the colour it
    // inherits. Its own red is 1, so finalColor().r reads as the button's tint directly.
    Label* caption = make<Label>("caption", {0, 0}, {100, 40}, 1, &b->gameObject());
    caption->text = "Continue";
    run.press(px(0, 0));
    run.frames(1);
    EXPECT_FLOAT_EQ(caption->finalColor().r, b->pressedColor.r);
    run.release();
    run.frames(1);
    // Let go, the pointer rests on it: it lightens until the pointer moves off.
    EXPECT_FLOAT_EQ(caption->finalColor().r, b->hoverColor.r);
    run.pointer(px(300, 300));
    run.frames(1);
    EXPECT_FLOAT_EQ(caption->finalColor().r, 1.0f);
    b->isEnabled = false;
    // Disabling shows in the colour at once, with no frame in between.
    EXPECT_FLOAT_EQ(caption->finalColor().r, b->disabledColor.r);
    // The caption still lies at this point, but a label doesn't take the pointer by itself, so
    // with the button disabled nothing is hit.
    EXPECT_EQ(widgetAt(engine, px(0, 0)), nullptr);
}

// ---- Sliders ----

struct SliderTest : ToolkitTest {
    Slider* slider = nullptr;
    ValueSink* sink = nullptr;
    GameObject* thumb = nullptr;
    void SetUp() override {
        // Goes first, because the slider is created below the root that the base fixture makes.
        ToolkitTest::SetUp();
        slider = make<Slider>("music slider", {0, 0}, {200, 20});  // pixels x 170 .. 370
        sink = slider->gameObject().addComponent<ValueSink>();
        // Binds the object together with the member to call. The tests below rely on the binding
        // noticing when the sink is destroyed and on a clone being bound to its own sink.
        slider->onChange.bind(sink, &ValueSink::Changed);
        // A child of the slider, so its local x runs along the bar: -100 at value 0, 0 at 0.5 and
        // 100 at 1.
        thumb = engine.createObject("thumb", &slider->gameObject());
        slider->thumb = thumb;
    }
};

TEST_F(SliderTest, DragFiresTheChangeNotificationWithEachNewValue) {
    // The bar spans x -100 to 100, so the value is (x + 100) / 200. Here -50 gives 0.25, then 50
    // gives 0.75, and 500 is clamped to 1.
    run.press(px(-50, 0));  // a quarter along the bar
    run.frames(1);
    run.pointer(px(50, 0));
    run.frames(1);
    run.frames(1);  // no movement, no notification
    run.pointer(px(500, 0));  // past the end
    run.frames(1);
    run.release();
    run.frames(1);
    // Five frames give three notifications: the idle frame and the release leave the value as it
    // was and so report nothing.
    ASSERT_EQ(sink->seen.size(), 3u);
    EXPECT_NEAR(sink->seen[0], 0.25f, 1e-5f);
    EXPECT_NEAR(sink->seen[1], 0.75f, 1e-5f);
    EXPECT_FLOAT_EQ(sink->seen[2], 1.0f);
    EXPECT_NEAR(thumb->localPosition().x, 100.0f, 1e-3f);
}

TEST_F(SliderTest, ThumbStandingOutOfTheBarGrabsTheSlider) {
    auto* knob = thumb->addComponent<Texture>();
    // The knob is 48 units high and reaches y 24, while the bar ends at y 10. The press at y 20
    // can therefore hit the thumb alone.
    knob->setDimensions(48, 48);
    run.frames(1);  // the thumb goes to the value, 1: the bar's right end
    run.press(px(100, 20));  // above the 20-unit bar, on the thumb
    run.frames(1);
    // The press on the child is owned by the slider itself, so the drag that follows goes to the
    // slider.
    EXPECT_EQ(pressedWidget(engine), slider);
    // Dragging to x 0 gives (0 + 100) / 200 = 0.5. The pointer stays at y 20, above the bar, so a
    // drag continues without the pointer being over it.
    run.pointer(px(0, 20));
    run.frames(1);
    run.release();
    run.frames(1);
    ASSERT_FALSE(sink->seen.empty());
    EXPECT_NEAR(sink->seen.back(), 0.5f, 1e-5f);
}

TEST_F(SliderTest, StepsSnapAndSettingTheSameValueNotifiesNothing) {
    slider->numberOfSteps = 5;  // 0, .25, .5, .75, 1
    // Five steps lie 1/4 apart, so 0.3 snaps to 0.25. The next call, 0.26, snaps to the same 0.25
    // and is silent, because the comparison is made on the snapped value. -3 is clamped to 0.
    slider->setValue(0.3f);
    slider->setValue(0.26f);
    slider->setValue(-3.0f);
    EXPECT_EQ(sink->seen, (std::vector<float>{0.25f, 0.0f}));
    // setValue places the thumb itself; no frame has run here.
    EXPECT_NEAR(thumb->localPosition().x, -100.0f, 1e-3f);
}

TEST_F(SliderTest, NotificationSkipsADestroyedTarget) {
    // Destroys the sink component alone. The slider and its binding live on, so the binding must
    // find out by itself that its target is gone.
    engine.destroy(sink);
    run.frames(1);
    slider->setValue(0.5f);  // must not reach the freed component
    EXPECT_FLOAT_EQ(slider->value(), 0.5f);
}

TEST_F(SliderTest, CloneNotifiesAndMovesItsOwnCopies) {
    // Inside the cloned branch, references to the slider's sink and thumb have to be redirected to
    // the copies. If they still named the originals, the copy would notify the wrong sink and move
    // the wrong thumb.
    GameObject* copy = engine.clone(slider->gameObject(), root);
    auto* copySlider = copy->getComponent<Slider>();
    auto* copySink = copy->getComponent<ValueSink>();
    // The copy starts from the original's value of 1, so 0 is a real change and must notify
    // exactly once.
    copySlider->setValue(0.0f);
    EXPECT_TRUE(sink->seen.empty());
    EXPECT_EQ(copySink->seen, (std::vector<float>{0.0f}));
    EXPECT_EQ(copySlider->thumb.get(), copy->findChild("thumb"));
    EXPECT_NEAR(copy->findChild("thumb")->localPosition().x, -100.0f, 1e-3f);
    // No frame has run and the original's value was never set, so its thumb still stands where it
    // was created.
    EXPECT_FLOAT_EQ(thumb->localPosition().x, 0.0f);  // the original's thumb stays
}

// ---- Tweens ----

struct TweenTest : ToolkitTest {
    GameObject* obj = nullptr;
    TweenPosition* tw = nullptr;
    void SetUp() override {
        ToolkitTest::SetUp();
        // The tween moves the object it is attached to, which needs no widget for that.
        obj = engine.createObject("window", root);
        tw = obj->addComponent<TweenPosition>();
        tw->from = Vec3(0.0f);
        tw->to = Vec3(100.0f, 0.0f, 0.0f);
        // A frame is 1/60 s, so x advances by 100 / 30, about 3.33 units, a frame.
        tw->duration = 0.5f;  // 30 frames
    }
    float x() const { return obj->localPosition().x; }
};

TEST_F(TweenTest, ForwardRunsToTheEndAndThenDisablesItself) {
    // Enabled means running: a tween is created disabled, and playForward or playReverse switches
    // it on.
    EXPECT_FALSE(tw->enabled());  // a new tween waits
    run.frames(5);
    EXPECT_FLOAT_EQ(x(), 0.0f);
    tw->playForward();
    EXPECT_TRUE(tw->enabled());
    run.frames(15);
    EXPECT_NEAR(x(), 50.0f, 1e-3f);
    EXPECT_TRUE(tw->enabled());
    run.frames(15);
    // The tween reaches its end value and switches itself off in the same frame, the 30th.
    EXPECT_FLOAT_EQ(x(), 100.0f);
    EXPECT_FALSE(tw->enabled());
}

TEST_F(TweenTest, ReverseRunsFromWhereItStandsBackToTheStart) {
    tw->playForward();
    // Six of 30 frames cover 20 of the 100 units.
    run.frames(6);  // 20 along
    tw->playReverse();
    run.frames(3);
    // Reversing keeps the progress made: three frames back from 20 give 10. A reverse that began
    // at the far end would stand at 90 here.
    EXPECT_NEAR(x(), 10.0f, 1e-3f);
    run.frames(3);
    EXPECT_FLOAT_EQ(x(), 0.0f);
    EXPECT_FALSE(tw->enabled());
}

TEST_F(TweenTest, ResetAppliesTheStartAtOnceAndEnablingAloneRunsForward) {
    tw->playForward();
    run.frames(30);
    ASSERT_FLOAT_EQ(x(), 100.0f);
    // The tween has finished and is disabled, so no frame would move the object; the reset has to
    // write the start position itself.
    tw->resetToBeginning();
    EXPECT_FLOAT_EQ(x(), 0.0f);  // no frame needed
    EXPECT_FALSE(tw->enabled());

    // After a reverse, a plain enable still runs forward.
    tw->playReverse();
    // The tween already stands at its start, so the reverse has nowhere to go and this frame ends
    // it.
    run.frames(1);
    // Enabling sets the direction to forward again. Had the earlier reverse been remembered, x
    // would stay at 0 instead of reaching 50 after 15 frames.
    tw->setEnabled(true);
    run.frames(15);
    EXPECT_NEAR(x(), 50.0f, 1e-3f);
    // Enabling and then playing in reverse plays in reverse.
    tw->setEnabled(false);
    // Switching off and on in mid-course keeps the progress at 50 but sets the direction to
    // forward. The playReverse that follows must override that, which one frame shows: x drops to
    // about 46.7.
    tw->setEnabled(true);
    tw->playReverse();
    run.frames(1);
    EXPECT_LT(x(), 50.0f);
}

TEST_F(TweenTest, ZeroDurationAndEasing) {
    // No time to divide by: the first frame has to go straight to the end value and finish the
    // tween there.
    tw->duration = 0.0f;
    tw->playForward();
    run.frames(1);
    EXPECT_FLOAT_EQ(x(), 100.0f);
    EXPECT_FALSE(tw->enabled());

    tw->duration = 0.5f;
    tw->ease = Ease::InOut;
    // The tween stands at its end after the zero-length run, so it must be rewound before it can
    // play forward again.
    tw->resetToBeginning();
    tw->playForward();
    run.frames(15);
    EXPECT_NEAR(x(), 50.0f, 1e-3f);  // InOut passes the middle at half time
    run.frames(15);
    EXPECT_FLOAT_EQ(x(), 100.0f);
    // The samples fit quadratic curves: 2 * 0.25 * 0.25 = 0.125 for InOut, and 1 - 0.5 * 0.5 =
    // 0.75 for Out.
    EXPECT_NEAR(easeValue(Ease::InOut, 0.25f), 0.125f, 1e-6f);
    EXPECT_NEAR(easeValue(Ease::Out, 0.5f), 0.75f, 1e-6f);
}

TEST_F(TweenTest, AlphaScaleAndColourTweensDriveTheirWidget) {
    // Alpha and colour tweens act on the widget beside them, the scale tween on the object. The
    // fixture's position tween shares the object too, but it is never started here.
    auto* label = obj->addComponent<Label>();
    auto* alpha = obj->addComponent<TweenAlpha>();
    alpha->from = 0.0f;
    alpha->to = 1.0f;
    alpha->duration = 0.25f;
    auto* scale = obj->addComponent<TweenScale>();
    scale->from = Vec3(0.2f, 0.2f, 1.0f);
    scale->to = Vec3(2.5f, 2.5f, 1.0f);
    scale->duration = 0.25f;
    alpha->playForward();
    scale->playForward();
    // A quarter of a second is 15 frames, so both tweens end in the last of these.
    run.frames(15);
    EXPECT_FLOAT_EQ(label->alpha(), 1.0f);
    // Compared exactly: the last step must land on the target value itself, without rounding left
    // over from adding up frames.
    EXPECT_EQ(obj->localScale(), Vec3(2.5f, 2.5f, 1.0f));
    EXPECT_FALSE(alpha->enabled());
    EXPECT_FALSE(scale->enabled());

    auto* colour = obj->addComponent<TweenColor>();
    colour->from = Color(1, 1, 1, 1);
    // The end colour has alpha 0. Played in reverse from its start, the tween must leave the label
    // at the start colour's alpha of 1.
    colour->to = Color(1, 1, 1, 0);
    colour->duration = 0.25f;
    colour->playReverse();  // already at the start: ends at once
    run.frames(1);
    EXPECT_FALSE(colour->enabled());
    EXPECT_FLOAT_EQ(label->alpha(), 1.0f);
}

// ---- Anchors and conversions ----

TEST_F(ToolkitTest, AnchorToAWorldObjectFollowsTheMainCamera) {
    GameObject* camObj = engine.createObject("main camera");
    // Ten units back on z, so that the gems near z 0 lie in front of the camera.
    camObj->setPosition(Vec3(0.0f, 0.0f, -10.0f));
    Camera* cam = camObj->addComponent<Camera>();
    GameObject* gem = engine.createObject("anchor");  // a world object, not below the UI root
    gem->setPosition(Vec3(2.0f, 1.0f, 0.0f));

    Label* l = make<Label>("score", {0, 0}, {584, 56});
    // Points all four sides at the gem. The offsets are then set one by one, because each side is
    // placed at the target's point plus its own absolute offset.
    l->setAnchorTarget(gem);
    l->leftAnchor.absolute = 0.0f;
    l->rightAnchor.absolute = 0.0f;
    l->bottomAnchor.absolute = 0.0f;
    l->topAnchor.absolute = 50.0f;
    l->anchorUpdate = AnchorUpdate::OnDemand;
    l->applyAnchors();

    // Computes the gem's pixel afresh on each call, so the same check serves after the camera or
    // the gem has moved. It compares pixels with units directly, since this screen has one pixel
    // to the unit.
    auto expectAtGem = [&] {
        const Vec2 at = Vec2(cam->worldToScreenPoint(gem->position()));
        const Rect r = l->screenRect();
        EXPECT_NEAR(r.x + r.w * 0.5f, at.x, 0.01f);
        // The label is centred between its bottom and top anchors: (0 + 50) / 2 = 25 above the
        // gem.
        EXPECT_NEAR(r.y + r.h * 0.5f, at.y + 25.0f, 0.01f);  // between bottom 0 and top 50
        EXPECT_NEAR(r.w, 584.0f, 0.01f);  // point targets keep the size
        EXPECT_NEAR(r.h, 56.0f, 0.01f);
    };
    expectAtGem();
    // The screen's centre is at x 270. A label that ignored its anchor and stayed in the middle
    // could pass the check above if the gem were there too.
    ASSERT_GT(cam->worldToScreenPoint(gem->position()).x, 300.0f);  // not merely the centre

    camObj->setPosition(Vec3(1.0f, -0.5f, -8.0f));
    run.frames(1);  // on demand only: it stays
    // 292 is half of the label's 584 units, so the left side of the difference is the label's
    // centre. It must now be more than a pixel away from the gem.
    EXPECT_GT(std::abs(l->screenRect().x + 292.0f - cam->worldToScreenPoint(gem->position()).x), 1.0f);
    l->applyAnchors();
    expectAtGem();

    // From here a frame alone must bring the label along, with no call to applyAnchors.
    l->anchorUpdate = AnchorUpdate::OnUpdate;
    gem->setPosition(Vec3(-1.5f, 2.0f, 0.0f));
    run.frames(1);
    expectAtGem();
}

TEST_F(ToolkitTest, AnchorsToTheRootFollowTheScreenSize) {
    Texture* bar = make<Texture>("bar", {0, 0}, {10, 10});
    // An anchor is a fraction of the target's size plus an offset in units. Left is -270 + 10 =
    // -260 and right is 270 - 10 = 260, which gives the width of 520.
    bar->leftAnchor.set(root, 0.0f, 10.0f);
    bar->rightAnchor.set(root, 1.0f, -10.0f);
    bar->bottomAnchor.set(root, 0.0f, 0.0f);
    // Top uses fraction 0 like bottom, so the bar keeps a height of 100 at the lower edge however
    // tall the screen is.
    bar->topAnchor.set(root, 0.0f, 100.0f);
    Widget* loose = make<Widget>("loose", {30, 40}, {10, 10});
    run.frames(1);
    EXPECT_EQ(bar->uiRect(), (Rect{-260.0f, -480.0f, 520.0f, 100.0f}));
    // The same box in pixels: the origin moves by (270, 480) and the scale is 1.
    EXPECT_EQ(bar->screenRect(), (Rect{10.0f, 0.0f, 520.0f, 100.0f}));

    engine.screen().resize(1920, 1080);  // landscape: 1706.67 units wide, 1.125 pixels a unit
    run.frames(1);
    EXPECT_NEAR(ui->size().x, 1920.0f / 1.125f, 1e-3f);
    const Rect s = bar->screenRect();
    // The offsets are in units and grow with the scale: 10 * 1.125 = 11.25 at each side, so 1920 -
    // 22.5 remains between them. The height is 100 * 1.125 = 112.5.
    EXPECT_NEAR(s.x, 11.25f, 1e-3f);
    EXPECT_NEAR(s.w, 1920.0f - 22.5f, 1e-2f);
    EXPECT_NEAR(s.h, 112.5f, 1e-3f);
    EXPECT_EQ(loose->gameObject().localPosition(), Vec3(30.0f, 40.0f, 0.0f));  // no anchor: stays
}

TEST_F(ToolkitTest, ScreenUIAndInterfaceCameraAgree) {
    engine.screen().resize(1080, 1920);
    // 1920 / 960 = 2. The UI keeps its 540 x 960 units and each now covers two pixels.
    EXPECT_FLOAT_EQ(ui->pixelsPerUnit(), 2.0f);
    EXPECT_EQ(ui->size(), Vec2(540.0f, 960.0f));
    EXPECT_EQ(ui->screenToUI(Vec2(1080.0f, 1920.0f)), Vec2(270.0f, 480.0f));
    EXPECT_EQ(ui->uiToScreen(Vec2(-270.0f, -480.0f)), Vec2(0.0f));
    Widget* w = make<Widget>("w", {10, 20}, {100, 50});
    // The box starts at (10 - 50, 20 - 25) = (-40, -5) in UI space. Adding (270, 480) gives (230,
    // 475), and doubling gives (460, 950).
    EXPECT_EQ(w->screenRect(), (Rect{460.0f, 950.0f, 200.0f, 100.0f}));

    // The cursor's way: a viewport point of the interface camera, into UI space.
    Camera* cam = createInterfaceCamera(*root);
    // The distance of 500 puts the point on the root's own plane, which the check for z = 0 below
    // confirms. A point at another depth would not lie in the UI plane.
    const Vec3 world = cam->viewportToWorldPoint(Vec3(0.25f, 0.75f, 500.0f));
    const Vec3 local = root->inverseTransformPoint(world);
    // Pixel (270, 1440) is (135, 720) in units from the corner, so the expected UI point is (-135,
    // 240).
    const Vec2 expected = ui->screenToUI(Vec2(0.25f * 1080.0f, 0.75f * 1920.0f));
    EXPECT_NEAR(local.x, expected.x, 1e-3f);
    EXPECT_NEAR(local.y, expected.y, 1e-3f);
    EXPECT_NEAR(local.z, 0.0f, 1e-3f);
    EXPECT_EQ(engine.mainCamera(), nullptr);  // it is not the main camera
}

// ---- Colour, visibility, clipping, drawing ----

TEST_F(ToolkitTest, LabelInheritsItsParentsAlphaAndColour) {
    Texture* window = make<Texture>("window", {0, 0}, {300, 300});
    window->color = Color(1.0f, 0.5f, 1.0f, 0.5f);
    Widget* group = make<Widget>("group", {0, 0}, {10, 10}, 0, &window->gameObject());
    // The group draws nothing itself but still passes its alpha on to what lies below it.
    group->setAlpha(0.5f);
    Label* l = make<Label>("label", {0, 0}, {200, 40}, 1, &group->gameObject());
    l->text = "Punkte: 1.500";
    l->color = Color(1.0f, 1.0f, 1.0f, 0.8f);
    // Alpha multiplies down the chain: 0.5 * 0.5 * 0.8 = 0.2. The green of 0.5 comes from the
    // window alone, since the other two are white in that channel.
    EXPECT_NEAR(l->finalAlpha(), 0.2f, 1e-6f);
    EXPECT_NEAR(l->finalColor().g, 0.5f, 1e-6f);

    DrawList dl = buildDrawList(engine);
    const DrawItem* item = findItem(dl, l);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->kind, DrawKind::Text);
    EXPECT_NEAR(item->text.color.a, 0.2f, 1e-6f);
    // Finds text items by a part of their text, so the number matches inside the longer line.
    EXPECT_EQ(findTextItems(dl, "1.500").size(), 1u);

    group->gameObject().setActive(false);
    EXPECT_FALSE(l->isVisible());
    EXPECT_EQ(findItem(buildDrawList(engine), l), nullptr);
    group->gameObject().setActive(true);
    // One zero in the chain makes the product zero, which hides the label although its own alpha
    // is still 0.8.
    window->setAlpha(0.0f);
    EXPECT_FALSE(l->isVisible());
    EXPECT_EQ(findItem(buildDrawList(engine), l), nullptr);  // fully transparent: not drawn
}

TEST_F(ToolkitTest, DrawListIsInDepthOrderWithPanelsAsGroups) {
    Texture* top = make<Texture>("hud top", {0, 0}, {10, 10}, 5);
    Texture* low = make<Texture>("hud low", {0, 0}, {10, 10}, 0);
    Panel* window = make<Panel>("window", {0, 0}, {400, 400}, 10);
    window->clipping = false;
    Texture* back = make<Texture>("window back", {0, 0}, {10, 10}, 0, &window->gameObject());
    Texture* front = make<Texture>("window front", {0, 0}, {10, 10}, 3, &window->gameObject());
    Panel* inner = make<Panel>("inner", {0, 0}, {100, 100}, 1, &window->gameObject());
    // Depth 99 counts only among the inner panel's own content. It can't lift the texture over its
    // uncle at depth 3, because the inner panel as a whole sits at 1.
    Texture* innerTex = make<Texture>("inner tex", {0, 0}, {10, 10}, 99, &inner->gameObject());

    DrawList dl = buildDrawList(engine);
    std::vector<const void*> order;
    // The panels add no items of their own; they order and group what is below them.
    for (auto& it : dl.items) order.push_back(it.source);
    // Window content above the HUD whatever the depths inside; the inner panel's
    // whole group sits at its depth 1 inside the window.
    EXPECT_EQ(order, (std::vector<const void*>{low, top, back, innerTex, front}));
    // Hits follow the same order.
    front->hitArea = true;
    innerTex->hitArea = true;
    // The last one drawn is the first one hit: front wins although the inner texture's depth
    // number is far higher.
    EXPECT_EQ(widgetAt(engine, px(0, 0)), front);
}

TEST_F(ToolkitTest, PanelsClipDrawingAndHits) {
    Panel* panel = make<Panel>("panel", {0, 0}, {100, 100});  // pixels 220..320 x 430..530
    Texture* inside = make<Texture>("inside", {0, 0}, {20, 20}, 0, &panel->gameObject());
    // Covers y 40 to 80 and so crosses the panel's upper edge at 50, while the next texture, from
    // y 180 to 220, lies wholly beyond it.
    Texture* across = make<Texture>("across", {0, 60}, {40, 40}, 0, &panel->gameObject());
    Texture* outside = make<Texture>("outside", {0, 200}, {40, 40}, 0, &panel->gameObject());
    button("hidden", {0, 200}, {40, 40}, 1, &panel->gameObject());

    DrawList dl = buildDrawList(engine);
    ASSERT_NE(findItem(dl, inside), nullptr);
    const DrawItem* a = findItem(dl, across);
    ASSERT_NE(a, nullptr);
    // An item crossing the edge stays in the list and carries the panel's rectangle in pixels, for
    // the drawing code to cut it. One wholly outside is left out altogether.
    EXPECT_TRUE(a->clipped);
    EXPECT_EQ(a->clip, (Rect{220.0f, 430.0f, 100.0f, 100.0f}));
    EXPECT_EQ(findItem(dl, outside), nullptr);
    // The button is active and has its full size here, but a point outside the panel can't hit
    // what the panel clips.
    EXPECT_EQ(widgetAt(engine, px(0, 200)), nullptr);
}

TEST_F(ToolkitTest, LabelLinesArePlacedInsideTheBox) {
    Label* l = make<Label>("message", {0, 0}, {300, 200});
    l->text = "Willkommen!\n\nSchüttel einfach dein Gerät hin und her!";
    l->fontSize = 30.0f;
    l->align = HAlign::Left;
    l->valign = VAlign::Top;
    l->effect = TextEffect::Outline;
    // A copy on purpose: t below refers into it and is still read after the list has been built a
    // second time.
    const DrawList dl = buildDrawList(engine);
    const DrawItem* it = findItem(dl, l);
    ASSERT_NE(it, nullptr);
    const TextItem& t = it->text;
    // The text has three lines of its own, the empty one included, so wrapping the last makes at
    // least four.
    ASSERT_GE(t.lines.size(), 4u);  // the long line wraps
    EXPECT_EQ(t.lines[0].text, "Willkommen!");
    EXPECT_EQ(t.lines[1].text, "");
    EXPECT_EQ(t.box, (Rect{120.0f, 380.0f, 300.0f, 200.0f}));
    // Pixel y grows upwards, and a line's y is its lower edge: the first line begins one line
    // height below the top of the box.
    EXPECT_FLOAT_EQ(t.lines[0].y, t.box.top() - t.lineHeight);
    std::string joined;
    for (size_t i = 0; i < t.lines.size(); ++i) {
        EXPECT_FLOAT_EQ(t.lines[i].x, t.box.x);
        EXPECT_LE(t.lines[i].width, t.box.w + 1e-3f);
        // Wrapping drops the space at a break. Joining the pieces with one space each must give
        // the sentence back, so no word was lost or repeated.
        if (i >= 2) joined += (i > 2 ? " " : "") + t.lines[i].text;
    }
    EXPECT_EQ(joined, "Schüttel einfach dein Gerät hin und her!");
    EXPECT_EQ(t.effect, TextEffect::Outline);

    // Scaled up by its object, the text grows with it (a popping score).
    l->gameObject().setLocalScale(Vec3(2.0f, 2.0f, 1.0f));
    const DrawList bigList = buildDrawList(engine);
    const DrawItem* big = findItem(bigList, l);
    ASSERT_NE(big, nullptr);
    // 30 * 2 = 60. The wrap width grows by the same factor, so the text must break into as many
    // lines as before.
    EXPECT_FLOAT_EQ(big->text.fontSize, 60.0f);
    EXPECT_EQ(big->text.lines.size(), t.lines.size());
}

TEST_F(ToolkitTest, ShrinkAndResizeHeightFitTheText) {
    Label* shrink = make<Label>("caption", {0, 0}, {100, 40});
    shrink->text = "Weiterspielen";
    shrink->overflow = Overflow::Shrink;
    // With wrapping off the word stays on one line, so widths[0] is the whole text and shrinking
    // is the one way to fit 100 units.
    shrink->wrap = false;
    // The smaller size lives in the layout; the label's own fontSize stays as it was set, so the
    // text can grow back when it changes.
    EXPECT_LT(shrink->layout().fontSize, shrink->fontSize);
    EXPECT_LE(shrink->layout().widths[0], 100.0f);

    Label* grow = make<Label>("text", {0, 0}, {100, 10});
    grow->text = "one two three four five six";
    grow->overflow = Overflow::ResizeHeight;
    run.frames(1);
    // The label starts 10 units high, and the frame writes the laid-out height into the widget
    // itself.
    EXPECT_FLOAT_EQ(grow->height, grow->layout().height());
    EXPECT_GT(grow->layout().lines.size(), 2u);
}

TEST_F(ToolkitTest, ScrollPanelDragsLongTextWithinItsExtent) {
    ScrollPanel* panel = make<ScrollPanel>("messagebox scrollable panel", {0, 0}, {300, 200});
    panel->gameObject().addComponent<HookLog>()->tag = "panel";
    Label* text = make<Label>("welcome", {0, 0}, {300, 600}, 0, &panel->gameObject());
    // The pivot at the top edge makes the object's y the top of the text: at y 100 it spans -500
    // to 100, against the panel's -100 to 100.
    text->pivot = Vec2(0.5f, 1.0f);
    text->gameObject().setLocalPosition(Vec3(0.0f, 100.0f, 0.0f));  // top at the panel's top
    text->text = "Welcome!";

    run.press(px(0, 0));
    run.frames(1);
    run.pointer(px(0, 150));
    run.frames(1);
    // The content follows the pointer one to one: 100 + 150 = 250.
    EXPECT_NEAR(text->gameObject().localPosition().y, 250.0f, 1e-3f);
    run.pointer(px(0, 2000));  // far past the bottom of the text
    run.frames(1);
    // The content stops when its lower edge meets the panel's. Here that is at y 500, since 500 -
    // 600 = -100.
    EXPECT_NEAR(text->uiRect().bottom(), panel->uiRect().bottom(), 1e-3f);
    run.pointer(px(0, -2000));
    run.frames(1);
    // In the other direction it stops at the position it started from, so no gap opens above the
    // text.
    EXPECT_NEAR(text->uiRect().top(), panel->uiRect().top(), 1e-3f);
    run.release();
    run.frames(1);
    // A drag is not a click.
    EXPECT_EQ(log, (std::vector<std::string>{"panel down", "panel up"}));

    panel->scrollBy(Vec2(0.0f, 120.0f));
    panel->resetScroll();
    // Back at the starting position at once, without a frame.
    EXPECT_NEAR(text->gameObject().localPosition().y, 100.0f, 1e-3f);
}

TEST_F(ToolkitTest, ClonedAnchorsPointIntoTheCopy) {
    Widget* window = make<Widget>("window", {0, 0}, {400, 400});
    Widget* frame = make<Widget>("frame", {0, 0}, {10, 10}, 0, &window->gameObject());
    frame->setAnchorTarget(&window->gameObject());
    // Lies outside the cloned branch. A target inside the branch is redirected to its copy, while
    // one outside has no copy and must be kept.
    GameObject* outside = engine.createObject("world anchor");
    Widget* tag = make<Widget>("tag", {0, 0}, {10, 10}, 0, &window->gameObject());
    tag->setAnchorTarget(outside);

    GameObject* copy = engine.clone(window->gameObject(), root);
    EXPECT_EQ(copy->findChild("frame")->getComponent<Widget>()->leftAnchor.target.get(), copy);
    EXPECT_EQ(copy->findChild("tag")->getComponent<Widget>()->leftAnchor.target.get(), outside);
}

// The toolkit keeps the branches it visits between frames: every change of the
// scene must show in the next list, hit and layout.
TEST_F(ToolkitTest, DrawListAndHitsFollowEveryChangeOfTheScene) {
    Panel* low = make<Panel>("low", {0, 0}, {400, 400}, 1);
    Panel* high = make<Panel>("high", {0, 0}, {400, 400}, 2);
    GameObject* holder = engine.createObject("holder", &low->gameObject());  // carries no widget itself
    Texture* a = make<Texture>("a", {0, 0}, {50, 50}, 0, holder);
    make<Texture>("b", {0, 0}, {50, 50}, 0, &high->gameObject());
    // Hidden before the first list is built, so the holder's branch holds nothing to draw when the
    // toolkit first visits it.
    a->setEnabled(false);
    // Builds a new list on each call with no frame run in between, so a change must show
    // immediately and not after the next frame.
    auto names = [&] {
        std::vector<std::string> out;
        for (const DrawItem& it : buildDrawList(engine).items)
            out.push_back(static_cast<const Widget*>(it.source)->gameObject().name());
        return out;
    };
    using Names = std::vector<std::string>;
    EXPECT_EQ(names(), Names{"b"});

    a->setEnabled(true);  // the only widget of its branch
    EXPECT_EQ(names(), (Names{"a", "b"}));
    holder->setActive(false);
    EXPECT_EQ(names(), Names{"b"});
    holder->setActive(true);
    holder->setParent(&high->gameObject());  // now after b, in the higher panel
    EXPECT_EQ(names(), (Names{"b", "a"}));

    // A button added later takes the pointer, and one destroyed lets it go.
    Button* hit = holder->addComponent<Button>();
    // The holder has no other widget to lend its box, so the button needs a size of its own.
    hit->setDimensions(60.0f, 60.0f);
    EXPECT_EQ(widgetAt(engine, px(0, 0)), hit);
    engine.destroy(hit);
    run.frames(1);
    // The textures are still under the pointer, but they are not marked as hit areas and so take
    // nothing.
    EXPECT_EQ(widgetAt(engine, px(0, 0)), nullptr);

    // A widget switched on later is laid out from its anchors.
    Widget* fill = make<Widget>("fill", {0, 0}, {10, 10}, 0, &low->gameObject());
    fill->setEnabled(false);
    // Runs a frame while the widget is off, so the toolkit has seen the branch without it before
    // it is anchored and switched on.
    run.frames(1);
    fill->setAnchorTarget(&low->gameObject());
    fill->setEnabled(true);
    run.frames(1);
    // The widget was made 10 wide; 400 is the width of the panel it is anchored to.
    EXPECT_FLOAT_EQ(fill->width, 400.0f);
}

// ---- Two engines in one process ----

// Counts what the toolkit sends to its object, on the object itself.
class Taps : public Component {
    PLK_COMPONENT(Taps)
public:
    // Kept on the object and not in the shared log, so that each engine's events can be told
    // apart.
    int downs = 0, ups = 0, clicks = 0;
    void onPress(bool pressed) override { ++(pressed ? downs : ups); }
    void onClick() override { ++clicks; }
};

// Every character 10 pixels wide at size 20: text far wider than the estimate.
class WideMeasurer : public TextMeasurer {
public:
    float width(std::string_view s, float sizePx, bool) const override {
        // Counts characters, not bytes, so an umlaut in UTF-8 weighs as much as a plain letter.
        // The bold flag makes no difference.
        return static_cast<float>(utf8Length(s)) * sizePx;
    }
    float lineHeight(float sizePx) const override { return sizePx; }
};

// One engine with its own root, a button, a sliding label and a caption. The
// second is made after the first and has a screen twice as large, so anything
// that reached "the most recent engine" would lay the first out at the wrong scale.
struct World {
    Engine engine;
    HeadlessRunner run{engine};
    UIRoot* ui = nullptr;
    Texture* fill = nullptr;
    Button* button = nullptr;
    Taps* taps = nullptr;
    Label* caption = nullptr;
    TweenPosition* slide = nullptr;

    // The screen size goes in through the engine's configuration, so the root is laid out at the
    // right scale from the first frame.
    explicit World(int w, int h) : engine(config(w, h)) {
        GameObject* root = engine.createObject("UI Root");
        ui = root->addComponent<UIRoot>();
        GameObject* b = engine.createObject("Play", root);
        fill = b->addComponent<Texture>();
        fill->setDimensions(200.0f, 80.0f);
        // Given no size, so it takes the box of the texture on the same object.
        button = b->addComponent<Button>();
        taps = b->addComponent<Taps>();
        GameObject* c = engine.createObject("Caption", root);
        c->setLocalPosition(Vec3(0.0f, 200.0f, 0.0f));
        caption = c->addComponent<Label>();
        caption->setDimensions(300.0f, 40.0f);
        caption->text = "Highscore for today";
        slide = c->addComponent<TweenPosition>();
        // Equals the caption's resting position, so starting the tween doesn't make it jump. It
        // then climbs 100 units in 60 frames.
        slide->from = Vec3(0.0f, 200.0f, 0.0f);
        slide->to = Vec3(0.0f, 300.0f, 0.0f);
        slide->duration = 1.0f;
    }
    static EngineConfig config(int w, int h) {
        EngineConfig c;
        c.screenWidth = w;
        c.screenHeight = h;
        return c;
    }
    Vec2 px(Vec2 ui_) const { return ui->uiToScreen(ui_); }
    // The result points into the list the engine keeps, so use it before that list is built again.
    const DrawItem* item(const Widget* w) { return findItem(buildDrawList(engine), w); }
};

TEST(TwoEngines, DispatchTweensDrawingAndDestructionStayInTheirOwnEngine) {
    World a(540, 960);
    World b(1080, 1920);
    a.run.frames(1);
    b.run.frames(1);
    // Each lays its widgets out on its own screen: same UI box, twice the pixels in b.
    ASSERT_NE(a.item(a.fill), nullptr);
    ASSERT_NE(b.item(b.fill), nullptr);
    // Half of 200 x 80 taken from the centre pixel (270, 480) gives (170, 440). In b each number
    // is doubled.
    EXPECT_EQ(a.item(a.fill)->quad.rect, (Rect{170.0f, 440.0f, 200.0f, 80.0f}));
    EXPECT_EQ(b.item(b.fill)->quad.rect, (Rect{340.0f, 880.0f, 400.0f, 160.0f}));

    // A press in one engine reaches its own button only.
    a.run.press(a.px({0.0f, 0.0f}));
    a.run.frames(1);
    EXPECT_EQ(pressedWidget(a.engine), a.button);
    EXPECT_TRUE(a.button->isPressed());
    EXPECT_EQ(pressedWidget(b.engine), nullptr);
    b.run.frames(2);  // b's own frames neither see nor end a's press
    EXPECT_EQ(pressedWidget(a.engine), a.button);
    a.run.release();
    a.run.frames(1);
    EXPECT_EQ(a.taps->clicks, 1);
    // b has the same button at the same UI point, so a press delivered across engines would be
    // counted here.
    EXPECT_EQ(b.taps->downs + b.taps->ups + b.taps->clicks, 0);

    // A tween advances with its own engine's frames.
    a.slide->playForward();
    b.slide->playForward();
    a.run.frames(30);
    // 30 of 60 frames cover half the way, 200 to 250. b's tween is started as well but must wait
    // for frames of its own.
    EXPECT_NEAR(a.caption->gameObject().localPosition().y, 250.0f, 0.5f);
    EXPECT_NEAR(b.caption->gameObject().localPosition().y, 200.0f, 1e-4f);
    b.run.frames(60);
    EXPECT_NEAR(b.caption->gameObject().localPosition().y, 300.0f, 1e-4f);
    EXPECT_NEAR(a.caption->gameObject().localPosition().y, 250.0f, 0.5f);

    // Each draw list holds its own engine's widgets, and rebuilding one keeps the other's.
    const DrawList& listB = buildDrawList(b.engine);
    // The copy records b's list as it was. listB itself refers to the list b keeps, which building
    // a's must not disturb.
    const DrawList before = listB;
    const DrawList& listA = buildDrawList(a.engine);
    // The texture and the caption. The button takes the pointer but draws nothing.
    ASSERT_EQ(listA.items.size(), 2u);
    for (const DrawItem& it : listA.items) EXPECT_TRUE(it.source == a.fill || it.source == a.caption);
    ASSERT_EQ(listB.items.size(), before.items.size());
    EXPECT_EQ(listB.screenWidth, 1080);
    for (size_t i = 0; i < before.items.size(); ++i) EXPECT_EQ(listB.items[i].source, before.items[i].source);

    // Destroying a's button leaves b's alone.
    a.engine.destroy(&a.button->gameObject());
    a.run.frames(1);
    // The texture shared the destroyed object and went with the button, which leaves the caption.
    EXPECT_EQ(buildDrawList(a.engine).items.size(), 1u);
    EXPECT_EQ(widgetAt(a.engine, a.px({0.0f, 0.0f})), nullptr);
    EXPECT_EQ(widgetAt(b.engine, b.px({0.0f, 0.0f})), b.button);
    b.run.tap(b.px({0.0f, 0.0f}));
    EXPECT_EQ(b.taps->clicks, 1);
}

TEST(TwoEngines, TextMeasurerImagesAndNumberFormatsAreEachEnginesOwn) {
    World a(540, 960);
    World b(540, 960);
    // Taken before a gets its own measurer, so that a leak into b would show as a changed width.
    const float estimate = b.caption->layout().widths.at(0);
    // Works at once: the next layout() must already use it, although no frame runs.
    setTextMeasurer(a.engine, std::make_shared<WideMeasurer>());
    EXPECT_GT(a.caption->layout().lines.size(), 1u);  // now too wide for one line
    EXPECT_EQ(b.caption->layout().lines.size(), 1u);
    EXPECT_FLOAT_EQ(b.caption->layout().widths.at(0), estimate);
    EXPECT_NE(dynamic_cast<const ApproximateTextMeasurer*>(&textMeasurer(b.engine)), nullptr);

    // One white pixel, four bytes, for the 1 x 1 image registered below.
    const std::vector<std::uint8_t> pixel{255, 255, 255, 255};
    ASSERT_TRUE(registerImage(a.engine, "UI/dot", 1, 1, pixel));
    EXPECT_NE(findImage(a.engine, "UI/dot"), nullptr);
    EXPECT_EQ(findImage(b.engine, "UI/dot"), nullptr);
    // Clears the engine that never had the image, which must leave the other one's images in
    // place.
    clearImages(b.engine);
    EXPECT_NE(findImage(a.engine, "UI/dot"), nullptr);

    setNumberLocale(b.engine, NumberLocale::English);
    // Set after b's. If the two shared one setting, this later call would turn b's commas into
    // points.
    setNumberLocale(a.engine, NumberLocale::German);
    EXPECT_EQ(formatGrouped(a.engine, 1234567), "1.234.567");
    EXPECT_EQ(formatGrouped(b.engine, 1234567), "1,234,567");
    EXPECT_EQ(numberLocale(b.engine), NumberLocale::English);
    // A third engine starts from the system's grouping, whatever the others forced.
    Engine c;
    EXPECT_EQ(numberLocale(c), NumberLocale::System);
}

// ---- The toolkit's state and its engine's lifetime ----

// Per-engine state that says when it comes and goes.
struct LoggedState {
    // The two log lines mark when the engine makes this state and when it lets it go.
    explicit LoggedState(Engine&) { uiLog("state made"); }
    ~LoggedState() { uiLog("state gone"); }
    int uses = 0;
};

// Reads its engine's state as it lets go, as a counter writing its last score would.
class LastWords : public Component {
    PLK_COMPONENT(LastWords)
protected:
    void detached() override {
        // Looks the state up without creating it. If it were gone already, the log would show -1
        // instead of a fresh state's 0.
        const LoggedState* state = findExtension<LoggedState>(engine());
        uiLog("object gone: " + formatGrouped(engine(), 1234567) + " uses " +
              std::to_string(state ? state->uses : -1));
    }
};

TEST(ToolkitState, IsMadeOnFirstUseServesTheObjectsToTheEndAndGoesAfterThem) {
    std::vector<std::string> log;
    g_uiLog = &log;
    {
        // The inner scope ends the engine while the log and the pointer to it are still in place,
        // so what happens during its destruction is recorded.
        Engine engine;
        EXPECT_EQ(findExtension<LoggedState>(engine), nullptr);
        EXPECT_TRUE(log.empty());  // looking does not make it
        // This makes the state; the next line must reach the same one, which brings uses to the 2
        // that LastWords reports.
        ++extension<LoggedState>(engine).uses;
        ++engine.extension<LoggedState>().uses;  // the engine's accessor reaches the same state
        EXPECT_EQ(engine.findExtension<LoggedState>(), &extension<LoggedState>(engine));
        // The number grouping is toolkit state of the engine too, so the German points in the last
        // message show that it also outlives the objects.
        setNumberLocale(engine, NumberLocale::German);
        engine.createObject("counter")->addComponent<LastWords>();
    }
    // Cleared once the engine is gone, before log itself goes out of scope.
    g_uiLog = nullptr;
    // Had the state gone first, the object would have found none and formatted with
    // a fresh system grouping.
    EXPECT_EQ(log, (std::vector<std::string>{"state made", "object gone: 1.234.567 uses 2", "state gone"}));
}

// ---- The draw list kept from frame to frame ----

// Every field of an item, the source by its object's name, so two engines' lists compare.
std::string describe(const DrawItem& d) {
    // Floats are written with the stream's default six significant digits, so two lists are equal
    // here when they agree to that precision.
    std::ostringstream o;
    auto rect = [&](const Rect& r) { o << r.x << ',' << r.y << ',' << r.w << ',' << r.h << ' '; };
    auto color = [&](const Color& c) { o << c.r << ',' << c.g << ',' << c.b << ',' << c.a << ' '; };
    o << static_cast<const Widget*>(d.source)->gameObject().name() << " kind " << int(d.kind) << " clip "
      << d.clipped << ' ';
    rect(d.clip);
    o << "depth " << d.depth << " | quad ";
    rect(d.quad.rect);
    color(d.quad.color);
    color(d.quad.color2);
    o << d.quad.gradient << ' ' << d.quad.cornerRadius << " '" << d.quad.image << "' " << d.quad.uvMin.x << ','
      << d.quad.uvMin.y << ',' << d.quad.uvMax.x << ',' << d.quad.uvMax.y << ' ' << d.quad.rotation << " | text '"
      << d.text.text << "' " << d.text.fontSize << ' ' << d.text.lineHeight << ' ';
    color(d.text.color);
    color(d.text.effectColor);
    o << int(d.text.align) << int(d.text.valign) << ' ' << d.text.wrapWidth << ' ' << d.text.bold << ' '
      << int(d.text.effect) << ' ' << d.text.effectSize << ' ';
    rect(d.text.box);
    // The quotes and brackets make an empty line visible, so it can't be mistaken for a missing
    // one.
    for (const TextLine& l : d.text.lines) o << "['" << l.text << "' " << l.x << ',' << l.y << ',' << l.width << "] ";
    o << "| tris '" << d.triangles.image << "' ";
    for (const Vertex& v : d.triangles.vertices) {
        o << v.position.x << ',' << v.position.y << ',' << v.uv.x << ',' << v.uv.y << ' ';
        color(v.color);
    }
    return o.str();
}

std::vector<std::string> describe(const DrawList& list) {
    // The screen size comes first and then one string per item, so a missing or extra item changes
    // the length of the result.
    std::vector<std::string> out{std::to_string(list.screenWidth) + "x" + std::to_string(list.screenHeight)};
    for (const DrawItem& d : list.items) out.push_back(describe(d));
    return out;
}

// A screen in one of two states; the changes move items between kinds and sizes.
struct Screenful {
    Label* title = nullptr;
    Texture* card = nullptr;
    Shape* trail = nullptr;
    Label* note = nullptr;

    // The same colour and texture coordinates for each vertex, so the lists differ by position and
    // count.
    static Vertex vertex(float x, float y) { return Vertex{Vec2(x, y), Color(1.0f, 0.5f, 0.2f, 1.0f), Vec2(0.0f)}; }

    // Call this once before first() or second(), which write through the pointers set here. The
    // order of creation is the drawing order, as the depths are left equal.
    void build(Engine& e) {
        GameObject* root = e.createObject("UI Root");
        root->addComponent<UIRoot>();
        card = e.createObject("card", root)->addComponent<Texture>();
        card->setDimensions(300.0f, 200.0f);
        GameObject* t = e.createObject("title", root);
        t->setLocalPosition(Vec3(0.0f, 300.0f, 0.0f));
        title = t->addComponent<Label>();
        title->setDimensions(400.0f, 200.0f);
        trail = e.createObject("trail", root)->addComponent<Shape>();
        note = e.createObject("note", root)->addComponent<Label>();
        note->setDimensions(200.0f, 40.0f);
    }
    void first() {
        title->text = "One\nTwo\nThree";
        card->image = "UI/card";
        card->setAlpha(1.0f);
        card->gradient = true;
        // Two triangles against one in second(), so the vertex list has to shrink and then grow
        // again.
        trail->vertices = {vertex(0, 0), vertex(10, 0), vertex(0, 10), vertex(5, 5), vertex(20, 5), vertex(5, 20)};
        trail->image = "UI/trail";
        // A label without text gives no item, so this state lists the card, the title and the
        // trail.
        note->text = "";
    }
    void second() {
        title->text = "Short";
        card->image.clear();
        card->gradient = false;
        card->setAlpha(0.0f);  // gone: every later item moves up one place
        trail->vertices = {vertex(0, 0), vertex(10, 0), vertex(0, 10)};
        trail->image.clear();
        // The note now has text, so the list again has three items, but the title, the trail and
        // the note stand one place earlier than creation order alone would put them.
        note->text = "A note with a rather long text that wraps";
    }
};

TEST(DrawListReuse, AListRebuiltOverChangingFramesEqualsAFreshOne) {
    Engine reused, fresh;
    Screenful r, f;
    r.build(reused);
    f.build(fresh);
    r.first();
    // Kept as strings, which a later rebuild of the engine's list can't alter.
    const auto firstList = describe(buildDrawList(reused));
    r.second();
    f.second();
    // The fresh engine has never been in the first state. Whatever the reused list failed to
    // overwrite, such as an image name, a gradient or a surplus line, would show as a difference.
    EXPECT_EQ(describe(buildDrawList(reused)), describe(buildDrawList(fresh)));
    // And back: items grow again from what the shorter list kept aside.
    r.first();
    EXPECT_EQ(describe(buildDrawList(reused)), firstList);
    r.title->gameObject().setActive(false);
    r.note->text.clear();
    // The title is inactive and the note is empty, so the card and the trail remain.
    EXPECT_EQ(buildDrawList(reused).items.size(), 2u);
}

}  // namespace
