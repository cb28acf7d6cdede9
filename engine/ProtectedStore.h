// The protected store: account credentials in a small file only the user may read (mode 0600),
// kept apart from the settings database and rewritten atomically. Main thread only.
#pragma once

#include <map>
#include <memory>
#include <string>

namespace eng {

class ProtectedStore {
  public:
    // Opens dataDirectory()/credentials on first use.
    static ProtectedStore& shared();
    // Replaces the shared store; nullptr drops it and the next shared() reopens.
    static void setShared(std::unique_ptr<ProtectedStore> store);

    // Reads the file once; a missing file is an empty store.
    explicit ProtectedStore(std::string path);

    // The empty text when the key is absent.
    std::string get(const std::string& key) const;
    bool has(const std::string& key) const;
    // Both write the whole file (temp file + rename) unless nothing changes. False when
    // the file could not be written; the value is then kept in memory and the next set or
    // remove tries the file again.
    bool set(const std::string& key, const std::string& value);
    bool remove(const std::string& key);

    const std::string& path() const { return path_; }

  private:
    void load();
    bool write();
    bool writeFile();

    std::string path_;
    std::map<std::string, std::string> values_;
    // False after a failed write: the next set or remove writes again even if nothing changed.
    bool written_ = true;
};

}  // namespace eng
