/*
 * Replaces a file's content in one move. writeWholeFile checks the path, fills a temporary file in
 * the same folder and renames it over the target, as a rename cannot cross file systems. The flag
 * ok gates each later step: the first failure fills error, skips the rename and leads to the
 * unlink of the temporary file.
 */
#include "platform/output_file.h"

#include <fcntl.h>
#include <stdlib.h>  // mkstemp
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace plk {

namespace {

// "a.txt" gives ".", "/a.txt" gives "/" and "out/a.txt" gives "out".
std::string folderOf(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

bool writeWholeFile(const std::string& path, std::string_view bytes, std::string& error) {
    if (path.empty()) {
        error = "no file name given";
        return false;
    }
    // c_str() ends at the first NUL, so the system calls would act on a shorter name.
    if (path.find('\0') != std::string::npos) {
        error = "the name holds a NUL byte";
        return false;
    }
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        error = S_ISDIR(st.st_mode) ? "it is a folder" : "it is not a regular file";
        return false;
    }
    std::string tmpl = path + ".tmp-XXXXXX";
    if (tmpl.rfind('/') != std::string::npos && tmpl.substr(tmpl.rfind('/') + 1).size() > 255)
        tmpl = folderOf(path) + "/.plinkora-out-XXXXXX";  // a long name leaves no room for the suffix
    const int fd = ::mkstemp(tmpl.data());
    if (fd < 0) {
        error = std::strerror(errno);
        return false;
    }
    // The new file gets the usual permissions, not mkstemp's private ones.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);
    const char* p = bytes.data();
    std::size_t left = bytes.size();
    bool ok = true;
    while (ok && left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ok = false;
            error = n < 0 ? std::strerror(errno) : "nothing could be written";
            break;
        }
        // write may take less than asked: with 100 bytes left and 60 taken, p advances by 60 and
        // 40 remain for the next turn.
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    // A full disk may only show at the sync or the close.
    if (ok && ::fsync(fd) != 0 && errno != EINVAL && errno != EROFS) {
        ok = false;
        error = std::strerror(errno);
    }
    if (::close(fd) != 0 && ok) {
        ok = false;
        error = std::strerror(errno);
    }
    if (ok && ::rename(tmpl.c_str(), path.c_str()) != 0) {
        ok = false;
        error = std::strerror(errno);
    }
    if (!ok) ::unlink(tmpl.c_str());
    return ok;
}

}  // namespace plk
