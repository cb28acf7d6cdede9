// Runs a fuzz target without libFuzzer: every file named on the command line once, then a
// bounded number of deterministic mutations of them (--runs N, --seed S). The input that
// faults is saved as crash-<hash> (or under --artifact-prefix P), as libFuzzer does. The
// targets use the libFuzzer entry point, so they also link with -fsanitize=fuzzer unchanged.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

// Called by the sanitizers before they end the process; absent without them.
extern "C" void __sanitizer_set_death_callback(void (*callback)()) __attribute__((weak));

namespace {

// The input being run, for the fault handlers.
const std::string* gCurrent = nullptr;
char gPrefix[4096] = "crash-";

// Writes the current input as PREFIX<hash>; only async-signal-safe calls.
void saveCurrentInput() {
    static volatile sig_atomic_t saved = 0;
    if (!gCurrent || saved) return;
    saved = 1;
    uint64_t h = 1469598103934665603ull;
    for (char c : *gCurrent) h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    char path[sizeof gPrefix + 17];
    size_t n = 0;
    for (; gPrefix[n]; ++n) path[n] = gPrefix[n];
    for (int shift = 60; shift >= 0; shift -= 4) path[n++] = "0123456789abcdef"[(h >> shift) & 15];
    path[n] = '\0';
    int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return;
    const char* p = gCurrent->data();
    size_t left = gCurrent->size();
    while (left > 0) {
        ssize_t w = write(fd, p, left);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) break;
        p += w;
        left -= static_cast<size_t>(w);
    }
    close(fd);
    const char msg[] = "fuzz: the faulting input was saved as ";
    (void)!write(2, msg, sizeof msg - 1);
    (void)!write(2, path, n);
    (void)!write(2, "\n", 1);
}

void onFault(int sig) {
    saveCurrentInput();
    signal(sig, SIG_DFL);
    raise(sig);
}

void installFaultHandlers() {
    if (__sanitizer_set_death_callback) __sanitizer_set_death_callback(saveCurrentInput);
    for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP}) signal(sig, onFault);
}

void runOne(const std::string& input) {
    gCurrent = &input;
    LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(input.data()), input.size());
    gCurrent = nullptr;
}

// A whole decimal number, or false.
bool parseCount(const char* text, uint64_t& out) {
    if (!*text || *text == '-' || *text == '+' || *text == ' ') return false;
    errno = 0;
    char* end = nullptr;
    out = std::strtoull(text, &end, 10);
    return errno == 0 && *end == '\0';
}

// Spreads a seed over all 64 bits; distinct seeds give distinct, non-zero states.
uint64_t mixSeed(uint64_t seed) {
    uint64_t z = seed + 0x9E3779B97F4A7C15ull;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    return z ? z : 0x9E3779B97F4A7C15ull;
}

struct Rng {
    uint64_t s;
    uint64_t next() {
        s ^= s << 13;
        s ^= s >> 7;
        s ^= s << 17;
        return s;
    }
    size_t below(size_t n) { return n ? static_cast<size_t>(next() % n) : 0; }
};

// Characters that matter to the formats under test.
const char kInteresting[] = "{}[]\",:=\\ \n\t0123456789-+.eE#\x00\xff\xc3\xa9\xf0\x9f\x82\xa1";

std::string mutate(std::string s, const std::vector<std::string>& corpus, Rng& rng) {
    int edits = 1 + static_cast<int>(rng.below(8));
    for (int i = 0; i < edits; ++i) {
        switch (rng.below(7)) {
            case 0:  // flip a bit
                if (!s.empty()) s[rng.below(s.size())] ^= static_cast<char>(1u << rng.below(8));
                break;
            case 1:  // insert an interesting byte
                s.insert(s.begin() + static_cast<long>(rng.below(s.size() + 1)),
                         kInteresting[rng.below(sizeof kInteresting - 1)]);
                break;
            case 2:  // delete a run
                if (!s.empty()) {
                    size_t at = rng.below(s.size());
                    s.erase(at, 1 + rng.below(std::min<size_t>(16, s.size() - at)));
                }
                break;
            case 3: {  // repeat a run many times (deep nesting, long texts)
                if (s.empty()) break;
                size_t at = rng.below(s.size()),
                       len = 1 + rng.below(std::min<size_t>(8, s.size() - at));
                std::string run = s.substr(at, len), rep;
                for (size_t k = 0, n = 1 + rng.below(2000); k < n; ++k) rep += run;
                s.insert(at, rep);
                break;
            }
            case 4: {  // splice in part of another input
                const std::string& o = corpus[rng.below(corpus.size())];
                if (o.empty()) break;
                size_t at = rng.below(o.size());
                s.insert(rng.below(s.size() + 1), o.substr(at, 1 + rng.below(o.size() - at)));
                break;
            }
            case 5:  // cut the end
                if (!s.empty()) s.resize(rng.below(s.size()));
                break;
            default:  // overwrite a byte with anything
                if (!s.empty()) s[rng.below(s.size())] = static_cast<char>(rng.next());
                break;
        }
        if (s.size() > (1u << 20)) s.resize(1u << 20);
    }
    return s;
}

}  // namespace

int main(int argc, char** argv) {
    uint64_t runs = 0;
    uint64_t seed = 1;
    std::vector<std::string> corpus;
    for (int i = 1; i < argc; ++i) {
        bool isRuns = !std::strcmp(argv[i], "--runs"), isSeed = !std::strcmp(argv[i], "--seed");
        if (isRuns || isSeed) {
            if (i + 1 >= argc || !parseCount(argv[i + 1], isRuns ? runs : seed)) {
                std::fprintf(stderr, "fuzz: %s needs a whole number\n", argv[i]);
                return 2;
            }
            ++i;
        } else if (!std::strcmp(argv[i], "--artifact-prefix")) {
            if (i + 1 >= argc || std::strlen(argv[i + 1]) >= sizeof gPrefix) {
                std::fprintf(stderr, "fuzz: --artifact-prefix needs a path\n");
                return 2;
            }
            std::strcpy(gPrefix, argv[++i]);
        } else {
            std::filesystem::path p(argv[i]);
            std::vector<std::filesystem::path> files;
            if (std::filesystem::is_directory(p)) {
                for (const auto& e : std::filesystem::directory_iterator(p))
                    files.push_back(e.path());
            } else {
                files.push_back(p);
            }
            for (const auto& f : files) {
                std::ifstream in(f, std::ios::binary);
                corpus.emplace_back(std::istreambuf_iterator<char>(in),
                                    std::istreambuf_iterator<char>());
            }
        }
    }
    if (corpus.empty()) corpus.emplace_back();
    installFaultHandlers();
    for (const auto& c : corpus) runOne(c);
    Rng rng{mixSeed(seed)};
    for (uint64_t i = 0; i < runs; ++i)
        runOne(mutate(corpus[rng.below(corpus.size())], corpus, rng));
    std::printf("fuzz: %zu corpus inputs and %llu mutations ran without a fault\n", corpus.size(),
                static_cast<unsigned long long>(runs));
    return 0;
}
