#pragma once
// Grows an effect object at one unit of scale per second and removes it once it
// reaches full size. An object already at full size is left alone.
#include "platform/object.h"

namespace plk {

class GemExplosion : public Component {
    PLK_COMPONENT(GemExplosion)
public:
    void onFrame() override;
};

}  // namespace plk
