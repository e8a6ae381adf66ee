// Gems on the real scene: the pointer tests, chains, glow, the freeze, landing,
// contact sounds and the removal, with real Box2D and the recording audio device.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "game/main.h"
#include "gems/gem.h"
#include "platform/camera.h"
#include "platform/engine.h"
#include "platform/recording_audio.h"
#include "platform/headless/runner.h"
#include "platform/mesh.h"
#include "platform/physics2d.h"
#include "platform/physics3d.h"
#include "platform/toolkit/texture.h"
#include "scene/game_scene.h"
#include "state/global_objects.h"
#include "tests/game_engine_config.h"
#include "tests/live_gems.h"

using namespace plk;

namespace {

constexpr const char* kSelectClip = "Sound/Effects/magic_crystal_interface_04";
constexpr const char* kExplosionClip = "Sound/Effects/glass_plink12";

// The game's scene after its first frame, unpaused, with gems put on the field the
// way the spawner puts them there. Gravity is off unless asked for, so gems stay
// where a test puts them.
struct Field {
    Engine engine;
    HeadlessRunner run{engine};
    Main* main = nullptr;
    GlobalObjects* globals = nullptr;
    int made = 0;

    explicit Field(bool gravity = false) : engine(test::withGameAssets()) {
        main = buildGameScene(engine, {}).main;
        run.frames(1);
        globals = findOrCreateGlobalObjects(engine);
        globals->pause = false;
        if (!gravity) engine.physics2d().setGravity({0.0f, 0.0f});
    }
    // A clone of the colour's template under "live gems", dynamic and listed; its
    // object is named after the colour and its number, for the play log.
    Gem* put(const std::string& colour, Vec2 at, float z = 0.0f) {
        return test::putLiveGem(engine, *main, colour, Vec3(at, z), colour + " " + std::to_string(++made));
    }
    // Two gems of one colour side by side, close enough to chain, started.
    std::pair<Gem*, Gem*> neighbours(const std::string& colour) {
        Gem* a = put(colour, {0, 0});
        Gem* b = put(colour, {0.9f, 0});
        run.frames(1);
        return {a, b};
    }
    Vec2 screen(const Gem* g) { return Vec2(engine.mainCamera()->worldToScreenPoint(g->gameObject().position())); }
    float now() { return engine.time().time(); }

    // Press on a gem and keep the button down.
    void press(const Gem* g) {
        run.press(screen(g));
        run.frames(1);
    }
    // Move the held pointer onto a gem, for long enough that a physics step sees it.
    void swipeTo(const Gem* g) {
        run.pointer(screen(g));
        run.frames(2);
    }
    void releaseButton() {
        run.release();
        run.frames(1);
    }

    std::vector<PlayRecord> plays(const std::string& clip, const std::string& source = {}) {
        std::vector<PlayRecord> out;
        for (auto& p : dynamic_cast<RecordingAudioDevice&>(engine.audio()).plays())
            if (p.clip == clip && (source.empty() || p.source == source)) out.push_back(p);
        return out;
    }
    std::vector<PlayRecord> contactPlays(const Gem* g) {
        auto a = plays("Sound/Effects/gem_1", g->gameObject().name());
        auto b = plays("Sound/Effects/gem_2", g->gameObject().name());
        a.insert(a.end(), b.begin(), b.end());
        return a;
    }
    std::vector<Gem*> chain() {
        std::vector<Gem*> out;
        for (auto& g : main->current_chain) out.push_back(g.get());
        return out;
    }
    // The floor's top face, where gems land.
    float floorTop() { return engine.find("gem container bottom")->position().y + 0.3f; }
};

float glowOf(const Gem* g) { return g->gameObject().getComponent<MeshRenderer>()->material().getFloat("_GlowStrength"); }

}  // namespace

TEST(GemStart, SetsUpItsStateSoundsAndContactClip) {
    Field f;
    f.run.frames(3);
    Gem* g = f.put("red", {0, 0});
    const float born = f.now() + float(HeadlessRunner::kFrame);
    f.run.frames(1);
    EXPECT_EQ(g->global_game_object.get(), f.globals->owner());
    EXPECT_NEAR(g->lifetime, born, 1e-4f) << "the birth time, not a duration";
    EXPECT_EQ(g->audio.get(), g->gameObject().getComponent<AudioSource>());
    ASSERT_TRUE(g->collider_container_object);
    EXPECT_EQ(g->collider_container_object->name(), "colliders");
    EXPECT_EQ(g->collider_container_object->parent(), g->owner());
    const std::vector<std::string> keys = {"gem 1", "gem 2", "remove gem", "crystal effect 1", "crystal effect 2",
                                           "crystal effect 3"};
    ASSERT_EQ(g->audio_clips.size(), keys.size());
    for (auto& k : keys) EXPECT_TRUE(g->audio_clips.at(k)) << k;
    EXPECT_EQ(g->audio_clips.at("remove gem")->path, "Sound/Effects/success_playful_22");
    ASSERT_TRUE(g->audio->clip);
    EXPECT_TRUE(g->audio->clip == g->audio_clips.at("gem 1") || g->audio->clip == g->audio_clips.at("gem 2"));

    // Both contact clips come up as the preselected one.
    std::set<std::string> picked;
    for (int i = 0; i < 24; ++i) {
        Gem* o = f.put("blue", {float(i % 6) - 2.5f, float(i / 6) + 1.0f});
        f.run.frames(1);
        picked.insert(o->audio->clip->path);
    }
    EXPECT_EQ(picked, (std::set<std::string>{"Sound/Effects/gem_1", "Sound/Effects/gem_2"}));
}

TEST(GemStart, AClipThatDoesNotLoadIsAnEmptyEntry) {
    EngineConfig c;  // no assets at all
    Engine engine(std::move(c));
    HeadlessRunner run(engine);
    GameObject* o = engine.createObject("lone gem");
    o->addComponent<AudioSource>();
    o->addComponent<MeshRenderer>();
    Gem* g = o->addComponent<Gem>();
    run.frames(1);
    ASSERT_EQ(g->audio_clips.size(), 6u);
    for (auto& [key, clip] : g->audio_clips) EXPECT_FALSE(clip) << key;
    g->onContactBegin(Contact2D{});  // no other side: nothing to do, no crash
}

TEST(GemChain, PressStartsAChainAndASwipeJoinsInThePhysicsTick) {
    Field f;
    auto [a, b] = f.neighbours("red");
    f.main->gem_select_audio_pitch = 1.7f;
    f.press(a);
    EXPECT_EQ(f.chain(), std::vector<Gem*>{a});
    EXPECT_TRUE(f.main->chain_in_progress);
    EXPECT_TRUE(f.main->mouse_down);
    EXPECT_EQ(f.main->current_chain_color, "red");
    EXPECT_TRUE(a->glow);
    EXPECT_FLOAT_EQ(glowOf(a), 0.05f);
    EXPECT_FLOAT_EQ(f.main->gem_select_audio_pitch, 1.0f) << "a new chain starts at pitch 1";
    auto sel = f.plays(kSelectClip);
    ASSERT_EQ(sel.size(), 1u);
    EXPECT_EQ(sel[0].source, a->gameObject().name());
    EXPECT_FLOAT_EQ(sel[0].pitch, 1.0f);

    // The swipe is sampled by physics steps; the controller's pitch is used as it stands.
    f.main->gem_select_audio_pitch = 1.25f;
    f.globals->sound_volume = 0.5f;
    f.run.pointer(f.screen(b));
    f.engine.frame(0.0);  // no physics step: nothing joins
    EXPECT_EQ(f.chain().size(), 1u);
    f.run.frames(2);
    EXPECT_EQ(f.chain(), (std::vector<Gem*>{a, b}));
    EXPECT_TRUE(b->glow);
    EXPECT_FALSE(b->select_sound_allowed);
    EXPECT_TRUE(a->select_sound_allowed) << "the gem that was pressed keeps it";
    sel = f.plays(kSelectClip);
    ASSERT_EQ(sel.size(), 2u);
    EXPECT_EQ(sel[1].source, b->gameObject().name());
    EXPECT_FLOAT_EQ(sel[1].pitch, 1.25f);
    EXPECT_FLOAT_EQ(sel[1].volume, 0.5f);

    // Swiping back over a chain gem does nothing.
    f.swipeTo(a);
    f.swipeTo(b);
    EXPECT_EQ(f.chain(), (std::vector<Gem*>{a, b}));
    EXPECT_EQ(f.plays(kSelectClip).size(), 2u);
}

TEST(GemChain, JoinsOnlyTheRightColourStrictlyWithinOneOfAnyChainGem) {
    struct Case { const char* colour; Vec2 at; bool joins; };
    for (Case c : {Case{"red", {0.99f, 0}, true}, Case{"red", {1.0f, 0}, false}, Case{"red", {0, 1.0f}, false},
                   Case{"red", {0.6f, 0.6f}, true}, Case{"blue", {0.9f, 0}, false}}) {
        Field f;
        Gem* a = f.put("red", {0, 0});
        Gem* b = f.put(c.colour, c.at);
        f.run.frames(1);
        f.press(a);
        // The swipe, with both gems put back exactly where they were put before each
        // frame: the physics' write-back may move a gem by a rounding step.
        f.run.pointer(f.screen(b));
        for (int frame = 0; frame < 2; ++frame) {
            a->gameObject().setPosition(Vec3(0.0f));
            b->gameObject().setPosition(Vec3(c.at, 0.0f));
            f.run.frames(1);
        }
        EXPECT_EQ(f.chain().size(), c.joins ? 2u : 1u) << c.colour << " at " << c.at.x << "," << c.at.y;
        EXPECT_EQ(b->select_sound_allowed, !c.joins);
        EXPECT_TRUE(f.main->chain_in_progress) << "a gem passed over leaves the chain open";
    }
}

TEST(GemChain, PassesOverAnotherColourAndBranchesFromAnyChainGem) {
    Field f;
    Gem* a = f.put("red", {0, 0});
    Gem* blue = f.put("blue", {0.9f, 0});
    Gem* b = f.put("red", {0.45f, 0.8f});   // next to the first red, not to the blue
    Gem* c = f.put("red", {-0.9f, 0});      // on the other side of the first red
    f.run.frames(1);
    f.press(a);
    f.swipeTo(blue);
    f.swipeTo(b);
    f.swipeTo(c);
    EXPECT_EQ(f.chain(), (std::vector<Gem*>{a, b, c}));
    EXPECT_FALSE(blue->glow);
    EXPECT_TRUE(blue->select_sound_allowed);
}

TEST(GemChain, AGemJoinsBySwipeOnlyOnceInItsLife) {
    Field f;
    f.main->setEnabled(false);  // the gem's side alone: the controller ends no chain here
    auto [a, b] = f.neighbours("green");
    f.press(a);
    f.swipeTo(b);
    f.releaseButton();
    ASSERT_EQ(f.chain().size(), 2u);
    // The controller's part of a release, by hand.
    f.main->current_chain.clear();
    f.main->chain_in_progress = false;
    a->glow = b->glow = false;

    f.press(a);
    f.swipeTo(b);
    EXPECT_EQ(f.chain(), std::vector<Gem*>{a}) << "b joined once already";
    f.releaseButton();
    f.main->current_chain.clear();
    f.main->chain_in_progress = false;

    // A press still starts a chain with it, and the gem first pressed may still join.
    f.press(b);
    f.swipeTo(a);
    EXPECT_EQ(f.chain(), (std::vector<Gem*>{b, a}));
}

TEST(GemChain, APressThatIsNotTheGemsStartsNothing) {
    enum Block { Paused, ClickWait, Disappearing, TakenByAnotherGem };
    struct Case { Block block; bool hintStays; };
    for (Case c : {Case{Paused, true}, Case{ClickWait, true}, Case{Disappearing, true},
                   Case{TakenByAnotherGem, false}}) {
        Field f;
        Gem* a = f.put("red", {0, 0});
        f.run.frames(1);
        auto& hint = f.main->initial_slash_gesture->gameObject();
        hint.setActive(true);
        if (c.block == Paused) f.globals->pause = true;
        if (c.block == TakenByAnotherGem) f.main->mouse_down = true;
        if (c.block == Disappearing) {
            a->disappear = true;
            a->disappear_timer = f.now() + 10.0f;
        }
        // A control of the interface takes the press before any gem sees it.
        if (c.block == ClickWait)
            f.engine.addSystem(FramePhase::Dispatch, [&] {
                if (f.engine.input().pointerWentDown()) f.globals->WaitForNextClick();
            });
        f.press(a);
        EXPECT_TRUE(f.chain().empty()) << c.block;
        EXPECT_FALSE(f.main->chain_in_progress) << c.block;
        EXPECT_EQ(f.main->mouse_down, c.block == TakenByAnotherGem) << c.block;
        EXPECT_FALSE(a->glow) << c.block;
        EXPECT_TRUE(f.plays(kSelectClip).empty()) << c.block;
        EXPECT_EQ(hint.activeSelf(), c.hintStays) << c.block;
    }
}

TEST(GemChain, APressOnEmptySpaceHidesTheHintAndStartsNothing) {
    Field f;
    Gem* a = f.put("red", {0, 0});
    f.run.frames(1);
    auto& hint = f.main->initial_slash_gesture->gameObject();
    hint.setActive(true);
    f.run.press(f.screen(a) + Vec2(200.0f, 0.0f));
    f.run.frames(1);
    EXPECT_FALSE(hint.activeSelf());
    EXPECT_FALSE(f.main->chain_in_progress);
    // Once a chain is in progress (a released one still being removed), presses start nothing.
    f.run.release();
    f.run.frames(1);
    f.main->chain_in_progress = true;
    f.press(a);
    EXPECT_TRUE(f.chain().empty());
    EXPECT_FALSE(f.main->mouse_down);
}

TEST(GemChain, TwoGemsUnderThePointerStartExactlyOneChain) {
    Field f;
    Gem* a = f.put("red", {-0.1f, 0});
    Gem* b = f.put("red", {0.1f, 0});
    f.run.frames(1);
    const Vec2 between = (f.screen(a) + f.screen(b)) * 0.5f;
    int gemsHit = 0;
    for (auto& hit : f.engine.physics3d().raycastAll(f.engine.mainCamera()->screenPointToRay(between), 100.0f))
        if (hit.object->parent() == a->owner() || hit.object->parent() == b->owner()) ++gemsHit;
    ASSERT_EQ(gemsHit, 2) << "both gems lie under the pointer";
    f.run.press(between);
    f.run.frames(1);
    ASSERT_EQ(f.chain().size(), 1u);
    EXPECT_NE(a->glow, b->glow);
    EXPECT_EQ(f.plays(kSelectClip).size(), 1u);
    // The other gem is next to the first and joins by the swipe that follows, not by the press.
    f.run.frames(2);
    EXPECT_EQ(f.chain().size(), 2u);
}

TEST(GemChain, AReleaseWhilePausedKeepsTheButtonDown) {
    for (bool paused : {true, false}) {
        Field f;
        f.main->setEnabled(false);  // the gem's side alone: the controller ends no chain here
        Gem* a = f.put("red", {0, 0});
        f.run.frames(1);
        f.press(a);
        ASSERT_TRUE(f.main->mouse_down);
        f.globals->pause = paused;
        f.releaseButton();
        EXPECT_EQ(f.main->mouse_down, paused) << "paused " << paused;
        EXPECT_EQ(f.chain().size(), 1u) << "a release selects nothing";
    }
}

TEST(GemChain, NoSwipeJoinsWhilePaused) {
    Field f;
    auto [a, b] = f.neighbours("red");
    f.press(a);
    f.globals->pause = true;
    f.swipeTo(b);
    EXPECT_EQ(f.chain().size(), 1u);
    f.globals->pause = false;
    f.run.frames(2);
    EXPECT_EQ(f.chain().size(), 2u);
}

TEST(GemGlow, SwingsBetweenTheTargetsAtItsRateOnItsOwnMaterial) {
    Field f;
    f.main->setEnabled(false);  // the gem's side alone: the controller ends no chain here
    Gem* a = f.put("purple", {0, 0});
    Gem* other = f.put("purple", {3, 0});
    f.run.frames(1);
    std::vector<float> strength;
    std::set<float> targets;
    f.engine.addSystem(FramePhase::AfterPhysicsStep, [&] {
        if (a->glow) strength.push_back(glowOf(a));
        if (a->next_glow_value != 0.0f) targets.insert(a->next_glow_value);
    });
    f.press(a);
    f.releaseButton();
    f.run.frames(60 * 60);
    ASSERT_GT(strength.size(), 2000u);
    const float step = 0.2f * 0.02f;
    EXPECT_NEAR(strength[0], 0.05f + step, 1e-5f) << "the first swing rises from 0.05";
    int moves = 0;
    for (size_t i = 1; i < strength.size(); ++i) {
        const float d = std::abs(strength[i] - strength[i - 1]);
        ASSERT_TRUE(d < 1e-6f || std::abs(d - step) < 1e-5f) << "step " << i << " moved by " << d;
        moves += d > 1e-6f;
        ASSERT_GE(strength[i], 0.05f);
        ASSERT_LE(strength[i], 0.2f + step + 1e-5f);
    }
    EXPECT_GT(moves, int(strength.size()) * 3 / 4) << "a swing that ends picks the next target at once";
    std::set<float> expected;
    for (int k = 5; k <= 10; ++k) expected.insert(1.0f / float(k));
    EXPECT_EQ(targets, expected);
    EXPECT_EQ(glowOf(other), 0.0f);
    EXPECT_EQ(f.main->gem_purple->getComponent<MeshRenderer>()->material().getFloat("_GlowStrength"), 0.0f);
}

TEST(GemFreeze, PauseFreezesTheBodyAndResumeKeepsItsVelocity) {
    Field f;
    Gem* a = f.put("yellow", {0, 0});
    f.run.frames(1);
    auto* body = a->gameObject().getComponent<RigidBody2D>();
    body->setVelocity({2.0f, 3.0f});
    f.run.frames(3);
    f.globals->pause = true;
    f.run.frames(2);
    EXPECT_TRUE(body->isKinematic());
    const Vec3 held = a->gameObject().position();
    f.run.frames(30);
    EXPECT_EQ(a->gameObject().position(), held);
    f.globals->pause = false;
    f.run.frames(2);
    EXPECT_FALSE(body->isKinematic());
    EXPECT_NEAR(body->velocity().x, 2.0f, 1e-4f);
    EXPECT_NEAR(body->velocity().y, 3.0f, 1e-4f);
    EXPECT_GT(a->gameObject().position().x, held.x);
}

TEST(GemFreeze, ATemplateInPlayHangsStillInThePoolAndTouchesNothing) {
    Field f(/*gravity=*/true);
    // A stage puts blue in play: its template is active and runs a gem's hooks,
    // yet every clone copies it, so it must stay exactly as the scene built it.
    GameObject* tmpl = f.main->gem_blue.get();
    const Vec3 kept = tmpl->position();
    const Quat turned = tmpl->rotation();
    tmpl->setActive(true);
    for (int pause = 0; pause < 4; ++pause) {
        f.globals->pause = pause % 2 == 1;
        f.run.frames(600);
    }
    auto* body = tmpl->getComponent<RigidBody2D>();
    EXPECT_TRUE(body->isKinematic());
    EXPECT_EQ(body->velocity(), Vec2(0.0f));
    EXPECT_EQ(tmpl->position(), kept);
    EXPECT_EQ(tmpl->rotation(), turned);
    const Gem* gem = tmpl->getComponent<Gem>();
    EXPECT_TRUE(gem->collision_sound_allowed);
    EXPECT_FALSE(gem->has_hit_ground);
    EXPECT_FALSE(f.globals->first_gem_has_hit_ground);
    EXPECT_TRUE(f.plays("Sound/Effects/gem_1", "gem blue").empty());
    EXPECT_TRUE(f.plays("Sound/Effects/gem_2", "gem blue").empty());
}

TEST(GemLanding, SpreadsUpAStackOneContactAtATime) {
    Field f(/*gravity=*/true);
    const float top = f.floorTop();
    Gem* left = f.put("orange", {-0.45f, top + 0.45f});
    Gem* right = f.put("orange", {0.45f, top + 0.45f});
    Gem* above = f.put("orange", {0.0f, top + 1.6f});
    EXPECT_FALSE(f.globals->first_gem_has_hit_ground);
    f.run.frames(120);
    EXPECT_TRUE(left->has_hit_ground);
    EXPECT_TRUE(right->has_hit_ground);
    EXPECT_TRUE(above->has_hit_ground);
    EXPECT_GT(above->gameObject().position().y, top + 0.9f) << "it rests on the two below, not on the floor";
    EXPECT_TRUE(f.globals->first_gem_has_hit_ground);
}

TEST(GemLanding, ASideWallIsNoGroundButSounds) {
    Field f;
    f.engine.physics2d().setGravity({-9.81f, 0.0f});  // everything falls to the left wall
    const float wall = f.engine.find("gem container left")->position().x;
    Gem* a = f.put("pink", {wall + 1.0f, 0.0f});
    Gem* b = f.put("pink", {wall + 2.2f, 0.0f});
    f.run.frames(120);
    EXPECT_LT(a->gameObject().position().x, wall + 0.5f);
    EXPECT_FALSE(a->has_hit_ground);
    EXPECT_FALSE(b->has_hit_ground) << "resting on a gem that has not landed";
    EXPECT_FALSE(f.globals->first_gem_has_hit_ground);
    EXPECT_FALSE(f.contactPlays(a).empty());
    for (auto& p : f.contactPlays(a)) {
        EXPECT_FLOAT_EQ(p.volume, 0.25f);
        EXPECT_FLOAT_EQ(p.pitch, 1.0f);
    }
}

// Drops the gem onto the floor from a little height and waits until it rests.
void dropOnce(Field& f, Gem* g) {
    auto* body = g->gameObject().getComponent<RigidBody2D>();
    g->gameObject().setPosition({g->gameObject().position().x, f.floorTop() + 1.0f, 0.0f});
    body->setVelocity({0.0f, 0.0f});
    f.run.frames(90);
}

TEST(GemContactSound, FallsSilentAfterFiveSecondsUntilWoken) {
    Field f(/*gravity=*/true);
    Gem* g = f.put("red", {0.0f, f.floorTop() + 1.0f});
    f.globals->sound_volume = 0.8f;
    f.run.frames(90);
    auto young = f.contactPlays(g);
    ASSERT_FALSE(young.empty());
    EXPECT_FLOAT_EQ(young[0].volume, 0.2f);
    dropOnce(f, g);
    EXPECT_GT(f.contactPlays(g).size(), young.size()) << "a young gem sounds on every drop";
    EXPECT_TRUE(g->collision_sound_allowed);

    f.run.frames(5 * 60);  // older than 5 s now
    const size_t before = f.contactPlays(g).size();
    for (int i = 0; i < 3; ++i) dropOnce(f, g);
    EXPECT_EQ(f.contactPlays(g).size(), before + 1) << "one more sound, then silence";
    EXPECT_FALSE(g->collision_sound_allowed);

    // A neighbour's explosion within 2.0 wakes it; the stir would do the same.
    Gem* n = f.put("blue", {1.5f, f.floorTop() + 0.5f});
    f.run.frames(30);
    n->disappear = true;
    n->disappear_timer = f.now();
    f.run.frames(1);
    EXPECT_TRUE(g->collision_sound_allowed);
    // Once the neighbour is gone, the woken gem sounds once more and falls silent again.
    f.run.frames(6 * 60);
    dropOnce(f, g);
    dropOnce(f, g);
    EXPECT_EQ(f.contactPlays(g).size(), before + 2);
}

TEST(GemContactSound, NeverCutsIntoAnotherSoundOfTheGem) {
    Field f(/*gravity=*/true);
    Gem* g = f.put("green", {0.0f, f.floorTop() + 0.6f});
    f.run.frames(1);
    // The select sound plays through the landing.
    g->audio->clip = g->audio_clips.at("crystal effect 1");
    g->audio->play();
    ASSERT_GT(g->audio->clip->lengthSeconds(), 0.25f);
    f.run.frames(14);
    ASSERT_TRUE(g->audio->isPlaying());
    ASSERT_TRUE(g->has_hit_ground);
    EXPECT_TRUE(f.contactPlays(g).empty());
}

TEST(GemRemoval, BrightensThenCreditsOnceWakesCloseNeighboursAndGoesFiveSecondsLater) {
    Field f;
    Gem* g = f.put("red", {0, 0});
    Gem* near = f.put("blue", {1.9f, 0}, /*z=*/5.0f);  // only the x-y plane counts
    Gem* edge = f.put("blue", {0, 2.0f});
    Gem* far = f.put("blue", {-2.1f, 0});
    f.run.frames(1);
    for (Gem* n : {g, near, edge, far}) n->collision_sound_allowed = false;
    f.globals->current_score = 100;
    f.globals->level_score = 40;
    f.globals->overall_gems_collected = 7;
    g->disappear = true;
    // Just under the controller's 0.25 s, so the frame of the explosion is known exactly.
    g->disappear_timer = f.now() + 0.245f;
    ObjectRef object = g->owner();
    auto* camera = &f.engine.mainCamera()->gameObject();
    const size_t cameraSources = camera->getComponents<AudioSource>().size();

    // A quarter second of brightening at 1.0 per second.
    f.run.frames(14);
    EXPECT_FALSE(g->glow);
    EXPECT_FALSE(g->exploded);
    EXPECT_NEAR(glowOf(g), 14.0f / 60.0f, 1e-4f);
    EXPECT_EQ(f.globals->current_score, 100);
    EXPECT_FALSE(near->collision_sound_allowed);

    f.run.frames(1);
    ASSERT_TRUE(g->exploded);
    EXPECT_EQ(f.globals->current_score, 110);
    EXPECT_EQ(f.globals->level_score, 50);
    EXPECT_EQ(f.globals->overall_gems_collected, 8);
    EXPECT_FALSE(g->gameObject().getComponent<MeshRenderer>()->enabled());
    EXPECT_FALSE(g->gameObject().getComponent<Collider2D>()->enabled());
    EXPECT_EQ(std::count(f.main->live_gems.begin(), f.main->live_gems.end(), Ref<Gem>(g)), 0);
    EXPECT_EQ(f.main->live_gems.size(), 3u);
    EXPECT_TRUE(near->collision_sound_allowed);
    EXPECT_FALSE(edge->collision_sound_allowed) << "exactly 2.0 away";
    EXPECT_FALSE(far->collision_sound_allowed);
    auto boom = f.plays(kExplosionClip);
    ASSERT_EQ(boom.size(), 1u);
    EXPECT_EQ(boom[0].source, camera->name());
    EXPECT_EQ(camera->getComponents<AudioSource>().size(), cameraSources + 1);
    const float explodedAt = f.now();

    // Every later frame wakes the neighbours again, and credits and sounds nothing more.
    near->collision_sound_allowed = false;
    f.run.frames(1);
    EXPECT_TRUE(near->collision_sound_allowed);
    f.run.runUntil([&] { return f.now() > explodedAt + 4.95f; }, 600);
    EXPECT_TRUE(object) << "still there just before 5 s";
    f.run.runUntil([&] { return !object; }, 60);
    EXPECT_FALSE(object);
    EXPECT_NEAR(f.now(), explodedAt + 5.0f, 1.5f / 60.0f) << "later requests never postpone it";
    EXPECT_EQ(camera->getComponents<AudioSource>().size(), cameraSources) << "the explosion's source goes too";
    EXPECT_EQ(f.globals->current_score, 110);
    EXPECT_EQ(f.globals->overall_gems_collected, 8);
    EXPECT_EQ(f.plays(kExplosionClip).size(), 1u);
}

TEST(GemRemoval, AGemAlreadyInvisibleCreditsNothing) {
    Field f;
    Gem* g = f.put("red", {0, 0});
    f.run.frames(1);
    g->gameObject().getComponent<MeshRenderer>()->setEnabled(false);
    g->disappear = true;
    g->disappear_timer = f.now();
    f.run.frames(2);
    EXPECT_TRUE(g->exploded);
    EXPECT_EQ(f.globals->current_score, 0);
    EXPECT_EQ(f.plays(kExplosionClip).size(), 1u);
}
