#pragma once
// A caption in both languages for the label on its object. It follows the shared
// state's language whenever that changes, so the order of the start hooks (the
// controller's forced English among them) never leaves a caption in the other one.
#include <string>

#include "platform/object.h"
#include "platform/toolkit/label.h"
#include "state/global_objects.h"

namespace plk {

class LocalizedCaption : public Component {
    PLK_COMPONENT(LocalizedCaption)
public:
    std::string text_EN;
    std::string text_DE;

    // Gives the label this pair of texts, on the caption already beside it or a new one.
    static LocalizedCaption* attach(ui::Label& label, std::string en, std::string de) {
        auto* c = label.gameObject().getComponent<LocalizedCaption>();
        if (!c || !c->enabled()) c = label.gameObject().addComponent<LocalizedCaption>();
        c->text_EN = std::move(en);
        c->text_DE = std::move(de);
        c->applied_.clear();
        c->apply();
        return c;
    }

    void onStart() override { apply(); }
    void onFrame() override { apply(); }

private:
    void apply() {
        if (!globals_) globals_ = findOrCreateGlobalObjects(engine());
        if (!globals_ || globals_->current_language == applied_) return;
        applied_ = globals_->current_language;
        if (auto* label = gameObject().getComponent<ui::Label>()) label->text = applied_ == "DE" ? text_DE : text_EN;
    }

    Ref<GlobalObjects> globals_;
    std::string applied_;  // the language the label was last written in
};

}  // namespace plk
