#pragma once
#include <string>
#include <vector>

#include "platform/toolkit/draw_list.h"
#include "platform/toolkit/widget.h"

namespace plk::ui {

// Triangles in the widget's local UI units (positions relative to its object).
class Shape : public Widget {
    PLK_COMPONENT(Shape)
public:
    WidgetKind kind() const override { return WidgetKind::Shape; }
    std::vector<Vertex> vertices;  // three per triangle; colours are multiplied by the widget's
    std::string image;
};

}  // namespace plk::ui
