#pragma once
// Clones a gem template every frame while its digit key ("1" to "4") is held, at a
// random point within `spread` of the spawner. The clones are plain copies at the
// scene's root: whatever they do comes from their own components.
#include "platform/object.h"

namespace plk {

class GemSpawner : public Component {
    PLK_COMPONENT(GemSpawner)
public:
    Ref<GameObject> gem1, gem2, gem3, gem4;
    float spread = 5.0f;

    void onFrame() override;
};

}  // namespace plk
