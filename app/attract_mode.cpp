/*
 * Watches for a stretch of idle time in the main menu and then lets an Autoplayer play, with the
 * game-services client wrapped so that progress and scores go no further. beforeFrame drives
 * everything: without a player it restarts the idle clock or calls start, and with one it hands
 * the frame to the player or calls stop. What start changes, namely the installed client, the
 * demonstration flag and the caption, stop puts back before it returns the game to the main menu.
 */
#include "app/attract_mode.h"

#include <optional>

#include "app/autoplayer.h"
#include "game/main.h"
#include "platform/engine.h"
#include "platform/services/forwarding_services.h"
#include "platform/services/services_slot.h"
#include "platform/toolkit/tweens.h"
#include "platform/toolkit/label.h"
#include "platform/toolkit/widget.h"
#include "state/global_objects.h"

namespace plk {

namespace {

// Passes everything on but what a demonstration must not leave behind.
class HeldServices : public services::ForwardingServices {
public:
    using ForwardingServices::ForwardingServices;
    // The completion is answered with false at once, so a caller that waits for the outcome still
    // hears one.
    void reportProgress(const std::string&, double, services::Completion done) override {
        if (done) done(false);
    }
    void reportScore(std::int64_t, const std::string&, services::Completion done) override {
        if (done) done(false);
    }
};

}  // namespace

struct AttractMode::Impl {
    Engine& engine;
    float idleSeconds;
    float idleSince = 0.0f;
    std::optional<Autoplayer> player;
    // Points into the wrapper that the services slot owns, so it is set only from start to stop.
    HeldServices* held = nullptr;
    bool demoBefore = false;
    ObjectRef caption;

    Impl(Engine& e, float idle) : engine(e), idleSeconds(idle), idleSince(e.time().time()) {}

    float now() const { return engine.time().time(); }

    GlobalObjects* globals() { return findGlobalObjects(engine); }

    // The menu with nothing open over it.
    static bool idleMenu(const GlobalObjects& g) { return g.main_menu && !g.messagebox_active; }

    GameObject* cursorParent() { return engine.find("cursor parent"); }

    void showCaption(bool on) {
        // The label is built on the first showing and only switched on and off after that. Without
        // a cursor parent to place it beside, the run goes on without a caption.
        if (!caption && on) {
            GameObject* parent = cursorParent();
            if (!parent || !parent->parent()) return;
            GameObject* o = engine.createObject("demo caption", parent->parent());
            o->setLocalPosition({0.0f, 330.0f, 0.0f});
            auto* l = o->addComponent<ui::Label>();
            l->setDimensions(320.0f, 80.0f);
            l->fontSize = 56.0f;
            l->bold = true;
            l->color = Color(1.0f, 0.84f, 0.25f, 0.95f);
            l->text = "Demo";
            l->depth = 900;
            caption = o;
        }
        if (caption) caption->setActive(on);
    }

    void start(GlobalObjects& g) {
        auto& slot = services::ServicesSlot::of(engine);
        auto wrapper = std::make_unique<HeldServices>(slot.take());
        // The pointer has to be taken before the move below, which leaves `wrapper` empty.
        held = wrapper.get();
        slot.install(std::move(wrapper));
        demoBefore = g.demonstration_mode;
        g.demonstration_mode = true;
        showCaption(true);
        player.emplace(engine, AutoplayOptions{0, true});
    }

    void stop(GlobalObjects* g) {
        // The player goes first, so nothing feeds input any more when the button is let go; a
        // press it had begun would otherwise stay held.
        player.reset();
        engine.input().feedButton(false);
        showCaption(false);
        if (held) {
            auto& slot = services::ServicesSlot::of(engine);
            auto wrapper = slot.take();
            // release() hands the inner client back out; the emptied wrapper lives until the end
            // of this block.
            slot.install(static_cast<HeldServices*>(wrapper.get())->release());
            held = nullptr;
        }
        if (g) {
            g->demonstration_mode = demoBefore;
            // If demonstration mode was already on before the run, the pointer and the drawn
            // cursor are left as they are.
            if (!demoBefore) {
                engine.screen().setSystemPointerVisible(true);
                if (GameObject* p = cursorParent())
                    for (GameObject* c : p->children()) c->setLocalPosition({0.0f, -4000.0f, 0.0f});
            }
            // Back as the pause window's menu control goes, with any window of the run closed.
            g->first_gem_has_hit_ground = false;
            g->messagebox_active = false;
            g->pause = false;
            for (const char* name : {"message window", "Pause Window"})
                if (GameObject* w = engine.find(name))
                    if (auto* slide = w->getComponent<ui::TweenPosition>()) slide->resetToBeginning();
            if (Main* m = g->main.get()) m->StartMainMenu();
            g->WaitForNextClick();
        }
        // idleSince stands still during a run, so without this the next quiet menu frame would
        // start another one at once.
        idleSince = now();
    }

    void beforeFrame(bool moved, bool pressed) {
        GlobalObjects* g = globals();
        if (player) {
            // The run moves the pointer itself; only a press of the player's ends it.
            if (pressed || !g) {
                stop(g);
                return;
            }
            player->beforeFrame();
            return;
        }
        if (!g || pressed || moved || !idleMenu(*g)) {
            idleSince = now();
            return;
        }
        // With a limit of 30 s and the last input at 100 s, the run starts on the first frame at
        // or after 130 s.
        if (now() - idleSince >= idleSeconds) start(*g);
    }
};

AttractMode::AttractMode(Engine& engine, float idleSeconds) : impl_(std::make_unique<Impl>(engine, idleSeconds)) {}
AttractMode::~AttractMode() = default;

void AttractMode::beforeFrame(bool moved, bool pressed) { impl_->beforeFrame(moved, pressed); }
bool AttractMode::running() const { return impl_->player.has_value(); }

}  // namespace plk
