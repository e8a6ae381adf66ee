/*
 * Carries the music volume from the stored preference to the slider and, on a change, to the audio
 * sources, leaving lookup and storage to VolumeSlider.
 */
#include "ui/slider_music_volume.h"

#include "platform/audio.h"
#include "platform/scene.h"
#include "platform/toolkit/slider.h"
#include "state/global_objects.h"
#include "ui/localized_caption.h"

namespace plk {

void SliderMusicVolume::onStart() {
    startAt(kKey, &GlobalObjects::music_volume);
    if (label) LocalizedCaption::attach(*label, "Music", "Musik");
}

void SliderMusicVolume::Changed() {
    if (!globals || !slider) return;
    globals->music_volume = slider->value();
    // Whichever of the two is playing follows at once.
    for (const char* player : {"ingame", "menu"})
        if (GameObject* o = scene().find(player))
            if (auto* source = o->getComponent<AudioSource>()) source->setVolume(globals->music_volume);
    // Sets music_volume to the same value again; what it adds is the preference under kKey.
    store(kKey, &GlobalObjects::music_volume);
}

}  // namespace plk
