#pragma once
// A strip along the bottom of the screen, over everything else, that tells the
// player while their progress is not being saved: another game has the data
// folder, the saved game is from a newer version or cannot be used, or saving
// has failed (and what is kept). It looks at the engine's store every frame and
// goes away when saving works again. It takes no presses.
#include <string>

#include "platform/object.h"

namespace plk {

namespace ui {
class Label;
class Texture;
}  // namespace ui

class StoreNotice : public Component {
    PLK_COMPONENT(StoreNotice)
public:
    // A notice under the engine's primary interface root (none without one).
    static StoreNotice* addTo(Engine& engine);

    void onStart() override;
    void onLateFrame() override;

    // What the strip says now ("" while saving works), in the game's language.
    std::string text() const;

private:
    ui::Texture* back_ = nullptr;
    ui::Label* label_ = nullptr;
    std::string shown_;
};

}  // namespace plk
