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
    Engine engine;
    GameObject* holder = engine.createObject("holder");
    GameObject* inner = engine.createObject("window", holder);
    GameObject* root = engine.createObject("spare");
};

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
             s.inner->setName("other");
             s.engine.createObject("window");
             s.root->setName("window");
         },
         [](Tree& s) {
             s.engine.destroy(s.engine.find("window"));
             HeadlessRunner(s.engine).frames(1);
         }},
        {"the found one moved under an inactive parent", [](Tree&) {},
         [](Tree& s) {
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
        ASSERT_EQ(kept.in(s.engine), s.engine.find("window"));
        c.change(s);
        EXPECT_EQ(kept.in(s.engine), s.engine.find("window"));
        EXPECT_EQ(kept.in(s.engine), s.engine.find("window")) << "asked again";
    }
}
