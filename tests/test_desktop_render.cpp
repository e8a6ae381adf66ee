// Drawing of the desktop backend: projection, shading and culling of meshes, and
// the offscreen picture with the toolkit's draw list on top.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>

#include "platform/audio.h"
#include "platform/draw/display.h"
#include "platform/desktop/render/font_files.h"
#include "platform/desktop/render/sdl_text.h"
#include "platform/headless/offscreen_display.h"
#include "platform/recording_audio.h"
#include "platform/headless/runner.h"
#include "platform/prefs.h"
#include "scene/game_scene.h"
#include "state/config.h"
#include "platform/draw/mesh_projection.h"
#include "platform/engine.h"
#include "platform/mesh.h"
#include "platform/camera.h"
#include "platform/toolkit/draw_list.h"
#include "platform/toolkit/label.h"
#include "platform/toolkit/shape.h"
#include "platform/toolkit/ui_root.h"
#include "platform/toolkit/widget.h"
#include "scene/gem_meshes.h"
#include "tests/game_engine_config.h"

namespace plk {
namespace {

// Pixels are four bytes each with alpha last, so the walk starts at byte 3 and steps by 4. A
// picture without pixels gives 255, the same as an opaque one, so callers check its size as well.
int lowestAlpha(const Picture& p) {
    int lowest = 255;
    for (size_t i = 3; i < p.rgba.size(); i += 4) lowest = std::min(lowest, int(p.rgba[i]));
    return lowest;
}

// The weights add up to 1, so white gives 1 and channels within 0 to 1 keep the result there. Full
// blue gives 0.11 and full green 0.59; alpha plays no part.
float luminance(const Color& c) { return 0.3f * c.r + 0.59f * c.g + 0.11f * c.b; }

// Holds an engine with one camera at z = -10 looking towards larger z, so a gem at the origin is
// 10 units ahead and a larger z is farther away. The camera pointer belongs to an object in the
// engine and must not be used after it.
class DesktopScene : public ::testing::Test {
protected:
    Engine engine;
    Camera* camera = nullptr;

    void SetUp() override {
        GameObject* cam = engine.createObject("Main Camera");
        cam->setPosition(Vec3(0.0f, 0.0f, -10.0f));
        camera = cam->addComponent<Camera>();
    }

    // Puts a whole drawable gem into the scene: place, turn, the mesh of its colour and that
    // colour's materials. The renderer is returned because projected triangles name their
    // renderer, which is how a test tells one gem's facets from another's.
    MeshRenderer* gem(std::string_view color, Vec3 at, Quat rot = identityRotation()) {
        GameObject* g = engine.createObject("gem " + std::string(color));
        g->setPosition(at);
        g->setRotation(rot);
        g->addComponent<MeshFilter>()->sharedMesh = sharedGemMesh(engine, color);
        auto* r = g->addComponent<MeshRenderer>();
        r->setMaterials(gemMaterials(color));
        return r;
    }

    // Projects the whole scene anew and picks out one renderer's triangles, keeping their order
    // from far to near. Each call shows the scene as it is at that moment, so a result taken
    // before a change can be compared with one taken after it.
    std::vector<ScreenTriangle> of(const MeshRenderer* r) {
        std::vector<ScreenTriangle> out;
        for (auto& t : projectMeshes(engine, *camera))
            if (t.renderer == r) out.push_back(t);
        return out;
    }
};

// A gem reads as a cut stone: its visible facets span light and dark, and some
// facet catches a highlight.
TEST_F(DesktopScene, FacetsOfEveryCutShowLightDarkAndAHighlight) {
    for (auto word : kGemColorWords) {
        auto* r = gem(word, Vec3(0.0f));
        auto tris = of(r);
        ASSERT_FALSE(tris.empty()) << word;
        // The extremes start at the wrong ends, so the first facet sets both of them. This works
        // because shaded colours stay within 0 to 1.
        float lo = 1.0f, hi = 0.0f;
        for (auto& t : tris) {
            lo = std::min(lo, luminance(t.color));
            hi = std::max(hi, luminance(t.color));
        }
        EXPECT_GT(hi - lo, 0.3f) << word;
        // A base colour alone rarely gets this bright: full red has a luminance of 0.3 and full
        // blue 0.11. To pass 0.85 they need a facet lifted far towards white.
        EXPECT_GT(hi, 0.85f) << word << " has no highlight";
        engine.destroy(&r->gameObject());
        engine.frame(0.0);
    }
}

// Two gems of the same colour stand side by side, so a glow set on one would show on the other if
// both read the same material value. The first has to brighten clearly and the second has to keep
// its exact colours.
TEST_F(DesktopScene, GlowBrightensOnlyItsOwnGem) {
    auto* a = gem("blue", Vec3(-1.5f, 0.0f, 0.0f));
    auto* b = gem("blue", Vec3(1.5f, 0.0f, 0.0f));
    auto before = of(b);
    auto dim = of(a);
    a->material().setFloat("_GlowStrength", 0.1f);
    auto lit = of(a);
    // The facets are compared by index below, which needs the same count and order in both lists.
    // Glow changes the colour and not the shape, so both hold.
    ASSERT_EQ(dim.size(), lit.size());
    float gain = 0.0f;
    for (size_t i = 0; i < dim.size(); ++i) gain += luminance(lit[i].color) - luminance(dim[i].color);
    // This is the mean gain over the visible facets, so a single bright facet cannot carry the
    // test alone.
    EXPECT_GT(gain / float(dim.size()), 0.15f) << "a glow of 0.1 must be clearly visible";
    auto after = of(b);
    ASSERT_EQ(before.size(), after.size());
    for (size_t i = 0; i < before.size(); ++i) EXPECT_EQ(before[i].color, after[i].color);
}

TEST(DesktopShading, BadGlowValuesAreIgnoredAndColoursStayInRange) {
    // Normal and eye direction are the same vector, so the facet faces the viewer squarely.
    Vec3 n(0.0f, 0.0f, -1.0f), eye(0.0f, 0.0f, -1.0f);
    Color base(0.5f, 0.5f, 0.5f, 1.0f);
    Color plain = shadeFacet(base, 0.0f, n, eye);
    EXPECT_EQ(shadeFacet(base, -1.0f, n, eye), plain);
    // NaN never equals itself, so this comparison also fails if a NaN reaches a channel of the
    // result.
    EXPECT_EQ(shadeFacet(base, std::nanf(""), n, eye), plain);
    // A glow of 50 is far beyond what the colour range can hold, so the channels must be clamped.
    // The loop covers alpha as well as red, green and blue.
    Color blown = shadeFacet(base, 50.0f, n, eye);
    for (int i = 0; i < 4; ++i) EXPECT_LE(blown[i], 1.0f);
    // A facet seen from behind is lit as its front.
    EXPECT_EQ(shadeFacet(base, 0.0f, -n, eye), plain);
}

// Closed stones show the side that faces the camera only.
TEST_F(DesktopScene, BackFacesAreCulled) {
    // Submesh 0 is the side towards the camera in an unturned gem and submesh 1 the side away from
    // it. An index list holds three entries for each triangle, hence the division by 3 below.
    const Mesh& m = *sharedGemMesh(engine, "green");
    auto* front = gem("green", Vec3(0.0f));
    EXPECT_EQ(of(front).size(), m.submeshes[0].size() / 3) << "the crown, all of it, and nothing of the pavilion";
    // Half a turn about the vertical axis swaps the sides, so exactly the other submesh must now
    // be visible.
    front->gameObject().setRotation(glm::angleAxis(glm::radians(180.0f), Vec3(0, 1, 0)));
    EXPECT_EQ(of(front).size(), m.submeshes[1].size() / 3);
}

// The gems are 13 and 7 units from the camera and overlap on the screen. The triangles must come
// in one falling order of depth across both meshes, so that nearer ones are painted over farther
// ones.
TEST_F(DesktopScene, DrawsFarToNear) {
    auto* far = gem("red", Vec3(0.0f, 0.0f, 3.0f));
    auto* near = gem("red", Vec3(0.2f, 0.0f, -3.0f));
    auto tris = projectMeshes(engine, *camera);
    ASSERT_FALSE(tris.empty());
    for (size_t i = 1; i < tris.size(); ++i) EXPECT_GE(tris[i - 1].depth, tris[i].depth);
    EXPECT_EQ(tris.front().renderer, far);
    EXPECT_EQ(tris.back().renderer, near);
}

// A projector kept from frame to frame gives what a fresh one gives, whatever
// moved, glowed or changed shape in between.
TEST_F(DesktopScene, AKeptProjectionFollowsEveryChange) {
    auto* a = gem("red", Vec3(-1.0f, 0.0f, 1.0f));
    auto* b = gem("blue", Vec3(0.5f, 0.3f, 0.0f));
    gem("green", Vec3(1.5f, -1.0f, 2.0f));
    MeshProjector kept;
    // The same vector receives each projection, so what the last frame left in it must be
    // replaced. The final step, with one gem gone, would show leftovers as a wrong count.
    std::vector<ScreenTriangle> tris;
    // Runs the kept projector and a fresh one on the same scene and asks for exact equality,
    // depths and colours included. A failed ASSERT leaves just the lambda, so the later steps
    // still run and report under their own names.
    auto same = [&](const char* what) {
        kept.project(engine, *camera, tris);
        auto fresh = projectMeshes(engine, *camera);
        ASSERT_EQ(tris.size(), fresh.size()) << what;
        for (size_t i = 0; i < tris.size(); ++i) {
            EXPECT_EQ(tris[i].renderer, fresh[i].renderer) << what << " at " << i;
            EXPECT_EQ(tris[i].depth, fresh[i].depth) << what << " at " << i;
            EXPECT_EQ(tris[i].color, fresh[i].color) << what << " at " << i;
        }
    };
    same("first frame");
    // With no change since the last call, the projector may reuse everything it kept, and the
    // result must still be complete.
    same("nothing changed");
    b->gameObject().setPosition(Vec3(-0.8f, 0.1f, 0.5f));  // now in among the red one's facets
    same("moved");
    a->gameObject().setRotation(rotationZ(40.0f));
    same("turned");
    a->material().setFloat("_GlowStrength", 0.2f);
    same("glowing");
    // A single vertex is moved through the mesh itself, and nothing tells the projector about it.
    // It has to notice edited positions even though the object, its place and its material are
    // unchanged.
    b->gameObject().getComponent<MeshFilter>()->mesh().positions[0] += Vec3(0.0f, 0.0f, -0.3f);
    same("its shape edited in place");
    camera->gameObject().setPosition(Vec3(0.3f, 0.0f, -9.0f));
    same("the camera moved");
    b->gameObject().setActive(false);
    same("one gone");
}

// Each object here has one reason to be left out or to be drawn in part. The scene is projected
// once, and any triangle from a renderer other than the last two fails the test.
TEST_F(DesktopScene, LeavesOutWhatCannotBeDrawn) {
    gem("pink", Vec3(0.0f, 0.0f, -12.0f));                          // behind the camera
    gem("pink", Vec3(0.0f))->gameObject().setActive(false);          // inactive
    gem("pink", Vec3(1.0f, 0.0f, 0.0f))->setEnabled(false);          // renderer off
    engine.createObject("no filter")->addComponent<MeshRenderer>();  // nothing to draw
    auto* broken = gem("pink", Vec3(-1.0f, 0.0f, 0.0f));
    auto& mesh = broken->gameObject().getComponent<MeshFilter>()->mesh();
    // The first three indices name a vertex the mesh does not have, and the last two are too few
    // for a triangle. Neither may be read as geometry; the other submeshes stay as they were.
    mesh.submeshes[0] = {0, 1, 99999, 0, 1};  // out of range, and a stray pair
    mesh.normals.clear();                     // falls back to the facets' own normals
    auto* bare = gem("pink", Vec3(2.0f, 0.0f, 0.0f));
    bare->materials().clear();                // drawn with a default material
    auto tris = projectMeshes(engine, *camera);
    for (auto& t : tris) EXPECT_TRUE(t.renderer == bare || t.renderer == broken);
    EXPECT_FALSE(of(bare).empty());
}

// The picture is what a player would see: world up is up, right is right.
class DesktopDisplay : public DesktopScene {
protected:
    std::unique_ptr<OffscreenDisplay> display;
    std::string dir;

    // The base set-up runs first, because the pictures are taken through the camera it creates.
    void SetUp() override {
        DesktopScene::SetUp();
        DisplayConfig c;
        c.installTextMeasurer = false;
        display = OffscreenDisplay::create(c);
        ASSERT_TRUE(display);
        // The process id keeps test processes that run at the same time out of each other's
        // folder, which TearDown deletes as a whole.
        dir = ::testing::TempDir() + "plk_render_" + std::to_string(::getpid());
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    // Draws the scene as it stands now and reads the pixels back. Tests call it again after a
    // change, and the counts in stats() run on from one call to the next.
    Picture frame() {
        display->draw(engine);
        return display->capture();
    }
    // A pixel is packed with red in the top byte and alpha in the lowest. Red must lead both other
    // channels by more than 60: 0xff8080ff, half white over red, passes with 255 against 128,
    // while white fails.
    static bool reddish(std::uint32_t px) {
        int r = px >> 24, g = (px >> 16) & 255, b = (px >> 8) & 255;
        return r > 120 && r > g + 60 && r > b + 60;
    }
};

TEST_F(DesktopDisplay, WorldDirectionsMatchThePicture) {
    Picture empty = frame();
    ASSERT_EQ(empty.width, 540);
    ASSERT_EQ(empty.height, 960);
    // The sky: a gradient, not one flat colour, and no gem anywhere.
    EXPECT_NE(empty.at(270, 5), empty.at(270, 950));
    // The gem is off centre in both directions, so a picture mirrored either way would put it in
    // the wrong place.
    gem("red", Vec3(2.0f, 3.0f, 0.0f));
    Picture pic = frame();
    // 2 units right and 3 up of the centre, through a 60 degree camera 10 units away.
    int cx = 270 + int(2.0f / (10.0f * std::tan(glm::radians(30.0f))) * 480.0f);
    // At 10 units the camera sees 10 * tan(30°) = 5.77 units above its centre, spread over 480
    // rows, or about 83 pixels a unit. The gem's middle is therefore at column 436 and row 231. Up
    // is subtracted because rows count from the top.
    int cy = 480 - int(3.0f / (10.0f * std::tan(glm::radians(30.0f))) * 480.0f);
    EXPECT_TRUE(reddish(pic.at(cx, cy))) << std::hex << pic.at(cx, cy);
    // These are the spots the gem would take if left and right, or up and down, were swapped:
    // (104, 231) and (436, 729). Both must show sky.
    EXPECT_FALSE(reddish(pic.at(540 - cx, cy)));
    EXPECT_FALSE(reddish(pic.at(cx, 960 - cy)));
    EXPECT_GT(display->stats().triangles, 0u);
}

TEST_F(DesktopDisplay, ScreenshotRoundTripsThroughPng) {
    gem("yellow", Vec3(0.0f));
    Picture pic = frame();
    std::string path = dir + "/shot.png";
    ASSERT_TRUE(display->screenshot(path));
    auto back = loadPng(path);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->width, pic.width);
    EXPECT_EQ(back->height, pic.height);
    // PNG loses nothing, so the bytes read back must match the captured picture exactly.
    EXPECT_EQ(back->rgba, pic.rgba);
    // Saving into a folder that does not exist must report failure both by its return value and by
    // a message on the error stream.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(display->screenshot(dir + "/no/such/folder/shot.png"));
    EXPECT_NE(testing::internal::GetCapturedStderr(), "");
    EXPECT_FALSE(loadPng(dir + "/missing.png"));
}

// Fills in what a plain coloured quad needs and leaves the rest at its defaults. The rectangle is
// x, y, width and height with y counted from the bottom; callers add clip, radius, depth or image
// to the copy they get.
ui::DrawItem quadItem(ui::Rect r, Color c) {
    ui::DrawItem it;
    it.kind = ui::DrawKind::Quad;
    it.quad.rect = r;
    it.quad.color = c;
    return it;
}

TEST_F(DesktopDisplay, OverlayQuadsAreClippedAndRounded) {
    const Color red(1.0f, 0.0f, 0.0f, 1.0f);
    // An overlay set here takes the place of the toolkit's own draw list and is asked for its
    // items at each drawing.
    display->setOverlay([&](Engine&) {
        ui::DrawList list;
        auto clipped = quadItem({0, 0, 540, 960}, red);  // the whole screen, but only a panel shows
        clipped.clipped = true;
        clipped.clip = {100, 100, 50, 50};
        list.items.push_back(clipped);
        auto round = quadItem({300, 600, 100, 100}, red);
        // The corner's arc is centred at (330, 630). The point (302, 602) sampled below is 28 away
        // from it in both directions, about 39.6 in all, so a radius of 30 leaves it outside.
        round.quad.cornerRadius = 30.0f;
        list.items.push_back(round);
        auto faint = quadItem({0, 0, 540, 960}, Color(1.0f, 0.0f, 0.0f, 0.8f));  // see-through, clipped too
        faint.clipped = true;
        faint.clip = {400, 100, 50, 50};
        list.items.push_back(faint);
        auto hidden = quadItem({0, 0, 540, 960}, red);  // an empty clip shows nothing
        hidden.clipped = true;
        // A clip of no size must not be taken for no clip at all. If it were, this quad would
        // paint the whole screen red and the checks for uncovered points would fail.
        hidden.clip = {10, 10, 0, 0};
        list.items.push_back(hidden);
        return list;
    });
    Picture pic = frame();
    // Rows of the picture count from the top; the draw list's y from the bottom.
    EXPECT_TRUE(reddish(pic.at(125, 960 - 125)));
    EXPECT_FALSE(reddish(pic.at(90, 960 - 125)));
    EXPECT_FALSE(reddish(pic.at(125, 960 - 160)));
    EXPECT_TRUE(reddish(pic.at(350, 960 - 650)));  // the rounded quad's middle
    EXPECT_FALSE(reddish(pic.at(302, 960 - 602))); // its cut-off corner
    EXPECT_FALSE(reddish(pic.at(20, 960 - 20)));
    EXPECT_TRUE(reddish(pic.at(425, 960 - 125)));
    EXPECT_FALSE(reddish(pic.at(395, 960 - 125)));
    EXPECT_FALSE(reddish(pic.at(425, 960 - 155)));
}

TEST_F(DesktopDisplay, TextIsRenderedOncePerTextAndSize) {
    std::string words = "Grüße 1,234";
    float size = 40.0f;
    Color colour(1.0f, 0.0f, 0.0f, 1.0f);
    // The lambda holds the text, size and colour by reference, so changing the variables between
    // frames changes what the next frame draws without setting the overlay again.
    display->setOverlay([&](Engine&) {
        ui::DrawList list;
        ui::DrawItem it;
        it.kind = ui::DrawKind::Text;
        it.text.text = words;
        it.text.fontSize = size;
        it.text.lineHeight = size * 1.2f;
        it.text.color = colour;
        it.text.lines.push_back({words, 100.0f, 400.0f, 200.0f});
        list.items.push_back(it);
        return list;
    });
    Picture pic = frame();
    int inked = 0;
    // The line stands at y = 400 and is 40 * 1.2 = 48 high. Counted from the top, that is rows 512
    // to 559.
    for (int y = 960 - 400 - 48; y < 960 - 400; ++y)
        for (int x = 100; x < 340; ++x) inked += reddish(pic.at(x, y));
    EXPECT_GT(inked, 100) << "the text left no ink";
    EXPECT_EQ(display->stats().textRenders, 1u);
    frame();
    colour = Color(0.0f, 0.0f, 1.0f, 1.0f);  // another colour is the same texture
    frame();
    EXPECT_EQ(display->stats().textRenders, 1u);
    // Size is part of what identifies a kept text. Glyphs drawn at 40 are not scaled down to 20,
    // so a second render is due.
    size = 20.0f;
    frame();
    EXPECT_EQ(display->stats().textRenders, 2u);
}

// A score that changes every frame makes a new text every frame; the cache keeps
// what is still shown and lets the rest go.
TEST_F(DesktopDisplay, TextsNoLongerShownAreLetGo) {
    int frameNo = 0;
    display->setOverlay([&](Engine&) {
        ui::DrawList list;
        for (std::string t : {std::string("Score"), std::to_string(frameNo)}) {
            ui::DrawItem it;
            it.kind = ui::DrawKind::Text;
            it.text.fontSize = 20.0f;
            it.text.lines.push_back({t, 10.0f, 10.0f, 50.0f});
            list.items.push_back(it);
        }
        return list;
    });
    // Shows 900 different figures beside the constant "Score", 901 texts in all. At most 700 may
    // still be cached afterwards, so at least 201 must have been dropped along the way.
    for (; frameNo < 900; ++frameNo) display->render(engine);
    EXPECT_LE(display->stats().textCached, 700u);
    EXPECT_GT(display->stats().textCached, 100u);  // recent ones are kept
    const auto renders = display->stats().textRenders;
    // The loop ends with the counter at 900, a figure never shown. Stepping back to 899 repeats
    // the last frame, so nothing new should need rendering.
    --frameNo;
    display->render(engine);  // "Score" and the last figure are still there
    EXPECT_EQ(display->stats().textRenders, renders);
}

// The backdrop is kept between frames: a change in it shows at once.
TEST_F(DesktopDisplay, AKeptBackdropShowsItsChanges) {
    Color sky(1.0f, 0.0f, 0.0f, 1.0f);
    float spotX = 100.0f;
    display->setOverlay([&](Engine&) {
        ui::DrawList list;
        // Spans x from -500 to 1500 and y from -100 to 1100, so it covers the picture with room to
        // spare. The spot's depth is 5 higher, which places it in front of the card.
        auto card = quadItem({-500, -100, 2000, 1200}, sky);
        card.depth = ui::kBackdropDepth - 10;
        list.items.push_back(card);
        auto spot = quadItem({spotX, 100, 80, 80}, Color(1.0f, 1.0f, 1.0f, 0.5f));
        spot.depth = ui::kBackdropDepth - 5;
        list.items.push_back(spot);
        return list;
    });
    Picture a = frame();
    EXPECT_EQ(a.at(20, 20), 0xff0000ffu);
    EXPECT_TRUE(reddish(a.at(140, 960 - 140))) << "half white over red is a light red";
    EXPECT_NE(a.at(140, 960 - 140), 0xff0000ffu);
    // Nothing changed since the last frame, so drawing from what was kept must give the same
    // bytes.
    EXPECT_EQ(frame().rgba, a.rgba);  // from the kept picture
    sky = Color(0.0f, 0.0f, 1.0f, 1.0f);
    Picture b = frame();
    EXPECT_EQ(b.at(20, 20), 0x0000ffffu);
    // The spot covers x 100 to 180 and then 300 to 380; 140 and 340 are the middles. The old place
    // must turn plain blue again, which fails if the new spot is just painted over the kept
    // backdrop.
    spotX = 300.0f;
    Picture c = frame();
    EXPECT_EQ(c.at(140, 960 - 140), 0x0000ffffu) << "the spot moved away";
    EXPECT_NE(c.at(340, 960 - 140), 0x0000ffffu);
}

// An outlined text is one texture: its outline dark around a light fill.
TEST_F(DesktopDisplay, OutlinedTextIsComposedOnce) {
    Color fill(1.0f, 1.0f, 1.0f, 1.0f);
    display->setOverlay([&](Engine&) {
        ui::DrawList list;
        // Mid grey is about 128, between the two limits counted below. Pixels over 230 can then
        // come from the fill and pixels under 30 from the outline, but neither from what lies
        // behind the text.
        list.items.push_back(quadItem({0, 0, 540, 960}, Color(0.5f, 0.5f, 0.5f, 1.0f)));
        ui::DrawItem it;
        it.kind = ui::DrawKind::Text;
        it.text.text = "+1,250";
        it.text.fontSize = 60.0f;
        it.text.lineHeight = 72.0f;
        it.text.bold = true;
        it.text.color = fill;
        it.text.effect = ui::TextEffect::Outline;
        it.text.effectSize = 3.0f;
        it.text.lines.push_back({it.text.text, 100.0f, 400.0f, 250.0f});
        list.items.push_back(it);
        return list;
    });
    Picture pic = frame();
    int light = 0, dark = 0;
    // The area reaches 10 pixels left of the text's start and a little above its line height of
    // 72, which leaves room for the outline of 3.
    for (int y = 960 - 480; y < 960 - 400; ++y)
        for (int x = 90; x < 380; ++x) {
            int r = int(pic.at(x, y) >> 24);
            light += r > 230;
            dark += r < 30;
        }
    EXPECT_GT(light, 300);
    EXPECT_GT(dark, 300) << "no outline";
    EXPECT_EQ(display->stats().textRenders, 1u);
    frame();
    fill.a = 0.5f;  // fading keeps the texture
    frame();
    EXPECT_EQ(display->stats().textRenders, 1u);
}

// The quad names an image that cannot be found and is drawn in its plain colour instead. It is
// drawn in two frames, and a single line on the error stream shows that the failure is remembered
// and not reported anew each time.
TEST_F(DesktopDisplay, MissingImageIsAPlainFillWithOneMessage) {
    display->setOverlay([&](Engine&) {
        ui::DrawList list;
        auto it = quadItem({0, 0, 100, 100}, Color(1.0f, 0.0f, 0.0f, 1.0f));
        it.quad.image = "UI/not_made_by_anyone";
        list.items.push_back(it);
        return list;
    });
    testing::internal::CaptureStderr();
    Picture pic = frame();
    frame();
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(reddish(pic.at(50, 960 - 50)));
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
}

// The default overlay is the toolkit's own draw list.
TEST_F(DesktopDisplay, DrawsTheToolkitsWidgets) {
    GameObject* root = engine.createObject("UI Root");
    root->addComponent<ui::UIRoot>();
    GameObject* label = engine.createObject("title", root);
    auto* l = label->addComponent<ui::Label>();
    l->text = "Plinkora";
    l->width = 400.0f;
    l->height = 80.0f;
    // The widgets get a frame of the engine before the picture is drawn. No overlay is set in this
    // test, so the display has to fetch the toolkit's draw list itself.
    engine.frame(1.0 / 60.0);
    frame();
    EXPECT_GT(display->stats().overlayItems, 0u);
    EXPECT_EQ(display->stats().textRenders, 1u);
}

// The game's own scene, run headless: frames are not drawn until a picture is
// asked for, and that picture is the one a run drawing every frame ends with.
TEST(HeadlessPictures, AfterAThousandUndrawnFramesThePictureIsTheOneDrawnEveryFrame) {
    // Plays the same 1000 frames with the same seeds. The runs differ just in whether a system in
    // the draw phase renders each frame, so a difference between the pictures means that drawing
    // depends on earlier drawings or changes the game.
    auto run = [](bool drawEveryFrame, DrawStats* stats) {
        EngineConfig c = test::withGameAssets();
        // Each run starts with empty preferences of its own, so the first cannot leave anything
        // behind for the second.
        c.prefs = Preferences::inMemory();
        c.audio = std::make_unique<RecordingAudioDevice>();
        c.seed = 11;
        Engine engine(std::move(c));
        GameConfig game;
        game.seed = 11;
        game.language = "en";
        setGameConfig(engine, game);
        HeadlessRunner runner(engine);
        DisplayConfig dc;
        dc.assetsDir = PLK_TEST_ASSETS_DIR;
        auto display = OffscreenDisplay::create(dc);
        EXPECT_TRUE(display);
        // ASSERT macros return nothing and cannot be used in a lambda that returns a picture. An
        // empty picture is returned instead, and the size checks below end the test.
        if (!display) return Picture{};
        display->attach(engine);
        if (drawEveryFrame) engine.addSystem(FramePhase::Draw, [&] { display->render(engine); });
        buildGameScene(engine, SceneConfig{});
        runner.frames(1000);
        *stats = display->stats();
        // The counts were copied just before this call. In the run without drawing it is the
        // capture that draws, and its text renders would otherwise be counted as drawn by a
        // headless frame.
        return display->capture();
    };
    DrawStats lazy, eager;
    Picture undrawn = run(false, &lazy);
    Picture drawn = run(true, &eager);
    EXPECT_EQ(lazy.textRenders, 0u) << "a headless frame drew";
    EXPECT_GT(eager.textRenders, 0u);
    ASSERT_EQ(undrawn.width, 540);
    ASSERT_EQ(drawn.height, 960);
    EXPECT_TRUE(undrawn.rgba == drawn.rgba);
    // Two blank pictures would be equal too. Every eighth pixel in both directions, 68 by 120
    // points, is enough to tell a drawn scene from an empty one.
    std::set<std::uint32_t> colours;
    for (int y = 0; y < undrawn.height; y += 8)
        for (int x = 0; x < undrawn.width; x += 8) colours.insert(undrawn.at(x, y));
    EXPECT_GT(colours.size(), 100u) << "a blank picture";
    EXPECT_EQ(lowestAlpha(undrawn), 255) << "a window shows no see-through pixel, and nor does a picture";
    EXPECT_EQ(lowestAlpha(drawn), 255);
}

// See-through items blended over the sky, offscreen drawn straight into the
// picture or through the drawing library as into a window: every pixel opaque.
TEST(HeadlessPictures, SeeThroughItemsLeaveNoSeeThroughPixel) {
    Engine engine;
    ui::DrawList list;
    for (int i = 0; i < 6; ++i) {
        ui::DrawItem it;
        it.quad.rect = {float(10 * i), float(8 * i), 60, 50};
        // Alpha climbs from 0.05 for the first quad to 0.8 for the sixth. The quads overlap while
        // their corners grow rounder and their turn goes from 0 to 35, so many blends lie on top
        // of each other.
        it.quad.color = Color(0.9f, 0.4f, 0.1f, 0.15f * float(i + 1) - 0.1f);
        it.quad.cornerRadius = float(3 * i);
        it.quad.rotation = float(7 * i);
        it.depth = i;
        list.items.push_back(it);
    }
    ui::DrawItem tri;
    tri.kind = ui::DrawKind::Triangles;
    tri.triangles.vertices = {{{0, 0}, Color(1.0f, 1.0f, 1.0f, 0.3f)}, {{100, 20}, Color(0.0f, 0.0f, 1.0f, 0.05f)},
                              {{40, 100}, Color(0.0f, 1.0f, 0.0f, 0.6f)}};
    tri.depth = 10;
    list.items.push_back(tri);
    ui::DrawItem text;
    text.kind = ui::DrawKind::Text;
    text.text.text = "Paused";
    text.text.fontSize = 20.0f;
    text.text.color = Color(1.0f, 1.0f, 1.0f, 0.5f);
    text.text.box = {5, 40, 90, 24};
    text.depth = 11;
    list.items.push_back(text);
    for (bool likeWindow : {false, true}) {
        auto r = likeWindow ? Renderer::offscreenLikeWindow(100, 100, "") : Renderer::offscreen(100, 100, "");
        ASSERT_TRUE(r);
        // Both background colours are opaque, so an alpha below 255 in the result can come from
        // the blending alone.
        r->setBackground(Color(0.2f, 0.1f, 0.4f, 1.0f), Color(0.0f, 0.0f, 0.1f, 1.0f));
        r->setOverlay([&](Engine&) { return list; });
        r->render(engine);
        const Picture pic = r->readPixels();
        ASSERT_EQ(pic.width, 100);
        // If alpha were blended with the same factors as colour, half-clear over opaque would give
        // 0.5 * 0.5 + 0.5 * 1 = 0.75. The picture's alpha has to stay at 1 whatever is drawn on
        // it.
        EXPECT_EQ(lowestAlpha(pic), 255) << (likeWindow ? "as into a window" : "straight into the picture");
        std::set<std::uint32_t> colours;
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 100; ++x) colours.insert(pic.at(x, y));
        EXPECT_GT(colours.size(), 50u) << "the items were drawn";
    }
}

// A rounded corner is smooth: every pixel its arc passes through takes the share
// of it inside the shape as its alpha, so the edge blends from the fill to what
// lies behind, with no pixel left out or drawn twice (no speckles). Checked
// pixel by pixel against each pixel's coverage, found by sampling it finely,
// drawn straight into the picture and through the drawing library alone.
TEST(HeadlessPictures, RoundedCornersAreSmoothAndWithoutSpeckles) {
    Engine engine;
    const Color back(0.1f, 0.2f, 0.6f, 1.0f), fill(1.0f, 0.9f, 0.2f, 1.0f);
    struct Shape { ui::Rect rect; float radius; float alpha; };
    // The shapes do not touch each other, even with the margin checked around them, so each pixel
    // is a mix of one shape and the plain background.
    const std::vector<Shape> shapes = {
        {{20, 30, 120, 90}, 24.0f, 1.0f},     // a card
        {{30, 150, 130, 36}, 18.0f, 1.0f},    // a pill: the radius is half the height
        {{150, 40, 40, 60}, 6.5f, 0.6f},      // a small see-through button
    };
    ui::DrawList list;
    for (const Shape& sh : shapes) {
        ui::DrawItem it;
        it.quad.rect = sh.rect;
        it.quad.color = Color(Vec3(fill), sh.alpha);
        it.quad.cornerRadius = sh.radius;
        list.items.push_back(it);
    }
    // How much of the pixel (x, y), picture rows from the bottom, lies inside the shape.
    auto coverage = [](const Shape& sh, int x, int y) {
        const ui::Rect& r = sh.rect;
        // A radius cannot be more than half the shorter side. The pill reaches that limit exactly:
        // half of 36 is 18.
        const float rad = std::min(sh.radius, 0.5f * std::min(r.w, r.h));
        int inside = 0;
        constexpr int n = 16;
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j) {
                // Samples sit in the middles of a 16 by 16 grid within the pixel, so coverage
                // comes in steps of 1/256.
                const float px = float(x) + (float(i) + 0.5f) / n, py = float(y) + (float(j) + 0.5f) / n;
                if (px < r.x || px > r.right() || py < r.y || py > r.top()) continue;
                // The sample is clamped to the rectangle drawn in by the radius and counts as
                // inside if it is no farther than the radius from there. For the card, (20.5,
                // 30.5) clamps to (44, 54), 33.2 away against a radius of 24, so it lies outside
                // the arc.
                const float cx = std::clamp(px, r.x + rad, r.right() - rad), cy = std::clamp(py, r.y + rad, r.top() - rad);
                inside += std::hypot(px - cx, py - cy) <= rad;
            }
        return float(inside) / float(n * n);
    };
    for (bool likeWindow : {false, true}) {
        SCOPED_TRACE(likeWindow ? "through the drawing library" : "straight into the picture");
        auto r = likeWindow ? Renderer::offscreenLikeWindow(200, 200, "") : Renderer::offscreen(200, 200, "");
        ASSERT_TRUE(r);
        // One colour from top to bottom, so the share of the fill can be worked out the same way
        // in each row.
        r->setBackground(back, back);
        r->setOverlay([&](Engine&) { return list; });
        r->render(engine);
        const Picture pic = r->readPixels();
        for (const Shape& sh : shapes) {
            int blended = 0, wrong = 0;
            float drawn = 0.0f, area = 0.0f;
            for (int y = int(sh.rect.y) - 1; y <= int(sh.rect.top()) + 1; ++y)
                for (int x = int(sh.rect.x) - 1; x <= int(sh.rect.right()) + 1; ++x) {
                    // Full coverage is 256/256, exactly 1, so k equals the shape's alpha exactly
                    // for a pixel wholly inside. The choice of tolerance below relies on this.
                    const float k = coverage(sh, x, y) * sh.alpha;
                    const std::uint32_t got = pic.at(x, 199 - y);
                    const float red = float((got >> 24) & 0xff) / 255.0f;  // red moves most between the two colours
                    // Turns the red channel into the part the fill has in the pixel: 0 for the
                    // background's 0.1 and 1 for the fill's 1.0. A red byte of 140 is 0.549, which
                    // gives a share of about 0.5.
                    const float share = (red - back.r) / (fill.r - back.r);
                    // Whole pixels inside and out are the fill and what lies behind.
                    const float tolerance = k == 0.0f || k == sh.alpha ? 0.02f : 0.1f;
                    // The count goes up for each bad pixel, but just the first three of a shape
                    // are reported, which keeps a broken arc from flooding the log.
                    if (std::abs(share - k) > tolerance && ++wrong <= 3)
                        ADD_FAILURE() << "pixel (" << x << ", " << y << ") of the shape at " << sh.rect.x << ": "
                                      << share << " of the fill, its coverage is " << k;
                    blended += share > 0.03f && share < sh.alpha - 0.03f;
                    drawn += share;
                    area += k;
                }
            // Four quarter arcs are about 6.28 radii long together, so more than 4 radii of
            // blended pixels is a modest demand: over 96 for the card. Hard, stair-stepped corners
            // would have none.
            EXPECT_GT(blended, int(4.0f * sh.radius)) << "the arcs' pixels are blended";
            // Small errors that all lean one way can pass pixel by pixel. Summed over the shape
            // they may not exceed one percent of its area.
            EXPECT_NEAR(drawn, area, 0.01f * area);
        }
    }
}

// The drawing font is found in the machine's font folders.
class FontFolders : public ::testing::Test {
protected:
    std::string dir = ::testing::TempDir() + "plk_fonts_" + std::to_string(::getpid());
    // An empty optional marks a variable that was not set, which differs from one set to an empty
    // string. TearDown needs this to remove the first kind and restore the second.
    std::map<std::string, std::optional<std::string>> saved;

    void SetUp() override {
        std::filesystem::create_directories(dir);
        for (const char* k : {"XDG_DATA_HOME", "XDG_DATA_DIRS", "HOME"}) {
            const char* v = std::getenv(k);
            saved[k] = v ? std::optional<std::string>(v) : std::nullopt;
        }
    }
    void TearDown() override {
        for (auto& [k, v] : saved) v ? ::setenv(k.c_str(), v->c_str(), 1) : ::unsetenv(k.c_str());
        std::filesystem::remove_all(dir);
    }
    // Creates the folders on the way and a file with the right name but no font inside. That is
    // enough for the search, which goes by name, and serves as a broken font when one is loaded.
    void touch(const std::string& path) {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path) << "not really a font";
    }
};

TEST_F(FontFolders, TheUsersAndTheSystemsFoldersInOrder) {
    ::setenv("XDG_DATA_HOME", (dir + "/home-data").c_str(), 1);
    ::setenv("XDG_DATA_DIRS", (dir + "/a:relative/b:" + dir + "/c/").c_str(), 1);
    ::setenv("HOME", (dir + "/home").c_str(), 1);
    auto f = fontFolders();
    // The user's folders come first, then the listed data folders in their order, then the
    // system's. The relative entry is dropped, and the slash at the end of "c/" is not doubled.
    std::vector<std::string> want = {dir + "/home-data/fonts", dir + "/home/.fonts", dir + "/a/fonts", dir + "/c/fonts",
                                     "/usr/local/share/fonts", "/usr/share/fonts"};
    EXPECT_EQ(f, want);
    ::unsetenv("XDG_DATA_DIRS");
    ::unsetenv("XDG_DATA_HOME");
    f = fontFolders();
    EXPECT_EQ(f.front(), dir + "/home/.local/share/fonts");
    // With XDG_DATA_DIRS unset, its standard default already names /usr/share, which is also one
    // of the fixed system folders. It must not be listed a second time.
    EXPECT_EQ(std::count(f.begin(), f.end(), "/usr/share/fonts"), 1) << "each folder once";
}

TEST_F(FontFolders, AFontIsFoundWhereverItLiesAndTheFirstFolderWins) {
    touch(dir + "/first/fonts/odd/place/DejaVuSans.ttf");
    touch(dir + "/second/fonts/truetype/dejavu/DejaVuSans.ttf");
    touch(dir + "/second/fonts/truetype/dejavu/DejaVuSans-Bold.ttf");
    // The folder that does not exist stands first, so the search has to pass over it. The plain
    // font lies in both other folders and the bold one just in the last, which shows that the
    // order is applied for each file name.
    std::vector<std::string> folders = {dir + "/missing", dir + "/first/fonts", dir + "/second/fonts"};
    EXPECT_EQ(findFontFile("DejaVuSans.ttf", folders), dir + "/first/fonts/odd/place/DejaVuSans.ttf");
    EXPECT_EQ(findFontFile("DejaVuSans-Bold.ttf", folders), dir + "/second/fonts/truetype/dejavu/DejaVuSans-Bold.ttf");
    EXPECT_EQ(findFontFile("NoSuchFont.ttf", folders), "");
    EXPECT_EQ(findFontFile("DejaVuSans.ttf", {}), "");
}

// A font that cannot be used leaves text out with one message, and nothing breaks.
TEST_F(FontFolders, AnUnusableFontLeavesTextOutWithOneMessage) {
    touch(dir + "/broken.ttf");
    testing::internal::CaptureStderr();
    // The two files fail in different ways: the regular one exists but is no font, and the bold
    // one is not there at all.
    auto fonts = std::make_shared<FontSet>(dir + "/broken.ttf", dir + "/missing-bold.ttf");
    TtfTextMeasurer measure(fonts);
    EXPECT_EQ(measure.width("Score", 24.0f, false), 0.0f);
    // A second size of the same broken file must not bring a second message.
    EXPECT_EQ(measure.width("Score", 30.0f, false), 0.0f);
    // Line height stays above zero without a usable font, so a layout that divides or stacks by it
    // still has a height to work with.
    EXPECT_GT(measure.lineHeight(24.0f), 0.0f);
    EXPECT_EQ(measure.width("Stage", 24.0f, true), 0.0f);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 2) << "one message for each file: " << err;
    EXPECT_NE(err.find("broken.ttf"), std::string::npos) << err;
}

}  // namespace
}  // namespace plk
