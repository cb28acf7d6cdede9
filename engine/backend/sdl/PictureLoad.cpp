#include "engine/backend/sdl/PictureLoad.h"

#include <fcntl.h>
#include <libdeflate.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "engine/backend/sdl/SdlLibraries.h"

namespace eng::sdl {

namespace {

// The loading form: a header of little-endian words, the byte size of each band's zlib stream,
// then the streams. A band is a run of rows deflated on its own, so a large picture inflates on
// several threads at once.
constexpr char kMagic[4] = {'Z', 'P', 'I', 'X'};
constexpr std::uint32_t kVersion = 2;
enum HeaderWord { Magic, Version, Width, Height, Flags, PngBytes, PngCrc, BandRows, kWords };
constexpr std::size_t kHeaderBytes = 4 * kWords;
constexpr std::uint32_t kOpaque = 1;
constexpr int kMaxBandThreads = 4;

// A file mapped read-only: the loading form and its PNG are read where the page cache holds
// them, with no copy and no zeroed buffer to fault in first.
class MappedFile {
  public:
    explicit MappedFile(const std::string& path) {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return;
        struct stat st {};
        if (::fstat(fd, &st) == 0 && st.st_size > 0) {
            void* p = ::mmap(nullptr, static_cast<std::size_t>(st.st_size), PROT_READ,
                             MAP_PRIVATE | MAP_POPULATE, fd, 0);
            if (p != MAP_FAILED) {
                data_ = static_cast<const unsigned char*>(p);
                size_ = static_cast<std::size_t>(st.st_size);
            }
        }
        ::close(fd);
    }
    ~MappedFile() {
        if (data_) ::munmap(const_cast<unsigned char*>(data_), size_);
    }
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    const unsigned char* data() const { return data_; }
    std::size_t size() const { return size_; }  // 0 when the file is missing or empty

  private:
    const unsigned char* data_ = nullptr;
    std::size_t size_ = 0;
};

std::uint32_t word(const unsigned char* p, int i) {
    std::uint32_t w;
    std::memcpy(&w, p + 4 * i, 4);
    return SDL_SwapLE32(w);
}

bool allOpaque(const SDL_Surface* s) {
    for (int y = 0; y < s->h; ++y) {
        const auto* row =
            reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch);
        for (int x = 0; x < s->w; ++x)
            if ((row[x] & 0xFF000000u) != 0xFF000000u) return false;
    }
    return true;
}

// Inflates every band into its rows of the surface, on up to kMaxBandThreads threads.
bool inflateBands(const unsigned char* streams, const std::vector<std::size_t>& offsets,
                  std::uint32_t bandRows, SDL_Surface* s) {
    const int bands = static_cast<int>(offsets.size()) - 1;
    std::atomic<int> next{0};
    std::atomic<bool> ok{true};
    auto run = [&] {
        libdeflate_decompressor* d = libdeflate_alloc_decompressor();
        if (!d) {
            ok = false;
            return;
        }
        for (int b; ok && (b = next++) < bands;) {
            const int first = b * static_cast<int>(bandRows);
            const int rows = std::min(static_cast<int>(bandRows), s->h - first);
            const std::size_t want =
                static_cast<std::size_t>(rows) * static_cast<std::size_t>(s->pitch);
            std::size_t got = 0;
            const auto bi = static_cast<std::size_t>(b);
            if (libdeflate_zlib_decompress(d, streams + offsets[bi], offsets[bi + 1] - offsets[bi],
                                           static_cast<Uint8*>(s->pixels) + first * s->pitch, want,
                                           &got) != LIBDEFLATE_SUCCESS ||
                got != want)
                ok = false;
        }
        libdeflate_free_decompressor(d);
    };
    {
        std::vector<std::jthread> helpers;
        for (int t = 1; t < std::min(bands, kMaxBandThreads); ++t) helpers.emplace_back(run);
        run();
    }
    return ok;
}

// A surface whose pixels are left as malloc gives them: the bands' threads write every byte,
// each faulting in the pages of its own rows, where SDL would first zero them all on this one.
SurfacePtr unclearedSurface(int w, int h) {
    void* pixels = std::malloc(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
    if (!pixels) return nullptr;
    SDL_Surface* s =
        SDL_CreateRGBSurfaceWithFormatFrom(pixels, w, h, 32, w * 4, SDL_PIXELFORMAT_ARGB8888);
    if (!s) {
        std::free(pixels);
        return nullptr;
    }
    s->userdata = pixels;  // freed with the surface (SurfaceFree)
    return SurfacePtr(s);
}

// The pixels from the loading form, when there is one made from this very PNG.
SurfacePtr fromLoadingForm(const std::string& path, bool& opaque) {
    const std::string formPath = loadingFormPath(path);
    if (formPath.empty()) return nullptr;
    const MappedFile form(formPath);
    if (form.size() < kHeaderBytes) return nullptr;
    const unsigned char* h = form.data();
    if (std::memcmp(h, kMagic, 4) != 0 || word(h, Version) != kVersion) return nullptr;
    const std::uint32_t w = word(h, Width), ht = word(h, Height), bandRows = word(h, BandRows);
    if (w == 0 || ht == 0 || w > 16384 || ht > 16384 || bandRows == 0) return nullptr;
    const std::size_t bands = (ht + bandRows - 1) / bandRows;
    const std::size_t tableEnd = kHeaderBytes + 4 * bands;
    if (form.size() < tableEnd) return nullptr;
    std::vector<std::size_t> offsets{0};
    for (std::size_t b = 0; b < bands; ++b)
        offsets.push_back(offsets.back() + word(h + kHeaderBytes, static_cast<int>(b)));
    if (offsets.back() != form.size() - tableEnd) return nullptr;
    // A PNG changed since the form was made (another pack's, a newer build's) is what counts.
    const MappedFile png(path);
    if (png.size() == 0 || png.size() != word(h, PngBytes) ||
        libdeflate_crc32(0, png.data(), png.size()) != word(h, PngCrc))
        return nullptr;
    SurfacePtr s = unclearedSurface(static_cast<int>(w), static_cast<int>(ht));
    if (!s) return nullptr;
    if (!inflateBands(form.data() + tableEnd, offsets, bandRows, s.get())) return nullptr;
    opaque = (word(h, Flags) & kOpaque) != 0;
    return s;
}

int decodeThreads() {
    cpu_set_t set;
    CPU_ZERO(&set);
    const int cores = sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 1;
    return std::clamp(cores, 1, 4);
}

}  // namespace

std::shared_ptr<const AlphaMask> alphaOf(const SDL_Surface* s) {
    auto mask = std::make_shared<AlphaMask>();
    mask->width = s->w;
    mask->height = s->h;
    mask->alpha.resize(static_cast<std::size_t>(s->w) * static_cast<std::size_t>(s->h));
    for (int y = 0; y < s->h; ++y) {
        const auto* row =
            reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch);
        for (int x = 0; x < s->w; ++x)
            mask->alpha[static_cast<std::size_t>(y * s->w + x)] =
                static_cast<std::uint8_t>(row[x] >> 24);
    }
    return mask;
}

std::string loadingFormPath(const std::string& picturePath) {
    constexpr std::string_view kPng = ".png";
    if (picturePath.size() <= kPng.size() ||
        picturePath.compare(picturePath.size() - kPng.size(), kPng.size(), kPng) != 0)
        return {};
    return picturePath.substr(0, picturePath.size() - kPng.size()) + ".pix";
}

DecodedPicture decodePicture(const std::string& path, bool keepAlpha) {
    DecodedPicture out;
    out.pixels = fromLoadingForm(path, out.opaque);
    out.fromLoadingForm = out.pixels != nullptr;
    if (!out.pixels) {
        const ImageLibrary* image = imageLibrary();
        if (!image) {
            out.error = "cannot decode " + path + ": SDL_image cannot be opened";
            return out;
        }
        SurfacePtr raw(image->IMG_Load(path.c_str()));
        if (!raw) {
            out.error = std::string("cannot decode ") + path + ": " + IMG_GetError();
            return out;
        }
        // One format for every picture: the software renderer's fast blits need its own.
        out.pixels.reset(SDL_ConvertSurfaceFormat(raw.get(), SDL_PIXELFORMAT_ARGB8888, 0));
        if (!out.pixels) {
            out.error = std::string("cannot convert ") + path + ": " + SDL_GetError();
            return out;
        }
        out.opaque = allOpaque(out.pixels.get());
    }
    if (!out.opaque && keepAlpha) out.mask = alphaOf(out.pixels.get());
    return out;
}

PictureDecoder::~PictureDecoder() {
    {
        const std::lock_guard lock(mutex_);
        stop_ = true;
        queue_.clear();
    }
    wake_.notify_all();
}

bool PictureDecoder::ask(const std::string& path, bool quiet) {
    {
        const std::lock_guard lock(mutex_);
        if (jobs_.count(path)) return false;
        auto job = std::make_shared<Job>();
        job->quiet = quiet;
        jobs_.emplace(path, job);
        queue_.emplace_back(path, job);
        if (threads_.size() < static_cast<std::size_t>(decodeThreads()))
            threads_.emplace_back([this] { work(); });
    }
    wake_.notify_one();
    return true;
}

bool PictureDecoder::asked(const std::string& path) const {
    const std::lock_guard lock(mutex_);
    return jobs_.count(path) > 0;
}

std::size_t PictureDecoder::pending() const {
    const std::lock_guard lock(mutex_);
    return jobs_.size();
}

DecodedPicture PictureDecoder::take(const std::string& path) {
    std::unique_lock lock(mutex_);
    auto it = jobs_.find(path);
    if (it == jobs_.end()) return {};
    std::shared_ptr<Job> job = it->second;
    jobs_.erase(it);
    // Not started yet: decoded here rather than waited for.
    auto queued = std::find_if(queue_.begin(), queue_.end(),
                               [&](const auto& entry) { return entry.second == job; });
    if (queued != queue_.end()) {
        queue_.erase(queued);
        lock.unlock();
        DecodedPicture picture = decodePicture(path, keepAlpha_);
        if (job->quiet) picture.error.clear();
        return picture;
    }
    finished_.wait(lock, [&] { return job->done; });
    return std::move(job->picture);
}

void PictureDecoder::dropAll() {
    const std::lock_guard lock(mutex_);
    queue_.clear();
    jobs_.clear();
}

void PictureDecoder::work() {
    // SDL keeps per-thread data (its error text) for threads it did not start until told.
    struct Cleanup {
        ~Cleanup() { SDL_TLSCleanup(); }
    } cleanup;
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stop_ || !queue_.empty(); });
        if (stop_) return;
        auto [path, job] = std::move(queue_.front());
        queue_.pop_front();
        lock.unlock();
        DecodedPicture picture = decodePicture(path, keepAlpha_);
        if (job->quiet) picture.error.clear();
        lock.lock();
        job->picture = std::move(picture);
        job->done = true;
        finished_.notify_all();
    }
}

}  // namespace eng::sdl
