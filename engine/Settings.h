// The settings store: typed key-value pairs on SQLite in the data directory, every set
// persisted by itself, batches committed as one transaction. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace eng {

class SettingsStore {
  public:
    // Opens dataDirectory()/settings.db on first use.
    static SettingsStore& shared();
    // Replaces the shared store; nullptr closes it and the next shared() reopens.
    static void setShared(std::unique_ptr<SettingsStore> store);

    // A corrupt file, or a database of another program, is moved aside untouched (with its
    // journals) and replaced by a fresh store. A file that cannot be read is left alone and the
    // store runs in memory on the defaults; one that can be read but not written is copied
    // into memory so the saved values show. In both cases ok() is false and problem() says so.
    explicit SettingsStore(const std::string& path);
    ~SettingsStore();
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    // A key that is absent or holds another type yields def.
    bool getBool(const std::string& key, bool def) const;
    int getInt(const std::string& key, int def) const;
    float getFloat(const std::string& key, float def) const;
    double getDouble(const std::string& key, double def) const;
    std::string getString(const std::string& key, const std::string& def) const;

    // Each set is committed at once, unless a Batch is open.
    void setBool(const std::string& key, bool value);
    void setInt(const std::string& key, int value);
    void setFloat(const std::string& key, float value);
    void setDouble(const std::string& key, double value);
    void setString(const std::string& key, const std::string& value);

    bool has(const std::string& key) const;
    void remove(const std::string& key);

    struct Entry {
        enum class Type { Bool, Int, Float, Double, String };
        std::string key;
        Type type;
        std::string text;     // the value as readable text; strings unchanged
        int64_t integer = 0;  // Bool (0 or 1) and Int
        double number = 0;    // Float (as stored, widened) and Double
    };
    // Every pair, sorted by key bytes.
    std::vector<Entry> entries() const;

    // One transaction over the sets made while it lives. Destroyed without commit()
    // it rolls them back. Batches nest; an inner one commits into the outer.
    class Batch {
      public:
        explicit Batch(SettingsStore& store);
        ~Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;
        void commit();

      private:
        SettingsStore& store_;
        bool open_ = false;
    };

    const std::string& path() const { return path_; }
    // True while values persist to path(); false when the store fell back to memory.
    bool ok() const { return persistent_; }
    // The last problem told to the player in one line (empty while there was none), and how
    // many there were so far: a screen may show each new one once.
    const std::string& problem() const { return problem_; }
    int problemCount() const { return problems_; }

  private:
    enum class Kind : int { Bool = 0, Int = 1, Float = 2, Double = 3, String = 4 };
    struct Statements;

    enum class Opened { Writable, CannotCreate, CannotRead, CannotWrite, Damaged };
    Opened open(const std::string& file);
    bool openReadOnlyCopy(const std::string& file);
    void openInMemory(const std::string& why);
    void report(const std::string& line);
    void writeFailed(const char* what, const std::string& key);
    void closeDb();
    bool exec(const char* sql);
    void setNumber(const std::string& key, Kind kind, long long i, double d);
    sqlite3_stmt* lookup(const std::string& key, Kind kind) const;
    void finishWrite(sqlite3_stmt* st, const char* what, const std::string& key);
    void logError(const char* what, const std::string& key) const;

    std::string path_;
    sqlite3* db_ = nullptr;
    std::unique_ptr<Statements> st_;
    bool persistent_ = false;
    // Why the last open() failed.
    std::string lastWhy_;
    std::string problem_;
    int problems_ = 0;
    int writeFailures_ = 0;
};

}  // namespace eng
