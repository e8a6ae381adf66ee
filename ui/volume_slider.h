#pragma once
// What the two volume sliders share: the start at the stored volume, a press that
// holds the gems back, a silent click, and storing a change.
#include "platform/object.h"

namespace plk {

class GlobalObjects;
namespace ui {
class Slider;
}

class VolumeSlider : public Component {
public:
    void onPress(bool pressed) override;
    // Plays nothing: it only sets the click-wait time, at most once per click-wait (state/click_wait.h).
    void onClick() override;

protected:
    // The shared state, the slider on this object and the volume stored under
    // `key` (1.0 when absent), which the slider and `volume` of the state take.
    void startAt(const char* key, float GlobalObjects::*volume);
    // `volume` of the state takes the slider's value, which is stored under `key`.
    void store(const char* key, float GlobalObjects::*volume);

    ObjectRef global_game_object;
    Ref<GlobalObjects> globals;
    Ref<ui::Slider> slider;
    float timer_next_click_allowed = 0.0f;
};

}  // namespace plk
