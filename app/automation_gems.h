#pragma once
// The gems as the automation driver reports them: ids by spawn order that are
// never reused, and what each gem did in a frame (its sounds and its shatter).
#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "gems/gem.h"
#include "platform/object.h"
#include "state/global_objects.h"

namespace plk {

class AutomationRecorder;
class Engine;
class Main;
struct PlayRecord;

// Held by the driver and, weakly, by the engine: a named namespace, not an anonymous one.
namespace automation {

// Ids of gems in the order the driver first sees them, which is their spawn order:
// the field is looked at after every frame.
class GemIds {
public:
    int of(const Gem& g);
    std::optional<int> find(const Gem& g) const;
    void forgetDestroyed();

private:
    // Ownership order stays valid after the gem is gone, so no id is ever reused.
    using Key = std::weak_ptr<const Component>;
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

    GlobalObjects* sharedState();
    // Before its start hook has registered it, the controller is found by type.
    Main* controller();
    void scan();
    // At the end of every frame: the field, then what its gems did in the frame.
    void frameDone();

private:
    using Key = std::weak_ptr<const Component>;
    using Keys = std::set<Key, std::owner_less<Key>>;
    using ObjectKey = std::weak_ptr<const GameObject>;

    struct GemFrame {
        std::vector<Gem*> all;           // every active gem, templates and spare copies too
        std::vector<Gem*> newlyExploded;  // whose explosion began in this frame, in hook order
        std::size_t explosionsTaken = 0;
        std::vector<Gem*> heard;          // credited with a sound in this frame
    };

    Keys exploded_;                      // gems seen exploded
    std::vector<Ref<Gem>> awaitingSplit_;  // exploded, their pieces not seen yet
    std::set<ObjectKey, std::owner_less<ObjectKey>> pieces_;  // "Triangle" roots seen last frame, while awaiting

    GemFrame lookAtGems();
    void noteSound(const PlayRecord& p, GemFrame& f);
    static const char* gemSoundKind(const std::string& clip);
    static Gem* playerOf(const PlayRecord& p, GemFrame& f);
    void noteShatters();
};

}  // namespace automation
}  // namespace plk
