#pragma once
// The in-game head-up display: score, stage (or that a quick game runs) and the
// stage's play clock, refreshed every physics tick while the HUD shows. Its press
// and click keep a touch on the HUD from starting a chain on the gems below.
#include <string>

#include "platform/audio.h"
#include "platform/object.h"

namespace plk {

class Engine;
class GlobalObjects;
namespace ui {
class Label;
}

class IngameGUIPanel : public Component {
    PLK_COMPONENT(IngameGUIPanel)
public:
    Ref<ui::Label> score;
    Ref<ui::Label> stage;
    Ref<ui::Label> playing_time;

    void onStart() override;
    void onPhysics() override;
    void onPress(bool pressed) override;
    void onClick() override;

    // The figures the labels show: "0" alone for no score, else grouped by
    // thousands with at least two digits; the clock as mm:ss (more minute digits
    // from 100 minutes on).
    static std::string scoreFigure(Engine& engine, int score);
    static std::string clockFigure(float seconds);

private:
    ObjectRef global_game_object;
    Ref<GlobalObjects> globals;
    Ref<AudioSource> audio;
    float timer_next_click_allowed = 0.0f;
};

}  // namespace plk
