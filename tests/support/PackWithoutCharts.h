// A content root like the pack's but made before the strategy charts: every file of the pack
// but strategy/, through links, with the game's file lookup pointed at it while it lives.
#pragma once

#include <filesystem>
#include <string>

#include "engine/FileUtils.h"
#include "support/TestSupport.h"

namespace testing_support {

class PackWithoutCharts {
  public:
    PackWithoutCharts() : old_(eng::FileUtils::shared().resourceRoot()) {
        namespace fs = std::filesystem;
        for (const auto& e : fs::directory_iterator(old_))
            if (e.path().filename() != "strategy")
                fs::create_symlink(e.path(), fs::path(root_.path()) / e.path().filename());
        eng::FileUtils::shared().setResourceRoot(root_.path());
    }
    ~PackWithoutCharts() { eng::FileUtils::shared().setResourceRoot(old_); }
    PackWithoutCharts(const PackWithoutCharts&) = delete;
    PackWithoutCharts& operator=(const PackWithoutCharts&) = delete;

  private:
    TempDir root_;
    std::string old_;
};

}  // namespace testing_support
