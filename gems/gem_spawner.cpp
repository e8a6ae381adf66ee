#include "gems/gem_spawner.h"

#include <algorithm>

#include "gems/gem.h"
#include "gems/play_field.h"
#include "platform/input.h"
#include "platform/random.h"
#include "platform/scene.h"
#include "state/global_objects.h"

namespace plk {

int GemSpawner::gemsInField() {
    std::erase_if(made_, [](const Ref<GameObject>& o) { return !o || o->isDestroyed(); });
    int n = static_cast<int>(made_.size());
    if (GlobalObjects* g = findGlobalObjects(engine()); g && g->main)
        n += static_cast<int>(g->main.get<PlayField>()->live_gems.size());
    return n;
}

int GemSpawner::fieldLimit() {
    GlobalObjects* g = findGlobalObjects(engine());
    // With no controller there is no stage: its first stage's maximum stands in.
    constexpr int kNoStageMax = 60;
    const int stageMax = g && g->main ? g->main.get<PlayField>()->max_gems : kNoStageMax;
    return std::max(stageMax, 0) + kFieldMargin;
}

void GemSpawner::onFrame() {
    const std::pair<Key, const Ref<GameObject>*> keys[] = {
        {Key::Digit1, &gem1}, {Key::Digit2, &gem2}, {Key::Digit3, &gem3}, {Key::Digit4, &gem4}};
    int inField = -1;  // counted once a frame, and only while a key is held
    for (const auto& [key, templ] : keys) {
        if (!input().keyHeld(key)) continue;
        // An empty field clones nothing and draws nothing.
        GameObject* source = templ->get();
        if (!source) continue;
        const bool gem = source->getComponent<Gem>() != nullptr;
        if (gem) {
            if (inField < 0) inField = gemsInField();
            if (inField >= fieldLimit()) continue;
        }
        const Vec3 at = gameObject().position() + random().insideUnitSphere() * spread;
        GameObject* clone = scene().clone(*source, at, source->rotation(), nullptr);
        if (gem) {
            made_.emplace_back(clone);
            ++inField;
        }
    }
}

}  // namespace plk
