// The language the game speaks from the desktop's preferred languages, as the
// environment lists them.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "platform/app.h"

namespace plk {
namespace {

std::string languageOf(const std::map<std::string, std::string>& env) {
    return Application::languageFrom([&](const char* name) -> const char* {
        auto it = env.find(name);
        return it == env.end() ? nullptr : it->second.c_str();
    });
}

TEST(Languages, TheFirstPreferredLanguageTheGameHasDecides) {
    struct Case {
        std::map<std::string, std::string> env;
        std::string language;
    };
    const Case cases[] = {
        // LANGUAGE is asked first: a German desktop with an English locale speaks German.
        {{{"LANGUAGE", "de"}, {"LANG", "en_US.UTF-8"}}, "de"},
        {{{"LANGUAGE", "de_AT:en"}, {"LANG", "en_GB.UTF-8"}}, "de"},
        {{{"LANGUAGE", "en:de"}, {"LANG", "de_DE.UTF-8"}}, "en"},
        // A language the game lacks gives way to the next one it has.
        {{{"LANGUAGE", "fr:de"}, {"LANG", "en_US.UTF-8"}}, "de"},
        {{{"LANGUAGE", "fr_FR"}, {"LANG", "de_CH.UTF-8"}}, "de"},
        // None it has: the most preferred one, which the game shows in English.
        {{{"LANGUAGE", "fr:it"}}, "fr"},
        {{{"LANG", "pt_BR.UTF-8"}}, "pt"},
        // LC_ALL overrides LC_MESSAGES, which overrides LANG.
        {{{"LC_ALL", "de_DE.UTF-8"}, {"LC_MESSAGES", "en_US"}, {"LANG", "en_US"}}, "de"},
        {{{"LC_MESSAGES", "de_DE"}, {"LANG", "en_US"}}, "de"},
        {{{"LC_ALL", "en_US.UTF-8"}, {"LANG", "de_DE.UTF-8"}}, "en"},
        {{{"LANG", "de_DE.UTF-8@euro"}}, "de"},
        // The plain locale, empty or broken values, nothing at all: English.
        {{{"LANG", "C.UTF-8"}}, "en"},
        {{{"LC_ALL", "POSIX"}, {"LANGUAGE", ""}}, "en"},
        {{{"LANGUAGE", "::"}, {"LANG", ""}}, "en"},
        {{{"LANGUAGE", "x:de"}}, "de"},
        {{}, "en"},
    };
    for (const Case& c : cases) {
        std::string shown;
        for (const auto& [k, v] : c.env) shown += k + "=" + v + " ";
        EXPECT_EQ(languageOf(c.env), c.language) << shown;
    }
}

}  // namespace
}  // namespace plk
