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

class Screen {
public:
    int width() const { return width_; }
    int height() const { return height_; }
    float dpiScale() const { return dpiScale_; }
    Orientation orientation() const { return orientation_; }
    // Setting AutoRotation lets the device turn the screen; any other value locks it.
    void setOrientation(Orientation o) { orientation_ = o; }
    bool autoRotation() const { return orientation_ == Orientation::AutoRotation; }

    // Backend side.
    void resize(int w, int h) { width_ = w; height_ = h; }
    void setDpiScale(float s) { dpiScale_ = s; }

private:
    int width_ = 540;
    int height_ = 960;
    float dpiScale_ = 1.0f;
    Orientation orientation_ = Orientation::Portrait;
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
    // The system's language from the environment (LC_ALL, LC_MESSAGES, LANG); "en" if unset.
    static std::string detectSystemLanguage();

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
