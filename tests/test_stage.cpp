// Stage set-up on the real scene: the tutorial's twenty rows and the later-stage
// rule with their texts in both languages, with and without the praise opening,
// the colours that stay in play within one game, the pool, the music and the
// message window's labels.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "game/main.h"
#include "game/stage_script.h"
#include "platform/audio.h"
#include "platform/engine.h"
#include "platform/recording_audio.h"
#include "platform/headless/runner.h"
#include "platform/toolkit/number_format.h"
#include "platform/toolkit/label.h"
#include "platform/toolkit/panel.h"
#include "scene/game_scene.h"
#include "state/global_objects.h"
#include "tests/game_engine_config.h"

using namespace plk;

namespace {

// Which leaderboard setting a row is played with. The loop switches leaderboards_available on for
// Yes alone, so an Any row runs with it off, just as a No row does.
enum class Board { Any, Yes, No };

// A message in two halves. The opening carries its own trailing space or line breaks, because
// expectedText joins the halves without a separator.
struct Text {
    const char* opening;
    const char* sentence;
};
// One message with both languages. Stage 20 has two rows, one for each leaderboard setting; stage
// 1 has none, since its welcome cannot be split into opening and sentence and has a test of its
// own.
struct TutorialText {
    int stage;
    Board board;  // stage 20's sentence depends on the game service
    Text en, de;
};

// Typed from the tutorial's text tables.
const TutorialText kTutorialTexts[] = {
    {2, Board::Any, {"Well done! ", "Ready for the next level?"},
     {"Gut gemacht. Das war doch garnicht so schwer, oder? ", "Bist du bereit für den nächsten Level?"}},
    {3, Board::Any, {"Excellent! ", "Now let's add a few more gems."},
     {"Sehr schön! ", "Lass uns ein paar weitere Steine hinzufügen."}},
    {4, Board::Any, {"You've got the hang of it! ", "Give it another go."},
     {"Großartig! So wird es gemacht. ", "Und das Ganze noch einmal."}},
    {5, Board::Any, {"Nice! ", "One more time!"},
     {"Fein! ", "Und gleich noch einmal."}},
    {6, Board::Any, {"Great! ", "Ok, now let's make things more complicated with some extra gems."},
     {"Sehr schön! ", "Lass uns noch fünf weitere Steine hinzufügen."}},
    {7, Board::Any, {"Perfect! ", "Take another stab at it."},
     {"Jawoll, perfekt! ", "Und noch einmal."}},
    {8, Board::Any, {"Yeah, just like that! ", "One more time!"},
     {"Genau so! ", "Und ein letztes Mal."}},
    {9, Board::Any, {"Superb! ", "Now let's get down to business and add another color. Don't be frightened!"},
     {"Sehr schön! ", "Nun lass uns eine weitere Farbe hinzufügen."}},
    {10, Board::Any, {"Wonderful! ", "Think you can do it again? Don't forget to shuffle the gems if necessary by shaking your device."},
     {"So langsam hast du den Dreh raus! ", "Schaffst du das noch einmal? Und vergiss nicht das Spielfeld häufig durcheinander zu wirbeln indem du dein Gerät schüttelst oder mit dem Button oben rechts!"}},
    {11, Board::Any, {"Very nice. ", "Can you do it a second time?"},
     {"Jawoll! ", "Schaffst du das auch ein zweites Mal?"}},
    {12, Board::Any, {"Yeah! ", "Let's crank up the challenge by adding more gems and two additional colors."},
     {"Sehr schön! ", "Lass und jetzt zwei weitere Farben und mehr Steine hinzufügen."}},
    {13, Board::Any, {"Perfect! ", "Ready for the next level?"},
     {"Perfekt! ", "Bist du bereit für den nächsten Level?"}},
    {14, Board::Any, {"Yeah, just like that! ", "One more time!"},
     {"Jawoll, perfekt! ", "Und noch einmal."}},
    {15, Board::Any, {"Good, good! ", "Now let's add some more gems to the mix."},
     {"Sehr schön! ", "Lass uns nun noch weitere Steine hinzufügen"}},
    {16, Board::Any, {"Nice! ", "Once more!"},
     {"Jawoll! ", "Schaffst du das auch ein zweites Mal?"}},
    {17, Board::Any, {"Very nice. ", "Can you do it a third time?"},
     {"So geht das! ", "Klappt das auch ein drittes Mal?"}},
    {18, Board::Any, {"Well, that was pretty easy, wasn't it? ", "For the next level, gems will continue filling the screen. Be quick and clear everything to win!"},
     {"Mmhh, das sah jetzt irgendwie zu einfach aus. ", "Es werden nun regelmäßig weitere Steine in das Spielfeld fallen. Sei schnell und säubere den Level um diesen Abschnitt zu gewinnen!"}},
    {19, Board::Any, {"Yeah, just like that! ", "One more time!"},
     {"Großartig! So wird es gemacht. ", "Und das Ganze noch einmal."}},
    {20, Board::Yes, {"Perfect, now you know how to play! ", "From now on the difficulty level will rise after each level. Stay calm, act fast, and never stop swiping. With practice you might be able to snag a spot on the worldwide leader board! Good luck!"},
     {"Gratuliere! Nun weißt du genau wie Plinkora gespielt wird. ", "Von jetzt an wird die Schwierigkeit mit jedem Level ein wenig ansteigen. Wir werden ja sehen wie weit du kommst und mit etwas Glück wirst du die weltweite Highscore anführen!"}},
    {20, Board::No, {"Perfect, now you know how to play! ", "From now on the difficulty level will rise after each level. Stay calm, act fast, and never stop swiping. With practice you might be able to top your personal highscore! Good luck!"},
     {"Gratuliere! Nun weißt du genau wie Plinkora gespielt wird. ", "Von jetzt an wird die Schwierigkeit mit jedem Level ein wenig ansteigen. Wir werden ja sehen wie weit du kommst!"}},
};

// A run of stages, both ends included, that share one set-up. Stage 13 falls in the row from 12 to
// 14, so it expects five colours and 30 gems.
struct Difficulty {
    int from, to;
    // The order is free here, since the tests turn the list into a set before comparing.
    std::vector<std::string> colours;
    int max_gems;
    float live_value;
};
const std::vector<std::string> kFive = {"blue", "green", "pink", "purple", "red"};
// The rows must cover 1 to 20 without a gap, as a stage left out would simply not be tested.
// Yellow is in play from 12 to 14 and then gives way to pink, which the test on earlier colours
// builds on.
const Difficulty kTutorialDifficulty[] = {
    {1, 1, {"blue"}, 10, 86400.0f},
    {2, 2, {"blue", "red"}, 10, 86400.0f},
    {3, 5, {"blue", "red"}, 15, 86400.0f},
    {6, 8, {"blue", "red"}, 20, 86400.0f},
    {9, 11, {"blue", "red", "green"}, 20, 86400.0f},
    {12, 14, {"blue", "red", "green", "yellow", "purple"}, 30, 86400.0f},
    {15, 17, kFive, 40, 86400.0f},
    {18, 20, kFive, 40, 2.0f},
};

// Adjacent literals are joined with nothing between them, so each piece has to end in its own
// space. The test compares the whole string exactly, and a lost space would fail it.
constexpr const char* kWelcomeEn =
    "Welcome!\n\nAll you have to do is touch a gem to make it disappear. Swipe adjacent gems of the same color to "
    "make larger matches and earn extra points for special combinations. If you're stuck, tap the shuffle icon - or "
    "simply shake your device - to give everything a good shaking up. Complete each level by clearing all of the "
    "gems from the screen. Do it fast enough and you'll get loads of extra points! Let's give it a try!";
constexpr const char* kWelcomeDe =
    "Willkommen!\n\nDeine Aufgabe ist denkbar einfach: berühre einen Edelstein um ihn einzusammeln oder wische über "
    "beieinanderliegende, gleichfarbige Steine für Bonuspunkte. Bestimmte Kombinationen werden dabei extra belohnt. "
    "Sortiere die Steine einfach neu mit einem (Mehrfach) Click auf das Shuffle Icon. Oder schüttel einfach dein "
    "Gerät hin und her! Wenn du alle Steine eines Levels eingesammelt hast so ist dieses beendet. Und je schneller "
    "du das schaffst um so mehr Punkte gibt es. Lass es uns versuchen...";

// The game's scene after its first frame, in the main menu.
struct StageSetUp : ::testing::Test {
    // Must stay above the runner, which is built from it: members are constructed in the order of
    // declaration and destroyed in reverse.
    Engine engine{test::withGameAssets()};
    HeadlessRunner run{engine};
    Main* main = nullptr;
    GlobalObjects* globals = nullptr;

    // The number locale is fixed to English, so scores come out with commas whatever language a
    // test picks. The globals are fetched after the first frame, when the scene is already in the
    // menu.
    void SetUp() override {
        ui::setNumberLocale(engine, ui::NumberLocale::English);
        main = buildGameScene(engine, {}).main;
        run.frames(1);
        globals = findOrCreateGlobalObjects(engine);
    }

    // A fresh game from the menu at `stage`, set up with its message.
    void fromMenu(int stage, const char* language, bool is_continue) {
        // Passing through the menu is what makes the game fresh: colours of earlier stages stay in
        // play until then, so a loop over many stages would otherwise pile them up.
        main->StartMainMenu();
        globals->current_stage = stage;
        globals->current_language = language;
        // NewGame leaves the stage as it is while a message is showing, so the flag left by the
        // previous set-up has to go first.
        globals->messagebox_active = false;
        // The second argument asks for the stage's message, the third drops its praise opening.
        // The first is false throughout these tests.
        main->NewGame(false, true, is_continue);
    }
    // The stage's message confirmed: the field set up again without one.
    void confirm() {
        // Clears by hand the message flag, the pause and the play clock before the field is set up
        // again, so that the next NewGame with a message is not held back by this one.
        globals->messagebox_active = false;
        globals->pause = false;
        globals->level_playing_timer = 0.0f;
        main->NewGame(false, false, false);
    }
    // Takes the first object of that name. The colour must be one the scene has, since front() on
    // an empty result is undefined.
    GameObject* templ(const std::string& colour) { return engine.findAll("gem " + colour).front(); }
    // A colour counts as in play when its template object is active. The result is a sorted set,
    // so it can be compared with a table row in whatever order that row was typed.
    std::set<std::string> coloursInPlay() {
        std::set<std::string> out;
        for (const char* c : {"red", "blue", "green", "orange", "pink", "yellow", "purple"})
            if (templ(c)->activeSelf()) out.insert(c);
        return out;
    }
    std::vector<std::string> poolNames() {
        std::vector<std::string> out;
        // An empty pool entry becomes a readable "(gone)" in the failure output instead of a null
        // access.
        for (auto& o : main->gem_pool) out.push_back(o ? o->name() : "(gone)");
        return out;
    }
    std::string staticText() { return main->messagebox_static_label->text; }
    // True when the scrolling panel is up and the static label is not. A false result alone would
    // also cover both or neither showing, which is why the callers compare the text as well.
    bool scrolling() {
        return main->messagebox_scrollable_panel->gameObject().activeSelf() &&
               !main->messagebox_static_label->gameObject().activeSelf();
    }
};

std::string expectedText(const Text& t, bool is_continue) {
    return is_continue ? std::string(t.sentence) : std::string(t.opening) + t.sentence;
}

TEST_F(StageSetUp, TutorialTextsInBothLanguagesWithAndWithoutTheOpening) {
    // All the set-ups run one after another in the same scene, so each also checks that nothing of
    // the previous message is left over.
    for (const TutorialText& row : kTutorialTexts)
        for (bool german : {false, true})
            for (bool is_continue : {false, true}) {
                SCOPED_TRACE("stage " + std::to_string(row.stage) + (german ? " DE" : " EN") +
                             (is_continue ? " continued" : ""));
                // Has to be set before fromMenu, because the text is put together during that
                // call.
                globals->leaderboards_available = row.board == Board::Yes;
                fromMenu(row.stage, german ? "DE" : "EN", is_continue);
                // For stage 3 in English this is "Excellent! Now let's add a few more gems.", and
                // when continued just "Now let's add a few more gems."
                EXPECT_EQ(staticText(), expectedText(german ? row.de : row.en, is_continue));
                EXPECT_FALSE(scrolling());
                EXPECT_TRUE(globals->pause && globals->messagebox_active) << "play waits for the OK";
                // The gesture icon belongs to the welcome of stage 1, so it must be off for the
                // stages in this table.
                EXPECT_FALSE(main->show_splash_gesture_icon);
            }
}

// Each stage is set up both as a new and as a continued game and must give the same difficulty:
// the continue flag may change the text, not the field.
TEST_F(StageSetUp, TutorialRowsSetColoursFillAndRefillScale) {
    for (const Difficulty& d : kTutorialDifficulty)
        for (int stage = d.from; stage <= d.to; ++stage)
            for (bool is_continue : {false, true}) {
                SCOPED_TRACE("stage " + std::to_string(stage) + (is_continue ? " continued" : ""));
                fromMenu(stage, "EN", is_continue);
                EXPECT_EQ(coloursInPlay(), std::set<std::string>(d.colours.begin(), d.colours.end()));
                EXPECT_EQ(main->max_gems, d.max_gems);
                // Compared exactly, which is fine here because 86400 and 2 have exact float
                // values.
                EXPECT_EQ(main->timer_spawn_accelerator_live_value, d.live_value);
                // The pool holds the colours in play in the pool's own order.
                std::vector<std::string> pool;
                // Walks the colours in pool order and keeps the active ones. At stage 9 that gives
                // red, blue, green, although the table row lists blue first.
                for (const char* c : {"red", "blue", "green", "orange", "pink", "yellow", "purple"})
                    if (coloursInPlay().count(c)) pool.push_back(std::string("gem ") + c);
                EXPECT_EQ(poolNames(), pool);
                // Every stage starts filling at once at the fast pace.
                EXPECT_TRUE(main->spawn && main->initial_spawn);
                EXPECT_EQ(main->timer_spawn, 0.0f);
                // The stage's own number is kept apart in the live value, so the accelerator reads
                // 0.025 at stage 1 and at stage 20 alike.
                EXPECT_EQ(main->timer_spawn_accelerator, 0.025f);
            }
}

TEST_F(StageSetUp, StageOneWelcomesOnTheScrollingLabelExceptOnATablet) {
    struct Case {
        const char* language;
        bool ipad;
    };
    for (const Case c : {Case{"EN", false}, Case{"DE", false}, Case{"EN", true}, Case{"DE", true}})
        for (bool is_continue : {false, true}) {
            SCOPED_TRACE(std::string(c.language) + (c.ipad ? " tablet" : "") + (is_continue ? " continued" : ""));
            // Decides which label gets the text, so it is set before the message is built.
            globals->is_ipad = c.ipad;
            // A marker in both labels, so that the one not chosen can be shown to have been left
            // alone rather than filled as well.
            main->messagebox_static_label->text = main->messagebox_scrollable_label->text = "(before)";
            fromMenu(1, c.language, is_continue);
            // The std::string on the right makes this a comparison of the characters; two const
            // char pointers would compare addresses.
            const std::string welcome = c.language == std::string("DE") ? kWelcomeDe : kWelcomeEn;
            EXPECT_EQ(scrolling(), !c.ipad);
            EXPECT_EQ((c.ipad ? main->messagebox_static_label : main->messagebox_scrollable_label)->text, welcome)
                << "no opening and no continue rule";
            EXPECT_EQ((c.ipad ? main->messagebox_scrollable_label : main->messagebox_static_label)->text, "(before)");
            EXPECT_TRUE(main->show_splash_gesture_icon);
        }
}

// The later-stage rule at the stages where something changes.
struct LaterStage {
    // The stage played. The table pairs stages on either side of a change, such as 29 and 30,
    // where the limit goes from 40 to 45 gems.
    int stage;
    std::vector<std::string> colours;  // from the menu: no colour of an earlier stage
    int max_gems;
    float live_value;
};
const std::vector<std::string> kSix = {"blue", "green", "pink", "purple", "red", "yellow"};
const std::vector<std::string> kSeven = {"blue", "green", "pink", "purple", "red", "yellow", "orange"};
// The refill value is 2 minus 0.0075 for each stage: stage 21 gives 2 - 0.1575 = 1.8425. The sixth
// colour arrives at 50 and the seventh at 101. At 267 the sum would be 2 - 2.0025, below zero, so
// 0 is expected from there on.
const LaterStage kLaterStages[] = {
    {21, kFive, 40, 1.8425f},   {29, kFive, 40, 1.7825f},   {30, kFive, 45, 1.775f},
    {49, kFive, 50, 1.6325f},   {50, kSix, 55, 1.625f},     {70, kSix, 60, 1.475f},
    {100, kSix, 60, 1.25f},     {101, kSeven, 60, 1.2425f}, {102, kSeven, 60, 1.235f},
    {266, kSeven, 60, 0.005f},  {267, kSeven, 60, 0.0f},    {1000, kSeven, 60, 0.0f},
};

TEST_F(StageSetUp, LaterStagesInBothLanguagesWithAndWithoutTheOpening) {
    for (const LaterStage& s : kLaterStages)
        for (bool german : {false, true})
            for (bool is_continue : {false, true}) {
                SCOPED_TRACE("stage " + std::to_string(s.stage) + (german ? " DE" : " EN") +
                             (is_continue ? " continued" : ""));
                fromMenu(s.stage, german ? "DE" : "EN", is_continue);
                // From stage 21 on one text serves every stage in the table, so it is built here
                // instead of being a column.
                const Text t = german ? Text{"Geschafft!\n\n", "Bist du bereit für die nächste Herausforderung?"}
                                      : Text{"Stage cleared!\n\nGreat! ", "Ready for the next challenge?"};
                EXPECT_EQ(staticText(), expectedText(t, is_continue));
                EXPECT_EQ(coloursInPlay(), std::set<std::string>(s.colours.begin(), s.colours.end()));
                EXPECT_EQ(main->max_gems, s.max_gems);
                // The table holds rounded decimals while the game computes in float, so a small
                // tolerance is needed. The exact arithmetic is checked in the next test.
                EXPECT_NEAR(main->timer_spawn_accelerator_live_value, s.live_value, 1e-5f);
                // The tolerance above would let a tiny negative value pass at stages 267 and 1000,
                // so the lower bound is checked separately.
                EXPECT_GE(main->timer_spawn_accelerator_live_value, 0.0f);
            }
}

TEST(LaterStageRefillScale, IsComputedInSinglePrecisionAndNeverBelowZero) {
    // The stage as a float times -0.0075, then 2 added, each rounded to float.
    for (int stage : {21, 100, 101, 200, 265, 266}) {
        // The product is stored in a float of its own so that it is rounded before 2 is added. The
        // comparison is exact, and a sum in higher precision could differ in the last bit.
        const float scaled = float(stage) * -0.0075f;
        EXPECT_EQ(laterStageRefillScale(stage), scaled + 2.0f) << stage;
    }
    EXPECT_EQ(laterStageRefillScale(100), 1.25f);
    // The last stage with something left: 266 times 0.0075 is 1.995, which leaves about 0.005. One
    // stage later the sum turns negative and is cut to 0.
    EXPECT_GT(laterStageRefillScale(266), 0.0f);
    for (int stage : {267, 268, 400, 100000}) EXPECT_EQ(laterStageRefillScale(stage), 0.0f) << stage;
}

TEST_F(StageSetUp, AQuickGamesClosingMessageShowsItsScore) {
    struct Case {
        int score;
        const char* en;
        const char* de;
    };
    // The score is written with at least two digits, so 5 becomes "05", yet 0 stays a single "0".
    // The German text uses commas too, since the number locale stays English.
    const Case cases[] = {
        {0, "Stage cleared!\n\nYour score: 0", "Geschafft!\n\nDeine Punktzahl: 0"},
        {5, "Stage cleared!\n\nYour score: 05", "Geschafft!\n\nDeine Punktzahl: 05"},
        {1234567, "Stage cleared!\n\nYour score: 1,234,567", "Geschafft!\n\nDeine Punktzahl: 1,234,567"},
    };
    for (const Case& c : cases)
        for (bool german : {false, true})
            for (bool is_continue : {false, true}) {
                SCOPED_TRACE(std::to_string(c.score) + (german ? " DE" : " EN") + (is_continue ? " continued" : ""));
                fromMenu(102, german ? "DE" : "EN", is_continue);
                // Set after fromMenu, so that whatever the way through the menu does to the flag
                // or the score cannot affect the case.
                globals->quick_game = true;
                globals->current_score = c.score;
                // fromMenu has just left its message showing, and NewGame would keep that text
                // instead of writing the score.
                globals->messagebox_active = false;
                main->NewGame(false, true, is_continue);
                EXPECT_EQ(staticText(), german ? c.de : c.en) << "no continue rule here";
            }
}

TEST_F(StageSetUp, ColoursOfEarlierStagesStayInPlayWithinOneGame) {
    // Played through from stage 12: yellow stays in play, so stage 15 has six colours.
    fromMenu(12, "EN", false);
    for (int stage = 13; stage <= 15; ++stage) {
        // Without confirming, the following NewGame would find the old message and keep the set-up
        // of stage 12. No step here goes through the menu, which would drop the colours.
        confirm();
        globals->current_stage = stage;
        main->NewGame(false, true, false);
    }
    // Yellow comes from stages 12 to 14 and pink from stage 15; together with blue, red, green and
    // purple that makes six.
    const std::set<std::string> six = {"blue", "green", "pink", "purple", "red", "yellow"};
    EXPECT_EQ(coloursInPlay(), six);
    EXPECT_EQ(poolNames(), (std::vector<std::string>{"gem red", "gem blue", "gem green", "gem pink", "gem yellow",
                                                     "gem purple"}));
    // The same stage continued from the menu has only its own five.
    globals->messagebox_active = false;
    main->StartMainMenu();
    // Written after the return to the menu, right before ContinueGame picks the stage and score up
    // again.
    globals->saveCurrentStage(15);
    globals->saveScore(0);
    main->ContinueGame();
    EXPECT_EQ(coloursInPlay(), std::set<std::string>(kFive.begin(), kFive.end()));
    EXPECT_EQ(poolNames(), (std::vector<std::string>{"gem red", "gem blue", "gem green", "gem pink", "gem purple"}));
}

TEST_F(StageSetUp, ContinueStartsTheSavedStageWithoutTheOpening) {
    struct Case {
        int stage, score;
        const char* text;
        std::set<std::string> colours;
        int max_gems;
        float live_value;
    };
    // The row for stage 33 follows the later-stage rule: 33 times 0.0075 is 0.2475, which leaves
    // 1.7525.
    const Case cases[] = {
        {7, 12345, "Take another stab at it.", {"blue", "red"}, 20, 86400.0f},
        {15, 400, "Now let's add some more gems to the mix.", {"blue", "green", "pink", "purple", "red"}, 40, 86400.0f},
        {33, 999999, "Ready for the next challenge?", {"blue", "green", "pink", "purple", "red"}, 45, 1.7525f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stage);
        // A game that has had more colours in play goes back to the menu first.
        fromMenu(101, "EN", false);
        globals->messagebox_active = false;
        main->StartMainMenu();
        globals->saveCurrentStage(c.stage);
        globals->saveScore(c.score);
        main->ContinueGame();
        EXPECT_EQ(globals->current_stage, c.stage);
        EXPECT_EQ(globals->current_score, c.score);
        // The saved score also becomes the score the stage began with, the value a restart goes
        // back to.
        EXPECT_EQ(globals->initial_score, c.score);
        EXPECT_EQ(staticText(), c.text);
        EXPECT_EQ(coloursInPlay(), c.colours);
        EXPECT_EQ(main->max_gems, c.max_gems);
        EXPECT_NEAR(main->timer_spawn_accelerator_live_value, c.live_value, 1e-5f);
    }
}

TEST_F(StageSetUp, AMessageStillShowingKeepsItsStageAsItIs) {
    fromMenu(12, "EN", false);
    const std::string text = staticText();
    // Only the stage number moves while the message of stage 12 stays up. Stage 70 would bring 60
    // gems, six colours and another text, so a set-up that went ahead would show.
    globals->current_stage = 70;
    main->NewGame(false, true, false);
    EXPECT_EQ(staticText(), text);
    EXPECT_EQ(main->max_gems, 30);
    EXPECT_EQ(main->timer_spawn_accelerator_live_value, 86400.0f);
    // Pink is in play at stage 70 but not at 12, so it would give away a set-up that was carried
    // out in part.
    EXPECT_EQ(coloursInPlay().count("pink"), 0u);
    // Confirming keeps the difficulty the message set, and starts play.
    confirm();
    EXPECT_FALSE(globals->pause);
    // The current stage still reads 70 here, but the set-up without a message does not work the
    // difficulty out again.
    EXPECT_EQ(main->max_gems, 30);
}

TEST_F(StageSetUp, TheFieldStartsAfreshWithTheScoreItBeganWith) {
    fromMenu(3, "EN", false);
    // The fields are first given values as if from the middle of a stage, each different from what
    // the set-up should leave, so that every check below proves a write.
    globals->current_score = 4200;
    globals->level_score = 900;
    globals->first_gem_has_hit_ground = true;
    main->timer_spawn = 55.0f;
    main->timer_spawn_accelerator = 86400.0f;
    main->initial_spawn = false;
    confirm();
    // The score so far is taken over as the starting score, while the stage's own 900 is dropped
    // and not added to it.
    EXPECT_EQ(globals->initial_score, 4200);
    EXPECT_EQ(globals->current_score, 4200);
    EXPECT_EQ(globals->level_score, 0);
    EXPECT_FALSE(globals->first_gem_has_hit_ground);
    EXPECT_FALSE(globals->main_menu);
    EXPECT_TRUE(main->spawn && main->initial_spawn);
    EXPECT_EQ(main->timer_spawn, 0.0f);
    EXPECT_EQ(main->timer_spawn_accelerator, 0.025f);
}

TEST_F(StageSetUp, TheInGameMusicRunsOnFromStageToStageAndTheMenuMusicStops) {
    AudioSource* menu = engine.find("menu")->getComponent<AudioSource>();
    AudioSource* ingame = engine.find("ingame")->getComponent<AudioSource>();
    ASSERT_TRUE(menu->isPlaying());
    // Set before the game starts, so that the in-game source can be checked to take up the stored
    // music volume.
    globals->music_volume = 0.4f;
    fromMenu(2, "EN", false);
    run.frames(1);
    EXPECT_FALSE(menu->isPlaying());
    EXPECT_TRUE(ingame->isPlaying());
    EXPECT_FLOAT_EQ(ingame->volume(), 0.4f);
    auto ingamePlays = [&] {
        int n = 0;
        // Counts the recorded starts of the in-game source. The cast to a reference throws if the
        // engine runs on another audio device, so a wrong set-up cannot pass as zero plays.
        for (auto& p : dynamic_cast<RecordingAudioDevice&>(engine.audio()).plays())
            if (p.source == "ingame") ++n;
        return n;
    };
    // The baseline for the loop below: if a later stage started the music again, the count would
    // rise although isPlaying() looked the same.
    const int started = ingamePlays();
    EXPECT_GE(started, 1);
    for (int stage = 3; stage <= 5; ++stage) {
        confirm();
        run.frames(2);
        globals->current_stage = stage;
        main->NewGame(false, true, false);
        run.frames(2);
    }
    EXPECT_EQ(ingamePlays(), started) << "not restarted while it plays";
    EXPECT_TRUE(ingame->isPlaying());
}

}  // namespace
