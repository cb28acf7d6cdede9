// Configuration from the environment and the data directory's zendrel.conf.
#include "desktop/Config.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>

#include "engine/Paths.h"

namespace desktop {

namespace {

// A file that cannot be opened gives an empty map, since the first getline fails at once, so the
// configuration file is optional. Keys and values are stored exactly as written, with no trimming:
// "share_host = x" is filed under "share_host " with its trailing space, which a lookup of
// "share_host" does not match.
std::map<std::string, std::string> readConfFile(const std::string& path) {
    std::map<std::string, std::string> out;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        // Only the first '=' splits the line, so a value may contain more of them: "a=b=c" gives
        // key "a" and value "b=c".
        auto eq = line.find('=');
        if (eq == std::string::npos) continue;
        // A key that appears twice keeps its last value.
        out[line.substr(0, eq)] = line.substr(eq + 1);
    }
    return out;
}

// An environment variable set to the empty string counts as unset and falls through to the file.
// An empty result therefore means that neither source gave a value.
std::string pick(const char* env, const std::map<std::string, std::string>& file, const char* key) {
    if (const char* v = std::getenv(env); v && *v) return v;
    auto it = file.find(key);
    return it == file.end() ? std::string() : it->second;
}

// "http://127.0.0.1:8080/base" → "127.0.0.1:8080".
std::string hostOfUrl(const std::string& url) {
    auto start = url.find("://");
    start = start == std::string::npos ? 0 : start + 3;
    auto end = url.find('/', start);
    return url.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

std::string fromEnvironment(const char* name) {
    const char* v = std::getenv(name);
    return v && *v ? v : std::string();
}

// The error_code overload makes a path that cannot be examined count as absent instead of
// throwing.
bool exists(const std::string& path) {
    std::error_code ec;
    return std::filesystem::exists(path, ec);
}

// The folder of the running binary, from /proc/self/exe; empty when it cannot be read.
std::filesystem::path programFolder() {
    std::error_code ec;
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::path() : exe.parent_path();
}

}  // namespace

std::string installedShareFolder() {
    // The lambda runs once, at the first call, and later calls reuse its answer.
    static const std::string folder = [] {
        const std::filesystem::path bin = programFolder();
        std::error_code ec;
        // equivalent compares the folders on disk, not their spelling. If the build folder does
        // not exist on this machine, it reports an error and returns false, so the search goes on
        // to the share folder.
        if (bin.empty() || std::filesystem::equivalent(bin, ZENDREL_BUILD_DIR, ec))
            return std::string();
        const std::filesystem::path share = (bin / ZENDREL_SHARE_FROM_BIN).lexically_normal();
        return std::filesystem::is_directory(share, ec) ? share.string() : std::string();
    }();
    return folder;
}

std::string contentFolder() {
    if (std::string env = fromEnvironment("ZENDREL_RES_DIR"); !env.empty()) return env;
    if (std::string share = installedShareFolder(); !share.empty()) return share;
    return eng::contentDirectory();
}

std::string hostClassPath() {
    if (std::string env = fromEnvironment("ZENDREL_HOST_CLASSPATH"); !env.empty()) return env;
    if (std::string share = installedShareFolder(); !share.empty())
        return share + "/zendrel-host.jar";
    return ZENDREL_HOST_CLASSPATH;
}

std::string jvmLibrary() {
    if (std::string env = fromEnvironment("ZENDREL_JVM_LIB"); !env.empty()) return env;
    constexpr const char* kCandidates[] = {ZENDREL_JVM_LIB, ZENDREL_DEBIAN_JVM_LIB};
    for (const char* lib : kCandidates)
        if (exists(lib)) return lib;
    // Neither candidate exists here, so this path serves to name what was looked for.
    return installedShareFolder().empty() ? ZENDREL_JVM_LIB : ZENDREL_DEBIAN_JVM_LIB;
}

gameConfig::Values loadConfig(const std::string& dataDir) {
    auto file = readConfFile(dataDir + "/zendrel.conf");
    gameConfig::Values v;
    v.cipherModulus = pick("ZENDREL_CIPHER_MODULUS", file, "cipher_modulus");
    v.cipherExponent = pick("ZENDREL_CIPHER_EXPONENT", file, "cipher_exponent");
    v.shareHost = pick("ZENDREL_SHARE_HOST", file, "share_host");
    if (v.shareHost.empty()) {
        const char* url = std::getenv("ZENDREL_SERVICE_URL");
        v.shareHost = url && *url ? hostOfUrl(url) : "127.0.0.1:8080";
    }
    return v;
}

}  // namespace desktop
