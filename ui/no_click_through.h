#pragma once
// The backdrop of a dialog window: a press or release on it holds the gems
// behind the window back from the same press. On the new-game confirmation
// window it also writes the window's question.
#include "platform/object.h"

namespace plk {

class GlobalObjects;
namespace ui {
class Label;
}

class NoClickThrough : public Component {
    PLK_COMPONENT(NoClickThrough)
public:
    static constexpr const char* kConfirmationWindow = "New Game Confirmation Window";
    Ref<ui::Label> label;

    void onStart() override;
    void onPress(bool pressed) override;

private:
    ObjectRef global_game_object;
    Ref<GlobalObjects> globals;
};

}  // namespace plk
