#include "platform/kept_find.h"

#include "platform/engine.h"

namespace plk {

GameObject* KeptFind::in(const Engine& engine) {
    const auto kept = found_.lock();
    // A found object gone without an epoch's change (a bare root) may leave another of its name.
    const bool gone = hadOne_ && (!kept || kept->isDestroyed());
    if (!searched_ || gone || objects_ != engine.objectEpoch() || components_ != engine.componentEpoch() ||
        activity_ != engine.activityEpoch()) {
        GameObject* o = engine.find(name_);
        found_ = o ? o->weak_from_this() : std::weak_ptr<GameObject>();
        hadOne_ = o != nullptr;
        objects_ = engine.objectEpoch();
        components_ = engine.componentEpoch();
        activity_ = engine.activityEpoch();
        searched_ = true;
    }
    const auto o = found_.lock();
    return o ? o.get() : nullptr;
}

}  // namespace plk
