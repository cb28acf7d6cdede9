// The protected credentials file: owner-only mode, atomic rewrite, any bytes in keys and values.
#include "engine/ProtectedStore.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "engine/Paths.h"
#include "support/TestSupport.h"

using eng::ProtectedStore;
using testing_support::LogCapture;
using testing_support::readFile;
using testing_support::TempDir;
using testing_support::writeFile;
namespace fs = std::filesystem;

namespace {

struct stat statOf(const std::string& path) {
    // Zeroed first, because the result of `stat` is not checked: for a missing file the caller
    // sees mode 0 and its expectation fails, rather than reading garbage.
    struct stat st {};
    ::stat(path.c_str(), &st);
    return st;
}

// Each test gets a temporary directory of its own, and the file does not exist until a test or a
// store creates it.
class ProtectedStoreTest : public ::testing::Test {
  protected:
    std::string path() const { return dir.file("credentials"); }
    TempDir dir;
};

TEST_F(ProtectedStoreTest, FileIsOwnerOnlyWhateverTheUmask) {
    for (mode_t mask : {0000, 0022, 0077}) {
        SCOPED_TRACE(mask);
        // The file must be created anew under each mask, or the mode from the previous round would
        // remain.
        fs::remove(path());
        // The umask belongs to the whole process, so it is put back before the checks. `set` is
        // tested with EXPECT and not ASSERT, so a failure can't skip that step.
        mode_t old = ::umask(mask);
        ProtectedStore store(path());
        EXPECT_TRUE(store.set("pwd", "secret"));
        ::umask(old);
        EXPECT_EQ(statOf(path()).st_mode & 07777, 0600u);
        EXPECT_EQ(statOf(path()).st_uid, ::getuid());
    }
}

TEST_F(ProtectedStoreTest, KeysAndValuesWithAnyBytesRoundTrip) {
    // The pairs contain the characters most likely to upset a file of key=value lines: equals
    // signs, percent signs, hashes, line breaks and outer spaces. The strings with a NUL byte need
    // an explicit length, as they would otherwise end at that byte.
    const std::vector<std::pair<std::string, std::string>> pairs = {
        {"pwd", "p@ss=word%20\n# not a comment"},
        {"key=with=equals", ""},
        {std::string("nul\0key", 7), std::string("v\0\xff\xfe\r\n", 6)},
        {"\"quoted\" 'key'", "  spaces  "},
        {"#hash", "%%%"},
    };
    {
        ProtectedStore store(path());
        for (const auto& [k, v] : pairs) EXPECT_TRUE(store.set(k, v));
    }
    // A second store has nothing in memory from the first, so these values must come from the
    // file.
    ProtectedStore store(path());
    for (const auto& [k, v] : pairs) {
        // `get` returns "" both for an absent key and for an empty value, so only `has` can show
        // that the key with the empty value was kept.
        EXPECT_TRUE(store.has(k));
        EXPECT_EQ(store.get(k), v);
    }
    EXPECT_EQ(store.get("absent"), "");
    EXPECT_FALSE(store.has("absent"));
}

TEST_F(ProtectedStoreTest, RemovePersistsAndLeavesTheOthers) {
    {
        ProtectedStore store(path());
        store.set("pwd", "a");
        store.set("other", "b");
        EXPECT_TRUE(store.remove("pwd"));
        // Removing a key that isn't there counts as success.
        EXPECT_TRUE(store.remove("never there"));
    }
    ProtectedStore store(path());
    EXPECT_FALSE(store.has("pwd"));
    EXPECT_EQ(store.get("other"), "b");
}

TEST_F(ProtectedStoreTest, WritesReplaceTheFileAndSkipUnchangedValues) {
    ProtectedStore store(path());
    store.set("pwd", "one");
    // The inode number tells a rewrite in place from a replacement: a new file written beside the
    // old one and renamed over it has a different inode.
    ino_t first = statOf(path()).st_ino;
    store.set("pwd", "one");
    EXPECT_EQ(statOf(path()).st_ino, first) << "an unchanged value must not rewrite the file";
    store.set("pwd", "two");
    EXPECT_NE(statOf(path()).st_ino, first) << "a change goes through a new file and a rename";
    EXPECT_FALSE(fs::exists(path() + ".tmp"));
}

TEST_F(ProtectedStoreTest, ALeftoverTempFileOrLinkIsNeitherFollowedNorAnObstacle) {
    writeFile(dir.file("elsewhere"), "untouched");
    // The link sits where the store writes its temporary file. Opening it without care would put
    // the credentials into "elsewhere".
    fs::create_symlink(dir.file("elsewhere"), path() + ".tmp");
    ProtectedStore store(path());
    EXPECT_TRUE(store.set("pwd", "x"));
    EXPECT_EQ(readFile(dir.file("elsewhere")), "untouched");
    EXPECT_EQ(ProtectedStore(path()).get("pwd"), "x");
}

TEST_F(ProtectedStoreTest, UnwritablePlaceKeepsTheValueForTheRunAndReportsFailure) {
    writeFile(dir.file("plainfile"), "x");
    LogCapture logs;
    // The parent of this path is a regular file, so the credentials file can't be created there,
    // not even by root.
    ProtectedStore store(dir.file("plainfile/credentials"));
    EXPECT_FALSE(store.set("pwd", "secret"));
    EXPECT_EQ(store.get("pwd"), "secret");
    ASSERT_EQ(logs.lines.size(), 1u);
    EXPECT_EQ(logs.lines[0].find("secret"), std::string::npos) << "never log the value";
    // Unchanged, but never written: the same set must try again and fail again.
    EXPECT_FALSE(store.set("pwd", "secret"));
}

TEST_F(ProtectedStoreTest, DamagedLinesAreSkippedWithoutShowingThem) {
    // One line has no equals sign and another has an invalid percent escape. The good line is
    // still read, and the two bad ones together give a single log message.
    writeFile(path(), "# zendrel credentials 1\npwd=ok\nbroken line hunter2\nbad=%zz\n");
    LogCapture logs;
    ProtectedStore store(path());
    EXPECT_EQ(store.get("pwd"), "ok");
    ASSERT_EQ(logs.lines.size(), 1u);
    EXPECT_EQ(logs.lines[0].find("hunter2"), std::string::npos);
}

TEST_F(ProtectedStoreTest, OnlyARegularFileOfThisUserIsReadAndItGoesBackTo0600) {
    const std::string lines = "# zendrel credentials 1\nuid=alice\npwd=secret\n";
    struct Case {
        const char* name;
        // `stage` puts something at the credentials path, and `read` says whether the store should
        // accept it.
        std::function<void(const std::string&)> stage;
        bool read;
    };
    const std::string target = dir.file("elsewhere");
    const Case cases[] = {
        {"a file left at 0644",
         [&](const std::string& p) {
             writeFile(p, lines);
             ::chmod(p.c_str(), 0644);
         },
         true},
        {"a symlink to key=value lines",
         [&](const std::string& p) {
             writeFile(target, lines);
             fs::create_symlink(target, p);
         },
         false},
        {"a pipe", [](const std::string& p) { ::mkfifo(p.c_str(), 0600); }, false},
        {"another user's file",
         [&](const std::string& p) {
             writeFile(p, lines);
             ::chmod(p.c_str(), 0600);
             EXPECT_EQ(::chown(p.c_str(), 65534, 65534), 0);
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Giving a file to another user needs root, so this case is skipped in an ordinary run.
        if (std::string(c.name) == "another user's file" && ::geteuid() != 0) continue;
        // Removing a symlink leaves its target in place, so the target is removed separately.
        // Otherwise the checks at the end of the loop would also run for later cases.
        fs::remove(path());
        fs::remove(target);
        c.stage(path());
        LogCapture logs;
        // With the pipe in place, an ordinary blocking open for reading would hang, since nobody
        // writes to it.
        ProtectedStore store(path());
        EXPECT_EQ(store.get("uid"), c.read ? "alice" : "");
        EXPECT_EQ(store.get("pwd"), c.read ? "secret" : "");
        if (c.read) {
            // The test never calls `set`, so opening and reading the store is enough to tighten
            // 0644 to 0600.
            EXPECT_EQ(statOf(path()).st_mode & 0777, 0600u);
        } else {
            ASSERT_EQ(logs.lines.size(), 1u);
            EXPECT_EQ(logs.lines[0].find("secret"), std::string::npos);
        }
        if (fs::exists(target)) {
            EXPECT_EQ(readFile(target), lines);               // the link's target is never touched
            EXPECT_EQ(statOf(target).st_mode & 0777, 0644u);  // nor its mode
        }
    }
}

TEST_F(ProtectedStoreTest, SharedStoreLivesInTheDataDirectory) {
    eng::setDataDirectory(dir.path());
    // Drops the current shared store, so that the next `shared()` makes one for the data directory
    // just set. The same call after `set` forces the value to be read back from the file.
    ProtectedStore::setShared(nullptr);
    EXPECT_EQ(ProtectedStore::shared().path(), dir.file("credentials"));
    ProtectedStore::shared().set("pwd", "p");
    ProtectedStore::setShared(nullptr);
    EXPECT_EQ(ProtectedStore::shared().get("pwd"), "p");
    // The shared store and the data directory outlive the test, so both are reset to keep later
    // tests from using this test's directory.
    ProtectedStore::setShared(nullptr);
    eng::setDataDirectory("");
}

}  // namespace
