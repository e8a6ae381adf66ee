#pragma once
// OpenAL Soft reads the file ALSOFT_CONF names before it opens a device; named at
// a pipe or a device (/dev/urandom) it reads for ever and the game never starts.
// Such a name is dropped with one message before the sound device is opened, and
// OpenAL's usual configuration files serve instead.
#include <string>

namespace plk {

// "" when ALSOFT_CONF is unset or names a regular file; else the message said.
std::string dropUnreadableAudioConfig();

}  // namespace plk
