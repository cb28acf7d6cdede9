/*
 * Turns file names into full paths and reads the files found. A name is tried in the search paths
 * in order, then directly under the root, and hits are remembered in a cache shared by lookups and
 * reads. Changing the root or the search paths empties that cache, since its entries depend on
 * both.
 */
#include "engine/FileUtils.h"

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "engine/Paths.h"

namespace eng {

// Only regular files count; a directory of that name gives false.
bool fileExists(const std::string& path) {
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string joinPath(const std::string& a, const std::string& b) {
    if (a.empty()) return b;
    if (b.empty()) return a;
    if (a.back() == '/') return a + b;
    return a + "/" + b;
}

// "sfx/a.wav" gives "sfx". Both "a.wav" and "/a.wav" give an empty string, so the result does not
// tell the two apart.
std::string dirName(const std::string& path) {
    auto p = path.find_last_of('/');
    return p == std::string::npos ? std::string() : path.substr(0, p);
}

std::string baseName(const std::string& path) {
    auto p = path.find_last_of('/');
    return p == std::string::npos ? path : path.substr(p + 1);
}

FileUtils& FileUtils::shared() {
    static FileUtils* f = new FileUtils;  // outlives every static that might ask at exit
    return *f;
}

FileUtils::FileUtils() {
    root_ = contentDirectory();
}

void FileUtils::setResourceRoot(std::string root) {
    root_ = std::move(root);
    cache_.clear();
}

void FileUtils::setSearchPaths(std::vector<std::string> paths) {
    paths_ = std::move(paths);
    cache_.clear();
}

std::string FileUtils::fullPathForFilename(const std::string& name) const {
    if (name.empty()) return {};
    // A hit is returned without looking at the disk again, so a file deleted since still yields
    // its old path.
    if (auto it = cache_.find(name); it != cache_.end()) return it->second;
    std::string found = fullPathIn(paths_, name);
    if (!found.empty())
        cache_[name] = found;  // misses are not cached: the host may download files later
    return found;
}

std::string FileUtils::fullPathIn(const std::vector<std::string>& paths,
                                  const std::string& name) const {
    if (name.empty()) return {};
    // An absolute name bypasses the search paths and the root.
    if (name.front() == '/') return fileExists(name) ? name : std::string();
    for (const auto& p : paths) {
        if (p.empty()) continue;
        // With root "/res", path "hd" and name "a.png", "/res/hd/a.png" is tried before
        // "/res/a.png".
        std::string dir = p.front() == '/' ? p : joinPath(root_, p);
        std::string candidate = joinPath(dir, name);
        if (fileExists(candidate)) return candidate;
    }
    if (std::string atRoot = joinPath(root_, name); fileExists(atRoot)) return atRoot;
    return {};
}

std::optional<std::string> FileUtils::readFile(const std::string& name) const {
    std::string full = fullPathForFilename(name);
    if (full.empty()) return std::nullopt;
    std::ifstream in(full, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream ss;
    ss << in.rdbuf();
    // An empty file gives an empty string, distinct from the nullopt for a file that is missing or
    // cannot be opened.
    return ss.str();
}

std::string FileUtils::writablePath() const {
    return dataDirectory();
}

}  // namespace eng
