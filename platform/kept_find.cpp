#include "platform/kept_find.h"

#include "platform/engine.h"

namespace plk {

bool SearchStamp::holds(const Engine& engine) const {
    return taken_ && (made_ == Made::Ignore || objects_ == engine.objectEpoch()) &&
           components_ == engine.componentEpoch() && activity_ == engine.activityEpoch();
}

void SearchStamp::take(const Engine& engine) {
    objects_ = engine.objectEpoch();
    components_ = engine.componentEpoch();
    activity_ = engine.activityEpoch();
    taken_ = true;
}

GameObject* KeptFind::in(const Engine& engine) {
    const auto kept = found_.lock();
    // A found object gone without an epoch's change (a bare root) may leave another of its name.
    const bool gone = hadOne_ && (!kept || kept->isDestroyed());
    if (gone || !stamp_.holds(engine)) {
        GameObject* o = engine.find(name_);
        found_ = o ? o->weak_from_this() : std::weak_ptr<GameObject>();
        hadOne_ = o != nullptr;
        stamp_.take(engine);
    }
    const auto o = found_.lock();
    return o ? o.get() : nullptr;
}

}  // namespace plk
