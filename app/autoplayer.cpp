#include "app/autoplayer.h"

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <deque>

#include "app/automation_json.h"
#include "app/chain_finder.h"
#include "app/json_text.h"
#include "app/widget_target.h"
#include "game/main.h"
#include "gems/gem.h"
#include "platform/camera.h"
#include "platform/engine.h"
#include "state/global_objects.h"

namespace plk {

namespace {

// A click lands on a control only after it has stood still this long, and the
// controls' own locks have let go of the last one.
constexpr float kSettle = 0.25f;
constexpr float kBetweenClicks = 0.4f;
// The pile gets this long to settle after a stir before the next look.
constexpr float kAfterStir = 1.5f;

long peakMemoryKb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

}  // namespace

std::string AutoplayReport::json() const {
    using automation::Json;
    Json chains = Json::object();
    for (auto [n, count] : chainsByLength) chains[std::to_string(n)] = count;
    Json times = Json::array();
    for (double s : stageSeconds) times.push_back(automation::number(float(s)));
    Json r{{"stages_cleared", stagesCleared},
           {"score", score},
           {"chains_by_length", chains},
           {"short_swipes", shortSwipes},
           {"stage_seconds", times},
           {"frames", frames},
           {"wall_seconds", automation::number(float(wallSeconds))},
           {"peak_memory_kb", peakMemoryKb}};
    return automation::jsonText(r);
}

struct Autoplayer::Impl {
    Engine& engine;
    AutoplayOptions options;
    AutoplayReport counts;
    std::chrono::steady_clock::time_point started = std::chrono::steady_clock::now();

    // One pointer step: where it goes (a gem it follows, or a fixed point), the
    // button, and how long it stays.
    struct Step {
        Ref<Gem> gem;
        Vec2 at{0.0f};
        bool button = false;
        float hold = 0.0f;
        bool release = false;  // lets go of a swipe: the chain the game took is counted here
    };
    std::deque<Step> steps;
    float stepEnds = -1.0f;
    float nextClick = 0.0f;
    float nextLook = 0.0f;
    bool stirredLast = false;
    int lastStage = -1;
    float stageStarted = -1.0f;
    int planned = 0;  // length of the chain being swiped, until its release
    // The control seen last frame, to know it has stopped sliding.
    std::string settling;
    ui::Rect settlingRect{};
    float settlingSince = 0.0f;

    // The controls are looked up every frame; the scene is searched again only when it changed.
    ControlLookup controls;

    Impl(Engine& e, AutoplayOptions o) : engine(e), options(o), controls(e) {}

    float now() const { return engine.time().time(); }
    GlobalObjects* globals() { return findGlobalObjects(engine); }

    Vec2 screenOf(const Gem& g) const {
        return Vec2(engine.mainCamera()->worldToScreenPoint(g.gameObject().position()));
    }

    // Feeds the current step, or takes the next one once its time is up.
    bool runSteps() {
        if (steps.empty()) return false;
        if (stepEnds >= 0.0f && now() >= stepEnds) {
            steps.pop_front();
            stepEnds = -1.0f;
            if (steps.empty()) return false;
        }
        Step& s = steps.front();
        if (s.release && stepEnds < 0.0f) countChain();
        if (s.gem) s.at = screenOf(*s.gem);
        engine.input().feedPointer(s.at);
        if (engine.input().pointerHeld() != s.button || stepEnds < 0.0f) engine.input().feedButton(s.button);
        if (stepEnds < 0.0f) stepEnds = now() + s.hold;
        return true;
    }

    // Presses and lets go of the named control once it has stood still for a moment.
    bool clickWhenSettled(const std::string& name) {
        auto target = controls.visible(name);
        if (!target) return false;
        const ui::Rect r = target->screenRect();
        if (settling != name || r.x != settlingRect.x || r.y != settlingRect.y) {
            settling = name;
            settlingRect = r;
            settlingSince = now();
            return true;
        }
        if (now() - settlingSince < kSettle || now() < nextClick) return true;
        const Vec2 at = widgetCentre(*target);
        const float frame = engine.time().fixedDeltaTime();
        steps.push_back({{}, at, true, frame});
        steps.push_back({{}, at, false, frame});
        nextClick = now() + kBetweenClicks;
        settling.clear();
        return true;
    }

    // The gems a finger could go for now: on the field, on screen, not on their way out.
    std::vector<Gem*> reachable(Main& main) {
        std::vector<Gem*> out;
        const Screen& screen = engine.screen();
        for (auto& ref : main.live_gems) {
            Gem* g = ref.get();
            if (!g || g->disappear || !g->gameObject().activeInHierarchy()) continue;
            const Vec2 p = screenOf(*g);
            if (p.x < 0 || p.y < 0 || p.x > float(screen.width()) || p.y > float(screen.height()) * 0.88f) continue;
            out.push_back(g);
        }
        return out;
    }

    void play(GlobalObjects& globals, Main& main) {
        if (main.chain_in_progress || now() < nextLook) return;
        std::vector<Gem*> gems = reachable(main);
        if (gems.empty()) return;
        std::vector<ChainCandidate> pile;
        for (Gem* g : gems) pile.push_back({g->color, g->gameObject().position(), g->select_sound_allowed});
        const std::vector<std::size_t> chain = longestChain(pile);
        // Nothing joins: stir once and look again; still nothing, take a lone gem.
        if (chain.size() < 2 && !stirredLast && controls.visible("button shuffle") && !globals.pause) {
            if (clickWhenSettled("button shuffle")) {
                if (!steps.empty()) {
                    stirredLast = true;
                    nextLook = now() + kAfterStir;
                }
                return;
            }
        }
        stirredLast = false;
        // Each point is held for two physics steps and a frame, so the swipe test sees it.
        const float hold = 2.0f * engine.time().fixedDeltaTime() + engine.time().deltaTime();
        for (std::size_t k = 0; k < chain.size(); ++k) steps.push_back({Ref<Gem>(gems[chain[k]]), {}, true, hold});
        steps.push_back({Ref<Gem>(gems[chain.back()]), {}, false, engine.time().fixedDeltaTime(), true});
        planned = int(chain.size());
        nextLook = now() + hold;
    }

    // Just before the release: what the game holds as the chain is what is scored,
    // whatever was planned (a gem may have slid out of reach under the finger).
    void countChain() {
        GlobalObjects* g = globals();
        Main* main = g ? g->main.get() : nullptr;
        if (!main) return;
        const int took = int(main->current_chain.size());
        if (took > 0) counts.chainsByLength[took]++;
        if (took < planned) ++counts.shortSwipes;
        planned = 0;
    }

    void noteStage(GlobalObjects& globals) {
        if (lastStage >= 0 && globals.current_stage == lastStage + 1 && !globals.main_menu) {
            ++counts.stagesCleared;
            if (stageStarted >= 0.0f) counts.stageSeconds.push_back(double(now() - stageStarted));
            stageStarted = -1.0f;
        }
        lastStage = globals.current_stage;
        if (stageStarted < 0.0f && !globals.pause && !globals.main_menu) stageStarted = now();
        counts.score = globals.current_score;
    }

    void beforeFrame() {
        ++counts.frames;
        GlobalObjects* g = globals();
        if (!g || !g->main) return;
        noteStage(*g);
        if (finished()) return;
        if (runSteps()) return;
        if (engine.input().pointerHeld()) engine.input().feedButton(false);
        // Windows first: whatever asks to be confirmed is confirmed.
        for (const char* name : {"button messagebox ok", "button confirm new game ok"})
            if (clickWhenSettled(name)) return;
        if (g->main_menu) {
            clickWhenSettled(options.quick ? "button quick game" : "button new game");
            return;
        }
        if (!g->pause) play(*g, *g->main);
    }

    bool finished() const { return options.stages > 0 && counts.stagesCleared >= options.stages; }
};

Autoplayer::Autoplayer(Engine& engine, AutoplayOptions options) : impl_(std::make_unique<Impl>(engine, options)) {}
Autoplayer::~Autoplayer() = default;
void Autoplayer::beforeFrame() { impl_->beforeFrame(); }
bool Autoplayer::finished() const { return impl_->finished(); }

AutoplayReport Autoplayer::report() const {
    AutoplayReport r = impl_->counts;
    r.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - impl_->started).count();
    r.peakMemoryKb = peakMemoryKb();
    return r;
}

}  // namespace plk
