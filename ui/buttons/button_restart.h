#pragma once
// The shuffle control: stirs the gems on a click, and on a shake of the device.
// A shake also holds the screen in its orientation until 3 s after the last
// shake, so that shaking does not turn it, then gives it back to auto-rotation.
#include "platform/app.h"
#include "ui/buttons/game_button.h"

namespace plk {

class ButtonRestart : public GameButton {
    PLK_COMPONENT(ButtonRestart)
public:
    static constexpr float kShakeThreshold = 2.0f;  // accelerometer length in g, strictly above
    static constexpr float kShakeInterval = 0.1f;
    static constexpr float kOrientationHold = 3.0f;

    // Shake detection and the orientation lock, every frame.
    void onFrame() override;

protected:
    bool accepts() const override;
    void action() override;

private:
    // A push and a spin for every live gem, in list order; each may sound again.
    void stir();

    Orientation current_orientation = Orientation::Portrait;
    float next_shake_allowed_timer = 0.0f;
    float disable_autorotation_timer = 0.0f;
};

}  // namespace plk
