#pragma once
// The game's shared state on the persistent "global_game_object": volumes,
// language, platform flags, stage and score counters, play-time counters, pause
// and window flags, the shared random generator and the controller. It also fits
// the container to the screen, carries the signed records and is the one way to
// the game service.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/object.h"
#include "platform/random.h"
#include "state/controller_ref.h"

namespace plk {

class GlobalObjects : public Component {
    PLK_COMPONENT(GlobalObjects)
public:
    GlobalObjects();

    // Fields, in their declared order, with their construction values.
    Random random;                       // seeded from the clock, or from --seed
    ControllerRef main;
    std::string screen_resolution;
    std::string current_language = "EN";
    float wait_for_next_click_timer = 0.0f;
    float music_volume = 1.0f;
    float sound_volume = 1.0f;
    float overall_playing_time = 0.0f;
    float session_time = 0.0f;
    float level_playing_timer = 0.0f;
    int current_stage = 1;
    int current_score = 0;
    int initial_score = 0;
    int level_score = 0;
    int overall_gems_collected = 0;
    bool quick_game = false;
    bool is_ipad = false;
    bool pause = true;
    bool first_gem_has_hit_ground = false;
    bool main_menu = true;
    bool messagebox_active = false;
    bool leaderboards_available = false;
    bool demonstration_mode = false;

    // Calls v("name", field) for every field above of `s` (const or not), in that
    // order: the one list of them for whatever shows or sets fields by name.
    template <class Self, class V> static void visitFields(Self& s, V&& v) {
        v("random", s.random);
        v("main", s.main);
        v("screen_resolution", s.screen_resolution);
        v("current_language", s.current_language);
        v("wait_for_next_click_timer", s.wait_for_next_click_timer);
        v("music_volume", s.music_volume);
        v("sound_volume", s.sound_volume);
        v("overall_playing_time", s.overall_playing_time);
        v("session_time", s.session_time);
        v("level_playing_timer", s.level_playing_timer);
        v("current_stage", s.current_stage);
        v("current_score", s.current_score);
        v("initial_score", s.initial_score);
        v("level_score", s.level_score);
        v("overall_gems_collected", s.overall_gems_collected);
        v("quick_game", s.quick_game);
        v("is_ipad", s.is_ipad);
        v("pause", s.pause);
        v("first_gem_has_hit_ground", s.first_gem_has_hit_ground);
        v("main_menu", s.main_menu);
        v("messagebox_active", s.messagebox_active);
        v("leaderboards_available", s.leaderboards_available);
        v("demonstration_mode", s.demonstration_mode);
    }

    // Seeds the shared generator from the engine's configuration, then Init.
    void onCreate() override;
    // A window can change its shape at any time: the view keeps the whole
    // container in sight while gems lie in it, and the walls refit once it is empty.
    void onLateFrame() override;

    // Volumes, platform flags and language from the store and the platform, then sign-in.
    void Init();
    // Moves the three container walls to the edges of the visible screen, and the
    // spawn points in between them. Wider than 3:4 the field keeps that portrait
    // shape in the middle; narrower than 9:20 it keeps that one, and the view
    // moves back to show all of it.
    std::string setupScreenResolution();
    // A random integer from min to max inclusive, drawn at a scale of 1000 in 64
    // bits. max == min - 1 gives min; so does any max below that.
    int getRandomInteger(int min, int max);
    // Gems start no chain from a press for the next click-wait (state/click_wait.h).
    void WaitForNextClick();

    // Signed records.
    void saveScore(int score);
    int loadScore();
    void saveCurrentStage(int stage);
    int loadCurrentStage();
    void saveOverallPlayingTime(float time);
    float loadOverallPlayingTime();
    void saveOverallGemsCollected(int gems);
    int loadOverallGemsCollected();
    // Lower-case hex MD5 of the text's UTF-8 bytes.
    std::string md5(const std::string& strToEncrypt);

    // Game service.
    void showLeaderboards();
    void showAchievements();
    void reportScoreToLeaderboard(int score);
    void unlockAchievement(const std::string& iOS_id, const std::string& Android_id);
    void sendAnalyticsData(const std::string& message);

private:
    void AndroidAuthenticate();
    void ProcessAuthentication(bool success);
    float loadVolume(const char* key);
    bool volume_warned_ = false;

    // Fitting the view to the container.
    bool fieldIsEmpty();
    void fitCameraToField();
    void placeSpawnPoints();
    struct Field {
        bool known = false;
        float left = 0, right = 0, bottom = 0, top = 0, plane = 0;
        int width = 0, height = 0;  // the screen the walls were fitted to
    };
    Field field_;
    int camera_fitted_width_ = 0, camera_fitted_height_ = 0;
    // Where the scene put the camera and the spawn points.
    bool camera_home_known_ = false;
    Vec3 camera_home_{0.0f};
    float camera_home_size_ = 0.0f;
    float camera_home_fov_ = 60.0f;
    std::vector<std::pair<ObjectRef, float>> spawn_home_x_;
};

// The find-or-create step every component of the game takes in its start hook:
// the object named "global_game_object" (made with a GlobalObjects if missing),
// marked to survive scene loads, and its GlobalObjects.
GlobalObjects* findOrCreateGlobalObjects(Engine& e);
// The first active GlobalObjects, or null; creates nothing (for onlookers such as
// the autoplayer).
GlobalObjects* findGlobalObjects(Engine& e);

}  // namespace plk
