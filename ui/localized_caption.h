#pragma once
// A caption the scene gives a label in both languages; it picks one when the
// game starts, after the language is known.
#include <string>

#include "platform/object.h"
#include "platform/toolkit/widgets.h"
#include "state/global_objects.h"

namespace plk {

class LocalizedCaption : public Component {
    PLK_COMPONENT(LocalizedCaption)
public:
    std::string text_EN;
    std::string text_DE;

    // In the first frame tick, once every start hook (the controller's language
    // override included) has run.
    void onFrame() override {
        if (applied_) return;
        applied_ = true;
        auto* g = findOrCreateGlobalObjects(engine());
        if (auto* label = gameObject().getComponent<ui::Label>())
            label->text = g && g->current_language == "DE" ? text_DE : text_EN;
    }

private:
    bool applied_ = false;
};

}  // namespace plk
