// The content pack's manifest.txt is written last by the build; each of its entries names a
// file and the pack folder it lives in.
#include "desktop/ContentCheck.h"

#include <fstream>
#include <sstream>

#include "engine/FileUtils.h"

namespace desktop {

namespace {
std::string problem(const std::string& root, PackSource source, const std::string& what) {
    const char* remedy = source == PackSource::Installed
                             ? "reinstall the package zendrel"
                             : "build it with: cmake --build build --target content";
    return "zendrel: the content pack in " + root + " " + what + "; " + remedy +
           " (or give its folder with --res)";
}
}  // namespace

std::string checkContentPack(const std::string& root, PackSource source) {
    std::ifstream in(eng::joinPath(root, "manifest.txt"));
    if (!in) return problem(root, source, "is missing or incomplete (no manifest.txt)");
    std::string line;
    int files = 0;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string name, folder;
        // Blank lines, lines with a single word and lines whose first word starts with '#' are
        // skipped; words after the second are ignored. The extraction is tested first, so name
        // holds at least one character when name[0] is read.
        if (!(fields >> name >> folder) || name[0] == '#') continue;
        // A folder of "." stands for the pack's root: "a.png ." is looked up as root/a.png, while
        // "a.png img" is looked up as root/img/a.png.
        const std::string path = folder == "." ? eng::joinPath(root, name)
                                               : eng::joinPath(eng::joinPath(root, folder), name);
        if (!eng::fileExists(path))
            return problem(root, source, "is incomplete: " + path + " is missing");
        ++files;
    }
    // A manifest that opens but yields no entry, being empty or all comments, would otherwise pass
    // the loop without a single check.
    if (files == 0) return problem(root, source, "is incomplete: its manifest lists no files");
    return {};
}

}  // namespace desktop
