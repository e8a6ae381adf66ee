// The local client's two screens as the game's own overlay windows: a dimmed
// backdrop that swallows every press, a card with a heading, a scrolling list and
// a close control. One window is open at a time; showing another replaces it.
#include <functional>
#include <string>

#include "platform/services/service_windows.h"

#include "platform/audio.h"
#include "platform/input.h"
#include "platform/prefs.h"
#include "platform/resources.h"
#include "platform/scene.h"
#include "platform/toolkit/shapes.h"
#include "platform/toolkit/button.h"
#include "platform/toolkit/draw_list.h"
#include "platform/toolkit/label.h"
#include "platform/toolkit/panel.h"
#include "platform/toolkit/scroll_panel.h"
#include "platform/toolkit/shape.h"
#include "platform/toolkit/texture.h"
#include "platform/toolkit/ui_root.h"
#include "platform/toolkit/widget.h"

namespace plk::services {
namespace {

constexpr int kWindowDepth = 10000;  // above every panel of the game
constexpr float kCardWidth = 460.0f, kCardHeight = 860.0f;
constexpr float kListWidth = 430.0f, kListHeight = 610.0f, kListY = -20.0f;

const Color kBackdrop{0.0f, 0.0f, 0.0f, 0.65f};
const Color kCard{0.11f, 0.13f, 0.26f, 1.0f};
const Color kRowEven{1.0f, 1.0f, 1.0f, 0.07f};
const Color kRowOdd{1.0f, 1.0f, 1.0f, 0.03f};
const Color kText{1.0f, 1.0f, 1.0f, 1.0f};
const Color kDim{0.62f, 0.64f, 0.72f, 1.0f};
const Color kGold{1.0f, 0.80f, 0.25f, 1.0f};
const Color kLockedMark{0.30f, 0.32f, 0.40f, 1.0f};
const Color kCloseFill{0.74f, 0.18f, 0.24f, 1.0f};  // dark enough for a white caption

// The click of closing a window, at the player's stored effect volume. It sits on an
// object of its own that outlives the window, so closing does not cut it short.
void clickClosed(const Ref<AudioSource>& click) {
    AudioSource* a = click.get();
    if (!a) return;
    a->setVolume(a->prefs().getFloat("sound volume", 1.0f));
    a->play();
}

// Takes presses on the window so nothing behind it reacts, and tells the game.
class ServiceWindowGuard : public Component {
    PLK_COMPONENT(ServiceWindowGuard)
public:
    std::function<void()> on_press;
    void onPress(bool pressed) override {
        if (pressed && on_press) on_press();
    }
};

// The close control: hides the window at once and has it destroyed.
class ServiceWindowClose : public ServiceWindowGuard {
    PLK_COMPONENT(ServiceWindowClose)
public:
    ObjectRef window;
    Ref<AudioSource> click;
    void onClick() override {
        if (GameObject* w = window.get()) {
            clickClosed(click);
            w->setActive(false);
            scene().destroy(w);
        }
    }
};

// The back key closes the window, as it closes the service's own screen on a
// phone, and goes no further: the game behind it neither quits nor leaves the stage.
// A frame tick, so it comes before any late tick that reads the key.
class ServiceWindowBack : public Component {
    PLK_COMPONENT(ServiceWindowBack)
public:
    Ref<AudioSource> click;
    void onFrame() override {
        Input& in = input();
        if (!in.keyWentUp(Key::Back)) return;
        in.consumeKeyUp(Key::Back);
        clickClosed(click);
        gameObject().setActive(false);
        scene().destroy(&gameObject());
    }
};

GameObject* child(Engine& engine, GameObject* parent, const std::string& name, Vec2 at) {
    GameObject* o = Scene(engine).createObject(name, parent);
    o->setLocalPosition(Vec3(at, 0.0f));
    return o;
}

ui::Texture* fill(GameObject* o, Vec2 size, Color color, float radius = 0.0f, int depth = 0) {
    auto* t = o->addComponent<ui::Texture>();
    t->setDimensions(size.x, size.y);
    t->color = color;
    t->cornerRadius = radius;
    t->depth = depth;
    return t;
}

ui::Label* label(GameObject* o, const std::string& text, Vec2 size, float fontSize, Color color,
                 ui::HAlign align = ui::HAlign::Center, bool bold = false, int depth = 0) {
    auto* l = o->addComponent<ui::Label>();
    l->text = text;
    l->setDimensions(size.x, size.y);
    l->fontSize = fontSize;
    l->color = color;
    l->align = align;
    l->bold = bold;
    l->overflow = ui::Overflow::Shrink;
    l->wrap = false;
    l->depth = depth;
    return l;
}

class OverlayPresenter : public ScreenPresenter {
public:
    OverlayPresenter(Engine& engine, std::function<void()> onPress) : engine_(engine), on_press_(std::move(onPress)) {}

    void showAchievements(const AchievementsScreen& s) override {
        GameObject* list = open("Achievements Window", s.heading, s.summary, s.close);
        constexpr float rowH = 78.0f;
        float y = kListHeight * 0.5f - rowH * 0.5f;
        int i = 0;
        for (const AchievementRow& r : s.rows) {
            GameObject* row = child(engine_, list, "Achievement " + r.id, {0.0f, y});
            fill(child(engine_, row, "Fill", {0.0f, 0.0f}), {kListWidth - 10.0f, rowH - 6.0f}, i % 2 ? kRowOdd : kRowEven,
                 10.0f);
            // A cut gold gem for an unlocked achievement, a dull one for a locked one.
            auto* badge = child(engine_, row, "Mark", {-kListWidth * 0.5f + 36.0f, 0.0f})->addComponent<ui::Shape>();
            badge->setDimensions(48.0f, 48.0f);
            badge->depth = 1;
            ui::addFacetedGem(badge->vertices, Vec2(0.0f), 23.0f, 6, r.unlocked ? kGold : kLockedMark);
            label(child(engine_, row, "Title", {30.0f, 13.0f}), r.title, {kListWidth - 90.0f, 34.0f}, 26.0f,
                  r.unlocked ? kText : kDim, ui::HAlign::Left, r.unlocked, 1);
            label(child(engine_, row, "Status", {30.0f, -18.0f}), r.status, {kListWidth - 90.0f, 26.0f}, 19.0f,
                  r.unlocked ? kGold : kDim, ui::HAlign::Left, false, 1);
            y -= rowH;
            ++i;
        }
    }

    void showLeaderboard(const LeaderboardScreen& s) override {
        GameObject* list = open("Leaderboard Window", s.heading, s.scope, s.close);
        if (s.rows.empty()) {
            label(child(engine_, list, "Empty", {0.0f, 0.0f}), s.empty, {kListWidth - 20.0f, 40.0f}, 26.0f, kDim);
            return;
        }
        constexpr float rowH = 58.0f;
        float y = kListHeight * 0.5f - rowH * 0.5f;
        for (const LeaderboardRow& r : s.rows) {
            GameObject* row = child(engine_, list, "Rank " + std::to_string(r.rank), {0.0f, y});
            fill(child(engine_, row, "Fill", {0.0f, 0.0f}), {kListWidth - 10.0f, rowH - 6.0f},
                 r.rank % 2 ? kRowEven : kRowOdd, 10.0f);
            const Color c = r.rank == 1 ? kGold : kText;
            label(child(engine_, row, "Place", {-kListWidth * 0.5f + 40.0f, 0.0f}), std::to_string(r.rank) + ".",
                  {50.0f, 36.0f}, 26.0f, c, ui::HAlign::Right, true, 1);
            // Scores and dates right-aligned in columns of their own, clear of each other.
            label(child(engine_, row, "Score", {-10.0f, 0.0f}), r.score, {180.0f, 36.0f}, 28.0f, c, ui::HAlign::Right,
                  r.rank == 1, 1);
            label(child(engine_, row, "Date", {kListWidth * 0.5f - 70.0f, 0.0f}), r.date, {110.0f, 30.0f}, 20.0f, kDim,
                  ui::HAlign::Right, false, 1);
            y -= rowH;
        }
    }

private:
    void guard(GameObject* o) { o->addComponent<ServiceWindowGuard>()->on_press = on_press_; }

    // The frame both windows share; returns the object the list rows go under.
    GameObject* open(const std::string& name, const std::string& heading, const std::string& subheading,
                     const std::string& close) {
        if (GameObject* old = current_.get()) {
            old->setActive(false);
            Scene(engine_).destroy(old);
        }
        ui::UIRoot* root = ui::UIRoot::primary(engine_);
        GameObject* window = child(engine_, root ? root->owner() : nullptr, name, {0.0f, 0.0f});
        current_ = window;
        window->addComponent<ServiceWindowBack>()->click = clickSource();
        auto* group = window->addComponent<ui::Panel>();
        group->clipping = false;
        group->depth = kWindowDepth;
        group->setDimensions(0.0f, 0.0f);

        GameObject* backdrop = child(engine_, window, "Backdrop", {0.0f, 0.0f});
        fill(backdrop, {8000.0f, 8000.0f}, kBackdrop)->hitArea = true;  // covers any screen
        guard(backdrop);

        // Colours multiply down the hierarchy, so fills are siblings of what stands on them.
        GameObject* cardFill = child(engine_, window, "Card Fill", {0.0f, 0.0f});
        fill(cardFill, {kCardWidth, kCardHeight}, kCard, 24.0f, 1)->hitArea = true;
        guard(cardFill);
        GameObject* card = child(engine_, window, "Card", {0.0f, 0.0f});
        label(child(engine_, card, "Heading", {0.0f, 380.0f}), heading, {kCardWidth - 40.0f, 56.0f}, 40.0f, kText,
              ui::HAlign::Center, true, 2);
        label(child(engine_, card, "Subheading", {0.0f, 332.0f}), subheading, {kCardWidth - 40.0f, 34.0f}, 24.0f, kDim,
              ui::HAlign::Center, false, 2);

        GameObject* list = child(engine_, card, "List", {0.0f, kListY});
        auto* scroll = list->addComponent<ui::ScrollPanel>();
        scroll->setDimensions(kListWidth, kListHeight);
        scroll->depth = 2;
        guard(list);

        GameObject* closeObj = child(engine_, card, "Close", {0.0f, -378.0f});
        auto* button = closeObj->addComponent<ui::Button>();
        button->setDimensions(220.0f, 64.0f);
        button->depth = 3;
        fill(child(engine_, closeObj, "Fill", {0.0f, 0.0f}), {220.0f, 64.0f}, kCloseFill, 32.0f, 3);
        auto* closer = closeObj->addComponent<ServiceWindowClose>();
        closer->on_press = on_press_;
        closer->window = window;
        closer->click = clickSource();
        label(child(engine_, closeObj, "Caption", {0.0f, 0.0f}), close, {200.0f, 48.0f}, 28.0f, kText, ui::HAlign::Center,
              true, 4);
        return list;
    }

    AudioSource* clickSource() {
        if (AudioSource* a = click_.get()) return a;
        ui::UIRoot* root = ui::UIRoot::primary(engine_);
        GameObject* o = child(engine_, root ? root->owner() : nullptr, "Service Window Click", {0.0f, 0.0f});
        auto* a = o->addComponent<AudioSource>();
        a->clip = a->resources().loadClip("Sound/Effects/button_click");
        a->mix = 1.58f;  // as the game's own controls click
        click_ = a;
        return a;
    }

    Engine& engine_;
    std::function<void()> on_press_;
    ObjectRef current_;
    Ref<AudioSource> click_;
};

}  // namespace

std::unique_ptr<ScreenPresenter> makeOverlayPresenter(Engine& engine, std::function<void()> onPress) {
    return std::make_unique<OverlayPresenter>(engine, std::move(onPress));
}

}  // namespace plk::services
