#pragma once
// The settings window's music slider: starts at the stored volume, and every
// change goes at once to both music players and into the store.
#include "ui/volume_slider.h"

namespace plk {

namespace ui {
class Label;
}

class SliderMusicVolume : public VolumeSlider {
    PLK_COMPONENT(SliderMusicVolume)
public:
    static constexpr const char* kKey = "music volume";
    Ref<ui::Label> label;

    void onStart() override;
    // The slider's change notification.
    void Changed();
};

}  // namespace plk
