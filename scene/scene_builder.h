#pragma once
// The shared look of the scene and the maker of its objects and widgets, which
// every piece of the scene builds with. It also carries what the pieces hand the
// controller (see scene_wiring.h).
#include <string>

#include "platform/scene.h"
#include "platform/toolkit/label.h"
#include "platform/toolkit/slider.h"
#include "platform/toolkit/texture.h"
#include "platform/toolkit/tweens.h"
#include "scene/scene_wiring.h"

namespace plk {

class Engine;
class Resources;

// The game's palette: a deep evening sky behind the field, warm buttons, white cards.
// The button faces are deep enough for their white captions to read at 4.5 : 1.
namespace palette {
inline const Color skyTop{0.20f, 0.16f, 0.42f, 1.0f};
inline const Color skyBottom{0.09f, 0.36f, 0.47f, 1.0f};
inline const Color card{0.97f, 0.96f, 1.0f, 1.0f};
inline const Color cardText{0.22f, 0.18f, 0.36f, 1.0f};
inline const Color primary{0.80f, 0.28f, 0.08f, 1.0f};
inline const Color primaryDark{0.64f, 0.15f, 0.15f, 1.0f};
inline const Color secondary{0.24f, 0.38f, 0.86f, 1.0f};
inline const Color secondaryDark{0.20f, 0.24f, 0.70f, 1.0f};
inline const Color white{1.0f, 1.0f, 1.0f, 1.0f};
inline const Color outline{0.10f, 0.06f, 0.22f, 0.85f};
inline const Color hudBar{0.08f, 0.06f, 0.18f, 0.55f};
}  // namespace palette

// Depth bands: the sky behind the gems, the field's texts, windows, overlays.
inline constexpr int kSkyDepth = -1000;
inline constexpr int kHudDepth = 10;
inline constexpr int kMenuDepth = 20;
inline constexpr int kWindowDepth = 40;
inline constexpr int kMessageDepth = 60;
inline constexpr int kOverlayDepth = 1000;
// The keyboard's focus, above the service's screens too.
inline constexpr int kFocusDepth = 20000;

// The narrowest the interface is laid out for, in UI units; the widest window
// and the footer fit inside it.
inline constexpr float kNarrowestWidth = 480.0f;

// A click is short and mono (panned to the middle, under each side): lifted by
// this (+4 dB) in the mix it peaks over the music at full volumes, as it must to be heard.
inline constexpr float kClickMix = 1.58f;

// Windows rest off screen below and slide up into the middle.
inline const Vec3 kWindowOut{0.0f, -1150.0f, 0.0f};
inline constexpr float kSlideSeconds = 0.45f;

struct SceneBuilder {
    explicit SceneBuilder(Engine& e) : engine(e) {}

    Engine& engine;
    GameObject* root = nullptr;  // the UI root, once it is made
    SceneWiring wiring;          // what the controller gets, by its field names

    // The engine's objects, for the pieces that look up what another piece made.
    Scene scene() const { return Scene(engine); }
    Resources& resources() const;

    GameObject* object(const std::string& name, GameObject* parent, Vec3 pos = Vec3(0.0f));

    ui::Label* label(GameObject* parent, const std::string& name, Vec3 pos, Vec2 size, float fontSize,
                     Color color, const std::string& text = "");
    // A caption the scene sets in both languages.
    ui::Label* caption(GameObject* parent, const std::string& name, Vec3 pos, Vec2 size, float fontSize,
                       Color color, const std::string& en, const std::string& de);
    ui::Texture* card(GameObject* parent, const std::string& name, Vec3 pos, Vec2 size, Color color,
                      float radius);
    // A control: a hit area with the click sound. Its look goes on children, so the
    // pressed and disabled tints darken face and caption together.
    GameObject* control(GameObject* parent, const std::string& name, Vec3 pos, Vec2 size);
    // A rounded, gradient pill with a caption.
    GameObject* button(GameObject* parent, const std::string& name, Vec3 pos, Vec2 size, Color top,
                       Color bottom, const std::string& en, const std::string& de, float fontSize = 30.0f);
    ui::TweenPosition* slide(GameObject* o, Vec3 in, Vec3 out);
    // Shown forward, faded out in reverse; starts faded.
    ui::TweenColor* fade(GameObject* o, Color shown);
    // A window: a white card that swallows presses, with a title.
    GameObject* window(const std::string& name, Vec2 size, const std::string& titleEn, const std::string& titleDe);
    // A slider: a rounded track, its filled part and a round thumb, on a widget
    // of their own so that none tints the others.
    ui::Slider* slider(GameObject* parent, const std::string& name, Vec3 pos);
};

}  // namespace plk
