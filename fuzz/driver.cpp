// Runs a fuzz target without libFuzzer: every file named on the command line once, then a
// bounded number of deterministic mutations of them (--runs N, --seed S). The targets use
// the libFuzzer entry point, so they also link with -fsanitize=fuzzer unchanged.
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

namespace {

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
    long runs = 0;
    uint64_t seed = 1;
    std::vector<std::string> corpus;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--runs") && i + 1 < argc) {
            runs = std::atol(argv[++i]);
        } else if (!std::strcmp(argv[i], "--seed") && i + 1 < argc) {
            seed = std::strtoull(argv[++i], nullptr, 10) | 1;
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
    for (const auto& c : corpus)
        LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(c.data()), c.size());
    Rng rng{seed * 0x9E3779B97F4A7C15ull};
    for (long i = 0; i < runs; ++i) {
        std::string input = mutate(corpus[rng.below(corpus.size())], corpus, rng);
        LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(input.data()), input.size());
    }
    std::printf("fuzz: %zu corpus inputs and %ld mutations ran without a fault\n", corpus.size(),
                runs);
    return 0;
}
