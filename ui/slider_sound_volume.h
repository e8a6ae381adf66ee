#pragma once
// The settings window's effect slider: starts at the stored volume; every change
// goes into the shared state and the store. Effects take it the next time they play.
#include "ui/volume_slider.h"

namespace plk {

class SliderSoundVolume : public VolumeSlider {
    PLK_COMPONENT(SliderSoundVolume)
public:
    static constexpr const char* kKey = "sound volume";

    void onStart() override;
    // The slider's change notification.
    void Changed();
};

}  // namespace plk
