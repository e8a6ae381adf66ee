#include "app/automation.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <istream>
#include <map>
#include <optional>
#include <ostream>
#include <set>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "app/automation_events.h"
#include "app/automation_json.h"
#include "game/main.h"
#include "gems/gem.h"
#include "platform/audio.h"
#include "platform/engine.h"
#include "platform/mesh.h"
#include "platform/camera.h"
#include "platform/toolkit/toolkit.h"
#include "state/global_objects.h"
#include "ui/floating_messages.h"

namespace plk {

using automation::Json;
using automation::number;
using automation::vec;

namespace {

// A request the driver refuses; `extra` goes into the error response. The reason
// is kept whole: a name from the request may hold a NUL, where what() would stop.
struct BadRequest : std::runtime_error {
    explicit BadRequest(const std::string& why, Json more = Json::object())
        : std::runtime_error(why), reason(why), extra(std::move(more)) {}
    std::string reason;
    Json extra;
};

// A line the driver cannot read as a request.
struct Malformed : std::runtime_error {
    using std::runtime_error::runtime_error;
};

std::string inQuotes(std::string_view s) { return '"' + std::string(s) + '"'; }

// Whether arrays and objects nest deeper than `limit` in the text, strings left
// aside. Looked at before parsing: the copy and the dump of a request recurse.
bool nestsDeeperThan(std::string_view text, int limit) {
    int depth = 0;
    bool inString = false, escaped = false;
    for (char c : text) {
        if (inString) {
            if (escaped) escaped = false;
            else if (c == '\\') escaped = true;
            else if (c == '"') inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > limit) return true;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return false;
}

std::string tooLong() { return "longer than " + std::to_string(AutomationDriver::kMaxLineBytes) + " bytes"; }

Json parseRequest(std::string_view line) {
    if (line.size() > AutomationDriver::kMaxLineBytes) throw Malformed(tooLong());
    if (nestsDeeperThan(line, AutomationDriver::kMaxNesting))
        throw Malformed("nested deeper than " + std::to_string(AutomationDriver::kMaxNesting) + " levels");
    Json request;
    try {
        request = automation::parseJson(line);
    } catch (const Json::parse_error& e) {
        throw Malformed("not JSON (at byte " + std::to_string(e.byte) + ")");
    } catch (const Json::out_of_range&) {
        throw Malformed("a number out of range");
    }
    if (!request.is_object()) throw Malformed("not a JSON object");
    return request;
}

// A float of the request: finite and within a float's range.
std::optional<float> finiteFloat(const Json& v) {
    if (!v.is_number()) return std::nullopt;
    const double d = v.get<double>();
    if (!std::isfinite(d) || std::abs(d) > double(std::numeric_limits<float>::max())) return std::nullopt;
    return static_cast<float>(d);
}

enum class LineRead { Line, TooLong, End };

// One line without its newline. Of a line longer than `max` no more than `max`
// bytes are kept; the rest is skipped.
LineRead readLine(std::istream& in, std::string& line, std::size_t max) {
    line.clear();
    std::streambuf* buf = in.rdbuf();
    if (!buf) return LineRead::End;
    using Traits = std::streambuf::traits_type;
    for (;;) {
        const Traits::int_type c = buf->sbumpc();
        if (Traits::eq_int_type(c, Traits::eof())) {
            in.setstate(std::ios::eofbit);
            return line.empty() ? LineRead::End : LineRead::Line;
        }
        if (Traits::to_char_type(c) == '\n') return LineRead::Line;
        if (line.size() == max) {
            for (Traits::int_type d = c; !Traits::eq_int_type(d, Traits::eof()) && Traits::to_char_type(d) != '\n';)
                d = buf->sbumpc();
            return LineRead::TooLong;
        }
        line.push_back(Traits::to_char_type(c));
    }
}

// The fields of one request. Every handler reads all it takes, then calls done(),
// so a misspelt field fails the request before anything happens.
class Fields {
public:
    explicit Fields(const Json& request) : j_(request) {}

    float number(const char* key) {
        auto f = finiteFloat(required(key));
        if (!f) throw BadRequest(inQuotes(key) + " must be a finite number of a float's range");
        return *f;
    }
    int whole(const char* key, int min, int max, std::optional<int> def = std::nullopt) {
        const Json* v = find(key);
        if (!v) {
            if (def) return *def;
            throw BadRequest("missing " + inQuotes(key));
        }
        const std::string bad =
            inQuotes(key) + " must be a whole number from " + std::to_string(min) + " to " + std::to_string(max);
        if (!v->is_number_integer()) throw BadRequest(bad);
        // Non-negative numbers arrive unsigned; ones past `max` are refused before the signed read.
        if (v->is_number_unsigned() && v->get<std::uint64_t>() > std::uint64_t(max)) throw BadRequest(bad);
        const std::int64_t n = v->get<std::int64_t>();
        if (n < min || n > max) throw BadRequest(bad);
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
            auto x = finiteFloat(p[0]), y = finiteFloat(p[1]);
            if (!x || !y) throw BadRequest(bad);
            out.emplace_back(*x, *y);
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

// A component's fields by their names, through its field visitor. Flags, numbers,
// texts and groups of them are written as they are. Links are the scene's wiring
// (`object` shows it); with `links` they are written as their object's name, else
// left out, as are collections and the random generator, which has no readable value.
class FieldsJson {
public:
    explicit FieldsJson(bool links) : links_(links) {}
    template <class T> static Json of(const T& component, bool links) {
        FieldsJson out(links);
        T::visitFields(component, out);
        return std::move(out.json_);
    }

    void operator()(const char* name, bool b) { json_[name] = b; }
    void operator()(const char* name, int i) { json_[name] = i; }
    void operator()(const char* name, float f) { json_[name] = number(f); }
    void operator()(const char* name, const std::string& s) { json_[name] = s; }
    template <class T> void operator()(const char* name, const Ref<T>& r) {
        if (links_) json_[name] = r ? Json(objectOf(*r).name()) : Json(nullptr);
    }
    template <class T> void operator()(const char*, const std::vector<T>&) {}
    void operator()(const char*, const Random&) {}
    template <class Group>
        requires requires(const Group& g, FieldsJson& v) { Group::visitFields(g, v); }
    void operator()(const char* name, const Group& group) {
        json_[name] = of(group, links_);
    }

private:
    static const GameObject& objectOf(const GameObject& o) { return o; }
    static const GameObject& objectOf(const Component& c) { return c.gameObject(); }
    bool links_;
    Json json_ = Json::object();
};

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
    AutomationRecorder& recorder;
    Ref<GlobalObjects> globals;
    GemIds gems;

    Tracker(Engine& e, AutomationRecorder& r) : engine(e), recorder(r) {}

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
    // At the end of every frame: the field, then what its gems did in the frame.
    void frameDone() {
        scan();
        GemFrame frame = lookAtGems();
        for (const PlayRecord& p : recorder.collectPlays()) noteSound(p, frame);
        noteShatters();
    }

private:
    using Key = std::weak_ptr<const Component>;
    using Keys = std::set<Key, std::owner_less<Key>>;
    using ObjectKey = std::weak_ptr<const GameObject>;

    struct GemFrame {
        std::vector<Gem*> all;           // every active gem, templates and spare copies too
        std::vector<Gem*> newlyExploded;  // whose explosion began in this frame, in hook order
        size_t explosionsTaken = 0;
        std::vector<Gem*> heard;          // credited with a sound in this frame
    };

    Keys exploded_;                      // gems seen exploded
    std::vector<Ref<Gem>> awaitingSplit_;  // exploded, their pieces not seen yet
    std::set<ObjectKey, std::owner_less<ObjectKey>> pieces_;  // "Triangle" roots seen last frame, while awaiting

    GemFrame lookAtGems() {
        GemFrame f;
        std::erase_if(exploded_, [](const Key& k) { return k.expired(); });
        engine.forEachActive<Gem>([&](Gem& g) {
            f.all.push_back(&g);
            if (g.exploded && exploded_.insert(g.shared_from_this()).second) {
                f.newlyExploded.push_back(&g);
                awaitingSplit_.emplace_back(&g);
            }
        });
        return f;
    }

    // A gem's own source plays its select and contact sounds; the explosion plays
    // on a source of the camera in the frame the gem's explosion begins.
    void noteSound(const PlayRecord& p, GemFrame& f) {
        const char* kind = gemSoundKind(p.clip);
        Gem* gem = nullptr;
        if (std::string_view(kind) == "explosion") {
            if (f.explosionsTaken < f.newlyExploded.size()) gem = f.newlyExploded[f.explosionsTaken++];
        } else {
            gem = playerOf(p, f);
        }
        if (!gem) return;
        recorder.noteGem(
            Json{{"gem", gems.of(*gem)}, {"kind", kind}, {"clip", p.clip}, {"pitch", number(p.pitch)}});
    }

    static const char* gemSoundKind(const std::string& clip) {
        if (clip == "Sound/Effects/magic_crystal_interface_04") return "select";
        if (clip == "Sound/Effects/gem_1" || clip == "Sound/Effects/gem_2") return "contact";
        if (clip == "Sound/Effects/glass_plink12") return "explosion";
        return "other";
    }

    // The record names only the source's object. Of gems by that name, the one
    // whose source now holds that clip at that pitch and plays it. A gem never cuts
    // into its own sound, so one already heard in this frame is the last choice.
    static Gem* playerOf(const PlayRecord& p, GemFrame& f) {
        Gem* best = nullptr;
        int bestScore = 0;
        for (Gem* g : f.all) {
            if (g->gameObject().name() != p.source) continue;
            const AudioSource* a = g->gameObject().getComponent<AudioSource>();
            if (!a || !a->clip || a->clip->path != p.clip) continue;
            const bool heard = std::find(f.heard.begin(), f.heard.end(), g) != f.heard.end();
            const int score = 1 + (a->pitch() == p.pitch && a->isPlaying() ? 2 : 0) + (heard ? 0 : 4);
            if (score > bestScore) {
                bestScore = score;
                best = g;
            }
        }
        if (best) f.heard.push_back(best);
        return best;
    }

    // The shatter makes its pieces at the gem's place, at the scene's root, in one
    // frame: new "Triangle" roots where an exploded gem stands are its pieces.
    void noteShatters() {
        std::erase_if(awaitingSplit_, [](const Ref<Gem>& g) { return !g; });
        // Pieces only matter after an explosion, which comes a frame before its split.
        if (awaitingSplit_.empty()) {
            pieces_.clear();
            return;
        }
        std::vector<GameObject*> fresh;
        std::set<ObjectKey, std::owner_less<ObjectKey>> now;
        for (GameObject* o : engine.roots()) {
            if (o->isDestroyed() || !o->name().starts_with("Triangle ")) continue;
            ObjectKey k = o->shared_from_this();
            if (!pieces_.count(k)) fresh.push_back(o);
            now.insert(std::move(k));
        }
        pieces_ = std::move(now);
        if (fresh.empty()) return;
        std::erase_if(awaitingSplit_, [&](const Ref<Gem>& g) {
            const Vec3 at = g->gameObject().position();
            const auto n = std::count_if(fresh.begin(), fresh.end(),
                                         [&](GameObject* o) { return glm::distance(o->position(), at) < 1e-3f; });
            if (n == 0) return false;
            recorder.noteGem(Json{{"gem", gems.of(*g)}, {"kind", "shatter"}, {"pieces", n}});
            return true;
        });
    }
};

}  // namespace automation

struct AutomationDriver::Impl {
    AutomationHost host;
    AutomationRecorder recorder;
    std::shared_ptr<automation::Tracker> tracker;
    bool finished = false;

    explicit Impl(AutomationHost h)
        : host(std::move(h)),
          recorder(host.engine),
          tracker(std::make_shared<automation::Tracker>(host.engine, recorder)) {
        std::weak_ptr<automation::Tracker> weak = tracker;
        host.engine.addSystem(FramePhase::Tweens, [weak] {
            if (auto t = weak.lock()) t->frameDone();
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
        const auto* button = o.getComponent<ui::Button>();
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
            {"enabled", button ? Json(button->isEnabled) : Json(nullptr)},
            {"components", std::move(components)},
        };
        // Beside the request's own "id", which the answer carries back.
        if (const Gem* gem = o.getComponent<Gem>())
            if (auto id = tracker->gems.find(*gem)) r["gem_id"] = *id;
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
        int n = f.whole("n", 0, AutomationDriver::kMaxFrames);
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
        int each = f.whole("frames_per_point", 1, AutomationDriver::kMaxFrames, 1);
        f.done();
        if (path.size() * std::size_t(each) > std::size_t(AutomationDriver::kMaxFrames))
            throw BadRequest("a swipe holds its points for at most " + std::to_string(AutomationDriver::kMaxFrames) +
                             " frames in all; this one: " + std::to_string(path.size()) + " points of " +
                             std::to_string(each));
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
        r["globals"] = g ? FieldsJson::of(*g, /*links=*/true) : Json(nullptr);
        r["main"] = m ? FieldsJson::of(*m, /*links=*/false) : Json(nullptr);
        r["gems"] = std::move(gems);
        r["chain"] = std::move(chain);
        const Screen& screen = engine().screen();
        r["screen"] = Json{{"orientation", orientationName(screen.orientation())},
                           {"auto_rotation", screen.autoRotation()}};
    }
    void events(Fields& f, Json& r) {
        f.done();
        r.update(recorder.take());
    }
    void screenshot(Fields& f, Json& r) {
        std::string path = f.text("path");
        f.done();
        // The file system would cut the path at the NUL and write somewhere else.
        if (path.find('\0') != std::string::npos) throw BadRequest("\"path\" must not hold a NUL byte");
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
            err["error"] = e.reason;
            err.update(e.extra);
            return err;
        }
    }
};

AutomationDriver::AutomationDriver(AutomationHost host) : impl_(std::make_unique<Impl>(std::move(host))) {}
AutomationDriver::~AutomationDriver() = default;

bool AutomationDriver::finished() const { return impl_->finished; }

namespace {

std::string responseLine(const Json& response) {
    // Names come from the game; a stray byte must not break the line.
    return automation::jsonText(response);
}

std::string malformedLine(const std::string& why) {
    return responseLine(Json{{"ok", false}, {"error", "malformed request: " + why}});
}

}  // namespace

std::string AutomationDriver::handle(std::string_view line) {
    if (line.find_first_not_of(" \t\r\n") == std::string_view::npos) return {};
    try {
        return responseLine(impl_->answer(parseRequest(line)));
    } catch (const Malformed& e) {
        return malformedLine(e.what());
    } catch (const std::exception& e) {
        // A fault of the driver itself must not end the session.
        return responseLine(Json{{"ok", false}, {"error", std::string("internal error: ") + e.what()}});
    }
}

int AutomationDriver::run(std::istream& in, std::ostream& out) {
    std::string line;
    while (!finished()) {
        const LineRead read = readLine(in, line, kMaxLineBytes);
        if (read == LineRead::End) break;
        std::string response = read == LineRead::TooLong
                                   ? malformedLine(tooLong())
                                   : handle(line);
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
