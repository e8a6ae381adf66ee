// A kept search by name answers as a search of the scene would, after each kind
// of change that can move the answer.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "platform/engine.h"
#include "platform/headless/runner.h"
#include "platform/kept_find.h"

using namespace plk;

namespace {

// A scene with two bare objects that could be "window": one under a holder, one at the root.
struct Tree {
    // The members below are initialised in the order they are declared: the engine must exist
    // before the first createObject, and holder before inner, which takes it as its parent.
    Engine engine;
    GameObject* holder = engine.createObject("holder");
    GameObject* inner = engine.createObject("window", holder);
    GameObject* root = engine.createObject("spare");
};

// Each case runs on a fresh Tree: before shapes the scene, then the search is asked for the first
// time, then change runs and the search is asked again. Where before is empty, the first answer is
// sought with inner still bearing the name.
struct Change {
    const char* what;
    std::function<void(Tree&)> before;  // done before the search is first kept
    std::function<void(Tree&)> change;
};

}  // namespace

TEST(KeptFind, AnswersAsTheSceneDoesAfterEveryKindOfChange) {
    const std::vector<Change> changes = {
        {"nothing", [](Tree&) {}, [](Tree&) {}},
        {"the found one deactivated", [](Tree&) {}, [](Tree& s) { s.inner->setActive(false); }},
        {"its parent deactivated", [](Tree&) {}, [](Tree& s) { s.holder->setActive(false); }},
        {"the found one renamed", [](Tree&) {}, [](Tree& s) { s.inner->setName("other"); }},
        {"another renamed to it", [](Tree& s) { s.inner->setName("other"); }, [](Tree& s) { s.root->setName("window"); }},
        {"a bare object of the name made", [](Tree& s) { s.inner->setName("other"); },
         [](Tree& s) { s.engine.createObject("window"); }},
        {"the found one, a bare root, destroyed with another of its name behind",
         [](Tree& s) {
             // Inner gives up the name first, so that two root objects are left to share it: the
             // new one and the renamed spare. Destroying either leaves the other to be found.
             s.inner->setName("other");
             s.engine.createObject("window");
             s.root->setName("window");
         },
         [](Tree& s) {
             // The victim is whatever the scene's own search returns, which the test has just
             // asserted to be the kept answer too. A frame runs before the answers are compared
             // again.
             s.engine.destroy(s.engine.find("window"));
             HeadlessRunner(s.engine).frames(1);
         }},
        {"the found one moved under an inactive parent", [](Tree&) {},
         [](Tree& s) {
             // The new parent is switched off before the move, and inner's own active flag is not
             // touched. The move alone is what puts it under something inactive.
             GameObject* off = s.engine.createObject("off");
             off->setActive(false);
             s.inner->setParent(off);
         }},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.what);
        Tree s;
        c.before(s);
        KeptFind kept("window");
        // Asking here is what gives the search an answer to keep; without it the later checks
        // would only test a first search. The expected value is not in the table, since the
        // engine's own search is the measure each time.
        ASSERT_EQ(kept.in(s.engine), s.engine.find("window"));
        c.change(s);
        EXPECT_EQ(kept.in(s.engine), s.engine.find("window"));
        // Nothing has changed since the line above, so this checks the answer that was kept after
        // the change.
        EXPECT_EQ(kept.in(s.engine), s.engine.find("window")) << "asked again";
    }
}

// A stamp that leaves out objects made still sees every other change; the usual
// stamp sees those too.
TEST(SearchStamp, HoldsUntilACountItWatchesMoves) {
    // Both stamps are judged against the same change. The only row where they differ is the bare
    // object made: the counting stamp stops holding, the ignoring one goes on.
    struct Case {
        const char* what;
        std::function<void(Tree&)> change;
        bool holdsCounting, holdsIgnoring;
    };
    struct Marker : Component {
        PLK_COMPONENT(Marker)
    };
    const std::vector<Case> cases = {
        {"nothing", [](Tree&) {}, true, true},
        {"a bare object made", [](Tree& s) { s.engine.createObject("window"); }, false, true},
        {"a component added", [](Tree& s) { s.root->addComponent<Marker>(); }, false, false},
        {"an object renamed", [](Tree& s) { s.root->setName("window"); }, false, false},
        {"an object deactivated", [](Tree& s) { s.holder->setActive(false); }, false, false},
        {"an object moved to another parent", [](Tree& s) { s.inner->setParent(s.root); }, false, false},
        {"an object moved in place", [](Tree& s) { s.inner->setLocalPosition(Vec3(3, 0, 0)); }, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Tree s;
        SearchStamp counting, ignoring(SearchStamp::Made::Ignore);
        EXPECT_FALSE(counting.holds(s.engine)) << "never taken";
        // Both are taken after the tree is built and before the change, so the objects made by
        // Tree itself count against neither.
        counting.take(s.engine);
        ignoring.take(s.engine);
        c.change(s);
        EXPECT_EQ(counting.holds(s.engine), c.holdsCounting);
        EXPECT_EQ(ignoring.holds(s.engine), c.holdsIgnoring);
    }
}
