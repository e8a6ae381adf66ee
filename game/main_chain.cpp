#include "game/main.h"

#include <algorithm>
#include <array>
#include <string>

#include "platform/input.h"
#include "platform/scene.h"
#include "platform/toolkit/label.h"
#include "platform/toolkit/number_format.h"
#include "platform/toolkit/widget.h"
#include "platform/toolkit/texture.h"
#include "state/global_objects.h"
#include "state/gpgs_ids.h"
#include "state/saturating.h"

namespace plk {

namespace {

constexpr float kDissolveInterval = 0.1f;   // between two gems of a released chain
constexpr float kShatterDelay = 0.25f;      // from a gem's dissolve step to its shatter
constexpr float kLoudestRemoval = 3.0f;     // removal sounds stop above this pitch
constexpr float kPitchStep = 0.5f;
constexpr float kAnchorLifetime = 5.0f;

// The seven colour words, one tally each while a chain is scored.
constexpr std::array<const char*, 7> kColours = {"green", "yellow", "pink", "red", "orange", "blue", "purple"};

// A bonus: its achievement, its multiple of the chain points, and its two texts
// (the English one gets the figure appended).
struct Award {
    const std::string& achievement;
    int multiple;
    const char* text_en;
    const char* text_de;
};

// The ladder: one row per length, each tested on its own.
struct LadderRow {
    int length;
    Award award;
};
const LadderRow kLadder[] = {
    {9, {GPGSIds::achievement_gem_warrior, 3, "9 IN A ROW!\n+", "9 auf einen Streich!"}},
    {10, {GPGSIds::achievement_gem_master, 4, "10 IN A ROW!\n+", "10 auf einen Streich!"}},
    {11, {GPGSIds::achievement_gem_hero, 5, "11 IN A ROW!\n+", "11 auf einen Streich!"}},
    {12, {GPGSIds::achievement_gem_boss, 6, "12 IN A ROW!\n+", "12 auf einen Streich!"}},
    {13, {GPGSIds::achievement_gem_fan, 7, "13 IN A ROW!\n+", "13 auf einen Streich!"}},
    {14, {GPGSIds::achievement_gem_champion, 8, "14 IN A ROW!\n+", "14 auf einen Streich!"}},
    {20, {GPGSIds::achievement_gem_dominator, 12, "20 IN A ROW!\n+", "20 auf einen Streich!"}},
    {30, {GPGSIds::achievement_gem_emperor, 15, "30 IN A ROW!\n+", "30 auf einen Streich!"}},
};

// A combo: chains of one length counted towards a combo, in the order they are
// tested. When one fires it zeroes every other counter and the tallies, so no
// later combo fires for the same chain.
struct ComboRule {
    int length;  // 0: the long chains, 7 or more and not 8
    std::int32_t Main::GemCount::*counter;
    int reach;
    Award combo;
    const Award* short_of_combo;  // what a chain earns while the combo is not yet reached
};
const Award kEightInARow = {GPGSIds::achievement_gem_specialist, 4, "8 IN A ROW!\n+", "8 auf einen Streich!"};
const ComboRule kCombos[] = {
    {0, &Main::GemCount::count_many, 3,
     {GPGSIds::achievement_architect_of_gemstruction, 10, "a lot of gems X 3 combo\n+", "Eine Menge Steine X3"},
     nullptr},
    {3, &Main::GemCount::count_3, 3,
     {GPGSIds::achievement_superb_strategist, 3, "3 in a row X3 combo\n+", "3 auf einen Streich X3"}, nullptr},
    {4, &Main::GemCount::count_4, 2,
     {GPGSIds::achievement_clever_planner, 4, "4 in a row X2 combo\n+", "4 auf einen Streich X2"}, nullptr},
    {6, &Main::GemCount::count_6, 3,
     {GPGSIds::achievement_tremendous_tactician, 6, "6 in a row X3 combo\n+", "6 auf einen Streich X3"}, nullptr},
    {8, &Main::GemCount::count_8, 2,
     {GPGSIds::achievement_amazing_organizer, 8, "8 in a row X2 combo\n+", "8 auf einen Streich X2"},
     &kEightInARow},
};

using Tallies = std::array<int, kColours.size()>;

bool someTally(const Tallies& t, int length) {
    if (length == 0) return std::any_of(t.begin(), t.end(), [](int v) { return v >= 7 && v != 8; });
    return std::find(t.begin(), t.end(), length) != t.end();
}

// Every counter but `keep` back to 0.
void zeroOthers(Main::GemCount& count, std::int32_t Main::GemCount::*keep) {
    const std::int32_t kept = count.*keep;
    count = Main::GemCount{};
    count.*keep = kept;
}

}  // namespace

void Main::stepSwipeHint() {
    if (globals->current_stage != 1 || !globals->first_gem_has_hit_ground || !show_splash_gesture_icon) return;
    show_splash_gesture_icon = false;
    if (initial_slash_gesture) initial_slash_gesture->gameObject().setActive(true);
}

void Main::stepRelease() {
    if (!input().pointerWentUp() && !simulate_button_up) return;
    simulate_button_up = false;
    mouse_down = false;
    // A chain that is already dissolving was scored at its own release: its
    // waiting gems must not be scored again.
    if (!chain_in_progress || resolve_chain) return;
    resolve_chain = true;
    if (audio) audio->stop();
    // A gem destroyed while the chain was built has left it.
    std::erase(current_chain, Ref<Gem>());
    if (current_chain.size() == 1) resetGemCount();
    else if (current_chain.size() >= 2) scoreChain();
}

void Main::scoreChain() {
    const Scene objects = scene();
    const int n = static_cast<int>(current_chain.size());
    int points = 0;
    Tallies tallies{};
    for (int k = 0; k < n; ++k) {
        addSaturating(points, 100 * std::int64_t(k + 1));
        const std::string& colour = current_chain[k]->color;
        for (std::size_t c = 0; c < kColours.size(); ++c)
            if (colour == kColours[c]) ++tallies[c];
    }
    addSaturating(globals->current_score, points);
    addSaturating(globals->level_score, points);

    // The floating score, pinned to the chain's middle gem.
    GameObject* anchor = nullptr;
    if (bonus_message_anchor) {
        anchor = objects.clone(*bonus_message_anchor);
        anchor->setPosition(current_chain[n / 2]->gameObject().position());
    }
    if (bonus_message_base) {
        GameObject* score = objects.clone(bonus_message_base->gameObject());
        auto* label = score->getComponent<ui::Label>();
        label->setAnchorTarget(anchor);
        label->text = "+" + ui::formatGrouped(engine(), points);
        score->setLocalRotation(Quat(0.0f, 0.0f, 1.0f, 0.0f));  // half a turn about y
        score->setActive(true);
    }

    const auto award = [&](const Award& a) {
        globals->unlockAchievement(std::string(GPGSIds::gameCenterId(a.achievement)), a.achievement);
        const int bonus = saturatingMul(a.multiple, points);
        addSaturating(globals->current_score, bonus);
        addSaturating(globals->level_score, bonus);
        DisplayBonusMessage(a.text_en + std::to_string(bonus), a.text_de);
    };
    for (const LadderRow& row : kLadder)
        if (someTally(tallies, row.length)) award(row.award);
    for (const ComboRule& rule : kCombos) {
        if (!someTally(tallies, rule.length)) continue;
        std::int32_t& counter = gemcount.*rule.counter;
        ++counter;
        if (counter >= rule.reach) {
            counter = 0;
            award(rule.combo);
        } else if (rule.short_of_combo) {
            award(*rule.short_of_combo);
        }
        zeroOthers(gemcount, rule.counter);
        tallies.fill(0);
    }

    if (anchor) objects.destroy(anchor, kAnchorLifetime);
}

void Main::stepDissolve() {
    const float now = gameTime();
    if (!resolve_chain || !(timer_disappear_chain < now)) return;
    // Gems destroyed while they waited (the field emptied under the chain) are passed over.
    std::erase(current_chain, Ref<Gem>());
    if (current_chain.empty()) {
        resolve_chain = false;
        chain_in_progress = false;
        gem_select_audio_pitch = 1.0f;
        return;
    }
    Gem* first = current_chain.front().get();
    // The last gem of a chain goes silently, and so does every gem after the fifth.
    if (current_chain.size() > 1) {
        if (gem_select_audio_pitch <= kLoudestRemoval && first->audio) {
            auto it = first->audio_clips.find("remove gem");
            first->audio->clip = it == first->audio_clips.end() ? nullptr : it->second;
            first->audio->setVolume(globals->sound_volume);
            first->audio->setPitch(gem_select_audio_pitch);
            first->audio->play();
        }
        gem_select_audio_pitch += kPitchStep;
    }
    first->disappear = true;
    first->disappear_timer = now + kShatterDelay;
    current_chain.erase(current_chain.begin());
    timer_disappear_chain = now + kDissolveInterval;
}

void Main::DisplayBonusMessage(const std::string& text_EN, const std::string& text_DE) {
    if (!ingame_bonus_message_base || !globals) return;
    GameObject& o = ingame_bonus_message_base->gameObject();
    o.setActive(true);
    ingame_bonus_message_base->initiated = false;
    // Its start hook may not have run yet, so the label is taken from the object.
    auto* label = o.getComponent<ui::Label>();
    if (!label) return;
    if (globals->current_language == "EN") label->text = text_EN;
    else if (globals->current_language == "DE") label->text = text_DE;
}

}  // namespace plk
