#include "app/automation_gems.h"

#include <algorithm>
#include <string_view>

#include "app/automation_events.h"
#include "app/automation_json.h"
#include "game/main.h"
#include "platform/audio.h"
#include "platform/engine.h"

namespace plk::automation {

namespace {

std::weak_ptr<const Component> key(const Gem& g) { return g.shared_from_this(); }

}  // namespace

int GemIds::of(const Gem& g) {
    auto [it, added] = ids_.try_emplace(key(g), next_);
    if (added) ++next_;
    return it->second;
}

std::optional<int> GemIds::find(const Gem& g) const {
    auto it = ids_.find(key(g));
    return it == ids_.end() ? std::nullopt : std::optional<int>(it->second);
}

void GemIds::forgetDestroyed() {
    std::erase_if(ids_, [](const auto& e) { return e.first.expired(); });
}

GlobalObjects* Tracker::sharedState() {
    if (!globals)
        for (GameObject* o : engine.findAll("global_game_object", true))
            if (auto* g = o->getComponent<GlobalObjects>()) {
                globals = g;
                break;
            }
    return globals.get();
}

Main* Tracker::controller() {
    if (GlobalObjects* g = sharedState(); g && g->main) return g->main.get();
    auto all = engine.activeComponents<Main>();
    return all.empty() ? nullptr : all.front();
}

void Tracker::scan() {
    if (Main* m = controller()) {
        for (auto& g : m->live_gems)
            if (g) gems.of(*g);
        for (auto& g : m->current_chain)
            if (g) gems.of(*g);
    }
    gems.forgetDestroyed();
}

void Tracker::frameDone() {
    scan();
    GemFrame frame = lookAtGems();
    for (const PlayRecord& p : recorder.collectPlays()) noteSound(p, frame);
    noteShatters();
}

Tracker::GemFrame Tracker::lookAtGems() {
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
void Tracker::noteSound(const PlayRecord& p, GemFrame& f) {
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

const char* Tracker::gemSoundKind(const std::string& clip) {
    if (clip == "Sound/Effects/magic_crystal_interface_04") return "select";
    if (clip == "Sound/Effects/gem_1" || clip == "Sound/Effects/gem_2") return "contact";
    if (clip == "Sound/Effects/glass_plink12") return "explosion";
    return "other";
}

// The record names only the source's object. Of gems by that name, the one
// whose source now holds that clip at that pitch and plays it. A gem never cuts
// into its own sound, so one already heard in this frame is the last choice.
Gem* Tracker::playerOf(const PlayRecord& p, GemFrame& f) {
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
void Tracker::noteShatters() {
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

}  // namespace plk::automation
