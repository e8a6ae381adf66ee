#include "app/keyboard_cursor.h"

#include <algorithm>

#include "platform/engine.h"
#include "state/global_objects.h"

namespace plk {

struct KeyboardCursor::Impl {
    Engine& engine;
    bool steering = false;
    bool pressing = false;      // the button is down because of the press key
    bool demoBefore = false;
    Vec2 pos{0.0f};
    float heldFor = 0.0f;       // seconds a direction has been held
    Vec2 lastDir{0.0f};
    std::uint64_t moves = 0;    // pointer moves fed once this looked last
    double last = -1.0;

    explicit Impl(Engine& e) : engine(e) {}

    static bool playing(const GlobalObjects* g) {
        return g && !g->pause && !g->main_menu && !g->messagebox_active;
    }

    void stop(GlobalObjects* g) {
        Input& in = engine.input();
        if (pressing) in.feedButton(false);
        pressing = false;
        if (!steering) return;
        steering = false;
        if (g) {
            g->demonstration_mode = demoBefore;
            if (!demoBefore) {
                engine.screen().setSystemPointerVisible(true);
                if (GameObject* p = engine.find("cursor parent"))
                    for (GameObject* c : p->children()) c->setLocalPosition({0.0f, -4000.0f, 0.0f});
            }
        }
    }

    void start(GlobalObjects& g) {
        if (steering) return;
        steering = true;
        const Screen& s = engine.screen();
        // From where the mouse left the pointer; one never moved starts in the middle.
        pos = engine.input().movesFed() == 0 ? Vec2(0.5f * float(s.width()), 0.5f * float(s.height()))
                                             : engine.input().pointerPosition();
        demoBefore = g.demonstration_mode;
        g.demonstration_mode = true;
    }

    void beforeFrame() {
        Input& in = engine.input();
        GlobalObjects* g = findGlobalObjects(engine);
        const double now = engine.time().realtimeSinceStartup();
        const float dt = last < 0.0 ? 1.0f / 60.0f : std::clamp(float(now - last), 0.0f, 0.1f);
        last = now;
        if (!playing(g)) {
            stop(g);
            moves = in.movesFed();
            return;
        }
        // The mouse moved: it has the pointer again.
        if (steering && in.movesFed() != moves) {
            stop(g);
            moves = in.movesFed();
            return;
        }
        Vec2 dir(float(in.keyHeld(Key::Right)) - float(in.keyHeld(Key::Left)),
                 float(in.keyHeld(Key::Up)) - float(in.keyHeld(Key::Down)));
        // The stick's own slant and speed, where it is pushed further than the keys.
        const Vec2 stick = in.stick();
        if (std::abs(stick.x) > std::abs(dir.x) * 0.999f) dir.x = stick.x;
        if (std::abs(stick.y) > std::abs(dir.y) * 0.999f) dir.y = stick.y;
        if (glm::length(dir) > 1.0f) dir = glm::normalize(dir);
        const bool press = in.keyHeld(Key::Press);
        if (glm::length(dir) > 0.0f || (press && !pressing)) start(*g);
        if (steering) {
            // Turning back starts slow again, so a cursor that went past its aim
            // comes back to it.
            const bool same = glm::dot(dir, lastDir) > 0.7f * glm::length(dir) * glm::length(lastDir);
            heldFor = glm::length(dir) > 0.0f && same ? heldFor + dt : 0.0f;
            lastDir = dir;
            const float ramp = std::min(1.0f, heldFor / kRampSeconds);
            const float h = float(engine.screen().height());
            pos += dir * (kSlowSpeed + (kFastSpeed - kSlowSpeed) * ramp) * h * dt;
            pos.x = std::clamp(pos.x, 0.0f, float(engine.screen().width() - 1));
            pos.y = std::clamp(pos.y, 0.0f, h - 1.0f);
            in.feedPointer(pos);
        }
        if (press != pressing) {
            in.feedButton(press);
            pressing = press;
        }
        moves = in.movesFed();
    }
};

KeyboardCursor::KeyboardCursor(Engine& engine) : impl_(std::make_unique<Impl>(engine)) {}
KeyboardCursor::~KeyboardCursor() = default;
void KeyboardCursor::beforeFrame() { impl_->beforeFrame(); }
bool KeyboardCursor::steering() const { return impl_->steering; }
Vec2 KeyboardCursor::position() const { return impl_->pos; }

}  // namespace plk
