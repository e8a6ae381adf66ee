#pragma once
// Builds the game's scene in code: every named object, template, window, tween
// and widget, with the fields the game's components expect from the scene.
#include "scene/scene_config.h"

namespace plk {

class Engine;
class GameObject;
class Main;

struct GameScene {
    Main* main = nullptr;
    GameObject* uiRoot = nullptr;
};

GameScene buildGameScene(Engine& engine, const SceneConfig& config);

}  // namespace plk
