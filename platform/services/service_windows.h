#pragma once
// How the local client puts its two screens in front of the player, and the
// interface toolkit's overlay windows that do it in the game's own scene.
#include <functional>
#include <memory>

#include "platform/services/service_screens.h"

namespace plk {
class Engine;
}

namespace plk::services {

// Puts a screen in front of the player.
class ScreenPresenter {
public:
    virtual ~ScreenPresenter() = default;
    virtual void showAchievements(const AchievementsScreen& screen) = 0;
    virtual void showLeaderboard(const LeaderboardScreen& screen) = 0;
};

// Overlay windows in `engine`'s scene, under its first interface root. A press
// anywhere on an open window is swallowed and reported to `onPress`, so the game
// can hold back gem input for that press. The engine must outlive the presenter.
std::unique_ptr<ScreenPresenter> makeOverlayPresenter(Engine& engine, std::function<void()> onPress);

}  // namespace plk::services
