/*
 * Builds widgets in layers: object() makes and places a node, label() and card() each add one
 * widget to it, and caption, control, button, window and slider are put together from those. The
 * parts of a composite are children named after it with a suffix such as " face" or " label", and
 * other scene code finds them by that name. The returned pointer lets the caller override what was
 * set here, such as a depth or a tween's end. The root must be set before window() is called,
 * since windows are parented to it.
 */
#include "scene/scene_builder.h"

#include "platform/audio.h"
#include "platform/engine.h"
#include "platform/resources.h"
#include "ui/localized_caption.h"
#include "platform/toolkit/button.h"
#include "platform/toolkit/draw_list.h"
#include "platform/toolkit/label.h"
#include "platform/toolkit/panel.h"
#include "platform/toolkit/slider.h"
#include "platform/toolkit/texture.h"
#include "platform/toolkit/tweens.h"
#include "platform/toolkit/widget.h"

namespace plk {

using namespace ui;

namespace {
constexpr const char* kClick = "Sound/Effects/button_click";
}  // namespace

// Kept out of the header, where Engine is only declared and its members cannot be used.
Resources& SceneBuilder::resources() const { return engine.resources(); }

GameObject* SceneBuilder::object(const std::string& name, GameObject* parent, Vec3 pos) {
    GameObject* o = engine.createObject(name, parent);
    o->setLocalPosition(pos);
    return o;
}

Label* SceneBuilder::label(GameObject* parent, const std::string& name, Vec3 pos, Vec2 size, float fontSize,
                           Color color, const std::string& text) {
    auto* o = object(name, parent, pos);
    auto* l = o->addComponent<Label>();
    l->setDimensions(size.x, size.y);
    l->fontSize = fontSize;
    l->color = color;
    l->text = text;
    // Text too long for its box is made smaller. A caller that wants the box to grow instead
    // overrides this, as the scrolling message label does.
    l->overflow = Overflow::Shrink;
    return l;
}

Label* SceneBuilder::caption(GameObject* parent, const std::string& name, Vec3 pos, Vec2 size, float fontSize,
                             Color color, const std::string& en, const std::string& de) {
    auto* l = label(parent, name, pos, size, fontSize, color, en);
    // Holds both languages beside the label. Where another component writes the text,
    // componentCaption() removes this one again, so the two do not compete for the label.
    auto* c = l->owner()->addComponent<LocalizedCaption>();
    c->text_EN = en;
    c->text_DE = de;
    return l;
}

Texture* SceneBuilder::card(GameObject* parent, const std::string& name, Vec3 pos, Vec2 size, Color color,
                            float radius) {
    auto* o = object(name, parent, pos);
    auto* t = o->addComponent<Texture>();
    t->setDimensions(size.x, size.y);
    t->color = color;
    t->cornerRadius = radius;
    return t;
}

GameObject* SceneBuilder::control(GameObject* parent, const std::string& name, Vec3 pos, Vec2 size) {
    auto* o = object(name, parent, pos);
    auto* hit = o->addComponent<Button>();
    hit->setDimensions(size.x, size.y);
    auto* click = o->addComponent<AudioSource>();
    click->clip = resources().loadClip(kClick);
    click->mix = kClickMix;
    return o;
}

GameObject* SceneBuilder::button(GameObject* parent, const std::string& name, Vec3 pos, Vec2 size, Color top,
                                 Color bottom, const std::string& en, const std::string& de, float fontSize) {
    auto* o = control(parent, name, pos, size);
    // A radius of half the height makes the ends full half circles: 35 on a button 70 high.
    auto* face = card(o, name + " face", {0, 0, 0}, size, top, size.y * 0.5f);
    face->gradient = true;
    face->gradientBottom = bottom;
    // A thin light along the top edge, above the caption, so it never pales the text.
    auto* gloss = card(o, name + " gloss", {0, size.y * 0.38f, 0}, {size.x - size.y * 0.7f, size.y * 0.14f},
                       Color(1, 1, 1, 0.18f), size.y * 0.07f);
    // Between the face and the caption at 2. On a 300 by 70 button the light is 251 by 9.8 and
    // spans 21.7 to 31.5 above the centre, inside the face's edge at 35.
    gloss->depth = 1;
    // componentCaption() and the pause window look this child up as the button's name plus "
    // label"; a change to the suffix has to be made there too.
    Label* l = caption(o, name + " label", {0, 2, 0}, {size.x - 24, size.y - 8}, fontSize, palette::white, en, de);
    l->bold = true;
    l->depth = 2;
    // A thin dark outline keeps each glyph apart from the face.
    l->effect = TextEffect::Outline;
    l->effectColor = Color(0.10f, 0.04f, 0.12f, 0.75f);
    l->effectDistance = 1.5f;
    l->wrap = false;
    return o;
}

// Playing forward brings the object in and playing in reverse sends it out, so `from` takes the
// second position. The object is also placed there at once, so it does not show before the tween
// first runs.
TweenPosition* SceneBuilder::slide(GameObject* o, Vec3 in, Vec3 out) {
    auto* t = o->addComponent<TweenPosition>();
    t->from = out;
    t->to = in;
    t->duration = kSlideSeconds;
    t->ease = Ease::InOut;
    o->setLocalPosition(out);
    return t;
}

TweenColor* SceneBuilder::fade(GameObject* o, Color shown) {
    auto* t = o->addComponent<TweenColor>();
    // Same red, green and blue as the shown colour, so only the alpha changes on the way.
    t->from = Color(shown.r, shown.g, shown.b, 0.0f);
    t->to = shown;
    t->duration = 0.6f;
    // An object without a widget gets just the tween.
    if (auto* w = o->getComponent<Widget>()) w->color = t->from;
    return t;
}

GameObject* SceneBuilder::window(const std::string& name, Vec2 size, const std::string& titleEn,
                                 const std::string& titleDe) {
    auto* panel = object(name, root);
    auto* w = panel->addComponent<Panel>();
    w->clipping = false;  // a group for drawing order; its shadow reaches past the box
    w->setDimensions(size.x, size.y);
    w->depth = kWindowDepth;
    w->hitArea = true;
    // 12 larger and 8 lower than the card: it shows 6 at each side and 14 below, and its top edge
    // stays 2 inside the card.
    auto* shadow = card(panel, name + " shadow", {0, -8, 0}, size + Vec2(12, 12), Color(0, 0, 0, 0.28f), 40);
    shadow->depth = -2;
    auto* face = card(panel, name + " card", {0, 0, 0}, size, palette::card, 36);
    face->depth = -1;
    // With an empty English title no caption is made, whatever the German one says; the message
    // window uses this to supply its own.
    if (!titleEn.empty()) {
        auto* t = caption(panel, name + " title", {0, size.y * 0.5f - 56, 0}, {size.x - 60, 64}, 40, palette::cardText,
                          titleEn, titleDe);
        t->bold = true;
    }
    // Rests in the middle by default. A caller may move the resting place by changing the tween's
    // `to` alone, since the start stays off screen.
    slide(panel, Vec3(0.0f), kWindowOut);
    return panel;
}

Slider* SceneBuilder::slider(GameObject* parent, const std::string& name, Vec3 pos) {
    auto* o = object(name, parent, pos);
    auto* s = o->addComponent<Slider>();
    // As tall as the thumb, not as the 22 unit track.
    s->setDimensions(300, 48);
    s->numberOfSteps = 0;
    card(o, name + " track", {0, 0, 0}, {300, 22}, Color(0.84f, 0.82f, 0.92f, 1.0f), 11);
    auto* fill = card(o, name + " fill", {-150, 0, 0}, {300, 22}, palette::secondary, 11);
    // Pivoted on its left edge, which sits at the track's left end (-150), so a change of width
    // moves only the right end.
    fill->pivot = {0.0f, 0.5f};
    fill->depth = 1;
    s->foreground = fill;
    // Starts at the right end, matching the fill's full width of 300.
    auto* thumb = card(o, name + " thumb", {150, 0, 0}, {48, 48}, palette::white, 24);
    thumb->depth = 2;
    // A child of the thumb, so it moves along with it.
    auto* ring = card(thumb->owner(), name + " thumb ring", {0, 0, 0}, {30, 30}, palette::primary, 15);
    ring->depth = 3;
    s->thumb = thumb->owner();
    return s;
}

}  // namespace plk
