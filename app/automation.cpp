/*
 * Turns request lines into actions on the running game and answers them in JSON. run reads a line,
 * handle parses it, and answer looks up the command in a table and calls its handler, which reads
 * its fields, feeds input or inspects the scene, and fills in the answer. Handlers run frames only
 * through advance, so input fed by a command such as press or shake waits for a later request that
 * runs some. The recorder and the tracker live as long as the driver and gather what happens
 * between requests.
 */
#include "app/automation.h"

#include <istream>
#include <map>
#include <ostream>
#include <string_view>
#include <vector>

#include "app/automation_events.h"
#include "app/automation_gems.h"
#include "app/automation_json.h"
#include "app/automation_request.h"
#include "app/json_text.h"
#include "game/main.h"
#include "gems/gem.h"
#include "platform/audio.h"
#include "platform/engine.h"
#include "platform/mesh.h"
#include "platform/camera.h"
#include "platform/toolkit/toolkit.h"
#include "platform/toolkit/button.h"
#include "platform/toolkit/draw_list.h"
#include "platform/toolkit/label.h"
#include "platform/toolkit/ui_root.h"
#include "platform/toolkit/widget.h"
#include "platform/toolkit/panel.h"
#include "platform/toolkit/scroll_panel.h"
#include "platform/toolkit/shape.h"
#include "platform/toolkit/slider.h"
#include "platform/toolkit/texture.h"
#include "state/global_objects.h"
#include "ui/floating_messages.h"  // the message components the shared state links to

namespace plk {

using automation::BadRequest;
using automation::Fields;
using automation::inQuotes;
using automation::Json;
using automation::LineRead;
using automation::Malformed;
using automation::number;
using automation::parseRequest;
using automation::readLine;
using automation::tooLong;
using automation::vec;

namespace {

// The search starts at the object itself, so an object that carries the root finds its own. A null
// result tells screenOf that the object is not under a UI root.
ui::UIRoot* uiRootAbove(const GameObject& o) {
    for (const GameObject* p = &o; p; p = p->parent())
        if (auto* r = p->getComponent<ui::UIRoot>()) return r;
    return nullptr;
}

// The widget that stands for the object: the one that takes the pointer, else the first.
ui::Widget* widgetOf(const GameObject& o) {
    // Both describe and click choose through here, so the rectangle that `object` reports for an
    // object is the one `click` would aim at. Null means the object has no widget.
    auto all = o.getComponents<ui::Widget>();
    for (auto* w : all)
        if (w->hitArea) return w;
    return all.empty() ? nullptr : all.front();
}

// A rectangle at (100, 50) that is 40 wide and 20 high gives (120, 60).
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
        // A member is not moved implicitly on return, so without std::move the whole JSON tree
        // would be copied.
        return std::move(out.json_);
    }

    void operator()(const char* name, bool b) { json_[name] = b; }
    void operator()(const char* name, int i) { json_[name] = i; }
    void operator()(const char* name, float f) { json_[name] = number(f); }
    void operator()(const char* name, const std::string& s) { json_[name] = s; }
    // An empty link is written as null, so with `links` on its name still appears in the answer.
    template <class T> void operator()(const char* name, const Ref<T>& r) {
        if (links_) json_[name] = r ? Json(objectOf(*r).name()) : Json(nullptr);
    }
    template <class T> void operator()(const char*, const std::vector<T>&) {}
    void operator()(const char*, const Random&) {}
    // Takes only types whose own visitFields accepts this visitor. They become a nested object
    // through a fresh FieldsJson, which keeps the same choice about links.
    template <class Group>
        requires requires(const Group& g, FieldsJson& v) { Group::visitFields(g, v); }
    void operator()(const char* name, const Group& group) {
        json_[name] = of(group, links_);
    }

private:
    // The two overloads let a Ref to an object and a Ref to a component both end in an object's
    // name.
    static const GameObject& objectOf(const GameObject& o) { return o; }
    static const GameObject& objectOf(const Component& c) { return c.gameObject(); }
    bool links_;
    Json json_ = Json::object();
};

// The keys view string literals, so they stay valid for the whole program.
const std::map<std::string_view, Key> kKeys = {
    {"back", Key::Back}, {"1", Key::Digit1}, {"2", Key::Digit2}, {"3", Key::Digit3}, {"4", Key::Digit4}};

}  // namespace

struct AutomationDriver::Impl {
    // The order of these members matters: the recorder needs the host's engine, and the tracker is
    // built with the recorder. They are destroyed in the reverse order, so the tracker's reference
    // is dropped before the recorder goes.
    AutomationHost host;
    AutomationRecorder recorder;
    std::shared_ptr<automation::Tracker> tracker;
    bool finished = false;

    explicit Impl(AutomationHost h)
        : host(std::move(h)),
          recorder(host.engine),
          tracker(std::make_shared<automation::Tracker>(host.engine, recorder)) {
        // The engine outlives the driver and keeps this callback. A shared pointer in it would
        // keep the tracker alive after the driver has gone; with the weak one the callback then
        // does nothing.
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
    // "quit" is written only once the game has asked to quit. It also explains why a request may
    // have run fewer frames than it asked for.
    void frameFields(Json& r) {
        r["frame"] = engine().time().frameCount();
        r["time"] = number(engine().time().time());
        if (engine().app().quitRequested()) r["quit"] = true;
    }
    Json pointOnScreen(Vec3 world) {
        Camera* cam = engine().mainCamera();
        return cam ? vec(Vec2(cam->worldToScreenPoint(world))) : Json(nullptr);
    }
    // There are three ways to a screen point: the centre of the widget, else the object's position
    // converted by the UI root above it, else its world position seen through the main camera.
    // Only the last can give null, when there is no main camera.
    Json screenOf(const GameObject& o, const ui::Widget* w) {
        if (w) return vec(centre(w->screenRect()));
        if (ui::UIRoot* root = uiRootAbove(o)) return vec(root->uiToScreen(Vec2(root->toUISpace(o.position()))));
        return pointOnScreen(o.position());
    }

    // Parts the object lacks are written as null rather than left out, so a reader finds the same
    // keys for every object. The exception is "gem_id", which appears only for a gem the tracker
    // already has an id for.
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
        // Stays 0 when the gem has no renderer, no materials or an empty first material; further
        // materials are not looked at.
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
    // Runs no frame, so the button stays down across requests until a release, or another command
    // that lets the button go, is sent.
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
    // The frame between press and release lets the game see the button down, and the one after
    // lets it handle the release before the answer is written. A tap therefore takes two frames,
    // or fewer if the game asks to quit.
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
        // The limit is on the product, not on either factor: 100 points of 36 frames make 3600 and
        // pass, 101 points make 3636 and are refused. Multiplying as size_t keeps the product from
        // overflowing an int.
        if (path.size() * std::size_t(each) > std::size_t(AutomationDriver::kMaxFrames))
            throw BadRequest("a swipe holds its points for at most " + std::to_string(AutomationDriver::kMaxFrames) +
                             " frames in all; this one: " + std::to_string(path.size()) + " points of " +
                             std::to_string(each));
        // The button goes down on the first point and stays down until the last has had its
        // frames. Three points of 2 frames are held for 6 frames, and one more follows the
        // release.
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
        // The name is checked before the action, so a request with both wrong hears about the key.
        auto k = kKeys.find(name);
        if (k == kKeys.end()) throw BadRequest("unknown key " + inQuotes(name) + " (back, 1, 2, 3 or 4)");
        // "down" and "up" only feed the key and run no frame, so their answers carry no frame
        // fields; "tap" runs two frames and reports them.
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
    // Never returns an empty list, so callers may take front() without a check. The thrown refusal
    // also carries "exists": false, which answer merges into the reply, so a script can tell a
    // missing object from other errors.
    std::vector<GameObject*> named(const std::string& name) {
        auto all = engine().findAll(name, /*includeInactive=*/true);
        if (all.empty()) throw BadRequest("no object named " + inQuotes(name), Json{{"exists", false}});
        return all;
    }
    // Inactive objects are found as well. Without "all" the first match is written straight into
    // the answer; with it the matches go into a list under "objects", even if there is just one.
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
        // Tells the two refusals below apart: no object of that name has a widget, or some have
        // one but none of them shows.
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
        // The edges themselves still count as on the screen. The check comes before any input is
        // fed, so a refused click moves nothing.
        if (at.x < 0 || at.y < 0 || at.x > float(s.width()) || at.y > float(s.height()))
            throw BadRequest(inQuotes(name) + " is not visible: its centre is off the screen");
        // What the tap lands on: the widget itself, its button, or whatever covers it.
        ui::Widget* hit = ui::widgetAt(engine(), at);
        // Noted before the tap, because the two frames of the tap may move, hide or destroy what
        // was hit. A covered widget is not refused: the tap still goes out, and "hit" names what
        // lay on top.
        r["hit"] = hit ? Json(hit->gameObject().name()) : Json(nullptr);
        tapAt(at);
        frameFields(r);
    }
    void state(Fields& f, Json& r) {
        f.done();
        // The scan comes first because the shared state, the controller and the gem ids below are
        // all read from the tracker.
        tracker->scan();
        GlobalObjects* g = tracker->sharedState();
        Main* m = tracker->controller();
        Json gems = Json::array(), chain = Json::array();
        // Without a controller both lists stay empty arrays while "main" is null. Empty entries
        // are skipped, and the chain holds bare ids, whose details stand under "gems" if the gem
        // is live.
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
        // Taking empties the recorder, so each event is reported by one `events` request only.
        r.update(recorder.take());
    }
    void screenshot(Fields& f, Json& r) {
        std::string path = f.text("path");
        f.done();
        // The file system would cut the path at the NUL and write somewhere else.
        if (path.find('\0') != std::string::npos) throw BadRequest("\"path\" must not hold a NUL byte");
        // The host may leave this function unset, and calling an empty std::function would throw
        // bad_function_call, which handle would report as an internal error.
        if (!host.screenshot) throw BadRequest("this run takes no screenshots");
        if (!host.screenshot(path)) throw BadRequest("could not write a screenshot to " + inQuotes(path));
        r["path"] = path;
    }
    void quit(Fields& f, Json&) {
        f.done();
        // Only sets a flag: the answer is still written, and run sees the flag before it reads
        // another line.
        finished = true;
    }

    using Handler = void (Impl::*)(Fields&, Json&);
    // The table is built on the first call and shared afterwards. A new command needs a handler of
    // this signature and an entry here; answer finds it by name.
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

    // The request's "id" is copied into successes and refusals alike, so a client can match them
    // up. Only BadRequest is caught here; anything else goes on to handle.
    Json answer(const Json& request) {
        Json r{{"ok", true}};
        if (request.contains("id")) r["id"] = request["id"];
        try {
            const Json* cmd = request.find("cmd");
            if (!cmd) throw BadRequest("missing \"cmd\"");
            if (!cmd->isString()) throw BadRequest("\"cmd\" must be a string");
            auto it = commands().find(cmd->asString());
            if (it == commands().end()) throw BadRequest("unknown command " + inQuotes(cmd->asString()));
            Fields fields(request);
            (this->*(it->second))(fields, r);
            return r;
        } catch (const BadRequest& e) {
            // The refusal starts from a new object, so fields a handler had already filled in,
            // such as "hit", do not leak into it. The extra fields are merged last and would
            // replace a field of the same name.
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

// For lines that never became a request, so there is no "id" to give back.
std::string malformedLine(const std::string& why) {
    return responseLine(Json{{"ok", false}, {"error", "malformed request: " + why}});
}

}  // namespace

// The empty string stands for a blank line and nothing else, since a real answer holds at least
// the braces of its object. run relies on this to write nothing for it.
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
    // An overlong line is answered like a malformed one and the loop goes on, so one bad line does
    // not end the session. The loop ends at "quit" or at the end of the input.
    while (!finished()) {
        const LineRead read = readLine(in, line, kMaxLineBytes);
        if (read == LineRead::End) break;
        std::string response = read == LineRead::TooLong
                                   ? malformedLine(tooLong())
                                   : handle(line);
        if (response.empty()) continue;
        // The flush matters to a client that waits for each answer before it sends the next
        // request: a line left in the buffer would leave both sides waiting.
        out << response << '\n' << std::flush;
    }
    return 0;
}

int runAutomation(AutomationHost& host, std::istream& in, std::ostream& out) {
    // The driver takes a copy of the host, but its engine member is a reference, so both work on
    // the same engine. When the driver goes at the end of this call, the recorder takes its
    // observers off that engine.
    AutomationDriver driver(host);
    return driver.run(in, out);
}

}  // namespace plk
