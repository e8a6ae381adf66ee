#pragma once
// Clones a gem template every frame while its digit key ("1" to "4") is held, at a
// random point within `spread` of the spawner. The clones are plain copies at the
// scene's root: whatever they do comes from their own components.
//
// Held for long, a key would pile up gems until every frame grinds: the gems it
// has made and the controller's live gems together never exceed the stage's
// maximum plus `kFieldMargin`. Plain objects that are not gems are not bounded.
#include <vector>

#include "platform/object.h"

namespace plk {

class GemSpawner : public Component {
    PLK_COMPONENT(GemSpawner)
public:
    static constexpr int kFieldMargin = 40;

    Ref<GameObject> gem1, gem2, gem3, gem4;
    float spread = 5.0f;

    void onFrame() override;

private:
    // The gems made here that still exist.
    std::vector<Ref<GameObject>> made_;
    int gemsInField();
    int fieldLimit();
};

}  // namespace plk
