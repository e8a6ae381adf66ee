/*
 * Polls the window's real state and rewrites the caption only when it differs from the one shown;
 * a click merely requests the opposite state, and the caption follows later.
 */
#include "ui/buttons/button_fullscreen.h"

#include "platform/app.h"
#include "ui/localized_caption.h"

namespace plk {

void ButtonFullscreen::setUp() { onFrame(); }

void ButtonFullscreen::onFrame() {
    const int now = screen().fullscreen() ? 1 : 0;
    if (now == shown_ || !label) return;
    shown_ = now;
    if (now) LocalizedCaption::attach(*label, "Full Screen: On", "Vollbild: An");
    else LocalizedCaption::attach(*label, "Full Screen: Off", "Vollbild: Aus");
}

void ButtonFullscreen::action() { screen().requestFullscreen(!screen().fullscreen()); }

}  // namespace plk
