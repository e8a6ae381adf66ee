// Finding the shared state without creating it: the first GlobalObjects that is
// active and enabled, in the order they were made, as the engine's own walk over
// a component type sees them.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/random.h"
#include "state/global_objects.h"

using namespace plk;

namespace {

// What the engine's walk over the type gives first.
GlobalObjects* walkedFirst(Engine& e) {
    auto all = e.activeComponents<GlobalObjects>();
    return all.empty() ? nullptr : all.front();
}

TEST(FindGlobalObjects, FindsNothingAndMakesNothingWhereThereIsNone) {
    Engine e;
    EXPECT_EQ(findGlobalObjects(e), nullptr);
    e.createObject("global_game_object");  // the name alone is not the state
    EXPECT_EQ(findGlobalObjects(e), nullptr);
    EXPECT_EQ(e.findAll("global_game_object").size(), 1u);
}

TEST(FindGlobalObjects, TakesTheFirstThatIsActiveAndEnabled) {
    Engine e;
    GameObject* parent = e.createObject("holder");
    GlobalObjects* inactive = e.createObject("a", parent)->addComponent<GlobalObjects>();
    GlobalObjects* disabled = e.createObject("b")->addComponent<GlobalObjects>();
    GlobalObjects* live = e.createObject("c")->addComponent<GlobalObjects>();
    GlobalObjects* later = e.createObject("d")->addComponent<GlobalObjects>();
    EXPECT_EQ(findGlobalObjects(e), inactive);

    parent->setActive(false);
    disabled->setEnabled(false);
    EXPECT_EQ(findGlobalObjects(e), live);

    e.destroy(live->owner());
    e.frame(0.02);
    EXPECT_EQ(findGlobalObjects(e), later);
    e.destroy(later);
    e.frame(0.02);
    EXPECT_EQ(findGlobalObjects(e), nullptr);

    parent->setActive(true);
    EXPECT_EQ(findGlobalObjects(e), inactive);
}

// Many engines' worth of making, cloning, switching and destroying, checked
// against the engine's own walk after every step.
TEST(FindGlobalObjects, AgreesWithTheEnginesWalkThroughoutAScene) {
    for (std::uint64_t seed = 1; seed <= 20; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        Engine e;
        Random rng;
        rng.seed(seed);
        std::vector<ObjectRef> objects;
        auto pick = [&]() -> GameObject* {
            std::erase(objects, ObjectRef());
            if (objects.empty()) return nullptr;
            return objects[std::size_t(rng.range(0, int(objects.size())))].get();
        };
        for (int step = 0; step < 200; ++step) {
            GameObject* o = pick();
            switch (rng.range(0, 7)) {
                case 0: {  // a new holder, at the root or under another object
                    GameObject* made = e.createObject("holder " + std::to_string(step), rng.range(0, 2) ? o : nullptr);
                    made->addComponent<GlobalObjects>();
                    objects.emplace_back(made);
                    break;
                }
                case 1:
                    if (o) {
                        GameObject* into = rng.range(0, 2) ? pick() : nullptr;
                        objects.emplace_back(e.clone(*o, into));
                    }
                    break;
                case 2:
                    if (o) o->setActive(!o->activeSelf());
                    break;
                case 3:
                    if (o)
                        if (auto* g = o->getComponent<GlobalObjects>()) g->setEnabled(!g->enabled());
                    break;
                case 4:
                    if (o) e.destroy(o);
                    break;
                case 5:
                    if (o)
                        if (auto* g = o->getComponent<GlobalObjects>()) e.destroy(g);
                    break;
                default:
                    e.frame(0.02);
                    break;
            }
            ASSERT_EQ(findGlobalObjects(e), walkedFirst(e)) << "after step " << step;
        }
    }
}

}  // namespace
