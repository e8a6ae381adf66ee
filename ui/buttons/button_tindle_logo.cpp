/*
 * Tests for the menu inside action() rather than in accepts(), so the click pattern completes
 * elsewhere too.
 */
#include "ui/buttons/button_tindle_logo.h"

#include "platform/app.h"
#include "state/global_objects.h"

namespace plk {

void ButtonTindleLogo::action() {
    if (globals->main_menu) app().openURL(url);
}

}  // namespace plk
