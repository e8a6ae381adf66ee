#pragma once
// The pieces of the game's scene, in the order buildGameScene makes them. Each
// names the objects it hands the controller in the builder's wiring.
#include "scene/scene_builder.h"
#include "scene/scene_config.h"
#include "ui/localized_caption.h"

namespace plk {

// The camera, the pointer's ray target and the container's three walls.
void buildWorld(SceneBuilder& b);
// The seven gem templates in their pool, the live gems' parent, the spawn points
// and the keyboard spawner above the container.
void buildGemTemplates(SceneBuilder& b);
// The menu and in-game music loops.
void buildMusic(SceneBuilder& b);
// The inactive holder of what play clones: the explosion and the bonus message
// anchor (the messages add their base label to it).
GameObject* buildPlayTemplates(SceneBuilder& b);
// Under the UI root: the sky behind the field.
void buildSky(SceneBuilder& b);
// The main menu with its title and buttons, the maker's logo, the social buttons
// and the gems that float below the menu.
void buildMainMenu(SceneBuilder& b, const SceneConfig& config);
// The settings, new-game confirmation, message and pause windows, and the
// controls that open the settings.
void buildWindows(SceneBuilder& b);
// The in-game bar with score, stage, clock, pause and shuffle.
void buildHud(SceneBuilder& b);
// The floating score, bonus and time-bonus texts and the first stage's swipe hint.
void buildMessages(SceneBuilder& b, GameObject* playTemplates);
// The cursor of demonstration mode and the white plane of a stage restart.
void buildOverlays(SceneBuilder& b);

// A caption that a control's own component writes from its start hook on: the
// scene's caption component leaves the label to it.
inline ui::Label* componentCaption(ui::Label* label) {
    if (auto* caption = label ? label->gameObject().getComponent<LocalizedCaption>() : nullptr) {
        caption->setEnabled(false);
        label->scene().destroy(caption);
    }
    return label;
}
// The same for the caption of a control made with SceneBuilder::button.
inline ui::Label* componentCaption(GameObject* button) {
    GameObject* l = button->findChild(button->name() + " label");
    return componentCaption(l ? l->getComponent<ui::Label>() : nullptr);
}

}  // namespace plk
