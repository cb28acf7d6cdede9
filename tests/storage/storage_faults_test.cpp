// Storage faults are not damage: a store that cannot be read is left alone, one that cannot be
// written shows the saved data, a foreign database is moved aside untouched, and a full disk
// loses no earlier save. Each is told once.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>

#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/Settings.h"
#include "support/TestSupport.h"

using eng::SettingsStore;
using testing_support::LogCapture;
using testing_support::readFile;
using testing_support::TempDir;
namespace fs = std::filesystem;

namespace {

constexpr uid_t kNobody = 65534;

// Every file of a folder with its size and a digest of its bytes: what must not change.
std::map<std::string, std::string> snapshot(const std::string& dir) {
    std::map<std::string, std::string> out;
    for (const auto& e : fs::directory_iterator(dir)) {
        std::error_code ec;
        if (!fs::is_regular_file(e.path(), ec)) {
            out[e.path().filename().string()] = "not a file";
            continue;
        }
        const std::string bytes = readFile(e.path().string());
        out[e.path().filename().string()] = std::to_string(bytes.size()) + " bytes, " +
                                            std::to_string(std::hash<std::string>{}(bytes));
    }
    return out;
}

// Root reads and writes every file, so the faults are staged as another user: the check runs
// in a child process as nobody. It returns "" or what went wrong.
std::string asPlayer(const std::function<std::string()>& check) {
    if (::geteuid() != 0) return check();
    int fds[2];
    if (::pipe(fds) != 0) return "no pipe";
    pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        std::string result = ::setgid(kNobody) == 0 && ::setuid(kNobody) == 0
                                 ? check()
                                 : std::string("cannot become nobody");
        if (::write(fds[1], result.data(), result.size()) < 0) _exit(2);
        _exit(0);
    }
    ::close(fds[1]);
    std::string result;
    char buf[256];
    for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) result.append(buf, std::size_t(n));
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return result;
}

class StorageFaultTest : public ::testing::Test {
  protected:
    void SetUp() override {
        eng::setWallClock(std::make_unique<eng::ManualClock>(1700000000));
        // The player's folder, owned by the player who runs the checks.
        if (::geteuid() == 0) {
            ASSERT_EQ(::chown(dir.path().c_str(), kNobody, kNobody), 0);
        }
    }
    void TearDown() override {
        ::chmod(dir.path().c_str(), 0700);
        eng::setWallClock(std::make_unique<eng::SystemClock>());
    }
    std::string dbPath() const { return dir.file("settings.db"); }
    // A healthy store holding a saved score, owned by the player.
    void savedStore() {
        {
            SettingsStore s(dbPath());
            s.setInt("score", 1234);
        }
        if (::geteuid() == 0) ownByPlayer(dbPath());
    }
    static void ownByPlayer(const std::string& path) {
        ASSERT_EQ(::chown(path.c_str(), kNobody, kNobody), 0);
    }

    TempDir dir;
};

// Opens the store and checks what the player sees and is told.
std::string openAndCheck(const std::string& path, int wantScore, const char* wantInLine) {
    LogCapture logs;
    SettingsStore s(path);
    std::string out;
    if (s.ok()) out += "the store says it saves; ";
    if (s.getInt("score", 0) != wantScore)
        out += "score " + std::to_string(s.getInt("score", 0)) + " shown; ";
    if (s.problem().find(wantInLine) == std::string::npos ||
        s.problem().find(path) == std::string::npos)
        out += "problem line: " + s.problem() + "; ";
    s.setInt("score", 99);  // play goes on in memory
    if (s.getInt("score", 0) != 99) out += "a set did not take; ";
    if (logs.lines.size() != 1) out += std::to_string(logs.lines.size()) + " log lines; ";
    return out;
}

TEST_F(StorageFaultTest, AStoreThatCannotBeReadIsLeftAloneAndTheDefaultsShow) {
    savedStore();
    ASSERT_EQ(::chmod(dbPath().c_str(), 0000), 0);
    if (::geteuid() == 0) {
        ASSERT_EQ(::chown(dbPath().c_str(), 0, 0), 0);  // another user's file
    }
    const auto before = snapshot(dir.path());
    EXPECT_EQ(asPlayer([&] { return openAndCheck(dbPath(), 0, "cannot be read"); }), "");
    EXPECT_EQ(snapshot(dir.path()), before);
}

TEST_F(StorageFaultTest, AStoreThatCannotBeWrittenShowsTheSavedDataAndSavesNothing) {
    struct Case {
        const char* name;
        std::function<void(const std::string& dir, const std::string& db)> stage;
    };
    const Case cases[] = {
        {"a read-only file",
         [](const std::string&, const std::string& db) { ::chmod(db.c_str(), 0444); }},
        {"a read-only folder",
         [](const std::string& d, const std::string&) { ::chmod(d.c_str(), 0555); }},
        {"journals of another user",
         [](const std::string&, const std::string& db) {
             for (const char* suffix : {"-wal", "-shm"}) {
                 testing_support::writeFile(db + suffix, "");
                 ::chmod((db + suffix).c_str(), 0644);
             }
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (std::string(c.name) == "journals of another user" && ::geteuid() != 0) continue;
        fs::remove_all(dir.path());
        fs::create_directory(dir.path());
        if (::geteuid() == 0) ownByPlayer(dir.path());
        savedStore();
        c.stage(dir.path(), dbPath());
        const auto before = snapshot(dir.path());
        EXPECT_EQ(asPlayer([&] { return openAndCheck(dbPath(), 1234, "nothing will be saved"); }),
                  "");
        EXPECT_EQ(snapshot(dir.path()), before);
        ::chmod(dir.path().c_str(), 0700);
    }
}

TEST_F(StorageFaultTest, AForeignDatabaseIsMovedAsideByteForByte) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(dbPath().c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db,
                           "CREATE TABLE photos (id INTEGER, name TEXT);"
                           "INSERT INTO photos VALUES (1, 'beach');",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    const std::string bytes = readFile(dbPath());
    LogCapture logs;
    SettingsStore s(dbPath());
    EXPECT_TRUE(s.ok());
    EXPECT_EQ(readFile(dbPath() + ".damaged-1700000000"), bytes);  // the journal mode untouched
    ASSERT_EQ(logs.lines.size(), 1u);
    EXPECT_NE(logs.lines[0].find("not ours"), std::string::npos) << logs.lines[0];
}

TEST_F(StorageFaultTest, AFullDiskLosesNoEarlierSaveAndIsToldOnce) {
    savedStore();
    {
        LogCapture logs;
        SettingsStore s(dbPath());
        ASSERT_TRUE(s.ok());
        {
            testing_support::FullDisk full(0);  // no file may grow any more
            ASSERT_TRUE(full.active());
            for (int hand = 0; hand < 20; ++hand) {
                SettingsStore::Batch batch(s);
                s.setInt("score", 2000 + hand);
                s.setString("padding", std::string(8192, char('a' + hand)));
                batch.commit();
            }
        }
        EXPECT_EQ(s.problemCount(), 1);
        EXPECT_EQ(logs.lines.size(), 1u);
        EXPECT_NE(s.problem().find("earlier saves are kept"), std::string::npos) << s.problem();
    }
    LogCapture quiet;
    SettingsStore reopened(dbPath());
    EXPECT_TRUE(reopened.ok());
    EXPECT_EQ(reopened.getInt("score", 0), 1234);
}

}  // namespace
