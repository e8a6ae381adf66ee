// The object model and the frame: clones, destruction, hooks, tasks, transforms.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <unistd.h>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/headless/runner.h"
#include "platform/physics2d.h"
#include "tests/test_support.h"

using namespace plk;

namespace {

// Set to the fixture's own log for the length of one EngineTest and null otherwise. Probes in the
// plain TEST cases, which have no fixture, therefore tick without recording anything. It is a
// global because the hooks take no arguments and have no other route to the fixture.
std::vector<std::string>* g_log = nullptr;
void logEvent(const std::string& s) { if (g_log) g_log->push_back(s); }

// Records which hooks run, with a tag.
class Probe : public Component {
    PLK_COMPONENT(Probe)
public:
    // Plain members, so a clone carries them over, counters included. A count read on a copy
    // starts from the source's value, not from zero.
    std::string tag = "p";
    int value = 0;
    std::vector<int> list;
    Ref<GameObject> target;
    int creates = 0, starts = 0, frames = 0, lates = 0, physics = 0;
    // Stays -1 until onStart stores the frame count seen at that moment. A value of 0 then proves
    // that start came before the first frame tick.
    int framesAtStart = -1;

    void onCreate() override { ++creates; logEvent(tag + ":create"); }
    void onStart() override { ++starts; framesAtStart = frames; logEvent(tag + ":start"); }
    void onFrame() override { ++frames; logEvent(tag + ":frame"); }
    void onLateFrame() override { ++lates; logEvent(tag + ":late"); }
    void onPhysics() override { ++physics; logEvent(tag + ":physics"); }
};

struct EngineTest : ::testing::Test {
    Engine engine;
    // Declared after engine because members are built in order and the runner is handed the
    // engine.
    HeadlessRunner run{engine};
    std::vector<std::string> log;
    void SetUp() override { g_log = &log; }
    // Runs before the fixture's members are destroyed. The log goes before the engine, so clearing
    // the pointer here keeps a late logEvent from writing to a dead vector.
    void TearDown() override { g_log = nullptr; }
};

// Raises the counter to 1 when started, then to 2 and 3 on the next two resumptions. The coroutine
// holds the int by reference, so that variable must outlive every step of the task.
Task countingTask(int& counter) {
    ++counter;  // the first step runs when started
    co_await nextFrame();
    ++counter;
    co_await nextFrame();
    ++counter;
}

}  // namespace

TEST_F(EngineTest, CloneCopiesFieldsChildrenAndRunsCreateHooksOnTheCopy) {
    auto* root = engine.createObject("gem red");
    root->setLocalPosition({1, 2, 0});
    root->setLocalScale({0.5f, 0.5f, 1});
    auto* p = root->addComponent<Probe>();
    p->value = 42;
    p->list = {1, 2, 3};
    auto* child = engine.createObject("hit", root);
    child->setLocalPosition({0, 0.25f, 0});
    child->addComponent<Probe>()->tag = "child";
    auto* inactive = engine.createObject("colliders", root);
    inactive->setActive(false);
    // No frame has run yet: the create hook fires inside addComponent. The copied count below
    // relies on this 1.
    EXPECT_EQ(p->creates, 1);

    auto* parent = engine.createObject("live gems");
    parent->setLocalPosition({10, 0, 0});
    // The position given is a world position. With the parent at x = 10 the copy must still stand
    // at (3, 4), so its local x has to come out as -7.
    GameObject* copy = engine.clone(*root, {3, 4, 0}, identityRotation(), parent);

    ASSERT_NE(copy, root);
    EXPECT_EQ(copy->name(), "gem red");
    EXPECT_EQ(copy->parent(), parent);
    EXPECT_FLOAT_EQ(copy->position().x, 3);
    EXPECT_FLOAT_EQ(copy->position().y, 4);
    EXPECT_FLOAT_EQ(copy->localScale().x, 0.5f);
    auto* cp = copy->getComponent<Probe>();
    ASSERT_NE(cp, nullptr);
    EXPECT_NE(cp, p);
    EXPECT_EQ(cp->value, 42);
    EXPECT_EQ(cp->list, (std::vector<int>{1, 2, 3}));
    // The source's count of 1 is copied first and the copy's own onCreate then adds one. A result
    // of 1 would mean that the hook was skipped or that it ran before the fields were copied.
    EXPECT_EQ(cp->creates, 2) << "copied field plus its own create hook";
    EXPECT_FALSE(cp->started());
    ASSERT_EQ(copy->children().size(), 2u);
    EXPECT_EQ(copy->children()[0]->getComponent<Probe>()->tag, "child");
    // The copy's world y of 4, plus the child's offset 0.25 times the copied scale 0.5, gives
    // 4.125.
    EXPECT_FLOAT_EQ(copy->children()[0]->position().y, 4.125f);  // scaled child offset
    EXPECT_FALSE(copy->children()[1]->activeSelf());

    // Changing the copy leaves the source alone.
    cp->value = 7;
    copy->children()[0]->setName("other");
    EXPECT_EQ(p->value, 42);
    EXPECT_EQ(child->name(), "hit");
}

TEST_F(EngineTest, CloneWithoutParentStandsWhereTheSourceStands) {
    auto* holder = engine.createObject("holder");
    holder->setLocalPosition({5, 0, 0});
    auto* src = engine.createObject("msg", holder);
    src->setLocalPosition({1, 1, 0});
    GameObject* copy = engine.clone(*src);
    EXPECT_EQ(copy->parent(), nullptr);
    // The holder's 5 plus the local 1. A clone given neither place nor parent becomes a root and
    // takes the source's world position, not its local one.
    EXPECT_FLOAT_EQ(copy->position().x, 6);
    EXPECT_FLOAT_EQ(copy->position().y, 1);
}

// A copy put inside its own source copies the source as it was, once: the copy
// is not among what it copies.
TEST_F(EngineTest, CloneUnderItselfOrItsDescendantCopiesTheSourceOnce) {
    for (const char* under : {"the source", "a grandchild"}) {
        SCOPED_TRACE(under);
        auto* src = engine.createObject("src");
        auto* child = engine.createObject("child", src);
        auto* grandchild = engine.createObject("grandchild", child);
        child->addComponent<Probe>()->tag = "c";
        // The comparison goes through std::string because comparing two const char pointers would
        // compare addresses, not text.
        GameObject* parent = std::string(under) == "the source" ? src : grandchild;
        const std::size_t before = engine.objectCount();

        GameObject* copy = engine.clone(*src, parent);

        EXPECT_EQ(copy->parent(), parent);
        EXPECT_EQ(engine.objectCount(), before + 3) << "src, child and grandchild, copied once";
        ASSERT_EQ(copy->children().size(), 1u);
        GameObject* copiedChild = copy->children()[0];
        EXPECT_EQ(copiedChild->name(), "child");
        ASSERT_NE(copiedChild->getComponent<Probe>(), nullptr);
        ASSERT_EQ(copiedChild->children().size(), 1u);
        // When the copy hangs under the original grandchild, the copied grandchild must still be a
        // leaf. A child here would mean the clone had walked into its own output.
        EXPECT_TRUE(copiedChild->children()[0]->children().empty());
        EXPECT_EQ(parent->children().back(), copy);
        // The copy sits somewhere below src, so destroying src removes it too. The frame carries
        // the destruction out, and the second pass starts without leftovers of the same names.
        engine.destroy(src);
        run.frames(1);
    }
}

TEST_F(EngineTest, DestroyAfterDelayTakesEffectAtTheDueFrameAndEmptiesReferences) {
    auto* obj = engine.createObject("piece");
    auto* child = engine.createObject("child", obj);
    Ref<GameObject> ref(obj);
    // A reference to a component on the child, to show that destroying an object also empties
    // references to what its descendants hold.
    Ref<Probe> cref(child->addComponent<Probe>());
    run.frames(1);
    const float start = engine.time().time();
    engine.destroy(obj, 0.5f);
    engine.destroy(obj, 2.0f);  // a later request does not postpone the first

    int frames = 0;
    // The cap of 100 frames turns an object that never goes away into a failed expectation instead
    // of an endless loop.
    while (ref && frames < 100) { run.frames(1); ++frames; }
    EXPECT_FALSE(ref);
    EXPECT_FALSE(cref);
    const float gone = engine.time().time();
    EXPECT_GE(gone - start, 0.5f - 1e-4f);
    // The object must go in the first frame at or past the due time, so the overshoot stays under
    // one frame. The small slack in the check above covers rounding in the summed float time.
    EXPECT_LT(gone - start, 0.5f + HeadlessRunner::kFrame);
    EXPECT_EQ(engine.find("piece"), nullptr);
    EXPECT_EQ(engine.find("child"), nullptr);
    run.frames(200);  // the second request finds nothing and is harmless
}

TEST_F(EngineTest, DestroyAtOnceWaitsForTheEndOfTheFrame) {
    struct Killer : Component {
        PLK_COMPONENT(Killer)
    public:
        Ref<GameObject> victim;
        bool victimSeenAfterDestroy = false;
        void onFrame() override {
            if (victim) {
                engine().destroy(victim.get());
                // Read straight after the request, still inside the hook. It comes out true
                // because destroy only marks the victim and the reference empties at the end of
                // the frame.
                victimSeenAfterDestroy = static_cast<bool>(victim);
            }
        }
    };
    auto* victim = engine.createObject("victim");
    auto* vp = victim->addComponent<Probe>();
    vp->tag = "victim";
    auto* k = engine.createObject("killer")->addComponent<Killer>();
    k->victim = victim;
    run.frames(1);
    EXPECT_TRUE(k->victimSeenAfterDestroy) << "still there until the destruction point";
    EXPECT_FALSE(k->victim);
    EXPECT_EQ(std::count(log.begin(), log.end(), "victim:late"), 1) << "its late tick of that frame still ran";
    // One more frame with the reference empty: Killer's check on victim must keep it from calling
    // destroy on nothing.
    run.frames(1);
}

// Compares three probes: one active from the start, one on an inactive object, and one disabled as
// a component on an active object. The last two must get neither start nor ticks.
TEST_F(EngineTest, StartRunsOnceBeforeTheFirstFrameTickAndOnlyWhileActive) {
    auto* a = engine.createObject("a");
    auto* pa = a->addComponent<Probe>();
    auto* b = engine.createObject("b");
    b->setActive(false);
    auto* pb = b->addComponent<Probe>();
    auto* disabled = engine.createObject("c")->addComponent<Probe>();
    disabled->setEnabled(false);

    run.frames(3);
    EXPECT_EQ(pa->starts, 1);
    EXPECT_EQ(pa->framesAtStart, 0);
    EXPECT_EQ(pa->frames, 3);
    EXPECT_EQ(pb->starts, 0);
    EXPECT_EQ(pb->frames, 0) << "inactive objects get no ticks";
    EXPECT_EQ(pb->physics, 0);
    EXPECT_EQ(disabled->starts, 0);
    EXPECT_EQ(disabled->frames, 0);

    b->setActive(true);
    run.frames(2);
    EXPECT_EQ(pb->starts, 1);
    EXPECT_EQ(pb->framesAtStart, 0);
    // Two frames after activation give two ticks, so start and the first frame tick fall in the
    // same frame and activation costs no idle frame.
    EXPECT_EQ(pb->frames, 2);
    // Switched off and on between two frames. Becoming active again must resume the ticks without
    // a second start.
    b->setActive(false);
    b->setActive(true);
    run.frames(1);
    EXPECT_EQ(pb->starts, 1) << "start runs once in a component's life";
}

TEST_F(EngineTest, OneFrameRunsInTheDocumentedOrder) {
    engine.addSystem(FramePhase::Dispatch, [] { logEvent("dispatch"); });
    engine.addSystem(FramePhase::Tweens, [] { logEvent("tweens"); });
    engine.addSystem(FramePhase::Draw, [] { logEvent("draw"); });
    struct Tasker : Component {
        PLK_COMPONENT(Tasker)
    public:
        // Static, so the coroutine holds no pointer to the component. Its first step runs inside
        // startTask, which is why "task:first" appears among the start hooks and ahead of physics.
        static Task steps() {
            logEvent("task:first");
            co_await nextFrame();
            logEvent("task:second");
        }
        void onStart() override { startTask(steps()); }
    };
    engine.createObject("p")->addComponent<Probe>();
    engine.createObject("t")->addComponent<Tasker>();
    // 0.04 s: two physics steps.
    engine.frame(0.04);
    // The second frame shows what the first cannot: no start hooks run again, and a waiting task
    // resumes after the frame ticks but before the late ticks.
    engine.frame(0.04);
    // "p:create" comes before any phase because it is logged when the component is added.
    // "p:start" precedes "task:first" because p was created before t.
    std::vector<std::string> expected = {
        "p:create",
        "dispatch", "p:start", "task:first", "p:physics", "p:physics", "p:frame", "p:late", "tweens", "draw",
        "dispatch", "p:physics", "p:physics", "p:frame", "task:second", "p:late", "tweens", "draw"};
    EXPECT_EQ(log, expected);
}

TEST_F(EngineTest, PhysicsTicksFollowTheAccumulator) {
    struct Case { double dt; int frames; int expectedTicks; };
    // The expected count is the total time divided by the 0.02 s step. Four frames of 0.05 s make
    // 0.2 s, so 10 ticks. Each such frame is worth 2.5 steps, so the count is right only if the
    // remainder is carried over. Ten frames of 0.001 s never fill one step.
    for (Case c : {Case{0.01, 10, 5}, Case{0.02, 10, 10}, Case{0.05, 4, 10}, Case{1.0 / 60, 60, 50}, Case{0.001, 10, 0}}) {
        // A fresh engine for each case, so time left over from one case cannot add a tick to the
        // next.
        Engine e;
        auto* p = e.createObject("p")->addComponent<Probe>();
        for (int i = 0; i < c.frames; ++i) e.frame(c.dt);
        EXPECT_EQ(p->physics, c.expectedTicks) << "dt " << c.dt;
    }
    // A long stall runs a bounded number of steps instead of spiralling.
    Engine e;
    auto* p = e.createObject("p")->addComponent<Probe>();
    // At 0.02 s a step, 5 s would ask for 250 steps. The test accepts 10 at most.
    e.frame(5.0);
    EXPECT_LE(p->physics, 10);
}

// Inside onPhysics the clock reports the physics step and not the frame: deltaTime is 0.02 and
// time is the end of that step, so the third tick reads 0.06.
TEST_F(EngineTest, PhysicsTicksSeeTheFixedStep) {
    struct StepProbe : Component {
        PLK_COMPONENT(StepProbe)
    public:
        std::vector<float> dts, times;
        void onPhysics() override {
            dts.push_back(engine().time().deltaTime());
            times.push_back(engine().time().time());
        }
    };
    auto* s = engine.createObject("s")->addComponent<StepProbe>();
    run.frames(6);
    // An assertion rather than an expectation, since the loop below reads both vectors and would
    // pass without checking anything if they were empty.
    ASSERT_EQ(s->dts.size(), 5u);
    for (size_t i = 0; i < s->dts.size(); ++i) {
        EXPECT_FLOAT_EQ(s->dts[i], 0.02f);
        EXPECT_NEAR(s->times[i], 0.02f * float(i + 1), 1e-5f);
    }
}

TEST_F(EngineTest, TasksStepOncePerFrameAndDieWithTheirComponent) {
    int counter = 0;
    auto* obj = engine.createObject("o");
    auto* p = obj->addComponent<Probe>();
    p->startTask(countingTask(counter));
    EXPECT_EQ(counter, 1) << "first step runs at once";
    run.frames(1);
    EXPECT_EQ(counter, 2);

    int other = 0;
    p->startTask(countingTask(other));
    // Requested between frames, so the next frame still steps the task from 1 to 2 before the
    // object goes. Reaching 3 would mean the task outlived its component.
    engine.destroy(obj);
    run.frames(3);
    EXPECT_EQ(other, 2) << "one more step before the destruction point, then none";
}

TEST_F(EngineTest, FindSeesOnlyActiveObjectsDepthFirst) {
    auto* pool = engine.createObject("gem spawn points");
    auto* a = engine.createObject("spawn point", pool);
    auto* hidden = engine.createObject("branch", pool);
    hidden->setActive(false);
    auto* inHidden = engine.createObject("deep", hidden);
    auto* later = engine.createObject("spawn point");
    // Both objects with this name are active. The one under pool wins because pool is the earlier
    // root and its children are visited before the next root.
    EXPECT_EQ(engine.find("spawn point"), a);
    // "deep" is itself active, but its parent is not, and that is enough to hide it from find.
    // findAll below does return it, so the two calls follow different rules on inactive objects.
    EXPECT_EQ(engine.find("deep"), nullptr);
    EXPECT_EQ(engine.findAll("spawn point").size(), 2u);
    EXPECT_EQ(engine.findAll("deep").front(), inHidden);
    a->setActive(false);
    EXPECT_EQ(engine.find("spawn point"), later);

    std::vector<std::string> walked;
    pool->walk([&](GameObject& o) { walked.push_back(o.name()); });
    // Only pool is left, because "spawn point" was switched off above and "branch" was never on.
    // Passing true, as below, makes the walk enter inactive objects as well.
    EXPECT_EQ(walked, (std::vector<std::string>{"gem spawn points"}));
    walked.clear();
    pool->walk([&](GameObject& o) { walked.push_back(o.name()); }, true);
    EXPECT_EQ(walked, (std::vector<std::string>{"gem spawn points", "spawn point", "branch", "deep"}));
}

TEST_F(EngineTest, WorldTransformsComposeThroughParents) {
    auto* parent = engine.createObject("parent");
    parent->setLocalPosition({10, 0, 0});
    parent->setLocalRotation(rotationZ(90));
    parent->setLocalScale({2, 2, 2});
    auto* child = engine.createObject("child", parent);
    child->setLocalPosition({1, 0, 0});

    // Scale comes first, then rotation, then translation: (1, 0) doubles to (2, 0), turns by 90
    // degrees to (0, 2) and moves to (10, 2). Another order would give a different point.
    Vec3 w = child->position();
    EXPECT_NEAR(w.x, 10, 1e-5);
    EXPECT_NEAR(w.y, 2, 1e-5);
    Vec3 back = parent->inverseTransformPoint(w);
    EXPECT_NEAR(back.x, 1, 1e-5);
    EXPECT_NEAR(back.y, 0, 1e-5);

    child->setPosition({0, 0, 0});
    EXPECT_NEAR(child->localPosition().y, 5, 1e-5);  // (0-10)/2 along the parent's rotated x

    auto* other = engine.createObject("other");
    // The true keeps the world transform. The new parent has no scale of its own, so the factor 2
    // inherited until now has to move into the child's local scale.
    child->setParent(other, true);
    EXPECT_NEAR(child->position().x, 0, 1e-5);
    EXPECT_NEAR(child->localScale().x, 2, 1e-5);
    EXPECT_EQ(parent->children().size(), 0u);

    // Taken just before the parent moves, while the child's own local values stay untouched.
    // Anything that caches by this version therefore notices changes higher up the tree.
    const auto v = child->transformVersion();
    other->setLocalPosition({1, 1, 1});
    EXPECT_NE(child->transformVersion(), v) << "a parent's move changes the child's version";
}

TEST_F(EngineTest, ComponentsAreFoundByTypeAndByClassName) {
    auto* o = engine.createObject("o");
    auto* p = o->addComponent<Probe>();
    EXPECT_EQ(o->getComponent<Probe>(), p);
    EXPECT_EQ(o->getComponentByName("Probe"), p);
    EXPECT_EQ(o->getComponentByName("Gem"), nullptr);
    // Destroys the component alone. Like an object it goes when the frame runs, and o stays usable
    // afterwards.
    engine.destroy(p);
    run.frames(1);
    EXPECT_EQ(o->getComponent<Probe>(), nullptr);
}

// A lookup by type takes the first component that is one, of its own class or
// derived: one of the exact class further on does not jump the queue.
TEST_F(EngineTest, ComponentLookupTakesTheFirstThatIsOfTheType) {
    class SubProbe : public Probe {};
    auto* o = engine.createObject("o");
    auto* derived = o->addComponent<SubProbe>();
    auto* exact = o->addComponent<Probe>();
    EXPECT_EQ(o->getComponent<Probe>(), derived);
    EXPECT_EQ(o->getComponents<Probe>(), (std::vector<Probe*>{derived, exact}));
    EXPECT_EQ(o->getComponent<Component>(), derived);
    EXPECT_EQ(o->getComponent<SubProbe>(), derived);
    engine.destroy(derived);
    run.frames(1);
    // With the derived one gone, the next match moves up. Asking for SubProbe must then give null,
    // as a plain Probe does not count as its own subclass.
    EXPECT_EQ(o->getComponent<Probe>(), exact);
    EXPECT_EQ(o->getComponent<SubProbe>(), nullptr);
}

TEST_F(EngineTest, UnloadKeepsObjectsMarkedToSurvive) {
    auto* g = engine.createObject("global_game_object");
    g->markSurviveSceneLoads();
    engine.createObject("menu");
    // Works at once: the lookups below run without a frame in between, unlike after destroy.
    engine.unloadScene();
    EXPECT_EQ(engine.find("global_game_object"), g);
    EXPECT_EQ(engine.find("menu"), nullptr);
}

// Fed events become visible at the next beginFrame. Went-down and went-up last for that one frame,
// while held persists until a release is fed.
TEST(Input, APressAndReleaseWithinOneFrameAreBothSeen) {
    Input in;
    in.feedButton(true);
    in.feedButton(false);
    in.beginFrame();
    EXPECT_TRUE(in.pointerWentDown());
    EXPECT_TRUE(in.pointerWentUp());
    // Nothing was fed since the last frame, so both edges clear. The button reads as not held
    // because the release came after the press.
    in.beginFrame();
    EXPECT_FALSE(in.pointerWentDown());
    EXPECT_FALSE(in.pointerHeld());

    in.feedKey(Key::Back, true);
    in.beginFrame();
    EXPECT_TRUE(in.keyWentDown(Key::Back));
    EXPECT_FALSE(in.keyWentUp(Key::Back));
    in.beginFrame();
    // Still held although no new event arrived, but no longer newly pressed.
    EXPECT_TRUE(in.keyHeld(Key::Back));
    EXPECT_FALSE(in.keyWentDown(Key::Back));
    in.feedKey(Key::Back, false);
    in.beginFrame();
    EXPECT_TRUE(in.keyWentUp(Key::Back));

    in.feedAcceleration({3, 0, 0});
    in.beginFrame();
    EXPECT_FLOAT_EQ(in.acceleration().x, 3);
    in.beginFrame();
    EXPECT_FLOAT_EQ(in.acceleration().x, 0) << "a reading lasts one frame";
}

// Integer ranges include the low end and exclude the high end, except that equal ends return that
// value. Reversed ends throw. Two sources with the same seed must give the same sequence.
TEST(RandomSource, RangesAreExactAndSeedable) {
    Random r(5), same(5);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(r.range(0, 1000), same.range(0, 1000));
    EXPECT_EQ(r.range(7, 7), 7);
    EXPECT_THROW(r.range(8, 7), std::invalid_argument);
    // The span is about 4.29 trillion, far beyond 32 bits, so a range computed in a narrower type
    // would wrap and fail the bounds checks.
    const std::int64_t lo = -2147483648LL * 1000, hi = 2147483647LL * 1000 + 1000;
    for (int i = 0; i < 1000; ++i) {
        auto v = r.range(lo, hi);
        ASSERT_GE(v, lo);
        ASSERT_LT(v, hi);
        float f = r.uniform(-20.0f, 20.0f);
        ASSERT_GE(f, -20.0f);
        ASSERT_LE(f, 20.0f);
        ASSERT_LE(glm::length(r.insideUnitSphere()), 1.0f);
    }
}

TEST(Urls, OnlyHttpAndHttpsAddressesOpen) {
    // The accepted cases show that the scheme is matched without regard to case. The refused ones
    // cover other schemes, a missing host, a space or line break inside the address, text that
    // reads like a command option, and empty text.
    struct Case { const char* url; bool ok; };
    for (Case c : {Case{"https://example.org/page", true}, Case{"HTTP://example.org", true},
                   Case{"file:///etc/passwd", false}, Case{"javascript:alert(1)", false},
                   Case{"https://", false}, Case{"https://a b", false}, Case{"--help", false},
                   Case{"https://x\n--flag", false}, Case{"", false}}) {
        EXPECT_EQ(Application::isOpenableURL(c.url), c.ok) << c.url;
    }
    Application app;
    std::vector<std::string> opened;
    // Stands in for the real launch and records what reaches it. The refused ftp address must not
    // show up in the list, which proves that the check comes before the opener is called.
    app.setURLOpener([&](const std::string& u) { opened.push_back(u); return true; });
    EXPECT_FALSE(app.openURL("ftp://x"));
    EXPECT_TRUE(app.openURL("https://example.org"));
    EXPECT_EQ(opened, (std::vector<std::string>{"https://example.org"}));
}

namespace {
// Children of this process that have ended and are not yet reaped.
int zombieChildren() {
    int n = 0;
    for (const auto& e : std::filesystem::directory_iterator("/proc")) {
        std::ifstream stat(e.path() / "stat");
        std::string line;
        // Many entries under /proc are not processes and have no stat file, and a process can end
        // between the listing and the read. Both cases are skipped.
        if (!std::getline(stat, line)) continue;
        // The process name stands in parentheses and may itself hold spaces or a closing
        // parenthesis, so the last one marks its end. The state letter and the parent's id follow,
        // two characters on.
        const auto close = line.rfind(')');
        if (close == std::string::npos) continue;
        std::istringstream rest(line.substr(close + 2));
        char state = 0;
        long ppid = 0;
        rest >> state >> ppid;
        n += state == 'Z' && ppid == ::getpid();
    }
    return n;
}
}  // namespace

TEST(Urls, AnOpenedLinkLeavesNoZombieBehind) {
    // A stand-in browser that ends at once, found first on the search path.
    test::TempDir dir("plk-urls");
    const auto opener = dir.path / "xdg-open";
    // The temporary stream closes at the end of this statement, so the script is completely
    // written before it is made executable and run.
    std::ofstream(opener) << "#!/bin/sh\nexit 0\n";
    std::filesystem::permissions(opener, std::filesystem::perms::owner_all);
    // Copied into a string because the pointer from getenv may no longer be valid once setenv
    // changes the variable.
    const std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    ::setenv("PATH", (dir.path.string() + ":" + oldPath).c_str(), 1);
    Application app;
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(app.openURL("https://example.org/" + std::to_string(i)));
    ::setenv("PATH", oldPath.c_str(), 1);
    int zombies = 0;
    // Up to 200 tries, 10 ms apart, give the ended children about two seconds to be reaped before
    // the test fails.
    for (int tries = 0; tries < 200; ++tries) {  // the stand-ins end within milliseconds
        zombies = zombieChildren();
        if (zombies == 0) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(zombies, 0);
}

// ---- Objects by the hundred, and engines side by side ----

namespace {

// Makes `count` bodies with colliders under one parent in its frame tick and has
// them destroyed in the same frame, as a shatter does.
class Burst : public Component {
    PLK_COMPONENT(Burst)
public:
    int count = 1000;
    bool fired = false;
    void onFrame() override {
        if (fired) return;
        fired = true;
        GameObject* holder = engine().createObject("pieces");
        for (int i = 0; i < count; ++i) {
            GameObject* piece = engine().createObject("piece", holder);
            // Lays the pieces out 40 to a row, 0.3 apart: piece 85 lands at column 5, row 2, which
            // is (1.5, 0.6). With a radius of 0.1 neighbours do not touch.
            piece->setPosition(Vec3(float(i % 40) * 0.3f, float(i / 40) * 0.3f, 0.0f));
            piece->addComponent<RigidBody2D>();
            piece->addComponent<CircleCollider2D>()->setRadius(0.1f);
            piece->addComponent<Probe>();
            engine().destroy(piece);
        }
        // By now every piece has its own request and is also a child of a doomed parent. Being
        // reached both ways must not remove it twice.
        engine().destroy(holder);
    }
};

}  // namespace

TEST_F(EngineTest, AThousandObjectsMadeAndDestroyedInOneFrameLeaveNothingBehind) {
    run.frames(1);
    // Counts are taken after one idle frame and before keeper exists, so the checks below expect
    // exactly one more object and one more component: keeper and its Burst.
    const std::size_t objects = engine.objectCount(), components = engine.componentCount();
    const int bodies = engine.physics2d().bodyCount();
    // A sibling that stays must keep its place in its parent's list.
    GameObject* keeper = engine.createObject("keeper");
    auto* burst = keeper->addComponent<Burst>();
    run.frames(1);
    ASSERT_TRUE(burst->fired);
    EXPECT_EQ(engine.objectCount(), objects + 1);
    EXPECT_EQ(engine.componentCount(), components + 1);
    EXPECT_EQ(engine.physics2d().bodyCount(), bodies);
    EXPECT_EQ(engine.find("piece"), nullptr);
    EXPECT_EQ(engine.find("pieces"), nullptr);
    // "pieces" was created as a root after keeper. Once it is removed, keeper must be last again.
    EXPECT_EQ(engine.roots().back(), keeper);
    run.frames(3);  // the physics world steps on without them
    EXPECT_EQ(engine.physics2d().bodyCount(), bodies);
}

TEST_F(EngineTest, DestroyingSomeChildrenKeepsTheOthersInOrder) {
    GameObject* parent = engine.createObject("parent");
    // References rather than raw pointers, because a third of these objects are gone when the last
    // loop asks about them.
    std::vector<Ref<GameObject>> kids;
    for (int i = 0; i < 100; ++i) kids.emplace_back(engine.createObject("k" + std::to_string(i), parent));
    // Removes 0, 3, 6 and so on up to 99, which is 34 of the 100. Both ends of the list are among
    // them, and the 66 left must keep their order.
    for (int i = 0; i < 100; i += 3) engine.destroy(kids[i].get());
    run.frames(1);
    std::vector<std::string> names;
    for (GameObject* k : parent->children()) names.push_back(k->name());
    std::vector<std::string> expected;
    for (int i = 0; i < 100; ++i)
        if (i % 3) expected.push_back("k" + std::to_string(i));
    EXPECT_EQ(names, expected);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(static_cast<bool>(kids[i]), i % 3 != 0) << i;
}

// Both engines get an object with the same name and the same parts, so a body, lookup or tick that
// lands in the wrong engine shows up as a wrong count or pointer.
TEST(TwoEngines, EachOwnsItsObjectsBodiesAndFrame) {
    // The second engine is made after the first: the first's objects must still
    // land in the first's world.
    auto a = std::make_unique<Engine>();
    HeadlessRunner runA(*a);
    auto b = std::make_unique<Engine>();
    HeadlessRunner runB(*b);

    GameObject* fallingA = a->createObject("falling");
    fallingA->addComponent<RigidBody2D>();
    fallingA->addComponent<CircleCollider2D>()->setRadius(0.5f);
    auto* probeA = fallingA->addComponent<Probe>();
    GameObject* restingB = b->createObject("falling");
    restingB->addComponent<RigidBody2D>();
    restingB->addComponent<CircleCollider2D>()->setRadius(0.5f);
    auto* probeB = restingB->addComponent<Probe>();

    EXPECT_EQ(a->physics2d().bodyCount(), 1);
    EXPECT_EQ(b->physics2d().bodyCount(), 1);
    EXPECT_EQ(&probeA->engine(), a.get());
    EXPECT_EQ(&probeB->engine(), b.get());

    runA.frames(30);
    EXPECT_LT(fallingA->position().y, -0.5f) << "a's body falls in a's world";
    // Compared exactly, since a body whose world never stepped must not have moved even by
    // rounding.
    EXPECT_EQ(restingB->position().y, 0.0f) << "b was not stepped";
    EXPECT_EQ(probeA->frames, 30);
    EXPECT_EQ(probeB->frames, 0);
    EXPECT_EQ(a->find("falling"), fallingA);
    EXPECT_EQ(b->find("falling"), restingB);

    // Destroying one engine leaves the other whole.
    b.reset();
    runA.frames(5);
    EXPECT_EQ(probeA->frames, 35);
    EXPECT_EQ(a->physics2d().bodyCount(), 1);
    a->destroy(fallingA);
    runA.frames(1);
    EXPECT_EQ(a->physics2d().bodyCount(), 0);
}
