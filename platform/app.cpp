/*
 * Gives platform and orientation values their fixed words, opens web addresses and works out the
 * player's language from the environment. An address must pass isOpenableURL before it reaches the
 * installed opener or, when none is set, a separate xdg-open process. The language search takes
 * its variable lookup as a function, so detectSystemLanguage only supplies the process's own
 * environment.
 */
#include "platform/app.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <spawn.h>
#include <sys/wait.h>

#include <string_view>
#include <thread>
#include <vector>

extern char** environ;

namespace plk {

const char* platformName(PlatformKind k) {
    switch (k) {
        case PlatformKind::Android: return "android";
        case PlatformKind::IPhone: return "iphone";
        case PlatformKind::Desktop: return "desktop";
        case PlatformKind::Editor: return "editor";
    }
    return "?";
}

const char* orientationName(Orientation o) {
    switch (o) {
        case Orientation::Portrait: return "portrait";
        case Orientation::PortraitUpsideDown: return "portrait_upside_down";
        case Orientation::LandscapeLeft: return "landscape_left";
        case Orientation::LandscapeRight: return "landscape_right";
        case Orientation::AutoRotation: return "auto_rotation";
    }
    return "?";
}

bool Application::isOpenableURL(std::string_view url) {
    auto starts = [&](std::string_view p) {
        if (url.size() <= p.size()) return false;
        for (size_t i = 0; i < p.size(); ++i)
            if (std::tolower(static_cast<unsigned char>(url[i])) != p[i]) return false;
        return true;
    };
    if (!starts("http://") && !starts("https://")) return false;
    for (char c : url)
        if (static_cast<unsigned char>(c) < 0x21 || c == 0x7f) return false;  // no spaces or controls
    return true;
}

static bool spawnBrowser(const std::string& url) {
    // xdg-open gets the address as one argument; no shell ever sees it.
    const char* argv[] = {"xdg-open", url.c_str(), nullptr};
    pid_t pid;
    if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, const_cast<char* const*>(argv), environ) != 0)
        return false;
    // Reap it whenever it ends, so no zombie is left behind; the game never waits.
    std::thread([pid] {
        // A signal can cut the wait short with EINTR; without the retry the ended child would stay
        // a zombie.
        int status;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
    }).detach();
    return true;
}

bool Application::openURL(std::string_view url) {
    if (!isOpenableURL(url)) return false;
    std::string u(url);
    // True from spawnBrowser means only that the process started, not that a page opened.
    return opener_ ? opener_(u) : spawnBrowser(u);
}

namespace {

// "de_AT.UTF-8@euro" -> "de"; "C" and "POSIX" are the plain English locale.
std::string languageCode(const std::string& locale) {
    // Without this case "POSIX" would come out as "po", and "C.UTF-8" as no code at all.
    if (locale == "C" || locale == "POSIX" || locale.rfind("C.", 0) == 0) return "en";
    std::string code;
    for (char c : locale) {
        if (!std::isalpha(static_cast<unsigned char>(c))) break;
        code += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    // Fewer than two letters give an empty string, which the caller skips; "deu" is cut to "de".
    return code.size() >= 2 ? code.substr(0, 2) : std::string();
}

}  // namespace

std::string Application::languageFrom(const std::function<const char*(const char*)>& getenv) {
    std::vector<std::string> preferred;
    // LANGUAGE is a list ("fr:de:en"), most preferred first, as gettext reads it.
    if (const char* list = getenv("LANGUAGE"))
        for (std::string_view rest = list; !rest.empty();) {
            const size_t colon = rest.find(':');
            if (std::string code = languageCode(std::string(rest.substr(0, colon))); !code.empty())
                preferred.push_back(code);
            rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
        }
    for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* v = getenv(var);
        // A variable set to nothing counts as unset, so the next one is tried.
        if (!v || !*v) continue;
        if (std::string code = languageCode(v); !code.empty()) preferred.push_back(code);
        break;  // the first one set is the locale; the rest are overridden by it
    }
    // German or English wins over an earlier language: "fr:de:en" gives "de", while "fr:it" with
    // no locale variable set gives "fr".
    for (const std::string& code : preferred)
        if (code == "de" || code == "en") return code;
    return preferred.empty() ? "en" : preferred.front();
}

std::string Application::detectSystemLanguage() {
    return languageFrom([](const char* name) { return static_cast<const char*>(std::getenv(name)); });
}

}  // namespace plk
