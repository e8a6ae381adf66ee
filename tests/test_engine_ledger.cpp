// What an engine's objects and worlds tell it: every part reports to the engine
// that made it (clones too), and the move list names each move once a step.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio.h"
#include "platform/camera.h"
#include "platform/engine.h"
#include "platform/headless/runner.h"
#include "platform/physics2d.h"
#include "platform/physics3d.h"
#include "platform/scene_ledger.h"

using namespace plk;

namespace {

class Creates : public Component {
    PLK_COMPONENT(Creates)
public:
    int creates = 0;
    int childrenAtCreate = -1;
    void onCreate() override {
        ++creates;
        childrenAtCreate = static_cast<int>(gameObject().children().size());
    }
};

struct Counts {
    std::uint64_t transform, activity, component, object;
    explicit Counts(const SceneLedger& l)
        : transform(l.transformEpoch()), activity(l.activityEpoch()), component(l.componentEpoch()),
          object(l.objectEpoch()) {}
};

bool listed(const SceneLedger& l, const GameObject* o) {
    const auto& m = l.movedObjects();
    return std::count(m.begin(), m.end(), o) == 1;
}

}  // namespace

TEST(SceneLedger, EveryPartReportsToTheEngineThatMadeItClonesIncluded) {
    auto a = std::make_unique<Engine>();
    HeadlessRunner runA(*a);
    auto b = std::make_unique<Engine>();
    HeadlessRunner runB(*b);
    EXPECT_EQ(&ledgerOf(*a), static_cast<SceneLedger*>(a.get()));

    // The source lives in b; its copy is made by a and must be a's in every way.
    GameObject* source = b->createObject("source");
    source->addComponent<Creates>();
    GameObject* sourceChild = b->createObject("child", source);
    sourceChild->addComponent<BoxCollider3D>()->size = Vec3(1.0f);
    sourceChild->addComponent<AudioSource>();
    sourceChild->addComponent<RigidBody2D>()->setBodyType(BodyType::Static);
    sourceChild->addComponent<CircleCollider2D>();

    const Counts aBefore(*a), bBefore(*b);
    const std::size_t aRoots = a->roots().size(), bRoots = b->roots().size();
    GameObject* copy = a->clone(*source, Vec3(0.0f, 0.0f, 10.0f), Quat(1.0f, 0.0f, 0.0f, 0.0f));
    GameObject* copyChild = copy->findChild("child");
    ASSERT_NE(copyChild, nullptr);
    EXPECT_EQ(&copy->engine(), a.get());
    EXPECT_EQ(&copyChild->engine(), a.get());
    // Create hooks wait for the whole copy: the child exists when the parent's runs.
    // (The count is a field, copied from the source's one run.)
    EXPECT_EQ(copy->getComponent<Creates>()->creates, 2);
    EXPECT_EQ(copy->getComponent<Creates>()->childrenAtCreate, 1);
    EXPECT_EQ(a->objectCount(), 2u);
    EXPECT_EQ(a->componentCount(), 5u);
    EXPECT_EQ(a->roots().size(), aRoots + 1);
    EXPECT_GT(a->objectEpoch(), aBefore.object);
    EXPECT_GT(a->componentEpoch(), aBefore.component);
    EXPECT_GT(a->transformEpoch(), aBefore.transform);
    EXPECT_EQ(a->physics2d().bodyCount(), 1);
    EXPECT_EQ(b->physics2d().bodyCount(), 1);

    // What the copy does is told to a alone.
    const Counts bAfterClone(*b);
    const Counts aAfterClone(*a);
    copyChild->setLocalPosition(Vec3(0.0f, 0.0f, 1.0f));
    copyChild->setName("renamed");
    copyChild->setActive(false);
    copyChild->setActive(true);
    copyChild->setParent(nullptr, true);
    EXPECT_GT(a->transformEpoch(), aAfterClone.transform);
    EXPECT_GT(a->activityEpoch(), aAfterClone.activity);
    EXPECT_EQ(a->roots().size(), aRoots + 2);
    EXPECT_EQ(b->roots().size(), bRoots);
    const Counts bNow(*b);
    EXPECT_EQ(bNow.transform, bAfterClone.transform);
    EXPECT_EQ(bNow.activity, bAfterClone.activity);
    EXPECT_EQ(bNow.component, bAfterClone.component);
    EXPECT_EQ(bNow.object, bAfterClone.object);
    EXPECT_EQ(bNow.object, bBefore.object);

    // The copy's collider is in a's world only, found where it was moved to.
    const Ray down{Vec3(0.0f, 0.0f, -5.0f), Vec3(0.0f, 0.0f, 1.0f)};
    auto hitsA = a->physics3d().raycastAll(down, 100.0f);
    ASSERT_EQ(hitsA.size(), 1u);
    EXPECT_EQ(hitsA[0].object, copyChild);
    EXPECT_NEAR(hitsA[0].distance, 15.5f, 1e-4f);
    auto hitsB = b->physics3d().raycastAll(down, 100.0f);
    ASSERT_EQ(hitsB.size(), 1u);
    EXPECT_EQ(hitsB[0].object, sourceChild);

    // The copy's sound plays on a's device.
    a->audio().takePlays();
    b->audio().takePlays();
    copyChild->getComponent<AudioSource>()->play();
    const auto playsA = a->audio().takePlays();
    ASSERT_EQ(playsA.size(), 1u);
    EXPECT_EQ(playsA[0].source, "renamed");
    EXPECT_TRUE(b->audio().takePlays().empty());

    // Moved off the ray in the next frame: a's world sees it, b's is untouched.
    runA.frames(1);
    copyChild->setPosition(Vec3(3.0f, 0.0f, 10.0f));
    EXPECT_TRUE(a->physics3d().raycastAll(down, 100.0f).empty());
    EXPECT_EQ(b->physics3d().raycastAll(down, 100.0f).size(), 1u);
}

TEST(SceneLedger, TheMoveListNamesEachMoveOnceAndStartsAfreshEveryStep) {
    Engine engine;
    HeadlessRunner run(engine);
    SceneLedger& ledger = ledgerOf(engine);
    GameObject* parent = engine.createObject("parent");
    GameObject* child = engine.createObject("child", parent);
    GameObject* other = engine.createObject("other");

    // Unwatched, moves cost nothing and are not listed.
    run.frames(1);
    parent->setPosition(Vec3(1.0f));
    EXPECT_TRUE(ledger.movedObjects().empty());

    // Watched: each moved object once, however often it moves; its children are
    // not named (a reader walks below what moved).
    ledger.watchMoves();
    const std::uint64_t generation = ledger.moveListGeneration();
    parent->setPosition(Vec3(2.0f));
    parent->setLocalRotation(Quat(0.0f, 0.0f, 0.0f, 1.0f));
    other->setLocalScale(Vec3(2.0f));
    other->setLocalScale(Vec3(3.0f));
    EXPECT_EQ(ledger.movedObjects().size(), 2u);
    EXPECT_TRUE(listed(ledger, parent));
    EXPECT_TRUE(listed(ledger, other));
    EXPECT_FALSE(listed(ledger, child));

    // A frame (with its physics step) starts the list afresh and stops watching.
    run.frames(1);
    EXPECT_GT(ledger.moveListGeneration(), generation);
    EXPECT_TRUE(ledger.movedObjects().empty());
    other->setPosition(Vec3(4.0f));
    EXPECT_TRUE(ledger.movedObjects().empty());

    // A listed object that is destroyed leaves the list when its destruction settles.
    ledger.watchMoves();
    child->setPosition(Vec3(5.0f));
    other->setPosition(Vec3(5.0f));
    ASSERT_EQ(ledger.movedObjects().size(), 2u);
    engine.unloadScene();
    EXPECT_TRUE(ledger.movedObjects().empty());
}
