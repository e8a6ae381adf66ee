#include "app/audio_config.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>

namespace plk {

std::string dropUnreadableAudioConfig() {
    const char* conf = std::getenv("ALSOFT_CONF");
    if (!conf || !*conf) return {};
    struct stat st {};
    const bool exists = ::stat(conf, &st) == 0;
    if (exists && S_ISREG(st.st_mode)) return {};
    // A missing file OpenAL skips by itself; only what it would read for ever is dropped.
    if (!exists) return {};
    const std::string message = std::string("plinkora: ALSOFT_CONF names ") + conf +
                                ", which is not a regular file; it is left unread and OpenAL's own settings serve.";
    std::fprintf(stderr, "%s\n", message.c_str());
    ::unsetenv("ALSOFT_CONF");
    return message;
}

}  // namespace plk
