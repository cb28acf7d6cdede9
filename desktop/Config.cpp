// Configuration from the environment and the data directory's zendrel.conf.
#include "desktop/Config.h"

#include <cstdlib>
#include <fstream>
#include <map>

namespace desktop {

namespace {

std::map<std::string, std::string> readConfFile(const std::string& path) {
    std::map<std::string, std::string> out;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        auto eq = line.find('=');
        if (eq == std::string::npos) continue;
        out[line.substr(0, eq)] = line.substr(eq + 1);
    }
    return out;
}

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

}  // namespace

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
