// The volume sliders on the real scene: their start at the stored values, the
// music applied at once to both players, storage in a real preferences file
// that a restarted game reads, and their silent clicks.
#include <gtest/gtest.h>

#include <string>

#include "platform/prefs.h"
#include "tests/controls_fixture.h"
#include "tests/test_support.h"
#include "ui/slider_music_volume.h"
#include "ui/slider_sound_volume.h"
#include "platform/toolkit/label.h"
#include "platform/toolkit/slider.h"

namespace plk {
namespace {

using test::Controls;
using test::ControlsOptions;

// Each call opens the preferences again from the same path in `dir`, so two games built one after
// the other share values only through the file. `dir` must outlive both.
ControlsOptions withFile(const test::TempDir& dir) {
    ControlsOptions o;
    o.prefs = Preferences::openFile((dir.path / "prefs.db").string());
    return o;
}

ui::Slider* slider(Controls& c, const char* name) { return c.component<ui::Slider>(name); }

TEST(VolumeSliders, StartAtFullVolumeOnAFreshStoreAndWriteNothing) {
    // Default options, with no preferences file passed in. The key checks below matter because a
    // value of 1 alone would not tell a default from a stored 1.
    Controls c;
    c.run.frames(2);
    EXPECT_EQ(slider(c, "music volume slider")->value(), 1.0f);
    EXPECT_EQ(slider(c, "sound volume slider")->value(), 1.0f);
    EXPECT_EQ(c.globals->music_volume, 1.0f);
    EXPECT_EQ(c.globals->sound_volume, 1.0f);
    EXPECT_FALSE(c.engine.prefs().hasKey("music volume"));
    EXPECT_FALSE(c.engine.prefs().hasKey("sound volume"));
}

TEST(VolumeSliders, AMovedSliderIsStoredAndARestartedGameStartsThere) {
    test::TempDir dir("plk-sliders");
    {
        // The inner scope destroys the first game before the second opens the same file, so what
        // the second reads cannot come from the first one's live state.
        Controls c(withFile(dir));
        c.run.frames(1);
        slider(c, "music volume slider")->setValue(0.0f);
        slider(c, "sound volume slider")->setValue(0.35f);
        EXPECT_EQ(c.globals->music_volume, 0.0f);
        EXPECT_FLOAT_EQ(c.globals->sound_volume, 0.35f);
        c.run.frames(1);  // the frame's writes reach the file
    }
    Controls c(withFile(dir));
    c.run.frames(1);
    // The fallback of -1 lies outside the values set here, so a missing key cannot pass for a
    // stored 0.
    EXPECT_EQ(c.engine.prefs().getFloat("music volume", -1.0f), 0.0f);
    EXPECT_FLOAT_EQ(c.engine.prefs().getFloat("sound volume", -1.0f), 0.35f);
    EXPECT_EQ(slider(c, "music volume slider")->value(), 0.0f);
    EXPECT_FLOAT_EQ(slider(c, "sound volume slider")->value(), 0.35f);
    EXPECT_EQ(c.globals->music_volume, 0.0f);
    EXPECT_FLOAT_EQ(c.globals->sound_volume, 0.35f);
}

TEST(VolumeSliders, TheMusicFollowsTheSliderAtOnceWhicheverTrackPlays) {
    Controls c;
    c.run.frames(40);
    auto* menu = c.component<AudioSource>("menu");
    auto* ingame = c.component<AudioSource>("ingame");
    ASSERT_TRUE(menu->isPlaying());
    // Dragged with the pointer to the bar's left end, as a player does it.
    c.click("button settings");
    c.run.frames(40);
    const ui::Rect bar = slider(c, "music volume slider")->screenRect();
    // The press lands one unit inside the bar and the drag ends 40 units beyond its left edge. The
    // value must stop at exactly 0 there, not go negative.
    c.run.press({bar.x + 1.0f, bar.y + bar.h * 0.5f});
    c.run.frames(1);
    c.run.pointer({bar.x - 40.0f, bar.y + bar.h * 0.5f});
    c.run.frames(1);
    c.run.release();
    c.run.frames(1);
    EXPECT_EQ(slider(c, "music volume slider")->value(), 0.0f);
    EXPECT_EQ(menu->volume(), 0.0f);
    EXPECT_EQ(ingame->volume(), 0.0f);
    EXPECT_EQ(c.engine.prefs().getFloat("music volume", -1.0f), 0.0f);

    // No frame runs between this call and the checks, so both players must get the volume within
    // `setValue` itself, including the one whose track is not playing.
    slider(c, "music volume slider")->setValue(0.6f);
    EXPECT_FLOAT_EQ(menu->volume(), 0.6f);
    EXPECT_FLOAT_EQ(ingame->volume(), 0.6f);
}

TEST(VolumeSliders, TheEffectVolumeReachesTheNextClickNotAPlayingSound) {
    Controls c;
    c.run.frames(40);
    auto* menu = c.component<AudioSource>("menu");
    slider(c, "sound volume slider")->setValue(0.25f);
    EXPECT_EQ(menu->volume(), 1.0f) << "the music is no effect";
    c.click("button settings");
    ASSERT_NE(c.lastSoundOf("button settings"), nullptr);
    EXPECT_FLOAT_EQ(c.lastSoundOf("button settings")->volume, 0.25f);
}

TEST(VolumeSliders, TheMusicCaptionIsGermanOnlyForDe) {
    // "fr" stands for a language that is neither of the two captions' own and must fall back to
    // "Music".
    for (const char* lang : {"en", "de", "fr"}) {
        ControlsOptions o;
        o.language = lang;
        Controls c(std::move(o));
        c.run.frames(2);
        EXPECT_EQ(c.component<ui::Label>("music slider label")->text, std::string(lang) == "de" ? "Musik" : "Music")
            << lang;
    }
}

TEST(VolumeSliders, AClickPlaysNothingAndOnlyHoldsTheGemsBack) {
    ControlsOptions o;
    // Frames have to be short against the 0.02 s hold: two of them take 0.01 s, so the second
    // click below still falls inside it.
    o.frame = 0.005;
    Controls c(std::move(o));
    for (const char* name : {"music volume slider", "sound volume slider"}) {
        SCOPED_TRACE(name);
        // Ten frames are 0.05 s, which outlasts the hold left by the previous slider's press, so
        // each slider starts with the timer run out.
        c.run.frames(10);
        auto* s = c.component<VolumeSlider>(name);
        ASSERT_NE(s, nullptr);
        s->onClick();
        const float first = c.now();
        EXPECT_FLOAT_EQ(c.globals->wait_for_next_click_timer, first + 0.02f);
        c.run.frames(2);
        // This click comes at about first + 0.01; were it counted, the timer would move to first +
        // 0.03.
        s->onClick();
        EXPECT_FLOAT_EQ(c.globals->wait_for_next_click_timer, first + 0.02f) << "within its 0.02 s";
        s->onPress(true);
        EXPECT_FLOAT_EQ(c.globals->wait_for_next_click_timer, c.now() + 0.02f) << "a press always counts";
        EXPECT_EQ(c.soundsOf(name), 0);
    }
}

}  // namespace
}  // namespace plk
