// The controller's side of a chain on the real scene with real Box2D: the release
// and its scoring, the bonus ladder and the combos with their texts and
// achievement requests, the dissolve with its rising sounds, the floating score
// and the swipe hint.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "game/main.h"
#include "gems/gem.h"
#include "platform/camera.h"
#include "platform/engine.h"
#include "platform/recording_audio.h"
#include "platform/headless/runner.h"
#include "platform/physics2d.h"
#include "platform/resources.h"
#include "platform/services/game_services.h"
#include "platform/services/services_slot.h"
#include "platform/toolkit/toolkit.h"
#include "platform/toolkit/draw_list.h"
#include "platform/toolkit/label.h"
#include "platform/toolkit/number_format.h"
#include "platform/toolkit/widget.h"
#include "platform/toolkit/texture.h"
#include "scene/game_scene.h"
#include "state/global_objects.h"
#include "state/gpgs_ids.h"
#include "tests/game_engine_config.h"
#include "tests/live_gems.h"
#include "tests/request_log.h"
#include "ui/floating_messages.h"

using namespace plk;

namespace {

constexpr const char* kRemoveClip = "Sound/Effects/success_playful_22";
constexpr const char* kSelectClip = "Sound/Effects/magic_crystal_interface_04";
// Length of one runner frame. The game acts at frame granularity, so the timing checks below allow
// one or two of these as slack.
constexpr float kFrame = float(HeadlessRunner::kFrame);

// Points for releasing a chain of n, before any bonus: 50 * 3 * 4 = 600 for three gems, 50 * 10 *
// 11 = 5500 for ten. The formula would give 100 for a single gem, but such a release earns
// nothing, so callers treat n == 1 apart.
int chainPoints(int n) { return 50 * n * (n + 1); }

// Flattens the counters into a vector in visitFields order, so that a test compares them all at
// once and a failure prints every value. The expected vectors rely on that order: 3, 4, 5, 6, 7,
// 8, many.
std::vector<int> counters(const Main::GemCount& c) {
    std::vector<int> out;
    Main::GemCount::visitFields(c, [&](const char*, int v) { out.push_back(v); });
    return out;
}

// The game's scene after its first frame, unpaused, with gravity off so gems stay
// where the test puts them, the service signed in and English number grouping.
struct Chains : ::testing::Test {
    // Declared before the runner, which is constructed from it: members are initialised in
    // declaration order.
    Engine engine{test::withGameAssets()};
    HeadlessRunner run{engine};
    // What the installed RequestLog is given to write to. Tests compare the whole vector, so the
    // order and the number of requests matter as well as their ids; a test that scores several
    // cases clears it in between.
    std::vector<std::string> requests;
    Main* main = nullptr;
    GlobalObjects* globals = nullptr;
    int made = 0;

    // The service log is installed before the scene is built, and the globals are fetched only
    // after the first frame has run. Stage 20 is the lowest stage at which these tests expect
    // achievement requests; the ladder test also covers stage 19, where none are made.
    void SetUp() override {
        ui::setNumberLocale(engine, ui::NumberLocale::English);
        services::ServicesSlot::of(engine).install(std::make_unique<test::RequestLog>(&requests));
        main = buildGameScene(engine, {}).main;
        run.frames(1);
        globals = findOrCreateGlobalObjects(engine);
        globals->pause = false;
        globals->current_stage = 20;
        // The menu's controls answer presses: out of the way of the taps on gems.
        main->main_menu_window->setActive(false);
        engine.physics2d().setGravity({0.0f, 0.0f});
    }

    // The running number makes each gem's name unique within a test, which lets the dissolve tests
    // tell from a recorded sound's source which gem made it.
    Gem* put(const std::string& colour, Vec2 at) {
        return test::putLiveGem(engine, *main, colour, Vec3(at, 0.0f), colour + " " + std::to_string(++made));
    }
    // n gems in a snake of rows of five, each next to the one before, started.
    std::vector<Gem*> snake(int n, const std::string& colour = "red") {
        // Odd rows run backwards so that the step to a new row is also a single step. Gem 4 is at
        // column 4 of row 0, (1.96, -2.0), and gem 5 at column 4 of row 1, (1.96, -1.02), straight
        // above it. Left to right in every row would put gem 5 at the far side, out of reach for a
        // swipe.
        std::vector<Gem*> out;
        for (int i = 0; i < n; ++i) {
            const int row = i / 5, col = row % 2 ? 4 - i % 5 : i % 5;
            // 0.98 apart: within reach of each other, and apart by more than the gems are wide.
            out.push_back(put(colour, {0.98f * float(col - 2), -2.0f + 0.98f * float(row)}));
        }
        run.frames(1);
        return out;
    }
    // The gems as a chain of their colour, released by the stir.
    void releaseAsChain(const std::vector<Gem*>& gems) {
        // Fills in the controller's chain state directly, without the pointer, so lengths up to 31
        // need no swipe. The list must not be empty, since the colour is read from its first gem.
        // One frame is enough for the release and its scoring; the dissolve goes on in later
        // frames.
        for (Gem* g : gems) main->current_chain.emplace_back(g);
        main->chain_in_progress = true;
        main->current_chain_color = gems.front()->color;
        main->simulate_button_up = true;
        run.frames(1);
    }
    // Everything on the field gone and the chain state idle, the counters kept.
    void clearField() {
        // Entries may already be null when a gem went by itself, hence the check. The chain's own
        // references and flags have to be reset too, or the controller would carry on dissolving
        // the old chain into the next one. The pitch goes back to 1 because an interrupted
        // dissolve leaves it raised. gemcount is left alone on purpose: combos span several
        // chains.
        for (auto& g : main->live_gems)
            if (g) engine.destroy(g->owner());
        main->live_gems.clear();
        main->current_chain.clear();
        main->chain_in_progress = main->resolve_chain = main->mouse_down = false;
        main->gem_select_audio_pitch = 1.0f;
        // Lets the destruction take effect before the next chain is laid in the same places.
        run.frames(1);
    }
    // Scores a chain of n and clears the field; the points it earned beyond the gems' own.
    int scoreChain(int n) {
        // The difference is taken one frame after the release, while the earliest a gem can
        // shatter is a quarter second after its step. The 10 points per gem are therefore not in
        // it: a chain of 3 gives 600, not 630.
        const int before = globals->current_score, level = globals->level_score;
        releaseAsChain(snake(n));
        const int earned = globals->current_score - before;
        EXPECT_EQ(globals->level_score - level, earned) << n << " gems: both scores get every point";
        clearField();
        return earned;
    }

    ui::Label* bonusLabel() { return main->ingame_bonus_message_base->gameObject().getComponent<ui::Label>(); }
    std::vector<ScoreMessage*> scoreMessages() { return engine.activeComponents<ScoreMessage>(); }
    Vec2 screen(const Gem* g) { return Vec2(engine.mainCamera()->worldToScreenPoint(g->gameObject().position())); }
    float now() { return engine.time().time(); }
    // Copies the records of one clip in the order they were played. The device records for the
    // whole test, so callers with several chains remember the count beforehand and drop that many
    // from the front. The reference cast throws if the engine runs on any other audio device.
    std::vector<PlayRecord> plays(const std::string& clip) {
        std::vector<PlayRecord> out;
        for (auto& p : dynamic_cast<RecordingAudioDevice&>(engine.audio()).plays())
            if (p.clip == clip) out.push_back(p);
        return out;
    }
    // Press on the first gem, swipe across the others (each long enough for a physics step), keep holding.
    void swipe(const std::vector<Gem*>& gems) {
        run.press(screen(gems.front()));
        run.frames(1);
        for (std::size_t i = 1; i < gems.size(); ++i) {
            run.pointer(screen(gems[i]));
            run.frames(2);
        }
    }
    // True once a chain has fully ended. Gems may still be on the field then, because the last one
    // shatters later than the chain ends.
    bool idle() { return !main->chain_in_progress && !main->resolve_chain && !main->mouse_down; }
};

// ---- Release and scoring ----

// The ladder's rows; every other length earns its chain points alone.
struct LadderRow {
    int length;
    int bonus;
    const char* en;
    const char* de;
    const std::string& achievement;
};
// Each bonus is a multiple of the chain's own points, and the factor does not rise evenly. Length
// 8 gives 3600 * 4 = 14400, but length 9 gives 4500 * 3 = 13500, less than for 8; length 10 gives
// 5500 * 4 = 22000 and length 30 gives 46500 * 15 = 697500.
const LadderRow kLadder[] = {
    {8, 14400, "8 IN A ROW!\n+14400", "8 auf einen Streich!", GPGSIds::achievement_gem_specialist},
    {9, 13500, "9 IN A ROW!\n+13500", "9 auf einen Streich!", GPGSIds::achievement_gem_warrior},
    {10, 22000, "10 IN A ROW!\n+22000", "10 auf einen Streich!", GPGSIds::achievement_gem_master},
    {11, 33000, "11 IN A ROW!\n+33000", "11 auf einen Streich!", GPGSIds::achievement_gem_hero},
    {12, 46800, "12 IN A ROW!\n+46800", "12 auf einen Streich!", GPGSIds::achievement_gem_boss},
    {13, 63700, "13 IN A ROW!\n+63700", "13 auf einen Streich!", GPGSIds::achievement_gem_fan},
    {14, 84000, "14 IN A ROW!\n+84000", "14 auf einen Streich!", GPGSIds::achievement_gem_champion},
    {20, 252000, "20 IN A ROW!\n+252000", "20 auf einen Streich!", GPGSIds::achievement_gem_dominator},
    {30, 697500, "30 IN A ROW!\n+697500", "30 auf einen Streich!", GPGSIds::achievement_gem_emperor},
};

TEST_F(Chains, EveryLengthEarnsItsPointsLadderBonusTextAndRequest) {
    // English at stage 20; German at stage 19 and paused, where the points and texts
    // are the same, the release does not look at the pause, and nothing is requested.
    struct Pass {
        const char* language;
        int stage;
        bool pause;
    };
    for (const Pass pass : {Pass{"EN", 20, false}, Pass{"DE", 19, true}}) {
        globals->current_language = pass.language;
        globals->current_stage = pass.stage;
        globals->pause = pass.pause;
        const bool en = pass.language == std::string("EN");
        for (int n = 1; n <= 31; ++n) {
            SCOPED_TRACE(std::string(pass.language) + ", " + std::to_string(n) + " gems");
            // Stays null for lengths off the ladder, such as 7, 15 or 31, which then expect no
            // bonus, no new text and no request.
            const LadderRow* row = nullptr;
            for (const LadderRow& r : kLadder)
                if (r.length == n) row = &r;
            // Without this reset combos would mix into the ladder: 15, 16 and 17 in a row are
            // three long chains, and the third would earn the combo bonus as well.
            main->gemcount = {};
            requests.clear();
            // A marker text: if it is still there after the release, the chain did not touch the
            // bonus text.
            bonusLabel()->text = "(earlier)";
            // Floating scores outlive clearField, so those of earlier lengths can still be around.
            // The new one is found as the one not in this list.
            const auto messagesBefore = scoreMessages();
            const int before = globals->current_score, level = globals->level_score;

            const std::vector<Gem*> gems = snake(n);
            // Integer division picks the later of the two middle gems for even lengths: index 2,
            // the third gem, for a chain of 4. The position is read before the release, while the
            // gem is sure to be there.
            const Vec3 middle = gems[std::size_t(n / 2)]->gameObject().position();
            releaseAsChain(gems);

            const int points = n == 1 ? 0 : chainPoints(n);
            const int bonus = row ? row->bonus : 0;
            EXPECT_EQ(globals->current_score - before, points + bonus);
            EXPECT_EQ(globals->level_score - level, points + bonus);
            EXPECT_EQ(bonusLabel()->text, row ? (en ? row->en : row->de) : "(earlier)");
            std::vector<std::string> expected;
            if (row && pass.stage >= 20) expected.push_back(row->achievement);
            EXPECT_EQ(requests, expected);

            // One floating score per chain of two or more, pinned at the middle gem.
            std::vector<ScoreMessage*> added;
            for (ScoreMessage* m : scoreMessages())
                if (std::find(messagesBefore.begin(), messagesBefore.end(), m) == messagesBefore.end())
                    added.push_back(m);
            ASSERT_EQ(added.size(), n == 1 ? 0u : 1u);
            if (n > 1) {
                auto* label = added[0]->gameObject().getComponent<ui::Label>();
                // The floating score shows the chain points alone, without the ladder bonus:
                // +3,600 for eight gems, although 18,000 are added. Grouping follows the number
                // locale from SetUp and not current_language, so the German pass expects commas
                // too.
                EXPECT_EQ(label->text, "+" + ui::formatGrouped(engine, points));
                GameObject* anchor = label->leftAnchor.target.get();
                ASSERT_TRUE(anchor);
                // All four sides must hang on the same object, otherwise the label would stretch
                // between two places instead of following one.
                for (auto* a : {&label->rightAnchor, &label->bottomAnchor, &label->topAnchor})
                    EXPECT_EQ(a->target.get(), anchor);
                EXPECT_NEAR(glm::distance(anchor->position(), middle), 0.0f, 1e-4f);
            }
            clearField();
        }
    }
    EXPECT_EQ(ui::formatGrouped(engine, chainPoints(31)), "49,600") << "the floating score groups thousands";
}

TEST_F(Chains, TheFloatingScoreTurnsHalfAboutYAndItsAnchorGoesFiveSecondsLater) {
    const std::vector<Gem*> gems = snake(4);
    releaseAsChain(gems);
    const float released = now();
    ASSERT_EQ(scoreMessages().size(), 1u);
    ScoreMessage* msg = scoreMessages().front();
    EXPECT_TRUE(msg->gameObject().activeInHierarchy());
    EXPECT_NE(&msg->gameObject(), &main->bonus_message_base->gameObject()) << "a clone, not the template";
    const Quat q = msg->gameObject().localRotation();
    // A half turn about Y is the quaternion with w = 0 and y = 1 or -1. Both signs stand for the
    // same rotation, so only the magnitude is compared.
    EXPECT_NEAR(std::abs(q.y), 1.0f, 1e-6f);
    EXPECT_NEAR(q.w, 0.0f, 1e-6f);
    // Held as a Ref, which turns null when the object is destroyed; a raw pointer could not be
    // checked after that.
    Ref<GameObject> anchor(msg->gameObject().getComponent<ui::Label>()->leftAnchor.target.get());
    ASSERT_TRUE(anchor);
    EXPECT_NE(anchor.get(), main->bonus_message_anchor.get());
    // The wait ends on the first frame later than 5 s minus two frames, so at most one frame short
    // of 5 s. Three more frames then land between one and two frames past the mark, and the anchor
    // must be gone.
    ASSERT_TRUE(run.runUntil([&] { return now() > released + 5.0f - 2 * kFrame; }, 400));
    EXPECT_TRUE(anchor) << "still there just before five seconds";
    run.frames(3);
    EXPECT_FALSE(anchor);
}

// The floating score begins unseen: in the frame of the release, and in every frame
// of its pop, it is never drawn larger or more opaque than its animation has reached.
TEST_F(Chains, TheFloatingScoreNeverFlashesBeforeItsPop) {
    const std::vector<Gem*> gems = snake(4);
    // The same steps as releaseAsChain, but without its frame: the loop has to run the release
    // frame itself so that it can inspect what is drawn in it.
    for (Gem* g : gems) main->current_chain.emplace_back(g);
    main->chain_in_progress = true;
    main->current_chain_color = "red";
    main->simulate_button_up = true;
    const std::string text = "+" + ui::formatGrouped(engine, chainPoints(4));
    float lastAlpha = 0.0f;
    for (int frame = 0; frame < 12; ++frame) {
        run.frames(1);
        const ui::DrawList& list = ui::buildDrawList(engine);
        const auto items = ui::findTextItems(list, text);
        ASSERT_LE(items.size(), 1u);
        // Not drawn at all is as good as transparent. lastAlpha keeps its value, so the first
        // visible frame is still measured against the last alpha seen, 0 at the start.
        if (items.empty()) continue;
        const float alpha = items.front()->text.color.a;
        if (frame == 0) {
            EXPECT_EQ(alpha, 0.0f) << "drawn before its animation began";
        }
        // The fade-in is 0.15 s: no frame of it may jump to full opacity.
        if (frame < 9) {
            // A fade of 0.15 s spread evenly over nine frames climbs about 0.11 per frame. The
            // limit of 0.2 leaves room for an uneven step but not for two steps in one.
            EXPECT_LE(alpha, lastAlpha + 0.2f) << "frame " << frame;
        }
        lastAlpha = alpha;
    }
    // Guards the loop against passing emptily: had the text never been drawn, lastAlpha would
    // still be 0.
    EXPECT_GT(lastAlpha, 0.9f) << "and it does appear";
}

// ---- Combos ----

TEST_F(Chains, CombosBuildAndBreakByTheLengthsBetween) {
    // One run of chains played in order with the counters carried from one to the next. The lists
    // lengths and bonuses run in parallel, while requests covers the whole run.
    struct Case {
        const char* what;
        std::vector<int> lengths;
        std::vector<int> bonuses;  // beyond the chain points, chain by chain
        const char* en;            // the bonus text after the last chain ("" for none shown)
        const char* de;
        std::vector<std::string> requests;
        std::vector<int> after;  // count_3, 4, 5, 6, 7, 8, many
    };
    const std::string& strategist = GPGSIds::achievement_superb_strategist;
    const std::string& architect = GPGSIds::achievement_architect_of_gemstruction;
    const std::string& specialist = GPGSIds::achievement_gem_specialist;
    const std::string& organizer = GPGSIds::achievement_amazing_organizer;
    // The combo bonus replaces nothing; it is added to the chain points as a multiple of them. The
    // third 3-chain gives 600 * 3 = 1800, the second 4-chain 1000 * 4 = 4000, the third 6-chain
    // 2100 * 6 = 12600, the second 8-chain 3600 * 8 = 28800 in place of its ladder bonus, and the
    // third long chain ten times its points: 49600 * 10 = 496000 for 31 gems. A completed combo
    // sets its counter back to 0, which is why five 8-chains end with a count of 1.
    const Case cases[] = {
        {"three 3-chains", {3, 3, 3}, {0, 0, 1800}, "3 in a row X3 combo\n+1800", "3 auf einen Streich X3",
         {strategist}, {0, 0, 0, 0, 0, 0, 0}},
        {"2- and 5-chains in between neither build nor break", {3, 2, 3, 5, 2, 5, 3}, {0, 0, 0, 0, 0, 0, 1800},
         "3 in a row X3 combo\n+1800", "3 auf einen Streich X3", {strategist}, {0, 0, 0, 0, 0, 0, 0}},
        {"a single gem breaks it", {3, 3, 1, 3}, {0, 0, 0, 0}, "", "", {}, {1, 0, 0, 0, 0, 0, 0}},
        {"a 4-chain breaks it", {3, 3, 4, 3}, {0, 0, 0, 0}, "", "", {}, {1, 0, 0, 0, 0, 0, 0}},
        {"a 6-chain breaks it", {3, 3, 6, 3}, {0, 0, 0, 0}, "", "", {}, {1, 0, 0, 0, 0, 0, 0}},
        {"a 7-chain breaks it", {3, 3, 7, 3}, {0, 0, 0, 0}, "", "", {}, {1, 0, 0, 0, 0, 0, 0}},
        {"an 8-chain breaks it", {3, 3, 8, 3}, {0, 0, 14400, 0}, "8 IN A ROW!\n+14400", "8 auf einen Streich!",
         {specialist}, {1, 0, 0, 0, 0, 0, 0}},
        {"a 9-chain breaks it", {3, 3, 9, 3}, {0, 0, 13500, 0}, "9 IN A ROW!\n+13500", "9 auf einen Streich!",
         {GPGSIds::achievement_gem_warrior}, {1, 0, 0, 0, 0, 0, 0}},
        {"two 4-chains", {4, 5, 4}, {0, 0, 4000}, "4 in a row X2 combo\n+4000", "4 auf einen Streich X2",
         {GPGSIds::achievement_clever_planner}, {0, 0, 0, 0, 0, 0, 0}},
        {"a 3-chain between 4-chains", {4, 3, 4}, {0, 0, 0}, "", "", {}, {0, 1, 0, 0, 0, 0, 0}},
        {"three 6-chains", {6, 2, 6, 6}, {0, 0, 0, 12600}, "6 in a row X3 combo\n+12600", "6 auf einen Streich X3",
         {GPGSIds::achievement_tremendous_tactician}, {0, 0, 0, 0, 0, 0, 0}},
        {"a single gem between 6-chains", {6, 6, 1, 6}, {0, 0, 0, 0}, "", "", {}, {0, 0, 0, 1, 0, 0, 0}},
        {"8-chains alternate", {8, 8, 8, 8, 8}, {14400, 28800, 14400, 28800, 14400}, "8 IN A ROW!\n+14400",
         "8 auf einen Streich!", {specialist, organizer, specialist, organizer, specialist},
         {0, 0, 0, 0, 0, 1, 0}},
        {"the second 8-chain shows the combo", {8, 5, 8}, {14400, 0, 28800}, "8 in a row X2 combo\n+28800",
         "8 auf einen Streich X2", {specialist, organizer}, {0, 0, 0, 0, 0, 0, 0}},
        {"the third long chain", {7, 15, 2, 31}, {0, 0, 0, 496000}, "a lot of gems X 3 combo\n+496000",
         "Eine Menge Steine X3", {architect}, {0, 0, 0, 0, 0, 0, 0}},
        {"a third long chain on the ladder gets both, the combo's text shows", {7, 7, 9}, {0, 0, 13500 + 45000},
         "a lot of gems X 3 combo\n+45000", "Eine Menge Steine X3", {GPGSIds::achievement_gem_warrior, architect},
         {0, 0, 0, 0, 0, 0, 0}},
        {"a counted chain breaks the long ones", {7, 7, 4, 7}, {0, 0, 0, 0}, "", "", {}, {0, 0, 0, 0, 0, 0, 1}},
        {"an 8-chain breaks the long ones", {7, 7, 8, 7}, {0, 0, 14400, 0}, "8 IN A ROW!\n+14400",
         "8 auf einen Streich!", {specialist}, {0, 0, 0, 0, 0, 0, 1}},
        {"a single gem breaks the long ones", {7, 7, 1, 7}, {0, 0, 0, 0}, "", "", {}, {0, 0, 0, 0, 0, 0, 1}},
    };
    for (const char* language : {"EN", "DE"}) {
        globals->current_language = language;
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(language) + ": " + c.what);
            // Reset once per case and not per chain, since the counters between the chains are
            // what is being tested.
            main->gemcount = {};
            requests.clear();
            bonusLabel()->text = "";
            std::vector<int> bonuses;
            // Takes the chain points off again, so that only the ladder and combo bonuses remain:
            // a third 3-chain earns 2400, of which 600 are its points and 1800 the bonus.
            for (int n : c.lengths) bonuses.push_back(scoreChain(n) - (n == 1 ? 0 : chainPoints(n)));
            EXPECT_EQ(bonuses, c.bonuses);
            EXPECT_EQ(bonusLabel()->text, language == std::string("EN") ? c.en : c.de);
            EXPECT_EQ(requests, c.requests);
            EXPECT_EQ(counters(main->gemcount), c.after);
        }
    }
}

TEST_F(Chains, ChainsOfTwoAndFiveLeaveEveryCounterAsItWas) {
    for (int n : {2, 5}) {
        // No counter starts at 0, so both a reset and an increment would show. The long-chain
        // count of 2 is one short of its combo, which a wrongly counted chain would set off.
        main->gemcount = {1, 1, 1, 1, 1, 1, 2};
        scoreChain(n);
        EXPECT_EQ(counters(main->gemcount), (std::vector<int>{1, 1, 1, 1, 1, 1, 2})) << n;
    }
}

// ---- The bonus text ----

TEST_F(Chains, DisplayBonusMessageRestartsTheTextOfTheLanguage) {
    struct Case {
        const char* language;
        const char* shown;
    };
    for (const Case c : {Case{"EN", "english"}, Case{"DE", "deutsch"}, Case{"FR", "(earlier)"}, Case{"", "(earlier)"}}) {
        SCOPED_TRACE(c.language);
        globals->current_language = c.language;
        auto* msg = dynamic_cast<IngameBonusMessage*>(main->ingame_bonus_message_base.get());
        ASSERT_NE(msg, nullptr) << "the scene wires the bonus text's own animation";
        // Hidden and already initiated is the state the call has to undo. Starting from a visible,
        // fresh message would let the checks pass even if the call did nothing.
        msg->gameObject().setActive(false);
        msg->initiated = true;
        bonusLabel()->text = "(earlier)";
        main->DisplayBonusMessage("english", "deutsch");
        EXPECT_TRUE(msg->gameObject().activeSelf());
        // Clearing the flag is what restarts the animation: the next frame finds it unset, begins
        // at phase 1 and sets it again. This happens for an unknown language too; only the text is
        // left as it was.
        EXPECT_FALSE(msg->initiated);
        EXPECT_EQ(bonusLabel()->text, c.shown);
        run.frames(1);
        EXPECT_TRUE(msg->initiated) << "the animation begins again on the next frame";
        EXPECT_EQ(msg->phase, 1);
    }
}

TEST_F(Chains, AnyOtherLanguageStillAwardsTheBonus) {
    globals->current_language = "FR";
    bonusLabel()->text = "(earlier)";
    main->ingame_bonus_message_base->gameObject().setActive(false);
    // The points and the request do not depend on the language. With no text for FR, the message
    // still becomes active and shows whatever it held before.
    EXPECT_EQ(scoreChain(9), 4500 + 13500);
    EXPECT_EQ(bonusLabel()->text, "(earlier)");
    EXPECT_TRUE(main->ingame_bonus_message_base->gameObject().activeSelf());
    EXPECT_EQ(requests, std::vector<std::string>{GPGSIds::achievement_gem_warrior});
}

// ---- The dissolve ----

TEST_F(Chains, DissolvesAGemEveryTenthWithRisingSoundsAndASilentLast) {
    struct Case {
        int length;
        std::vector<float> pitches;  // of the removal sounds, gem by gem from the first
    };
    // The pitch rises by 0.5 per sounding gem and stops at 3.0. The last gem is silent, and so is
    // each one after the fifth: six and seven gems both give five sounds, and a single gem, being
    // also the last, gives none.
    const Case cases[] = {
        {1, {}},
        {2, {1.0f}},
        {3, {1.0f, 1.5f}},
        {6, {1.0f, 1.5f, 2.0f, 2.5f, 3.0f}},
        {7, {1.0f, 1.5f, 2.0f, 2.5f, 3.0f}},
    };
    globals->sound_volume = 0.6f;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.length) + " gems");
        const std::vector<Gem*> gems = snake(c.length);
        // References instead of the raw pointers, which would dangle if a gem were destroyed
        // during the dissolve.
        std::vector<Ref<Gem>> kept(gems.begin(), gems.end());
        const std::size_t playsBefore = plays(kRemoveClip).size();
        const int before = globals->current_score;
        releaseAsChain(gems);
        const float released = now();
        // Taken right after the release, so it holds the chain points alone. The 10 per gem come
        // later: six gems score 2100 here and stand at 2160 once all have shattered.
        const int scored = globals->current_score - before;
        ASSERT_TRUE(run.runUntil([&] { return !main->resolve_chain; }, 600));
        const float ended = now();
        EXPECT_FALSE(main->chain_in_progress);
        EXPECT_TRUE(main->current_chain.empty());
        EXPECT_FLOAT_EQ(main->gem_select_audio_pitch, 1.0f);

        // Each gem's step: the first in the release frame, then one per tenth at frame granularity.
        std::vector<float> steps;
        for (auto& g : kept) {
            // Even the first gem's object must still exist at the chain's end. With seven gems
            // that is at least 0.7 s after the release, long past its shatter at 0.25 s.
            ASSERT_TRUE(g);
            EXPECT_TRUE(g->disappear);
            // disappear_timer holds the moment at which the gem shatters, a quarter second after
            // its step, so subtracting that gives the time of the step.
            steps.push_back(g->disappear_timer - 0.25f);
        }
        EXPECT_NEAR(steps.front(), released, 1e-4f);
        for (std::size_t i = 1; i < steps.size(); ++i) {
            // The step timer is looked at once per frame, so a gap can exceed a tenth of a second
            // by up to one frame but never fall short of it. The small extra term covers float
            // rounding.
            EXPECT_GT(steps[i] - steps[i - 1], 0.1f - 1e-4f) << "step " << i;
            EXPECT_LT(steps[i] - steps[i - 1], 0.1f + kFrame + 1e-4f) << "step " << i;
        }
        EXPECT_GT(ended - steps.back(), 0.1f - 1e-4f) << "the chain's end is one more step on the timer";
        EXPECT_LT(ended - steps.back(), 0.1f + kFrame + 1e-4f);

        std::vector<PlayRecord> removal = plays(kRemoveClip);
        removal.erase(removal.begin(), removal.begin() + std::ptrdiff_t(playsBefore));
        ASSERT_EQ(removal.size(), c.pitches.size());
        for (std::size_t i = 0; i < removal.size(); ++i) {
            EXPECT_EQ(removal[i].source, kept[i]->gameObject().name()) << "the first waiting gem sounds";
            EXPECT_FLOAT_EQ(removal[i].pitch, c.pitches[i]);
            EXPECT_FLOAT_EQ(removal[i].volume, 0.6f);
            EXPECT_NEAR(float(removal[i].time), steps[i], 1e-4f);
        }

        // Every gem shatters a quarter second after its step and earns its own 10.
        run.runUntil([&] { return main->live_gems.empty(); }, 60);
        EXPECT_TRUE(main->live_gems.empty());
        EXPECT_EQ(globals->current_score - before, scored + 10 * c.length);
        clearField();
    }
}

TEST_F(Chains, ADissolveGoesOnThroughAPauseAndPassesOverDestroyedGems) {
    const std::vector<Gem*> gems = snake(5);
    std::vector<Ref<Gem>> kept(gems.begin(), gems.end());
    const std::size_t playsBefore = plays(kRemoveClip).size();
    releaseAsChain(gems);
    globals->pause = true;
    // Three left of five means that the first two have taken their step and the third is next in
    // line.
    ASSERT_TRUE(run.runUntil([&] { return main->current_chain.size() == 3; }, 60));
    // The field is emptied under the chain's third gem while it waits.
    engine.destroy(gems[2]->owner());
    // The gem leaves the field in the same frame in which it is destroyed, but current_chain is
    // not touched. The controller therefore meets a dead reference at the front of its chain and
    // must step over it.
    std::erase(main->live_gems, kept[2]);
    run.frames(1);
    ASSERT_FALSE(kept[2]);
    ASSERT_TRUE(run.runUntil([&] { return idle(); }, 120));
    for (int i : {0, 1, 3, 4}) EXPECT_TRUE(kept[std::size_t(i)]->disappear) << i;
    std::vector<PlayRecord> removal = plays(kRemoveClip);
    removal.erase(removal.begin(), removal.begin() + std::ptrdiff_t(playsBefore));
    ASSERT_EQ(removal.size(), 3u) << "the destroyed gem takes no step; the last one is silent";
    EXPECT_EQ(removal[2].source, kept[3]->gameObject().name());
    // The skipped gem uses up no pitch either: gems one, two and four sound at 1.0, 1.5 and 2.0.
    EXPECT_FLOAT_EQ(removal[2].pitch, 2.0f);
}

// ---- Through the pointer ----

TEST_F(Chains, TheStirEndsASwipeLikeLiftingTheFinger) {
    main->audio->clip = engine.resources().loadClip("Sound/Effects/stage_clear");
    // Looped, so that silence after the release can only come from the controller stopping it and
    // not from the clip running out.
    main->audio->loop = true;
    main->audio->play();
    const std::vector<Gem*> gems = snake(3);
    swipe(gems);
    ASSERT_EQ(main->current_chain.size(), 3u);
    ASSERT_TRUE(main->mouse_down);
    const int before = globals->current_score;
    main->simulate_button_up = true;
    run.frames(1);
    EXPECT_EQ(globals->current_score - before, 600);
    EXPECT_FALSE(main->simulate_button_up);
    // The pointer is still pressed at this point; the stir alone has ended the hold.
    EXPECT_FALSE(main->mouse_down);
    EXPECT_TRUE(main->resolve_chain);
    EXPECT_FALSE(main->audio->isPlaying()) << "the controller's sound stops at the release";
    EXPECT_EQ(main->gemcount.count_3, 1);
    // Lifting the finger afterwards adds nothing.
    run.release();
    ASSERT_TRUE(run.runUntil([&] { return idle(); }, 120));
    // The chain ends a tenth of a second after the last gem's step, but that gem shatters only
    // after a quarter, so its 10 points arrive while these frames run.
    run.frames(20);
    EXPECT_EQ(globals->current_score - before, 600 + 30);
    EXPECT_EQ(main->gemcount.count_3, 1);
}

TEST_F(Chains, AReleaseWhileAChainDissolvesScoresNothingMoreAndStartsNoChain) {
    const std::vector<Gem*> gems = snake(10);
    swipe(gems);
    ASSERT_EQ(main->current_chain.size(), 10u);
    const int before = globals->current_score;
    run.release();
    run.frames(1);
    EXPECT_EQ(globals->current_score - before, 5500 + 22000);
    EXPECT_EQ(requests, std::vector<std::string>{GPGSIds::achievement_gem_master});
    const std::vector<int> counted = counters(main->gemcount);
    // A 10-chain counts as one long chain. The later tap and stir must leave this unchanged, which
    // is why it is kept for comparison at the end.
    EXPECT_EQ(counted, (std::vector<int>{0, 0, 0, 0, 0, 0, 1}));

    // A tap on a waiting gem while six are still to go.
    ASSERT_TRUE(run.runUntil([&] { return main->current_chain.size() == 6; }, 60));
    // The last gem of the chain, so it is still waiting when the tap is over.
    Gem* waiting = main->current_chain.back().get();
    const std::size_t selects = plays(kSelectClip).size();
    run.press(screen(waiting));
    run.frames(1);
    EXPECT_FALSE(main->mouse_down) << "the press starts no chain";
    run.release();
    run.frames(1);
    EXPECT_FALSE(main->mouse_down);
    EXPECT_EQ(plays(kSelectClip).size(), selects);

    // A stir while three are still to go.
    ASSERT_TRUE(run.runUntil([&] { return main->current_chain.size() == 3; }, 60));
    main->simulate_button_up = true;
    run.frames(1);
    // The stir is used up although there is nothing to release. Left set, it would end the next
    // chain the player starts.
    EXPECT_FALSE(main->simulate_button_up);
    EXPECT_FALSE(main->mouse_down);

    ASSERT_TRUE(run.runUntil([&] { return idle(); }, 120));
    run.frames(20);
    EXPECT_TRUE(main->live_gems.empty());
    EXPECT_EQ(globals->current_score - before, 5500 + 22000 + 10 * 10) << "every gem scored in one chain only";
    EXPECT_EQ(requests, std::vector<std::string>{GPGSIds::achievement_gem_master});
    EXPECT_EQ(counters(main->gemcount), counted);
    // Five sounds for ten gems: the pitch limit silences the rest, and an accepted second release
    // would have added to the count.
    EXPECT_EQ(plays(kRemoveClip).size(), 5u);

    // Idle again: the next press starts a chain.
    Gem* next = put("blue", {0, 0});
    run.frames(1);
    run.press(screen(next));
    run.frames(1);
    ASSERT_EQ(main->current_chain.size(), 1u);
    EXPECT_EQ(main->current_chain.front().get(), next);
    EXPECT_TRUE(main->mouse_down);
}

TEST_F(Chains, ASingleTouchedGemScoresNothingAndBreaksEveryCounter) {
    // Each counter that has a combo stands one short of it (3, 2, 3, 2 and 3 chains for the
    // lengths 3, 4, 6, 8 and the long ones), so a tap that counted towards any of them would also
    // show up as a bonus.
    main->gemcount = {2, 1, 0, 2, 0, 1, 2};
    main->audio->clip = engine.resources().loadClip("Sound/Effects/stage_clear");
    main->audio->loop = true;
    main->audio->play();
    Gem* g = snake(1).front();
    const int before = globals->current_score;
    const std::size_t messages = scoreMessages().size();
    run.tap(screen(g));
    EXPECT_EQ(globals->current_score, before);
    EXPECT_EQ(scoreMessages().size(), messages);
    EXPECT_EQ(counters(main->gemcount), (std::vector<int>(7, 0)));
    EXPECT_FALSE(main->audio->isPlaying());
    EXPECT_TRUE(plays(kRemoveClip).empty());
    ASSERT_TRUE(run.runUntil([&] { return main->live_gems.empty(); }, 60));
    // The tapped gem still dissolves and earns its own 10; only the chain points are withheld.
    EXPECT_EQ(globals->current_score, before + 10);
}

// ---- The swipe hint ----

TEST_F(Chains, TheSwipeHintShowsOnceTheFirstGemOfStageOneHasLanded) {
    struct Case {
        int stage;
        bool landed;
        bool toShow;
        bool shown;
    };
    // The first row meets all three conditions, and each row after it fails exactly one: not
    // landed, the wrong stage, nothing to show.
    const Case cases[] = {
        {1, true, true, true},
        {1, false, true, false},
        {2, true, true, false},
        {1, true, false, false},
    };
    // A fresh gem on the field, so the field does not count as cleared.
    put("red", {0, 0});
    GameObject& hint = main->initial_slash_gesture->gameObject();
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "stage " << c.stage << (c.landed ? ", landed" : "")
                                          << (c.toShow ? ", to show" : ""));
        hint.setActive(false);
        globals->current_stage = c.stage;
        globals->first_gem_has_hit_ground = c.landed;
        main->show_splash_gesture_icon = c.toShow;
        run.frames(1);
        EXPECT_EQ(hint.activeSelf(), c.shown);
        // Showing the hint uses up the flag, so it appears once. A row that fails on the stage or
        // the landing leaves the flag set, and the hint can still come later.
        EXPECT_EQ(main->show_splash_gesture_icon, c.toShow && !c.shown);
        // Once hidden it stays hidden.
        hint.setActive(false);
        run.frames(1);
        EXPECT_FALSE(hint.activeSelf());
    }
    globals->first_gem_has_hit_ground = false;
}

}  // namespace
