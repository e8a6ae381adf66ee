/*
 * Ties the inherited start and store steps to the effect volume, using one key for both.
 */
#include "ui/slider_sound_volume.h"

#include "state/global_objects.h"

namespace plk {

void SliderSoundVolume::onStart() { startAt(kKey, &GlobalObjects::sound_volume); }

void SliderSoundVolume::Changed() { store(kKey, &GlobalObjects::sound_volume); }

}  // namespace plk
