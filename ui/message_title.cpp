#include "ui/message_title.h"

#include "state/global_objects.h"
#include "platform/toolkit/label.h"

namespace plk {

void MessageTitle::onStart() { globals = findOrCreateGlobalObjects(engine()); }

std::string MessageTitle::titleFor(const GlobalObjects& g) {
    const bool de = g.current_language == "DE";
    if (g.quick_game) return de ? "Schnelles Spiel" : "Quick Game";
    return (de ? "Level " : "Stage ") + std::to_string(g.current_stage);
}

void MessageTitle::onFrame() {
    // The window rests below the screen between messages; only a shown one is written.
    if (!label || !globals || !globals->messagebox_active) return;
    std::string title = titleFor(*globals);
    if (label->text != title) label->text = std::move(title);
}

}  // namespace plk
