#pragma once
// The stage message's title: the stage it opens or closes, or the quick game,
// in the game's language, written whenever the message window shows.
#include <string>

#include "platform/object.h"

namespace plk {

class GlobalObjects;
namespace ui {
class Label;
}

class MessageTitle : public Component {
    PLK_COMPONENT(MessageTitle)
public:
    Ref<ui::Label> label;

    void onStart() override;
    void onFrame() override;

    static std::string titleFor(const GlobalObjects& globals);

private:
    Ref<GlobalObjects> globals;
};

}  // namespace plk
