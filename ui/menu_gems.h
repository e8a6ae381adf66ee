#pragma once
// A few gems that float and turn behind the main menu. They ride along with the
// menu window's slide, so they leave and come back with it.
#include <vector>

#include "platform/object.h"

namespace plk {

class MenuGems : public Component {
    PLK_COMPONENT(MenuGems)
public:
    ObjectRef menu_window;     // the window whose slide they follow
    float units_per_pixel = 0; // world units per UI unit on the field's plane (set by the scene)
    float plane_distance = 11; // the field's plane from the camera

    void onStart() override;
    void onFrame() override;

private:
    std::vector<Vec3> rest_;   // each gem's place while the menu is in
    std::vector<Vec3> scale_;
};

}  // namespace plk
