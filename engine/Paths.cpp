// Where the program's files live: the data directory and the packaged content.
#include "engine/Paths.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "engine/Log.h"

namespace eng {

namespace {

// Empty means no override is set.
std::string& dataDirOverride() {
    static std::string dir;
    return dir;
}

std::string homeDirectory() {
    // An empty HOME counts as unset; the password database is tried next, then the current
    // directory.
    if (const char* home = std::getenv("HOME"); home && *home) return home;
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) return pw->pw_dir;
    return ".";
}

bool isDirectory(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// mkdir -p; private to the user because the credentials live here too.
bool makeDirectories(const std::string& dir) {
    if (dir.empty() || isDirectory(dir)) return true;
    // Creates each parent in turn, stopping at every slash and at the end: "/a/b" makes "/a" at
    // pos 2 and "/a/b" at pos 4. Starting at 1 skips the root slash.
    for (std::size_t pos = 1; pos <= dir.size(); ++pos) {
        if (pos != dir.size() && dir[pos] != '/') continue;
        std::string part = dir.substr(0, pos);
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
    // EEXIST also comes back when a plain file has the name, so the final path is checked again.
    return isDirectory(dir);
}

}  // namespace

std::string dataDirectory() {
    std::string dir = dataDirOverride();
    if (dir.empty()) {
        const char* xdg = std::getenv("XDG_DATA_HOME");
        // Relative values are invalid for XDG and ignored.
        if (xdg && xdg[0] == '/')
            dir = std::string(xdg) + "/zendrel";
        else
            dir = homeDirectory() + "/.local/share/zendrel";
    }
    if (!makeDirectories(dir)) {
        // dataDirectory() may be called often; remembering the last failed path logs it once in a
        // row, not on every call.
        static std::string reported;
        if (reported != dir) {
            reported = dir;
            log("settings: cannot create the data directory %s (%s)", dir.c_str(),
                std::strerror(errno));
        }
    }
    // Returned even when creation failed, so a path from here does not prove that the directory
    // exists.
    return dir;
}

void setDataDirectory(const std::string& dir) {
    dataDirOverride() = dir;
}

std::string contentDirectory() {
    const char* env = std::getenv("ZENDREL_RES_DIR");
    return env && *env ? env : ZENDREL_RES_DIR;
}

}  // namespace eng
