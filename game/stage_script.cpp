/*
 * Decides what a stage says and how hard it is: message text, colours, gem limit and refill pace,
 * all from the stage number, language and flags in the input. Stage 1 has its own welcome, stages
 * 2 to 20 come from a table, and other numbers go to formulas and thresholds. The result is handed
 * back by value and nothing in the game is changed here; Main::showStageMessage shows the text,
 * switches the colours on and passes the two difficulty values to the spawning code.
 */
#include "game/stage_script.h"

#include <array>

#include "platform/toolkit/number_format.h"

namespace plk {

namespace {

// Serves as a live value, so stepSpawning waits between one and two times this long after the
// initial fill.
constexpr float kNoRefill = 86400.0f;  // a day: the field is cleared from its initial fill

// The opening praises the stage just cleared and is left out when a saved game is continued, so
// the sentence has to make sense alone. Nothing is put between the two: the opening brings its own
// trailing space or line breaks.
struct Line {
    std::string_view opening, sentence;
};

// One tutorial stage: its difficulty and its text in both languages.
struct TutorialRow {
    // These words must match those in Main's kTemplateOf table; a word without a match there
    // switches on no gem and raises no error.
    std::vector<std::string_view> colours;
    int max_gems;
    float live_value;
    Line en, de;
};

const std::vector<std::string_view> kBlue = {"blue"};
const std::vector<std::string_view> kTwo = {"blue", "red"};
const std::vector<std::string_view> kThree = {"blue", "red", "green"};
const std::vector<std::string_view> kFiveEarly = {"blue", "red", "green", "yellow", "purple"};
// Has pink where kFiveEarly has yellow. Since showStageMessage only switches colours on, it does
// not take away the yellow of stages 12 to 14 when stage 15 begins.
const std::vector<std::string_view> kFive = {"blue", "green", "pink", "purple", "red"};

constexpr std::string_view kWelcomeEn =
    "Welcome!\n\nAll you have to do is touch a gem to make it disappear. Swipe adjacent gems of the same color to "
    "make larger matches and earn extra points for special combinations. If you're stuck, tap the shuffle icon - or "
    "simply shake your device - to give everything a good shaking up. Complete each level by clearing all of the "
    "gems from the screen. Do it fast enough and you'll get loads of extra points! Let's give it a try!";
constexpr std::string_view kWelcomeDe =
    "Willkommen!\n\nDeine Aufgabe ist denkbar einfach: berühre einen Edelstein um ihn einzusammeln oder wische über "
    "beieinanderliegende, gleichfarbige Steine für Bonuspunkte. Bestimmte Kombinationen werden dabei extra belohnt. "
    "Sortiere die Steine einfach neu mit einem (Mehrfach) Click auf das Shuffle Icon. Oder schüttel einfach dein "
    "Gerät hin und her! Wenn du alle Steine eines Levels eingesammelt hast so ist dieses beendet. Und je schneller "
    "du das schaffst um so mehr Punkte gibt es. Lass es uns versuchen...";

// Stage 20's sentence depends on whether there is a leader board to reach.
constexpr Line kFinalEnBoard = {
    "Perfect, now you know how to play! ",
    "From now on the difficulty level will rise after each level. Stay calm, act fast, and never stop swiping. With "
    "practice you might be able to snag a spot on the worldwide leader board! Good luck!"};
// Shares its opening with the leader board version; just the goal named at the end differs.
constexpr Line kFinalEnAlone = {
    "Perfect, now you know how to play! ",
    "From now on the difficulty level will rise after each level. Stay calm, act fast, and never stop swiping. With "
    "practice you might be able to top your personal highscore! Good luck!"};
constexpr Line kFinalDeBoard = {
    "Gratuliere! Nun weißt du genau wie Plinkora gespielt wird. ",
    "Von jetzt an wird die Schwierigkeit mit jedem Level ein wenig ansteigen. Wir werden ja sehen wie weit du kommst "
    "und mit etwas Glück wirst du die weltweite Highscore anführen!"};
constexpr Line kFinalDeAlone = {
    "Gratuliere! Nun weißt du genau wie Plinkora gespielt wird. ",
    "Von jetzt an wird die Schwierigkeit mit jedem Level ein wenig ansteigen. Wir werden ja sehen wie weit du "
    "kommst!"};

// Stages 2 to 19; stage 20 takes its text from the four lines above.
const std::array<TutorialRow, 19>& tutorialRows() {
    // Built on the first call and kept for the rest of the program, so the returned reference
    // stays valid. The position is the meaning: entry i belongs to stage i + 2, and a row inserted
    // or moved shifts the later stages. With too few rows the array would still compile, its last
    // entries having no colours and a gem limit of 0.
    static const std::array<TutorialRow, 19> rows = {{
        {kTwo, 10, kNoRefill, {"Well done! ", "Ready for the next level?"},
         {"Gut gemacht. Das war doch garnicht so schwer, oder? ", "Bist du bereit für den nächsten Level?"}},
        {kTwo, 15, kNoRefill, {"Excellent! ", "Now let's add a few more gems."},
         {"Sehr schön! ", "Lass uns ein paar weitere Steine hinzufügen."}},
        {kTwo, 15, kNoRefill, {"You've got the hang of it! ", "Give it another go."},
         {"Großartig! So wird es gemacht. ", "Und das Ganze noch einmal."}},
        {kTwo, 15, kNoRefill, {"Nice! ", "One more time!"}, {"Fein! ", "Und gleich noch einmal."}},
        {kTwo, 20, kNoRefill, {"Great! ", "Ok, now let's make things more complicated with some extra gems."},
         {"Sehr schön! ", "Lass uns noch fünf weitere Steine hinzufügen."}},
        {kTwo, 20, kNoRefill, {"Perfect! ", "Take another stab at it."}, {"Jawoll, perfekt! ", "Und noch einmal."}},
        {kTwo, 20, kNoRefill, {"Yeah, just like that! ", "One more time!"}, {"Genau so! ", "Und ein letztes Mal."}},
        {kThree, 20, kNoRefill,
         {"Superb! ", "Now let's get down to business and add another color. Don't be frightened!"},
         {"Sehr schön! ", "Nun lass uns eine weitere Farbe hinzufügen."}},
        {kThree, 20, kNoRefill,
         {"Wonderful! ",
          "Think you can do it again? Don't forget to shuffle the gems if necessary by shaking your device."},
         {"So langsam hast du den Dreh raus! ",
          "Schaffst du das noch einmal? Und vergiss nicht das Spielfeld häufig durcheinander zu wirbeln indem du dein "
          "Gerät schüttelst oder mit dem Button oben rechts!"}},
        {kThree, 20, kNoRefill, {"Very nice. ", "Can you do it a second time?"},
         {"Jawoll! ", "Schaffst du das auch ein zweites Mal?"}},
        {kFiveEarly, 30, kNoRefill,
         {"Yeah! ", "Let's crank up the challenge by adding more gems and two additional colors."},
         {"Sehr schön! ", "Lass und jetzt zwei weitere Farben und mehr Steine hinzufügen."}},
        {kFiveEarly, 30, kNoRefill, {"Perfect! ", "Ready for the next level?"},
         {"Perfekt! ", "Bist du bereit für den nächsten Level?"}},
        {kFiveEarly, 30, kNoRefill, {"Yeah, just like that! ", "One more time!"},
         {"Jawoll, perfekt! ", "Und noch einmal."}},
        {kFive, 40, kNoRefill, {"Good, good! ", "Now let's add some more gems to the mix."},
         {"Sehr schön! ", "Lass uns nun noch weitere Steine hinzufügen"}},
        {kFive, 40, kNoRefill, {"Nice! ", "Once more!"}, {"Jawoll! ", "Schaffst du das auch ein zweites Mal?"}},
        {kFive, 40, kNoRefill, {"Very nice. ", "Can you do it a third time?"},
         {"So geht das! ", "Klappt das auch ein drittes Mal?"}},
        {kFive, 40, 2.0f,
         {"Well, that was pretty easy, wasn't it? ",
          "For the next level, gems will continue filling the screen. Be quick and clear everything to win!"},
         {"Mmhh, das sah jetzt irgendwie zu einfach aus. ",
          "Es werden nun regelmäßig weitere Steine in das Spielfeld fallen. Sei schnell und säubere den Level um "
          "diesen Abschnitt zu gewinnen!"}},
        {kFive, 40, 2.0f, {"Yeah, just like that! ", "One more time!"},
         {"Großartig! So wird es gemacht. ", "Und das Ganze noch einmal."}},
        {kFive, 40, 2.0f, {}, {}},
    }};
    return rows;
}

// Stage 2 reads "Well done! Ready for the next level?" after a cleared stage, but just "Ready for
// the next level?" on continuing, when no stage has just been won. The pieces are copied into
// strings because string_view is joined to nothing by itself here, and the result owns its text.
std::string joined(const Line& line, bool is_continue) {
    return is_continue ? std::string(line.sentence) : std::string(line.opening) + std::string(line.sentence);
}

StageScript laterStage(const StageScriptInput& in, bool german) {
    StageScript s;
    // The score text is filled in by the caller for quick games alone. This branch ignores
    // is_continue, and a quick game on stages 1 to 20 does not get here, as stageScript picks by
    // stage number first.
    if (in.quick_game)
        s.text = std::string(german ? "Geschafft!\n\nDeine Punktzahl: " : "Stage cleared!\n\nYour score: ") +
                 in.score_text;
    else
        s.text = joined(german ? Line{"Geschafft!\n\n", "Bist du bereit für die nächste Herausforderung?"}
                               : Line{"Stage cleared!\n\nGreat! ", "Ready for the next challenge?"},
                        in.is_continue);
    // A copy, so the colours added below do not end up in the shared list.
    s.colours = kFive;
    // Both tests can hold: stage 49 has five colours, stage 50 six with yellow, and stage 101
    // seven with orange as well.
    if (in.stage >= 50) s.colours.push_back("yellow");
    if (in.stage >= 101) s.colours.push_back("orange");
    // Each bound includes its stage and the first match wins: 29 gives 40, 30 gives 45, 49 gives
    // 50, 69 gives 55 and 70 onwards gives 60.
    s.max_gems = in.stage <= 29 ? 40 : in.stage <= 39 ? 45 : in.stage <= 49 ? 50 : in.stage <= 69 ? 55 : 60;
    s.live_value = laterStageRefillScale(in.stage);
    return s;
}

}  // namespace

// Falls by 0.0075 a stage from 2: stage 100 gives 1.25, which stepSpawning turns into waits of
// 1.25 to 2.5 seconds. Stage 266 is the last above zero, at about 0.005. Without the floor, stage
// 300 would give -0.25 and the spawner would draw between -25 and -50, with its bounds reversed.
float laterStageRefillScale(int stage) {
    const float scaled = static_cast<float>(stage) * -0.0075f;
    const float v = scaled + 2.0f;
    return v < 0.0f ? 0.0f : v;
}

StageScript stageScript(const StageScriptInput& in) {
    // Any language other than "DE" gets the English text.
    const bool german = in.language == "DE";
    // Also guards the table lookup below: past this line and the stage 1 branch, stage - 2 lies
    // between 0 and 18.
    if (in.stage < 1 || in.stage > 20) return laterStage(in, german);
    StageScript s;
    if (in.stage == 1) {
        s.text = german ? kWelcomeDe : kWelcomeEn;
        // Tells showStageMessage to use the scrolling panel, except on a tablet, and to arm the
        // swipe hint. The welcome is one piece without an opening, so is_continue does not alter
        // it.
        s.welcome = true;
        s.colours = kBlue;
        s.max_gems = 10;
        s.live_value = kNoRefill;
        return s;
    }
    const TutorialRow& row = tutorialRows()[static_cast<std::size_t>(in.stage - 2)];
    // A copy, so stage 20 can swap in its final text without touching the shared table. Its own
    // row there has empty lines and supplies just the difficulty.
    Line line = german ? row.de : row.en;
    if (in.stage == 20)
        line = german ? (in.leaderboards_available ? kFinalDeBoard : kFinalDeAlone)
                      : (in.leaderboards_available ? kFinalEnBoard : kFinalEnAlone);
    s.text = joined(line, in.is_continue);
    s.colours = row.colours;
    s.max_gems = row.max_gems;
    s.live_value = row.live_value;
    return s;
}

// Kept apart from stageScript, which has no engine to format with; showStageMessage calls this
// first and passes the result in as score_text.
std::string closingScoreText(Engine& engine, int score) {
    return score == 0 ? std::string("0") : ui::formatGrouped(engine, score);
}

}  // namespace plk
