#include "app/automation.h"

#include <climits>
#include <istream>
#include <map>
#include <optional>
#include <ostream>
#include <set>
#include <stdexcept>

#include "app/automation_events.h"
#include "app/automation_json.h"
#include "game/main.h"
#include "gems/gem.h"
#include "platform/engine.h"
#include "platform/mesh.h"
#include "platform/camera.h"
#include "platform/toolkit/toolkit.h"
#include "state/global_objects.h"

namespace plk {

using automation::Json;
using automation::number;
using automation::vec;

namespace {

// A request the driver refuses; `extra` goes into the error response.
struct BadRequest : std::runtime_error {
    explicit BadRequest(const std::string& what, Json more = Json::object()) : std::runtime_error(what), extra(std::move(more)) {}
    Json extra;
};

std::string inQuotes(std::string_view s) { return '"' + std::string(s) + '"'; }

// The fields of one request. Every handler reads all it takes, then calls done(),
// so a misspelt field fails the request before anything happens.
class Fields {
public:
    explicit Fields(const Json& request) : j_(request) {}

    float number(const char* key) {
        const Json& v = required(key);
        if (!v.is_number() || !std::isfinite(v.get<double>()))
            throw BadRequest(inQuotes(key) + " must be a finite number");
        return static_cast<float>(v.get<double>());
    }
    int whole(const char* key, int min, std::optional<int> def = std::nullopt) {
        const Json* v = find(key);
        if (!v) {
            if (def) return *def;
            throw BadRequest("missing " + inQuotes(key));
        }
        const std::string bad = inQuotes(key) + " must be a whole number from " + std::to_string(min);
        if (!v->is_number_integer()) throw BadRequest(bad);
        // Non-negative numbers arrive unsigned; ones past the int range are refused before the cast.
        if (v->is_number_unsigned() && v->get<std::uint64_t>() > std::uint64_t(INT_MAX)) throw BadRequest(bad);
        const std::int64_t n = v->get<std::int64_t>();
        if (n < min || n > INT_MAX) throw BadRequest(bad);
        return static_cast<int>(n);
    }
    std::string text(const char* key) {
        const Json& v = required(key);
        if (!v.is_string() || v.get_ref<const std::string&>().empty())
            throw BadRequest(inQuotes(key) + " must be a non-empty string");
        return v.get<std::string>();
    }
    bool flag(const char* key, bool def) {
        const Json* v = find(key);
        if (!v) return def;
        if (!v->is_boolean()) throw BadRequest(inQuotes(key) + " must be true or false");
        return v->get<bool>();
    }
    // A list of [x, y] pixel points, at least one.
    std::vector<Vec2> points(const char* key) {
        const Json& v = required(key);
        const std::string bad = inQuotes(key) + " must be a list of [x, y] points, at least one";
        if (!v.is_array() || v.empty()) throw BadRequest(bad);
        std::vector<Vec2> out;
        for (const Json& p : v) {
            if (!p.is_array() || p.size() != 2) throw BadRequest(bad);
            for (const Json& c : p)
                if (!c.is_number() || !std::isfinite(c.get<double>())) throw BadRequest(bad);
            out.emplace_back(p[0].get<float>(), p[1].get<float>());
        }
        return out;
    }
    void done() const {
        for (auto it = j_.begin(); it != j_.end(); ++it)
            if (!used_.count(it.key())) throw BadRequest("unknown field " + inQuotes(it.key()));
    }

private:
    const Json* find(const char* key) {
        used_.insert(key);
        auto it = j_.find(key);
        return it == j_.end() ? nullptr : &*it;
    }
    const Json& required(const char* key) {
        const Json* v = find(key);
        if (!v) throw BadRequest("missing " + inQuotes(key));
        return *v;
    }
    const Json& j_;
    std::set<std::string> used_{"cmd", "id"};
};

ui::UIRoot* uiRootAbove(const GameObject& o) {
    for (const GameObject* p = &o; p; p = p->parent())
        if (auto* r = p->getComponent<ui::UIRoot>()) return r;
    return nullptr;
}

// The widget that stands for the object: the one that takes the pointer, else the first.
ui::Widget* widgetOf(const GameObject& o) {
    auto all = o.getComponents<ui::Widget>();
    for (auto* w : all)
        if (w->hitArea) return w;
    return all.empty() ? nullptr : all.front();
}

Vec2 centre(const ui::Rect& r) { return {r.x + r.w * 0.5f, r.y + r.h * 0.5f}; }

Json rectJson(const ui::Rect& r) {
    return Json{{"x", number(r.x)}, {"y", number(r.y)}, {"w", number(r.w)}, {"h", number(r.h)}};
}

Json globalsJson(const GlobalObjects& g) {
    return Json{
        {"main", g.main ? Json(g.main->gameObject().name()) : Json(nullptr)},
        {"screen_resolution", g.screen_resolution},
        {"current_language", g.current_language},
        {"wait_for_next_click_timer", number(g.wait_for_next_click_timer)},
        {"music_volume", number(g.music_volume)},
        {"sound_volume", number(g.sound_volume)},
        {"overall_playing_time", number(g.overall_playing_time)},
        {"session_time", number(g.session_time)},
        {"level_playing_timer", number(g.level_playing_timer)},
        {"current_stage", g.current_stage},
        {"current_score", g.current_score},
        {"initial_score", g.initial_score},
        {"level_score", g.level_score},
        {"overall_gems_collected", g.overall_gems_collected},
        {"quick_game", g.quick_game},
        {"is_ipad", g.is_ipad},
        {"pause", g.pause},
        {"first_gem_has_hit_ground", g.first_gem_has_hit_ground},
        {"main_menu", g.main_menu},
        {"messagebox_active", g.messagebox_active},
        {"leaderboards_available", g.leaderboards_available},
        {"demonstration_mode", g.demonstration_mode},
    };
}

Json mainJson(const Main& m) {
    const Main::GemCount& c = m.gemcount;
    return Json{
        {"spawn", m.spawn},
        {"initial_spawn", m.initial_spawn},
        {"chain_in_progress", m.chain_in_progress},
        {"mouse_down", m.mouse_down},
        {"resolve_chain", m.resolve_chain},
        {"fade_white_plane_in", m.fade_white_plane_in},
        {"fade_white_plane_out", m.fade_white_plane_out},
        {"show_splash_gesture_icon", m.show_splash_gesture_icon},
        {"force_english_language", m.force_english_language},
        {"simulate_button_up", m.simulate_button_up},
        {"current_chain_color", m.current_chain_color},
        {"timer_spawn", number(m.timer_spawn)},
        {"timer_spawn_accelerator", number(m.timer_spawn_accelerator)},
        {"timer_spawn_accelerator_live_value", number(m.timer_spawn_accelerator_live_value)},
        {"timer_disappear_chain", number(m.timer_disappear_chain)},
        {"gem_select_audio_pitch", number(m.gem_select_audio_pitch)},
        {"pause_game_in_seconds", number(m.pause_game_in_seconds)},
        {"max_gems", m.max_gems},
        {"gemcount",
         Json{{"count_3", c.count_3}, {"count_4", c.count_4}, {"count_5", c.count_5}, {"count_6", c.count_6},
              {"count_7", c.count_7}, {"count_8", c.count_8}, {"count_many", c.count_many}}},
    };
}

const std::map<std::string_view, Key> kKeys = {
    {"back", Key::Back}, {"1", Key::Digit1}, {"2", Key::Digit2}, {"3", Key::Digit3}, {"4", Key::Digit4}};

}  // namespace

// Held by the driver and, weakly, by the engine: a named namespace, not an anonymous one.
namespace automation {

// Ids of gems in the order the driver first sees them, which is their spawn order:
// the field is looked at after every frame.
class GemIds {
public:
    int of(const Gem& g) {
        auto [it, added] = ids_.try_emplace(key(g), next_);
        if (added) ++next_;
        return it->second;
    }
    std::optional<int> find(const Gem& g) const {
        auto it = ids_.find(key(g));
        return it == ids_.end() ? std::nullopt : std::optional<int>(it->second);
    }
    void forgetDestroyed() {
        std::erase_if(ids_, [](const auto& e) { return e.first.expired(); });
    }

private:
    // Ownership order stays valid after the gem is gone, so no id is ever reused.
    using Key = std::weak_ptr<const Component>;
    static Key key(const Gem& g) { return g.shared_from_this(); }
    std::map<Key, int, std::owner_less<Key>> ids_;
    int next_ = 1;
};

// What the driver keeps between frames; the engine's per-frame system holds it weakly.
struct Tracker {
    Engine& engine;
    Ref<GlobalObjects> globals;
    GemIds gems;

    explicit Tracker(Engine& e) : engine(e) {}

    GlobalObjects* sharedState() {
        if (!globals)
            for (GameObject* o : engine.findAll("global_game_object", true))
                if (auto* g = o->getComponent<GlobalObjects>()) {
                    globals = g;
                    break;
                }
        return globals.get();
    }
    // Before its start hook has registered it, the controller is found by type.
    Main* controller() {
        if (GlobalObjects* g = sharedState(); g && g->main) return g->main.get();
        auto all = engine.activeComponents<Main>();
        return all.empty() ? nullptr : all.front();
    }
    void scan() {
        if (Main* m = controller()) {
            for (auto& g : m->live_gems)
                if (g) gems.of(*g);
            for (auto& g : m->current_chain)
                if (g) gems.of(*g);
        }
        gems.forgetDestroyed();
    }
};

}  // namespace automation

struct AutomationDriver::Impl {
    AutomationHost host;
    AutomationRecorder recorder;
    std::shared_ptr<automation::Tracker> tracker;
    bool finished = false;

    explicit Impl(AutomationHost h)
        : host(std::move(h)), recorder(host.engine), tracker(std::make_shared<automation::Tracker>(host.engine)) {
        std::weak_ptr<automation::Tracker> weak = tracker;
        host.engine.addSystem(FramePhase::Tweens, [weak] {
            if (auto t = weak.lock()) t->scan();
        });
    }

    Engine& engine() { return host.engine; }
    Input& input() { return host.engine.input(); }

    // Stops early once the game has asked to quit: it runs no further frames.
    void advance(int n) {
        for (int i = 0; i < n && !engine().app().quitRequested(); ++i) host.advanceFrame();
    }
    void frameFields(Json& r) {
        r["frame"] = engine().time().frameCount();
        r["time"] = number(engine().time().time());
        if (engine().app().quitRequested()) r["quit"] = true;
    }
    Json pointOnScreen(Vec3 world) {
        Camera* cam = engine().mainCamera();
        return cam ? vec(Vec2(cam->worldToScreenPoint(world))) : Json(nullptr);
    }
    Json screenOf(const GameObject& o, const ui::Widget* w) {
        if (w) return vec(centre(w->screenRect()));
        if (ui::UIRoot* root = uiRootAbove(o)) return vec(root->uiToScreen(Vec2(root->toUISpace(o.position()))));
        return pointOnScreen(o.position());
    }

    Json describe(const GameObject& o) {
        const ui::Widget* w = widgetOf(o);
        const auto* label = o.getComponent<ui::Label>();
        Json components = Json::array();
        for (const auto& c : o.components()) components.push_back(std::string(c->className()));
        Json r{
            {"name", o.name()},
            {"exists", true},
            {"active", o.activeSelf()},
            {"active_in_hierarchy", o.activeInHierarchy()},
            {"position", vec(o.position())},
            {"screen", screenOf(o, w)},
            {"rect", w ? rectJson(w->screenRect()) : Json(nullptr)},
            {"text", label ? Json(label->text) : Json(nullptr)},
            {"alpha", w ? number(w->finalAlpha()) : Json(nullptr)},
            {"components", std::move(components)},
        };
        if (const Gem* gem = o.getComponent<Gem>())
            if (auto id = tracker->gems.find(*gem)) r["id"] = *id;
        return r;
    }

    Json gemJson(const Gem& g) {
        const GameObject& o = g.gameObject();
        const auto* renderer = o.getComponent<MeshRenderer>();
        float glow = 0.0f;
        if (renderer && !renderer->materials().empty() && renderer->materials().front())
            glow = renderer->materials().front()->getFloat("_GlowStrength");
        return Json{
            {"id", tracker->gems.of(g)},
            {"color", g.color},
            {"position", vec(o.position())},
            {"screen", pointOnScreen(o.position())},
            {"has_hit_ground", g.has_hit_ground},
            {"disappear", g.disappear},
            {"glow", number(glow)},
            {"lifetime", number(g.lifetime)},
        };
    }

    // ---- Commands ----

    void frames(Fields& f, Json& r) {
        int n = f.whole("n", 0);
        f.done();
        advance(n);
        frameFields(r);
    }
    void pointer(Fields& f, Json&) {
        Vec2 p(f.number("x"), f.number("y"));
        f.done();
        input().feedPointer(p);
    }
    void press(Fields& f, Json&) {
        Vec2 p(f.number("x"), f.number("y"));
        f.done();
        input().feedPointer(p);
        input().feedButton(true);
    }
    void release(Fields& f, Json&) {
        f.done();
        input().feedButton(false);
    }
    void tapAt(Vec2 p) {
        input().feedPointer(p);
        input().feedButton(true);
        advance(1);
        input().feedButton(false);
        advance(1);
    }
    void tap(Fields& f, Json& r) {
        Vec2 p(f.number("x"), f.number("y"));
        f.done();
        tapAt(p);
        frameFields(r);
    }
    void swipe(Fields& f, Json& r) {
        std::vector<Vec2> path = f.points("path");
        int each = f.whole("frames_per_point", 1, 1);
        f.done();
        input().feedPointer(path.front());
        input().feedButton(true);
        advance(each);
        for (size_t i = 1; i < path.size(); ++i) {
            input().feedPointer(path[i]);
            advance(each);
        }
        input().feedButton(false);
        advance(1);
        frameFields(r);
    }
    void key(Fields& f, Json& r) {
        std::string name = f.text("name");
        std::string action = f.text("action");
        f.done();
        auto k = kKeys.find(name);
        if (k == kKeys.end()) throw BadRequest("unknown key " + inQuotes(name) + " (back, 1, 2, 3 or 4)");
        if (action == "down") {
            input().feedKey(k->second, true);
        } else if (action == "up") {
            input().feedKey(k->second, false);
        } else if (action == "tap") {
            input().feedKey(k->second, true);
            advance(1);
            input().feedKey(k->second, false);
            advance(1);
            frameFields(r);
        } else {
            throw BadRequest("\"action\" must be \"down\", \"up\" or \"tap\"");
        }
    }
    void shake(Fields& f, Json&) {
        Vec3 a(f.number("x"), f.number("y"), f.number("z"));
        f.done();
        input().feedAcceleration(a);
    }
    std::vector<GameObject*> named(const std::string& name) {
        auto all = engine().findAll(name, /*includeInactive=*/true);
        if (all.empty()) throw BadRequest("no object named " + inQuotes(name), Json{{"exists", false}});
        return all;
    }
    void object(Fields& f, Json& r) {
        std::string name = f.text("name");
        bool all = f.flag("all", false);
        f.done();
        auto found = named(name);
        if (!all) {
            r.update(describe(*found.front()));
            return;
        }
        Json list = Json::array();
        for (GameObject* o : found) list.push_back(describe(*o));
        r["objects"] = std::move(list);
    }
    void click(Fields& f, Json& r) {
        std::string name = f.text("name");
        f.done();
        // Of several objects by that name, the first whose widget shows.
        ui::Widget* target = nullptr;
        bool anyWidget = false;
        for (GameObject* o : named(name))
            if (ui::Widget* w = widgetOf(*o)) {
                anyWidget = true;
                if (w->isVisible()) {
                    target = w;
                    break;
                }
            }
        if (!anyWidget) throw BadRequest(inQuotes(name) + " is not a widget");
        if (!target) throw BadRequest(inQuotes(name) + " is not visible");
        const Vec2 at = centre(target->screenRect());
        const Screen& s = engine().screen();
        if (at.x < 0 || at.y < 0 || at.x > float(s.width()) || at.y > float(s.height()))
            throw BadRequest(inQuotes(name) + " is not visible: its centre is off the screen");
        // What the tap lands on: the widget itself, its button, or whatever covers it.
        ui::Widget* hit = ui::widgetAt(engine(), at);
        r["hit"] = hit ? Json(hit->gameObject().name()) : Json(nullptr);
        tapAt(at);
        frameFields(r);
    }
    void state(Fields& f, Json& r) {
        f.done();
        tracker->scan();
        GlobalObjects* g = tracker->sharedState();
        Main* m = tracker->controller();
        Json gems = Json::array(), chain = Json::array();
        if (m) {
            for (auto& gem : m->live_gems)
                if (gem) gems.push_back(gemJson(*gem));
            for (auto& gem : m->current_chain)
                if (gem) chain.push_back(tracker->gems.of(*gem));
        }
        r["globals"] = g ? globalsJson(*g) : Json(nullptr);
        r["main"] = m ? mainJson(*m) : Json(nullptr);
        r["gems"] = std::move(gems);
        r["chain"] = std::move(chain);
    }
    void events(Fields& f, Json& r) {
        f.done();
        r.update(recorder.take());
    }
    void screenshot(Fields& f, Json& r) {
        std::string path = f.text("path");
        f.done();
        if (!host.screenshot) throw BadRequest("this run takes no screenshots");
        if (!host.screenshot(path)) throw BadRequest("could not write a screenshot to " + inQuotes(path));
        r["path"] = path;
    }
    void quit(Fields& f, Json&) {
        f.done();
        finished = true;
    }

    using Handler = void (Impl::*)(Fields&, Json&);
    static const std::map<std::string_view, Handler>& commands() {
        static const std::map<std::string_view, Handler> table = {
            {"frames", &Impl::frames},     {"pointer", &Impl::pointer}, {"press", &Impl::press},
            {"release", &Impl::release},   {"tap", &Impl::tap},         {"swipe", &Impl::swipe},
            {"key", &Impl::key},           {"shake", &Impl::shake},     {"object", &Impl::object},
            {"click", &Impl::click},       {"state", &Impl::state},     {"events", &Impl::events},
            {"screenshot", &Impl::screenshot}, {"quit", &Impl::quit},
        };
        return table;
    }

    Json answer(const Json& request) {
        Json r{{"ok", true}};
        if (request.contains("id")) r["id"] = request["id"];
        try {
            auto cmd = request.find("cmd");
            if (cmd == request.end()) throw BadRequest("missing \"cmd\"");
            if (!cmd->is_string()) throw BadRequest("\"cmd\" must be a string");
            auto it = commands().find(cmd->get_ref<const std::string&>());
            if (it == commands().end()) throw BadRequest("unknown command " + inQuotes(cmd->get<std::string>()));
            Fields fields(request);
            (this->*(it->second))(fields, r);
            return r;
        } catch (const BadRequest& e) {
            Json err{{"ok", false}};
            if (request.contains("id")) err["id"] = request["id"];
            err["error"] = e.what();
            err.update(e.extra);
            return err;
        }
    }
};

AutomationDriver::AutomationDriver(AutomationHost host) : impl_(std::make_unique<Impl>(std::move(host))) {}
AutomationDriver::~AutomationDriver() = default;

bool AutomationDriver::finished() const { return impl_->finished; }

std::string AutomationDriver::handle(std::string_view line) {
    if (line.find_first_not_of(" \t\r\n") == std::string_view::npos) return {};
    Json response;
    try {
        Json request = Json::parse(line);
        response = request.is_object() ? impl_->answer(request)
                                       : Json{{"ok", false}, {"error", "malformed request: not a JSON object"}};
    } catch (const Json::parse_error& e) {
        response = Json{{"ok", false}, {"error", "malformed request: not JSON (at byte " + std::to_string(e.byte) + ")"}};
    } catch (const std::exception& e) {
        // A fault of the driver itself must not end the session.
        response = Json{{"ok", false}, {"error", std::string("internal error: ") + e.what()}};
    }
    // Names come from the game; a stray byte must not break the line.
    return response.dump(-1, ' ', false, Json::error_handler_t::replace);
}

int AutomationDriver::run(std::istream& in, std::ostream& out) {
    std::string line;
    while (!finished() && std::getline(in, line)) {
        std::string response = handle(line);
        if (response.empty()) continue;
        out << response << '\n' << std::flush;
    }
    return 0;
}

int runAutomation(AutomationHost& host, std::istream& in, std::ostream& out) {
    AutomationDriver driver(host);
    return driver.run(in, out);
}

}  // namespace plk
