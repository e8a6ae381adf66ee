#pragma once
// Finds the drawing font's files on this machine instead of trusting one path.
#include <string>
#include <vector>

namespace plk {

// The folders fonts are installed under, most particular first: the user's and
// $XDG_DATA_DIRS' "fonts" folders, then /usr/local/share/fonts and /usr/share/fonts.
std::vector<std::string> fontFolders();

// The first file named `fileName` under any of `folders`, searched through their
// subfolders; "" when there is none.
std::string findFontFile(const std::string& fileName, const std::vector<std::string>& folders);

}  // namespace plk
