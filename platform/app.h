#pragma once
// Screen and application as the game sees them: size, orientation, quitting,
// links, platform kind and system language.
#include <functional>
#include <string>
#include <string_view>

namespace plk {

enum class PlatformKind { Android, IPhone, Desktop, Editor };
enum class Orientation { Portrait, PortraitUpsideDown, LandscapeLeft, LandscapeRight, AutoRotation };

const char* platformName(PlatformKind k);
// "portrait", "portrait_upside_down", "landscape_left", "landscape_right", "auto_rotation".
const char* orientationName(Orientation o);

class Screen {
public:
    int width() const { return width_; }
    int height() const { return height_; }
    float dpiScale() const { return dpiScale_; }
    // How the screen is turned: while it rotates freely, as its shape says
    // (portrait when taller than wide, else landscape); while locked, the locked one.
    Orientation orientation() const { return autoRotation_ ? shapeOrientation() : locked_; }
    // AutoRotation lets the device turn the screen; any other value locks it there.
    void setOrientation(Orientation o) {
        autoRotation_ = o == Orientation::AutoRotation;
        if (!autoRotation_) locked_ = o;
    }
    bool autoRotation() const { return autoRotation_; }
    Orientation shapeOrientation() const {
        return width_ > height_ ? Orientation::LandscapeLeft : Orientation::Portrait;
    }

    // The system's own pointer over the game's screen (the demonstration cursor hides it).
    bool systemPointerVisible() const { return pointerVisible_; }
    void setSystemPointerVisible(bool v) { pointerVisible_ = v; }

    // Fullscreen or a window, as the backend last reported; a request is taken
    // by the backend at its next frame (a screen that cannot change ignores it).
    bool fullscreen() const { return fullscreen_; }
    void requestFullscreen(bool on) { fullscreenRequest_ = on ? 1 : 0; }

    // Backend side.
    void resize(int w, int h) { width_ = w; height_ = h; }
    void setFullscreen(bool on) { fullscreen_ = on; }
    // -1 when nothing was asked since the last call, else 0 or 1.
    int takeFullscreenRequest() { int r = fullscreenRequest_; fullscreenRequest_ = -1; return r; }
    void setDpiScale(float s) { dpiScale_ = s; }

private:
    int width_ = 540;
    int height_ = 960;
    float dpiScale_ = 1.0f;
    bool autoRotation_ = true;
    Orientation locked_ = Orientation::Portrait;
    bool pointerVisible_ = true;
    bool fullscreen_ = false;
    int fullscreenRequest_ = -1;
};

class Application {
public:
    void quit() { quitRequested_ = true; if (onQuit_) onQuit_(); }
    bool quitRequested() const { return quitRequested_; }

    // Opens an http or https address in the system browser. Anything else is
    // refused (false). The browser is started with an argument list, never a shell.
    bool openURL(std::string_view url);
    static bool isOpenableURL(std::string_view url);

    PlatformKind platform() const { return platform_; }
    void setPlatform(PlatformKind p) { platform_ = p; }
    // Two-letter lower-case ISO code ("de", "en", "fr", ...).
    const std::string& systemLanguage() const { return language_; }
    void setSystemLanguage(std::string code) { language_ = std::move(code); }
    // The desktop's language from the environment: the first of its preferred
    // languages (LANGUAGE's list, then LC_ALL, LC_MESSAGES, LANG) that the game
    // has texts in, else the most preferred one; "en" if none is set.
    static std::string detectSystemLanguage();
    // The same over any lookup of the variables (tests).
    static std::string languageFrom(const std::function<const char*(const char*)>& getenv);

    // Backends and automation replace how a URL is opened and observe quitting.
    void setURLOpener(std::function<bool(const std::string&)> f) { opener_ = std::move(f); }
    void setQuitObserver(std::function<void()> f) { onQuit_ = std::move(f); }

private:
    bool quitRequested_ = false;
    PlatformKind platform_ = PlatformKind::Android;
    std::string language_ = "en";
    std::function<bool(const std::string&)> opener_;
    std::function<void()> onQuit_;
};

}  // namespace plk
