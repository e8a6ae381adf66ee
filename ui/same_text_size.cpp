#include "ui/same_text_size.h"

#include <algorithm>

#include "platform/toolkit/label.h"

namespace plk {

void SameTextSize::onLateFrame() {
    if (base_.size() != labels.size()) {
        base_.clear();
        for (const auto& l : labels) base_.push_back(l ? l->fontSize : 0.0f);
        texts_.assign(labels.size(), std::string(1, '\0'));
    }
    bool changed = false;
    for (std::size_t i = 0; i < labels.size(); ++i)
        if (labels[i] && labels[i]->text != texts_[i]) changed = true;
    if (!changed) return;
    // Each caption alone at its own size, shrunk as far as it must; the row takes
    // the smallest share of its own size.
    float share = 1.0f;
    for (std::size_t i = 0; i < labels.size(); ++i) {
        ui::Label* l = labels[i].get();
        if (!l || base_[i] <= 0.0f) continue;
        texts_[i] = l->text;
        if (l->text.empty()) continue;
        l->fontSize = base_[i];
        share = std::min(share, l->layout().fontSize / base_[i]);
    }
    for (std::size_t i = 0; i < labels.size(); ++i)
        if (ui::Label* l = labels[i].get()) l->fontSize = base_[i] * share;
}

}  // namespace plk
