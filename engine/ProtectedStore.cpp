// Credentials file: a header line, then one "key=value" line per pair with every byte outside
// [A-Za-z0-9._~-] written as %XX, so keys and values may hold any bytes. A small text file
// rewritten whole rather than a second SQLite database: a removed credential is gone from the
// disk with the next write, where a database keeps old pages and journal frames.
#include "engine/ProtectedStore.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "engine/Log.h"
#include "engine/Paths.h"

namespace eng {

namespace {

constexpr const char* kHeader = "# zendrel credentials 1";

bool plainByte(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' ||
           c == '_' || c == '~' || c == '-';
}

std::string escape(const std::string& s) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    out.reserve(s.size());
    for (unsigned char c : s) {
        if (plainByte(c)) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

bool unescape(const std::string& s, std::string* out) {
    out->clear();
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '%') {
            *out += s[i];
            continue;
        }
        if (i + 2 >= s.size()) return false;
        int hi = hexValue(s[i + 1]), lo = hexValue(s[i + 2]);
        if (hi < 0 || lo < 0) return false;
        *out += static_cast<char>(hi * 16 + lo);
        i += 2;
    }
    return true;
}

bool writeAll(int fd, const std::string& data) {
    const char* p = data.data();
    std::size_t left = data.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

std::unique_ptr<ProtectedStore>& sharedSlot() {
    static std::unique_ptr<ProtectedStore> store;
    return store;
}

}  // namespace

ProtectedStore& ProtectedStore::shared() {
    auto& slot = sharedSlot();
    if (!slot) slot = std::make_unique<ProtectedStore>(dataDirectory() + "/credentials");
    return *slot;
}

void ProtectedStore::setShared(std::unique_ptr<ProtectedStore> store) {
    sharedSlot() = std::move(store);
}

ProtectedStore::ProtectedStore(std::string path) : path_(std::move(path)) {
    load();
}

// Only a regular file of this user is read: a symlink is never followed (its target's lines
// would be taken in as credentials), and the file goes back to 0600 whatever mode it had.
void ProtectedStore::load() {
    int fd = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        if (errno == ELOOP)
            log("credentials: %s is a symbolic link; it is not read", path_.c_str());
        else if (errno != ENOENT && errno != ENOTDIR)
            log("credentials: cannot read %s (%s)", path_.c_str(), std::strerror(errno));
        return;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) {
        log("credentials: %s is not a regular file of this user; it is not read", path_.c_str());
        ::close(fd);
        return;
    }
    if ((st.st_mode & 07777) != 0600 && ::fchmod(fd, 0600) != 0)
        log("credentials: cannot make %s private (%s)", path_.c_str(), std::strerror(errno));
    std::string text;
    char buf[4096];
    ssize_t n;
    while ((n = ::read(fd, buf, sizeof buf)) != 0) {
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) break;
        text.append(buf, static_cast<std::size_t>(n));
    }
    ::close(fd);

    int bad = 0;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(pos, end - pos);
        pos = end + 1;
        if (line.empty() || line[0] == '#') continue;
        std::size_t eq = line.find('=');
        std::string key, value;
        if (eq == std::string::npos || !unescape(line.substr(0, eq), &key) ||
            !unescape(line.substr(eq + 1), &value)) {
            ++bad;
            continue;
        }
        values_[key] = value;
    }
    // The lines themselves may hold secrets: count them, never show them.
    if (bad) log("credentials: ignored %d unreadable line(s) in %s", bad, path_.c_str());
}

std::string ProtectedStore::get(const std::string& key) const {
    auto it = values_.find(key);
    return it == values_.end() ? std::string() : it->second;
}

bool ProtectedStore::has(const std::string& key) const {
    return values_.count(key) != 0;
}

bool ProtectedStore::set(const std::string& key, const std::string& value) {
    auto it = values_.find(key);
    if (it != values_.end() && it->second == value && written_) return true;
    values_[key] = value;
    return write();
}

bool ProtectedStore::remove(const std::string& key) {
    if (values_.erase(key) == 0 && written_) return true;
    return write();
}

// Temp file beside the target, then rename: a reader sees the old file or the new, never half.
bool ProtectedStore::write() {
    written_ = writeFile();
    return written_;
}

bool ProtectedStore::writeFile() {
    std::string text = std::string(kHeader) + "\n";
    for (const auto& [k, v] : values_) text += escape(k) + "=" + escape(v) + "\n";

    std::string tmp = path_ + ".tmp";
    ::unlink(tmp.c_str());  // a leftover of a killed write; O_EXCL below refuses to reuse it
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    auto failed = [&](const char* step) {
        log("credentials: cannot %s %s (%s); kept in memory for this run", step, tmp.c_str(),
            std::strerror(errno));
        if (fd >= 0) ::close(fd);
        ::unlink(tmp.c_str());
        return false;
    };
    if (fd < 0) return failed("create");
    // The umask can only narrow 0600; fchmod makes it exact whatever the umask.
    if (::fchmod(fd, 0600) != 0) return failed("protect");
    if (!writeAll(fd, text) || ::fsync(fd) != 0) return failed("write");
    if (::close(fd) != 0) {
        fd = -1;
        return failed("close");
    }
    fd = -1;
    if (::rename(tmp.c_str(), path_.c_str()) != 0) return failed("rename");

    // Make the rename itself durable.
    std::string dir = path_.substr(0, path_.find_last_of('/') + 1);
    int dfd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return true;
}

}  // namespace eng
