#pragma once
// One text size for a row of controls: where one caption has to shrink to fit its
// control ("Bestenliste", "Level neu starten"), the others of the row take the
// same size, so the row reads as one.
#include <string>
#include <vector>

#include "platform/object.h"

namespace plk {

namespace ui {
class Label;
}

class SameTextSize : public Component {
    PLK_COMPONENT(SameTextSize)
public:
    std::vector<Ref<ui::Label>> labels;

    // A late tick: after the captions of this frame were written.
    void onLateFrame() override;

private:
    std::vector<float> base_;          // each label's own size, the most it is given
    std::vector<std::string> texts_;   // the texts the sizes were worked out for
};

}  // namespace plk
