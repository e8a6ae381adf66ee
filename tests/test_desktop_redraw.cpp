// A window draws only what changed since its last frame: the picture it keeps is
// at every frame the one drawn whole, and a frame like the last draws nothing.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/automation.h"
#include "app/game_services_backend.h"
#include "platform/draw/renderer.h"
#include "platform/engine.h"
#include "platform/recording_audio.h"
#include "platform/headless/runner.h"
#include "platform/prefs.h"
#include "platform/toolkit/images.h"
#include "platform/toolkit/text_measure.h"
#include "scene/game_scene.h"
#include "state/config.h"
#include "state/global_objects.h"
#include "game/main.h"
#include "platform/camera.h"
#include "platform/mesh.h"
#include "scene/gem_meshes.h"
#include "gems/gem.h"
#include "platform/physics3d.h"
#include "platform/toolkit/tweens.h"
#include "tests/game_engine_config.h"

namespace plk {
namespace {

// The first pixel where two pictures differ, for the message; "" when alike.
std::string firstDifference(const Picture& a, const Picture& b) {
    if (a.width != b.width || a.height != b.height) return "sizes differ";
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x)
            if (a.at(x, y) != b.at(x, y)) {
                char buf[96];
                std::snprintf(buf, sizeof buf, "at (%d, %d): %08x drawn in parts, %08x whole", x, y, a.at(x, y),
                              b.at(x, y));
                return buf;
            }
    return "";
}

// The game's scene, headless, seen by two window-like renderers: one draws only
// the changes, the other every frame whole; by an offscreen one, which draws
// every frame into its own picture over the kept backdrop; and by one that
// writes only the changes straight into its pixels, as a window's software
// renderer does.
class RedrawnGame : public ::testing::Test {
protected:
    std::unique_ptr<Engine> engine;
    std::unique_ptr<HeadlessRunner> runner;
    std::unique_ptr<AutomationDriver> driver;
    std::unique_ptr<Renderer> parts, whole, direct, directParts;

    void SetUp() override {
        EngineConfig c = test::withGameAssets();
        c.prefs = Preferences::inMemory();
        c.audio = std::make_unique<RecordingAudioDevice>();
        c.seed = 5;
        engine = std::make_unique<Engine>(std::move(c));
        GameConfig game;
        game.seed = 5;
        game.language = "en";
        setGameConfig(*engine, game);
        makeGameServices(*engine);
        runner = std::make_unique<HeadlessRunner>(*engine);
        parts = Renderer::offscreenLikeWindow(540, 960, PLK_TEST_ASSETS_DIR);
        whole = Renderer::offscreenLikeWindow(540, 960, PLK_TEST_ASSETS_DIR);
        direct = Renderer::offscreen(540, 960, PLK_TEST_ASSETS_DIR);
        directParts = Renderer::offscreen(540, 960, PLK_TEST_ASSETS_DIR);
        ASSERT_TRUE(parts && whole && direct && directParts);
        ui::setTextMeasurer(*engine, parts->textMeasurer());
        driver = std::make_unique<AutomationDriver>(
            AutomationHost{*engine, [this] { runner->frames(1); }, [](const std::string&) { return false; }, true});
        buildGameScene(*engine, SceneConfig{});
    }
    void TearDown() override {
        driver.reset();
        parts.reset();
        whole.reset();
        direct.reset();
        directParts.reset();
        runner.reset();
        engine.reset();
    }

    // Runs n frames, each drawn both ways; fails at the first that differs.
    // Returns the share of the screen the last frame drew again.
    double frames(int n, const char* where) {
        double share = 0.0;
        for (int i = 0; i < n; ++i) {
            runner->frames(1);
            PixelRect r = parts->renderChanges(*engine);
            whole->render(*engine);
            direct->render(*engine);
            directParts->renderChanges(*engine);
            share = double(r.w) * double(r.h) / (540.0 * 960.0);
            const Picture wholePicture = whole->readPixels();
            std::string diff = firstDifference(parts->readPixels(), wholePicture);
            if (!diff.empty()) {
                ADD_FAILURE() << where << ", frame " << i << ": " << diff;
                return share;
            }
            diff = firstDifference(directParts->readPixels(), direct->readPixels());
            if (!diff.empty()) {
                ADD_FAILURE() << where << ", frame " << i << ", written straight in parts: " << diff;
                return share;
            }
            // Offscreen only the rows drawn over last time are restored from the backdrop:
            // the picture is the one a new renderer draws from nothing.
            if (i % 10 != 9) continue;
            auto fresh = Renderer::offscreen(540, 960, PLK_TEST_ASSETS_DIR);
            fresh->render(*engine);
            diff = firstDifference(direct->readPixels(), fresh->readPixels());
            if (!diff.empty()) {
                ADD_FAILURE() << where << ", frame " << i << ", offscreen: " << diff;
                return share;
            }
        }
        return share;
    }

    // Runs n frames undrawn, then draws the last in parts, for a test that checks
    // only what comes after.
    void advance(int n) {
        runner->frames(n);
        parts->renderChanges(*engine);
    }
};

TEST_F(RedrawnGame, EveryFrameDrawnInPartsIsTheFrameDrawnWhole) {
    frames(40, "the menu coming in");
    // The menu's gems keep turning: a small part of the screen is drawn again.
    double share = frames(20, "the idle menu");
    EXPECT_GT(share, 0.0);
    EXPECT_LT(share, 0.3) << "the idle menu is drawn almost whole";

    driver->handle(R"({"cmd": "click", "name": "button quick game"})");
    frames(90, "gems falling into a new game");
    driver->handle(R"({"cmd": "swipe", "path": [[100, 300], [200, 320], [300, 340], [400, 330]], "frames_per_point": 2})");
    frames(60, "after a swipe");
    // Two gems shatter as a chain's removal makes them: their pieces fly over the rest.
    Main& main = *findOrCreateGlobalObjects(*engine)->main.get();
    ASSERT_GE(main.live_gems.size(), 2u);
    for (int k = 0; k < 2; ++k) {
        Gem* g = main.live_gems[std::size_t(k)].get();
        g->disappear = true;
        g->disappear_timer = engine->time().time() + 0.1f * float(k);
    }
    frames(12, "gems shattering");
    EXPECT_GT(engine->physics3d().pieces().size(), 100u);
    frames(60, "pieces flying off");
    runner->keyTap(Key::Back);
    frames(90, "the pause window coming in");
    runner->keyTap(Key::Back);
    frames(30, "the game going on");
}

// A paused game draws nothing at all, though the menu's gems go on turning
// where the menu slid away, off the picture, and move in the far-to-near order.
TEST_F(RedrawnGame, APausedGameDrawsNothing) {
    advance(150);
    Main& main = *findOrCreateGlobalObjects(*engine)->main.get();
    main.NewGame(false, true, false);
    advance(30);
    auto* globals = findOrCreateGlobalObjects(*engine);
    globals->messagebox_active = false;
    main.messagebox_window.get()->getComponent<ui::TweenPosition>()->playReverse();
    main.NewGame(false, false, false);
    advance(150);
    ASSERT_FALSE(main.live_gems.empty()) << "no gem came";
    globals->pause = true;
    engine->find("Pause Window")->getComponent<ui::TweenPosition>()->playForward();
    advance(90);
    for (int i = 0; i < 30; ++i) {
        runner->frames(1);
        EXPECT_TRUE(parts->renderChanges(*engine).empty()) << "paused, frame " << i << " drew";
    }
}

// Gems written straight into the picture, drawn again in parts that cut their
// facets at every row: a part is the very same as the picture drawn whole, to
// the pixel, wherever the part begins (a small card slides down over them).
TEST(RedrawnStraight, FacetsCutByThePartDrawnAgainMatchThePictureDrawnWhole) {
    Engine engine;
    GameObject* cam = engine.createObject("Main Camera");
    cam->setPosition(Vec3(0.0f, 0.0f, -10.0f));
    cam->addComponent<Camera>();
    int n = 0;
    for (auto word : kGemColorWords) {
        GameObject* g = engine.createObject("gem");
        g->setPosition(Vec3(-2.1f + 1.4f * float(n % 4), -1.6f + 2.2f * float(n / 4), 0.0f));
        g->setRotation(rotationZ(float(23 * n)));
        g->setLocalScale(Vec3(2.6f));
        g->addComponent<MeshFilter>()->sharedMesh = sharedGemMesh(engine, word);
        g->addComponent<MeshRenderer>()->setMaterials(gemMaterials(word));
        ++n;
    }
    auto parts = Renderer::offscreen(480, 640, "");
    ASSERT_TRUE(parts);
    float y = 620.0f;
    auto overlay = [&](Engine&) {
        ui::DrawList list;
        ui::DrawItem back;
        back.quad.rect = {0, 0, 480, 640};
        back.quad.color = Color(0.1f, 0.1f, 0.3f, 1.0f);
        back.depth = ui::kBackdropDepth - 1;
        list.items.push_back(back);
        ui::DrawItem card;
        card.quad.rect = {20.0f + 0.37f * y, y, 30.0f, 7.0f};
        card.quad.color = Color(1.0f, 1.0f, 1.0f, 0.5f);
        list.items.push_back(card);
        return list;
    };
    parts->setOverlay(overlay);
    parts->render(engine);
    for (int f = 0; f < 200; ++f) {
        y -= 3.07f;
        const PixelRect r = parts->renderChanges(engine);
        ASSERT_FALSE(r.empty());
        ASSERT_LT(r.h, 640) << "drawn in parts";
        auto fresh = Renderer::offscreen(480, 640, "");
        fresh->setOverlay(overlay);
        fresh->render(engine);
        const std::string diff = firstDifference(parts->readPixels(), fresh->readPixels());
        ASSERT_EQ(diff, "") << "frame " << f;
    }
}

// Overlays of our own: what changes is drawn where it was and where it is.
class RedrawnOverlay : public ::testing::Test {
protected:
    Engine engine;
    std::unique_ptr<Renderer> parts = Renderer::offscreenLikeWindow(200, 200, "");
    std::unique_ptr<Renderer> whole = Renderer::offscreenLikeWindow(200, 200, "");
    std::vector<ui::DrawItem> items;

    void SetUp() override {
        ASSERT_TRUE(parts && whole);
        for (Renderer* r : {parts.get(), whole.get()}) r->setOverlay([this](Engine&) {
            ui::DrawList list;
            list.items = items;
            return list;
        });
        items.push_back(quad({0, 0, 200, 200}, Color(0.1f, 0.1f, 0.3f, 1.0f)));
        items.back().depth = ui::kBackdropDepth - 1;
    }
    static ui::DrawItem quad(ui::Rect r, Color c) {
        ui::DrawItem it;
        it.quad.rect = r;
        it.quad.color = c;
        it.depth = 0;
        return it;
    }
    PixelRect step() {
        PixelRect r = parts->renderChanges(engine);
        whole->render(engine);
        EXPECT_EQ(firstDifference(parts->readPixels(), whole->readPixels()), "");
        return r;
    }
};

TEST_F(RedrawnOverlay, OnlyTheChangeIsDrawnAndAFrameLikeTheLastDrawsNothing) {
    items.push_back(quad({20, 20, 30, 30}, Color(1.0f, 0.5f, 0.0f, 0.7f)));
    EXPECT_EQ(step(), (PixelRect{0, 0, 200, 200})) << "the first frame is drawn whole";
    EXPECT_TRUE(step().empty());
    items[1].quad.rect.x = 60;  // from x 20..50 to 60..90, y 150..180 from the top
    PixelRect moved = step();
    EXPECT_LE(moved.x, 20);
    EXPECT_GE(moved.x + moved.w, 90);
    EXPECT_LE(moved.y, 150);
    EXPECT_GE(moved.y + moved.h, 180);
    EXPECT_LT(moved.w * moved.h, 200 * 200 / 4);
    EXPECT_TRUE(step().empty());

    // A clipped text, a turned quad, triangles, then one taken away.
    ui::DrawItem text;
    text.kind = ui::DrawKind::Text;
    text.text.text = "Score 12";
    text.text.fontSize = 24.0f;
    text.text.lineHeight = 28.0f;
    text.text.box = {40, 100, 120, 28};
    text.text.lines.push_back({"Score 12", 40, 100, 100});
    text.clipped = true;
    text.clip = {50, 90, 60, 50};
    items.push_back(text);
    step();
    items.back().text.text = items.back().text.lines[0].text = "Score 13";
    EXPECT_FALSE(step().empty());
    ui::DrawItem turned = quad({120, 30, 50, 20}, Color(0.2f, 0.9f, 0.3f, 1.0f));
    turned.quad.rotation = 30.0f;
    turned.quad.cornerRadius = 6.0f;
    items.push_back(turned);
    step();
    ui::DrawItem tri;
    tri.kind = ui::DrawKind::Triangles;
    tri.triangles.vertices = {{{10, 190}, Color(1.0f)}, {{90, 150}, Color(1.0f, 0.0f, 0.0f, 0.5f)}, {{30, 120}, Color(0.0f, 1.0f, 0.0f, 1.0f)}};
    items.push_back(tri);
    step();
    items.back().triangles.vertices[1].position.x = 150;
    step();
    items.erase(items.begin() + 2);
    step();
    items[1].quad.color.a = 0.2f;
    step();
    EXPECT_TRUE(step().empty());

    parts->forgetLastFrame();
    EXPECT_EQ(step(), (PixelRect{0, 0, 200, 200})) << "a window that lost its pixels is drawn whole";
}

// Changes far apart are drawn as parts of their own, not as the rectangle around
// them all (a score at the top, gems at the bottom); parts that cross draw their
// common pixels twice, and those are still the pixels drawn whole, see-through
// items over them included. Through the drawing library and written straight.
TEST(RedrawnParts, ChangesFarApartAreDrawnApartAndPartsThatCrossStayExact) {
    Engine engine;
    std::vector<ui::DrawItem> items;
    auto quad = [](ui::Rect r, Color c, int depth = 0) {
        ui::DrawItem it;
        it.quad.rect = r;
        it.quad.color = c;
        it.depth = depth;
        return it;
    };
    auto overlay = [&](Engine&) {
        ui::DrawList list;
        list.items = items;
        return list;
    };
    struct Case {
        const char* what;
        std::unique_ptr<Renderer> (*make)(int, int, const std::string&, std::string*);
    };
    const Case cases[] = {{"through the library", &Renderer::offscreenLikeWindow}, {"written straight", &Renderer::offscreen}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        items.clear();
        items.push_back(quad({0, 0, 300, 400}, Color(0.1f, 0.1f, 0.3f, 1.0f), ui::kBackdropDepth - 1));
        items.push_back(quad({0, 0, 300, 400}, Color(0.3f, 0.6f, 0.2f, 0.4f), ui::kBackdropDepth));
        items.push_back(quad({100, 370, 60, 20}, Color(1.0f, 0.8f, 0.1f, 1.0f)));  // the score, at the top
        items.push_back(quad({40, 10, 50, 40}, Color(0.9f, 0.2f, 0.2f, 0.6f)));    // a gem, at the bottom
        items.push_back(quad({20, 195, 260, 10}, Color(0.2f, 0.9f, 0.9f, 0.5f)));  // a bar across...
        items.push_back(quad({145, 60, 10, 280}, Color(0.9f, 0.9f, 0.2f, 0.5f)));  // ...and one up and down
        items.push_back(quad({120, 170, 60, 60}, Color(1.0f, 1.0f, 1.0f, 0.3f)));  // over where they cross
        std::unique_ptr<Renderer> parts = c.make(300, 400, "", nullptr), whole = c.make(300, 400, "", nullptr);
        ASSERT_TRUE(parts && whole);
        parts->setOverlay(overlay);
        whole->setOverlay(overlay);
        auto step = [&] {
            const PixelRect all = parts->renderChanges(engine);
            whole->render(engine);
            EXPECT_EQ(firstDifference(parts->readPixels(), whole->readPixels()), "");
            return all;
        };
        auto shownArea = [&] {
            long a = 0;
            for (const PixelRect& p : parts->changedParts()) a += long(p.w) * long(p.h);
            return a;
        };
        step();
        ASSERT_EQ(parts->changedParts().size(), 1u) << "the first frame is one part, the whole";

        items[2].quad.color.r = 0.5f;
        items[3].quad.rect.x += 7.0f;
        const PixelRect apart = step();
        ASSERT_EQ(parts->changedParts().size(), 2u);
        EXPECT_LT(shownArea(), long(apart.w) * long(apart.h) / 4) << "the parts are far less than their union";
        for (const PixelRect& p : parts->changedParts()) {
            EXPECT_GE(p.x, apart.x);
            EXPECT_LE(p.x + p.w, apart.x + apart.w);
        }

        // The two bars change at once: two parts that cross under the see-through square.
        for (int f = 0; f < 6; ++f) {
            items[4].quad.color.g -= 0.1f;
            items[5].quad.rect.y += 3.0f;
            items[6].quad.color.a += 0.05f;
            step();
        }
        items[4].quad.color.g += 0.1f;
        items[5].quad.rect.y += 3.0f;
        step();
        ASSERT_EQ(parts->changedParts().size(), 2u);
        const PixelRect &a = parts->changedParts()[0], &b = parts->changedParts()[1];
        EXPECT_TRUE(a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h) << "the bars' parts cross";
        EXPECT_TRUE(step().empty());
        EXPECT_TRUE(parts->changedParts().empty());
    }
}

// An image made in code and made again under its name shows its new pixels.
TEST_F(RedrawnOverlay, AnImageMadeAgainIsDrawnAgain) {
    auto image = [&](std::uint8_t red) {
        std::vector<std::uint8_t> px(4 * 4 * 4, 255);
        for (size_t i = 0; i < px.size(); i += 4) px[i + 1] = px[i + 2] = 255 - red;
        ASSERT_TRUE(ui::registerImage(engine, "UI/spot", 4, 4, px));
    };
    image(0);
    ui::DrawItem it = quad({80, 80, 40, 40}, Color(1.0f));
    it.quad.image = "UI/spot";
    items.push_back(it);
    step();
    EXPECT_TRUE(step().empty());
    image(255);
    PixelRect r = step();
    EXPECT_FALSE(r.empty());
    EXPECT_LT(r.w * r.h, 200 * 200 / 4);
    EXPECT_EQ(parts->readPixels().at(100, 100), 0xff0000ffu);
}

}  // namespace
}  // namespace plk
