// File lookup through ordered search paths under the content root.
#pragma once

#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace eng {

class FileUtils {
  public:
    static FileUtils& shared();

    // The folder holding the packaged content (ZENDREL_RES_DIR in the environment, else the
    // build's).
    void setResourceRoot(std::string root);
    const std::string& resourceRoot() const { return root_; }
    // Relative paths are taken under the resource root; absolute ones as they are. Empty ones are
    // skipped.
    void setSearchPaths(std::vector<std::string> paths);
    const std::vector<std::string>& searchPaths() const { return paths_; }
    // The first existing file among search path + name, then root + name; empty when none.
    std::string fullPathForFilename(const std::string& name) const;
    bool isFileExist(const std::string& name) const { return !fullPathForFilename(name).empty(); }
    // As fullPathForFilename, through the given search paths in place of the set ones, uncached:
    // the same name in the same folders gives the same path.
    std::string fullPathIn(const std::vector<std::string>& paths, const std::string& name) const;
    std::optional<std::string> readFile(const std::string& name) const;
    // Where the program may write (the data directory).
    std::string writablePath() const;

  private:
    FileUtils();
    std::string root_;
    std::vector<std::string> paths_;
    mutable std::unordered_map<std::string, std::string> cache_;
};

bool fileExists(const std::string& path);
std::string joinPath(const std::string& a, const std::string& b);
std::string dirName(const std::string& path);
std::string baseName(const std::string& path);

}  // namespace eng
