// The kept templates on the real scene: a quick game started after a minute in the
// main menu spawns gems as fresh as one started at once, and its pile knocks and
// sounds as much.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "platform/prefs.h"
#include "tests/controls_fixture.h"

using namespace plk;

namespace {

struct QuickGame {
    int contactSounds = 0;
    int clones = 0;
    std::set<std::string> staleFields;  // fields a clone did not start with at their construction value
};

// Waits in the main menu, starts a quick game with its button, and watches its first
// 400 frames: each new gem as the spawner left it, and the contact sounds played.
QuickGame quickGameAfter(int menuFrames) {
    test::Controls c;
    c.run.frames(menuFrames);
    c.click("button quick game");
    QuickGame out;
    std::set<const Gem*> seen;
    auto& audio = dynamic_cast<RecordingAudioDevice&>(c.engine.audio());
    audio.takePlays();
    for (int frame = 0; frame < 400; ++frame) {
        c.run.frames(1);
        for (auto& ref : c.main->live_gems) {
            const Gem* g = ref.get();
            if (!g || !seen.insert(g).second) continue;
            // Not started yet, so seen in the frame it was spawned: what the clone
            // copied, before any step moved it or any contact reached it.
            if (g->started()) continue;
            ++out.clones;
            if (!g->collision_sound_allowed) out.staleFields.insert("collision_sound_allowed");
            if (!g->select_sound_allowed) out.staleFields.insert("select_sound_allowed");
            if (g->has_hit_ground) out.staleFields.insert("has_hit_ground");
            if (g->glow || g->disappear || g->exploded) out.staleFields.insert("glow/disappear/exploded");
            if (g->gameObject().getComponent<RigidBody2D>()->velocity() != Vec2(0.0f)) out.staleFields.insert("velocity");
        }
        for (const PlayRecord& p : audio.takePlays())
            if (p.clip == "Sound/Effects/gem_1" || p.clip == "Sound/Effects/gem_2") ++out.contactSounds;
    }
    return out;
}

TEST(GemPool, AQuickGameAfterAMinuteInTheMenuSoundsLikeOneStartedAtOnce) {
    const QuickGame early = quickGameAfter(60);
    const QuickGame late = quickGameAfter(60 * 60);
    EXPECT_GE(early.clones, 50);
    EXPECT_EQ(late.clones, early.clones);
    EXPECT_TRUE(early.staleFields.empty()) << *early.staleFields.begin();
    EXPECT_TRUE(late.staleFields.empty()) << *late.staleFields.begin();
    // A landing pile of sixty gems knocks hundreds of times; a silenced one a few
    // dozen. The two piles part where a timer falls due exactly on a frame (the
    // rounding of the absolute time decides), so the counts need only be alike.
    EXPECT_GE(early.contactSounds, 200);
    EXPECT_GE(late.contactSounds, early.contactSounds * 3 / 4);
    EXPECT_LE(late.contactSounds, early.contactSounds * 4 / 3);
}

TEST(GemPool, KeptTemplatesHangInEmptySpaceOutOfSight) {
    test::Controls c;
    c.play();
    for (auto word : {"red", "blue", "green", "orange", "pink", "yellow", "purple"}) {
        GameObject* t = c.engine.findAll(std::string("gem ") + word).front();
        ASSERT_EQ(t->parent(), c.engine.find("gem pool")) << word;
        const Vec3 screen = c.engine.mainCamera()->worldToScreenPoint(t->position());
        EXPECT_GT(screen.y, float(c.engine.screen().height()) * 4.0f) << word << " can be seen or pressed";
        t->setActive(true);
    }
    c.run.frames(300);
    // Nothing under or beside them for a contact: the pool holds no collider but theirs,
    // and they stand apart.
    c.engine.find("gem pool")->walk([&](GameObject& o) {
        if (o.name() == "gem pool" || o.parent() != c.engine.find("gem pool")) return;
        EXPECT_TRUE(o.name().starts_with("gem ")) << o.name() << " in the pool";
    }, true);
    auto& audio = dynamic_cast<RecordingAudioDevice&>(c.engine.audio());
    for (const PlayRecord& p : audio.plays()) EXPECT_FALSE(p.source.starts_with("gem ")) << p.source << " " << p.clip;
}

}  // namespace
