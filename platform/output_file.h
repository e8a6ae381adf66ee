#pragma once
// Pictures and reports the player asks for by path. They are written whole or not
// at all: into a new file beside the path, every write and the close checked, then
// renamed into place. What is already there and is not a plain file (a pipe, a
// device, a folder) is refused, so nothing waits on a reader or fills a device.
#include <string>
#include <string_view>

namespace plk {

// False, with why in `error`, when `bytes` could not be written to `path`; what
// was at `path` before is then left as it was.
bool writeWholeFile(const std::string& path, std::string_view bytes, std::string& error);

}  // namespace plk
