// The settings store on a real SQLite file: types, persistence, batches, damage and fallbacks.
#include "engine/Settings.h"
#include "engine/Paths.h"

#include "engine/Log.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <memory>
#include <optional>

#include "engine/Random.h"
#include "support/TestSupport.h"

using eng::SettingsStore;
using testing_support::LogCapture;
using testing_support::readFile;
using testing_support::TempDir;
using testing_support::writeFile;
namespace fs = std::filesystem;

namespace {

// Each test gets its own TempDir, so no settings file carries over. Tests reopen the store by
// destroying one object and calling open() again on the same path.
class SettingsTest : public ::testing::Test {
  protected:
    // Gives an owning pointer so a test decides when the store closes, by scope or by reset(). Two
    // calls without closing give two stores on one file, which the batch visibility test relies
    // on.
    std::unique_ptr<SettingsStore> open() { return std::make_unique<SettingsStore>(dbPath()); }
    std::string dbPath() const { return dir.file("settings.db"); }

    // Lists what was moved aside, leaving out the -wal and -shm companions so that one damaged
    // database counts once. A moved directory counts too.
    std::vector<std::string> asideFiles() const {
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(dir.path())) {
            std::string name = e.path().filename().string();
            // rfind with position 0 can match only at the start, so this is a prefix test.
            if (name.rfind("settings.db.damaged-", 0) == 0 &&
                name.find("-wal") == std::string::npos && name.find("-shm") == std::string::npos)
                out.push_back(e.path().string());
        }
        // Directory iteration has no defined order; sorting makes the result stable.
        std::sort(out.begin(), out.end());
        return out;
    }

    TempDir dir;
};

// The explicit length keeps the NUL after 'a', where a plain C string conversion would stop. The
// 11 counts the ten written bytes plus the literal's terminator, so the value also ends in a NUL.
const std::string kOddBytes("a\0b\xff\xfe'\"\n%=", 11);

void writeEveryType(SettingsStore& s) {
    s.setBool("b", true);
    s.setInt("imin", INT_MIN);
    s.setInt("imax", INT_MAX);
    s.setFloat("f", 0.1f);
    s.setDouble("d", 1e300);
    s.setDouble("neg", -2.5);
    s.setString("s", kOddBytes);
    s.setString("empty", "");
}

// Each typed read passes a default that differs from the stored value, so a lost or mistyped entry
// shows as a failure. Must stay in step with writeEveryType.
void expectEveryType(const SettingsStore& s) {
    EXPECT_TRUE(s.getBool("b", false));
    EXPECT_EQ(s.getInt("imin", 0), INT_MIN);
    EXPECT_EQ(s.getInt("imax", 0), INT_MAX);
    // Exact equality on purpose: 0.1 has no exact binary form, so any rounding on the way through
    // storage would show here.
    EXPECT_EQ(s.getFloat("f", 0), 0.1f);
    EXPECT_EQ(s.getDouble("d", 0), 1e300);
    EXPECT_EQ(s.getDouble("neg", 0), -2.5);
    EXPECT_EQ(s.getString("s", ""), kOddBytes);
    // The default "def" tells a stored empty string from an absent key.
    EXPECT_EQ(s.getString("empty", "def"), "");
    EXPECT_TRUE(s.has("empty"));
}

TEST_F(SettingsTest, TypedValuesRoundTripAndSurviveReopen) {
    {
        auto s = open();
        ASSERT_TRUE(s->ok());
        writeEveryType(*s);
        expectEveryType(*s);
    }
    // The first store was destroyed with its scope, so these values can come only from the file.
    auto s = open();
    expectEveryType(*s);
}

TEST_F(SettingsTest, AbsentKeysAndValuesOfAnotherTypeReadAsTheDefault) {
    auto s = open();
    s->setString("str", "12");
    s->setInt("int", 1);
    s->setFloat("float", 0.5f);
    s->setDouble("double", 0.5);
    s->setBool("bool", true);

    // The text "12" is not parsed as a number: a stored type that differs from the one asked for
    // counts as absent.
    EXPECT_EQ(s->getInt("str", -7), -7);
    EXPECT_EQ(s->getString("int", "def"), "def");
    EXPECT_FALSE(s->getBool("int", false));
    // 0.5 is exact both as float and as double, so it is the stored type and not lost precision
    // that makes these two reads give 9.
    EXPECT_EQ(s->getDouble("float", 9.0), 9.0);
    EXPECT_EQ(s->getFloat("double", 9.0f), 9.0f);
    EXPECT_EQ(s->getInt("bool", 3), 3);
    EXPECT_EQ(s->getInt("absent", 42), 42);
    EXPECT_EQ(s->getString("absent", "x"), "x");
    EXPECT_FALSE(s->has("absent"));

    // A set of another type replaces the type too.
    s->setInt("str", 5);
    EXPECT_EQ(s->getInt("str", 0), 5);
    EXPECT_EQ(s->getString("str", "gone"), "gone");
}

TEST_F(SettingsTest, KeysWithQuotesAndOddBytesStayDistinct) {
    // The lengths given explicitly matter: "nul\0inside" is 10 bytes and differs from "nul" only
    // after its NUL, so a store that cut keys at the NUL would merge the two.
    const std::vector<std::string> keys = {
        "plain",
        "it's",
        "\"quoted\"",
        "x'); DROP TABLE settings; --",
        std::string("nul\0inside", 10),
        std::string("nul"),
        "\xff\xfe\x01",
        "",
        "%",
    };
    {
        auto s = open();
        // Every key gets its own number, so merged keys are caught. If the key at index 4 were cut
        // to "nul", the set at index 5 would replace its 104 with 105.
        for (std::size_t i = 0; i < keys.size(); ++i) s->setInt(keys[i], static_cast<int>(i) + 100);
    }
    auto s = open();
    for (std::size_t i = 0; i < keys.size(); ++i) {
        EXPECT_TRUE(s->has(keys[i])) << i;
        EXPECT_EQ(s->getInt(keys[i], -1), static_cast<int>(i) + 100) << i;
    }
    EXPECT_EQ(s->entries().size(), keys.size());
    // Removes the key that looks like SQL. The nine entries must drop to exactly eight, which
    // shows that it was matched as plain data.
    s->remove(keys[3]);
    EXPECT_FALSE(s->has(keys[3]));
    EXPECT_TRUE(s->has("plain"));
    EXPECT_EQ(s->entries().size(), keys.size() - 1);
}

TEST_F(SettingsTest, EntriesAreSortedByKeyWithTypeAndReadableText) {
    auto s = open();
    s->setString("zeta", "text");
    s->setBool("alpha", false);
    s->setInt("delta", -3);
    s->setFloat("beta", 0.5f);
    s->setDouble("gamma", 0.1);
    using T = SettingsStore::Entry::Type;
    struct Want {
        const char* key;
        T type;
        const char* text;
    } const want[] = {
        {"alpha", T::Bool, "false"}, {"beta", T::Float, "0.5"},   {"delta", T::Int, "-3"},
        {"gamma", T::Double, "0.1"}, {"zeta", T::String, "text"},
    };
    auto entries = s->entries();
    // An ASSERT, because the loop below indexes want by the number of entries and would run past
    // its end if there were more.
    ASSERT_EQ(entries.size(), std::size(want));
    for (std::size_t i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(entries[i].key, want[i].key);
        EXPECT_EQ(entries[i].type, want[i].type) << want[i].key;
        EXPECT_EQ(entries[i].text, want[i].text) << want[i].key;
    }
}

// Every set is committed on its own: a process killed right after keeps it.
TEST_F(SettingsTest, SetsSurviveAKilledProcessButAnOpenBatchDoesNot) {
    // The fork comes before any store is opened: an SQLite connection must not be carried across a
    // fork, so parent and child each open their own.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        SettingsStore s(dbPath());
        s.setInt("score", 1234);
        s.setString("uid", "player");
        // The batch is still open when SIGKILL arrives. No destructor runs, so its two sets are
        // neither committed nor rolled back by the process itself; the next open has to come up
        // without them.
        SettingsStore::Batch batch(s);
        s.setInt("score", 99);
        s.setInt("halfsaved", 1);
        ::kill(::getpid(), SIGKILL);
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // Proves that the child died by the signal and did not reach _exit(0), which would make the
    // checks below meaningless.
    ASSERT_TRUE(WIFSIGNALED(status));

    auto s = open();
    EXPECT_TRUE(s->ok());
    EXPECT_EQ(s->getInt("score", 0), 1234);
    EXPECT_EQ(s->getString("uid", ""), "player");
    EXPECT_FALSE(s->has("halfsaved"));
}

TEST_F(SettingsTest, BatchDestroyedWithoutCommitLeavesNothing) {
    auto s = open();
    s->setInt("kept", 1);
    {
        SettingsStore::Batch batch(*s);
        s->setInt("kept", 2);
        s->setString("new", "x");
        s->remove("kept");
    }
    // Inside the batch the value went from 1 to 2 and was then removed; both steps must be undone.
    // This reads the live store, and the reopen below checks the file as well.
    EXPECT_EQ(s->getInt("kept", 0), 1);
    EXPECT_FALSE(s->has("new"));
    s.reset();
    EXPECT_EQ(open()->getInt("kept", 0), 1);
}

TEST_F(SettingsTest, BatchIsInvisibleToOtherReadersUntilCommitted) {
    auto writer = open();
    auto reader = open();
    {
        SettingsStore::Batch batch(*writer);
        for (int i = 0; i < 30; ++i) writer->setInt(eng::format("k%d", i), i);
        EXPECT_EQ(writer->getInt("k29", -1), 29);  // the writer sees its own batch
        // The second store on the same file must not see the pending set. After the commit the
        // same reader finds the values without being reopened, so it may not hold on to an earlier
        // answer.
        EXPECT_FALSE(reader->has("k0"));
        batch.commit();
    }
    EXPECT_EQ(reader->getInt("k0", -1), 0);
    EXPECT_EQ(reader->getInt("k29", -1), 29);
}

TEST_F(SettingsTest, InnerBatchRollsBackOnlyItsOwnSets) {
    auto s = open();
    {
        SettingsStore::Batch outer(*s);
        s->setInt("outer", 1);
        {
            SettingsStore::Batch inner(*s);
            s->setInt("inner", 1);
        }
        {
            SettingsStore::Batch inner(*s);
            s->setInt("committedInner", 1);
            // Commits inside the still open outer batch. The sibling batch above ends without a
            // commit and must take only its own set with it, not the earlier one of the outer
            // batch.
            inner.commit();
        }
        outer.commit();
    }
    s.reset();
    s = open();
    EXPECT_TRUE(s->has("outer"));
    EXPECT_TRUE(s->has("committedInner"));
    EXPECT_FALSE(s->has("inner"));
}

// ---- damaged and unusable files ---------------------------------------------------------

class DamagedFileTest : public SettingsTest {
  protected:
    // A fixed clock makes the time in the aside file's name predictable: damaged-1700000000. It
    // has to be set before a store is opened on the damaged file.
    void SetUp() override { eng::setWallClock(std::make_unique<eng::ManualClock>(1700000000)); }
    // The clock is shared by the whole process, so the real one is put back for the tests that
    // follow.
    void TearDown() override { eng::setWallClock(std::make_unique<eng::SystemClock>()); }

    // A real store with some values, whose pages past the header are then overwritten.
    std::string validDatabaseWithGarbagePages() {
        {
            auto s = open();
            // About 80,000 bytes of values, enough to fill many pages beyond the first 4096 bytes.
            for (int i = 0; i < 400; ++i)
                s->setString("key" + std::to_string(i), std::string(200, 'v'));
        }
        std::string bytes = readFile(dbPath());
        // Keeps the first 4096 bytes, so the file still starts like a database and the damage lies
        // deeper. The filler repeats every 256 bytes and starts with 3, as 4096 * 7 + 3 is 28675,
        // or 3 in the low byte.
        for (std::size_t i = 4096; i + 1 < bytes.size(); ++i)
            bytes[i] = static_cast<char>(i * 7 + 3);
        return bytes;
    }

    // Expects exactly one log line, naming the path, the damage and the new name, and one aside
    // file with the original bytes. A failed ASSERT leaves only this helper; the caller's own
    // checks still run.
    void expectMovedAsideAndFresh(const std::string& bytes, const LogCapture& logs) {
        std::string all;
        for (const auto& l : logs.lines) all += l + "\n";
        ASSERT_EQ(logs.lines.size(), 1u) << all;
        EXPECT_NE(logs.lines[0].find(dbPath()), std::string::npos) << logs.lines[0];
        EXPECT_NE(logs.lines[0].find("damaged"), std::string::npos) << logs.lines[0];
        EXPECT_NE(logs.lines[0].find("settings.db.damaged-1700000000"), std::string::npos)
            << logs.lines[0];
        auto aside = asideFiles();
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_EQ(aside[0], dbPath() + ".damaged-1700000000");
        EXPECT_EQ(readFile(aside[0]), bytes);
    }
};

TEST_F(DamagedFileTest, GarbageAndCorruptFilesAreMovedAsideIntactWithOneLogLine) {
    // The third case builds its bytes through a real store in the same directory while the array
    // is initialised; the loop then clears what that left behind.
    struct Case {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"garbage", std::string(5000, '\x5a') + "not a database at all"},
        {"header then garbage", std::string("SQLite format 3\0", 16) + std::string(4000, '\x01')},
        {"garbage pages", validDatabaseWithGarbagePages()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // With the clock fixed, an aside file from the previous case would have the same name and
        // upset the count of one.
        fs::remove_all(dir.path());
        fs::create_directory(dir.path());
        writeFile(dbPath(), c.bytes);
        {
            LogCapture logs;
            auto s = open();
            expectMovedAsideAndFresh(c.bytes, logs);
            EXPECT_TRUE(s->ok());
            EXPECT_TRUE(s->entries().empty());
            s->setInt("score", 7);
        }
        // The replacement must be an ordinary healthy store: reopening it finds the saved value
        // and logs nothing.
        LogCapture quiet;
        EXPECT_EQ(open()->getInt("score", 0), 7);
        EXPECT_TRUE(quiet.lines.empty());
    }
}

TEST_F(DamagedFileTest, ASecondDamageNeverOverwritesTheFirstAsideFile) {
    LogCapture logs;
    writeFile(dbPath(), "first garbage................................................");
    // The returned store is dropped at once, which closes it, so the next write can replace the
    // fresh database with new garbage.
    open();
    writeFile(dbPath(), "second garbage...............................................");
    open();
    auto aside = asideFiles();
    ASSERT_EQ(aside.size(), 2u);
    EXPECT_EQ(readFile(dbPath() + ".damaged-1700000000").substr(0, 5), "first");
    // Both damages fall in the same second of the fixed clock, so the second name gets a "-1"
    // suffix.
    EXPECT_EQ(readFile(dbPath() + ".damaged-1700000000-1").substr(0, 6), "second");
    EXPECT_EQ(logs.lines.size(), 2u);
}

TEST_F(DamagedFileTest, SomethingThatIsNotAFileIsMovedAside) {
    fs::create_directory(dbPath());
    // The file inside shows that the directory is moved whole, with its contents.
    writeFile(dbPath() + "/inside", "kept");
    LogCapture logs;
    auto s = open();
    ASSERT_EQ(logs.lines.size(), 1u);
    EXPECT_TRUE(s->ok());
    EXPECT_EQ(readFile(dbPath() + ".damaged-1700000000/inside"), "kept");
}

TEST_F(SettingsTest, UnwritableDirectoryKeepsValuesInMemoryAndSaysSoOnce) {
    writeFile(dir.file("plainfile"), "x");
    LogCapture logs;
    // A regular file where a directory should be: nothing can be created below it.
    SettingsStore s(dir.file("plainfile/settings.db"));
    ASSERT_EQ(logs.lines.size(), 1u);
    EXPECT_NE(logs.lines[0].find("memory"), std::string::npos) << logs.lines[0];
    EXPECT_FALSE(s.ok());
    s.setInt("score", 5);
    // Batches have to work without a file too, and neither sets nor a commit may add a second log
    // line.
    SettingsStore::Batch batch(s);
    s.setString("uid", "u");
    batch.commit();
    EXPECT_EQ(s.getInt("score", 0), 5);
    EXPECT_EQ(s.getString("uid", ""), "u");
    EXPECT_EQ(logs.lines.size(), 1u);
}

// ---- data directory and the shared store ------------------------------------------------

class DataDirectoryTest : public ::testing::Test {
  protected:
    void SetUp() override {
        for (const char* name : {"XDG_DATA_HOME", "HOME"}) {
            const char* v = std::getenv(name);
            // The optional keeps an unset variable apart from an empty one, so TearDown can
            // restore either. The text is copied because a later setenv may invalidate the pointer
            // from getenv.
            saved.emplace_back(name, v ? std::optional<std::string>(v) : std::nullopt);
        }
    }
    void TearDown() override {
        for (auto& [name, value] : saved) {
            if (value)
                ::setenv(name.c_str(), value->c_str(), 1);
            else
                ::unsetenv(name.c_str());
        }
        eng::setDataDirectory("");
        // Runs before the TempDir member is destroyed, so the shared store is let go while its
        // directory still exists.
        SettingsStore::setShared(nullptr);
    }
    std::vector<std::pair<std::string, std::optional<std::string>>> saved;
    TempDir dir;
};

TEST_F(DataDirectoryTest, OverrideThenXdgThenHomeAndCreatedPrivate) {
    ::setenv("XDG_DATA_HOME", dir.file("xdg").c_str(), 1);
    ::setenv("HOME", dir.file("home").c_str(), 1);

    eng::setDataDirectory(dir.file("given/deep"));
    EXPECT_EQ(eng::dataDirectory(), dir.file("given/deep"));
    EXPECT_TRUE(fs::is_directory(dir.file("given/deep")));
    struct stat st {};
    ASSERT_EQ(::stat(dir.file("given/deep").c_str(), &st), 0);
    // The mask drops the file type bits, leaving the permissions: access for the owner alone.
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    // An empty path lifts the override, and the lookup falls back to the environment.
    eng::setDataDirectory("");
    EXPECT_EQ(eng::dataDirectory(), dir.file("xdg/zendrel"));
    EXPECT_TRUE(fs::is_directory(dir.file("xdg/zendrel")));

    ::setenv("XDG_DATA_HOME", "relative/ignored", 1);
    // A relative XDG_DATA_HOME is passed over as if it were unset, so HOME decides.
    EXPECT_EQ(eng::dataDirectory(), dir.file("home/.local/share/zendrel"));
    ::unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(eng::dataDirectory(), dir.file("home/.local/share/zendrel"));
    EXPECT_TRUE(fs::is_directory(dir.file("home/.local/share/zendrel")));
}

TEST_F(DataDirectoryTest, SharedStoreOpensInTheDataDirectoryAndCanBeReplaced) {
    eng::setDataDirectory(dir.file("data"));
    // Drops any shared store already in place; the next shared() call then opens one in the
    // directory just set.
    SettingsStore::setShared(nullptr);
    EXPECT_EQ(SettingsStore::shared().path(), dir.file("data/settings.db"));
    SettingsStore::shared().setInt("score", 3);
    EXPECT_TRUE(fs::exists(dir.file("data/settings.db")));

    SettingsStore::setShared(std::make_unique<SettingsStore>(dir.file("other.db")));
    EXPECT_EQ(SettingsStore::shared().path(), dir.file("other.db"));
    EXPECT_FALSE(SettingsStore::shared().has("score"));

    SettingsStore::setShared(nullptr);
    // Dropping the replacement leads back to data/settings.db, where the 3 was saved before the
    // swap.
    EXPECT_EQ(SettingsStore::shared().getInt("score", 0), 3);
}

}  // namespace
