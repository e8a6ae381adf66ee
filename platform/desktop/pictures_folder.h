#pragma once
// Where a screenshot goes: the user's pictures folder as the desktop names it.
#include <functional>
#include <string>

namespace plk {

// XDG_PICTURES_DIR from the environment, else from the user's
// $XDG_CONFIG_HOME/user-dirs.dirs (~/.config/user-dirs.dirs), else ~/Pictures;
// "" when no home is known. `getenv` looks the variables up (tests pass their own).
std::string picturesFolder(const std::function<const char*(const char*)>& getenv);

// A new file in `folder` named after the local time, "plinkora-20270102-174501.png",
// with "-2", "-3", ... before the ending when that one exists: nothing is overwritten.
std::string screenshotPath(const std::string& folder, const std::string& stamp);

}  // namespace plk
