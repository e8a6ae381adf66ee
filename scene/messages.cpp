#include "scene/scene_pieces.h"
#include "ui/floating_messages.h"
#include "ui/localized_caption.h"
#include "platform/toolkit/draw_list.h"
#include "platform/toolkit/label.h"
#include "platform/toolkit/shape.h"
#include "platform/toolkit/tweens.h"
#include "platform/toolkit/widget.h"

namespace plk {

using namespace ui;

namespace {

// Bold, outlined text above the field.
Label* floatingText(SceneBuilder& b, GameObject* parent, const std::string& name, Vec3 pos, Vec2 size, float fontSize,
                    Color color, int depth) {
    auto* l = b.label(parent, name, pos, size, fontSize, color);
    l->bold = true;
    l->effect = TextEffect::Outline;
    l->effectColor = palette::outline;
    l->depth = depth;
    return l;
}

// The base every score message is cloned from.
void buildScoreMessage(SceneBuilder& b, GameObject* playTemplates) {
    auto* base = floatingText(b, playTemplates, "bonus message base", {0, 0, 0}, {584, 56}, 22, palette::white,
                              kHudDepth + 5);
    // A clone is drawn in the frame it is made, before its own animation begins:
    // it starts as that animation does, unseen and small.
    base->setAlpha(0.0f);
    base->owner()->setLocalScale(Vec3(0.2f, 0.2f, 1.0f));
    base->owner()->addComponent<ScoreMessage>();
    base->owner()->addComponent<TweenPosition>();
    base->owner()->addComponent<TweenAlpha>();
    base->owner()->addComponent<TweenScale>();
    b.wiring.set("bonus_message_base", base);
}

// The combination bonus: rises and fades out.
void buildBonusMessage(SceneBuilder& b) {
    auto* bonus = floatingText(b, b.root, "ingame bonus message", {0, 140, 0}, {500, 140}, 44,
                               Color(1.0f, 0.86f, 0.30f, 1.0f), kHudDepth + 6);
    bonus->effectDistance = 3;
    GameObject* o = bonus->owner();
    b.wiring.set("ingame_bonus_message_base", o->addComponent<IngameBonusMessage>());
    // Rise and fade both last 1.8 s, so the text turns fully transparent just as it has climbed
    // its 100 units. Ease::In starts the fade slowly, which keeps the text readable for the first
    // part of the way.
    auto* rise = o->addComponent<TweenPosition>();
    rise->from = Vec3(0, 140, 0);
    rise->to = Vec3(0, 240, 0);
    rise->duration = 1.8f;
    auto* fadeOut = o->addComponent<TweenAlpha>();
    fadeOut->from = 1.0f;
    fadeOut->to = 0.0f;
    fadeOut->duration = 1.8f;
    fadeOut->ease = Ease::In;
    o->addComponent<TweenScale>();
    o->setActive(false);
}

// The next stage's message slides up at once: the time bonus stands above its card
// and is drawn over it. Its box, popped to one and a half times, still fits the
// narrowest interface (480 units); a longer figure shrinks the text instead.
void buildTimeBonus(SceneBuilder& b) {
    const Vec3 at{0, 335, 0};
    auto* label = floatingText(b, b.root, "time bonus", at, {310, 60}, 42, Color(0.55f, 1.0f, 0.75f, 1.0f),
                               kMessageDepth + 5);
    label->wrap = false;
    GameObject* o = label->owner();
    b.wiring.set("time_bonus", o->addComponent<TimeBonusMessage>());
    auto* stay = o->addComponent<TweenPosition>();
    stay->from = at;
    stay->to = at;
    // Its fade holds the text near full strength and lets it go at the end, so it
    // reads for as long as it is there.
    o->addComponent<TweenAlpha>()->ease = Ease::In;
    o->addComponent<TweenScale>();
    o->setActive(false);
}

// The first stage's swipe hint: a dark pill with an arrow across it and the
// caption under the arrow. The hint itself draws nothing, so its pill's alpha
// does not pale the caption.
void buildSwipeHint(SceneBuilder& b) {
    auto* hint = b.card(b.root, "initial slash gesture", {0, -60, 0}, {0, 0}, palette::white, 0);
    hint->depth = kHudDepth + 4;
    // Measured from the hint, the pill reaches from -92 to 48. The arrow takes -14 to 34 and the
    // caption box -72 to -32, so the two stay 18 apart.
    b.card(hint->owner(), "swipe hint pill", {0, -22, 0}, {330, 140}, Color(0.08f, 0.06f, 0.18f, 0.55f), 40)->depth =
        kHudDepth + 4;
    auto* arrow = b.object("swipe arrow", hint->owner(), {0, 10, 0});
    auto* shape = arrow->addComponent<Shape>();
    shape->depth = kHudDepth + 5;
    const Color c(1, 1, 1, 0.9f);
    auto v = [&](float x, float y) { return Vertex{{x, y}, c, {0, 0}}; };
    // Three vertices make a triangle. The first two form the shaft, 180 long and 12 thick; the
    // last is the head, from x 70 to its tip at 115.
    shape->vertices = {v(-110, -6), v(70, -6), v(70, 6), v(-110, -6), v(70, 6), v(-110, 6),
                       v(70, -24), v(115, 0), v(70, 24)};
    auto* caption = b.caption(hint->owner(), "swipe hint label", {0, -52, 0}, {310, 40}, 26, palette::white,
                              "Swipe across gems!", "Wische über die Steine!");
    caption->effect = TextEffect::Outline;
    caption->effectColor = palette::outline;
    caption->depth = kHudDepth + 5;
    // Pill, arrow and caption are children of the hint, so this one switch hides them all.
    hint->owner()->setActive(false);
    b.wiring.set("initial_slash_gesture", hint);
}

}  // namespace

// playTemplates has to exist already, since the score message is created under it.
void buildMessages(SceneBuilder& b, GameObject* playTemplates) {
    buildScoreMessage(b, playTemplates);
    buildBonusMessage(b);
    buildTimeBonus(b);
    buildSwipeHint(b);
}

}  // namespace plk
