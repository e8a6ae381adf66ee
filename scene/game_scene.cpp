/*
 * Assembles the game's scene by running the part builders in a fixed order over one SceneBuilder.
 * That builder carries what the steps share: the scene, the interface root and the wiring of named
 * values. Main is created after the part builders have run and gets its fields from the wiring;
 * the caller receives Main and the interface root.
 */
#include "scene/game_scene.h"

#include "game/main.h"
#include "platform/audio.h"
#include "platform/resources.h"
#include "scene/scene_pieces.h"
#include "scene/scene_builder.h"
#include "state/global_objects.h"
#include "ui/floating_messages.h"
#include "platform/toolkit/ui_root.h"
#include "platform/toolkit/button.h"
#include "platform/toolkit/panel.h"

namespace plk {

GameScene buildGameScene(Engine& engine, const SceneConfig& config) {
    SceneBuilder b{engine};
    GameScene out;

    // Shared state first, so every component finds it.
    auto* globalObject = b.scene().createObject("global_game_object");
    auto* globals = globalObject->addComponent<GlobalObjects>();
    globalObject->markSurviveSceneLoads();
    globals->is_ipad = config.is_ipad;
    globals->demonstration_mode = config.demonstration_mode;

    buildWorld(b);
    buildGemTemplates(b);
    buildMusic(b);
    // Kept because buildMessages takes it further down, so this step has to come first.
    GameObject* playTemplates = buildPlayTemplates(b);

    auto* uiRoot = b.object("UI Root", nullptr);
    // Narrower than 9:18 the whole interface shrinks to keep every window and
    // caption on the screen, down to 9:21 and beyond.
    uiRoot->addComponent<ui::UIRoot>()->minDesignWidth = kNarrowestWidth;
    // Set before buildSky and the builders after it, which are handed the root only through b.
    b.root = uiRoot;
    out.uiRoot = uiRoot;
    buildSky(b);
    buildMainMenu(b, config);
    buildWindows(b);
    buildHud(b);
    buildMessages(b, playTemplates);
    buildOverlays(b);

    auto* controllerObject = b.object("game controller", nullptr);
    controllerObject->addComponent<AudioSource>();
    out.main = controllerObject->addComponent<Main>();
    // A source of its own, so its clip and mix leave the controller's AudioSource untouched.
    auto* backClick = b.object("back key click", controllerObject)->addComponent<AudioSource>();
    backClick->clip = b.resources().loadClip("Sound/Effects/button_click");
    backClick->mix = kClickMix;
    b.wiring.set("back_key_click", backClick);
    b.wiring.set("force_english_language", config.force_english_language);
    b.wiring.set("pause_game_in_seconds", config.pause_game_in_seconds);
    // Comes after the last set: a value added later would miss this call.
    b.wiring.assignTo(*out.main);
    return out;
}

}  // namespace plk
