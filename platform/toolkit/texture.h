#pragma once
#include <string>

#include "platform/toolkit/widget.h"

namespace plk::ui {

// An image, or a generated fill: solid, vertical gradient, rounded corners.
class Texture : public Widget {
    PLK_COMPONENT(Texture)
public:
    WidgetKind kind() const override { return WidgetKind::Texture; }
    std::string image;           // empty: a plain fill (see DrawItem::quad.image)
    bool gradient = false;       // from `color` at the top to `gradientBottom` at the bottom
    Color gradientBottom{1.0f};
    float cornerRadius = 0.0f;   // UI units
    Vec2 uvMin{0.0f, 0.0f};
    Vec2 uvMax{1.0f, 1.0f};
};

}  // namespace plk::ui
