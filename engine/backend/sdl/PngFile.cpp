// An 8-bit RGB PNG: one IDAT of rows filtered with "Sub" (cheap, and it shrinks flat felt a lot)
// compressed by libdeflate at its fastest level, which costs about half of zlib's fastest on a
// screenshot (bench/render_bench.cpp measures the two side by side).
#include "engine/backend/sdl/PngFile.h"

#include <fcntl.h>
#include <libdeflate.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>

namespace eng::sdl {

namespace {

void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<std::uint8_t>(v >> shift));
}

void chunk(std::vector<std::uint8_t>& out, const char type[4], const std::uint8_t* data,
           std::size_t size) {
    put32(out, static_cast<std::uint32_t>(size));
    const std::size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    if (size) out.insert(out.end(), data, data + size);
    put32(out, libdeflate_crc32(0, out.data() + start, size + 4));
}

struct CompressorFree {
    void operator()(libdeflate_compressor* c) const { libdeflate_free_compressor(c); }
};

}  // namespace

bool encodePng(const std::uint8_t* rgb, int width, int height, int pitch,
               std::vector<std::uint8_t>& png) {
    if (width <= 0 || height <= 0) return false;
    const std::size_t row = static_cast<std::size_t>(width) * 3;
    std::vector<std::uint8_t> raw((row + 1) * static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* src =
            rgb + static_cast<std::size_t>(y) * static_cast<std::size_t>(pitch);
        std::uint8_t* dst = raw.data() + static_cast<std::size_t>(y) * (row + 1);
        dst[0] = 1;  // Sub: each byte minus the same channel of the pixel to its left
        // The first pixel has none to its left; the rest is one subtraction a byte.
        for (std::size_t i = 0; i < row && i < 3; ++i) dst[1 + i] = src[i];
        for (std::size_t i = 3; i < row; ++i)
            dst[1 + i] = static_cast<std::uint8_t>(src[i] - src[i - 3]);
    }
    // One compressor per thread, kept: making one costs more than a small picture's deflate.
    thread_local std::unique_ptr<libdeflate_compressor, CompressorFree> compressor(
        libdeflate_alloc_compressor(1));
    if (!compressor) return false;
    std::vector<std::uint8_t> packed(libdeflate_zlib_compress_bound(compressor.get(), raw.size()));
    const std::size_t packedSize = libdeflate_zlib_compress(
        compressor.get(), raw.data(), raw.size(), packed.data(), packed.size());
    if (packedSize == 0) return false;

    static const std::uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    png.assign(signature, signature + 8);
    std::vector<std::uint8_t> header;
    put32(header, static_cast<std::uint32_t>(width));
    put32(header, static_cast<std::uint32_t>(height));
    header.insert(header.end(), {8, 2, 0, 0, 0});  // 8 bits, RGB, deflate, adaptive, no interlace
    chunk(png, "IHDR", header.data(), header.size());
    chunk(png, "IDAT", packed.data(), packedSize);
    chunk(png, "IEND", nullptr, 0);
    return true;
}

namespace {

bool writeAll(int fd, const std::vector<std::uint8_t>& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

bool writePngFile(const std::string& path, const std::uint8_t* rgb, int width, int height,
                  int pitch, std::string& error) {
    if (path.empty() || path.find('\0') != std::string::npos) {
        error = "the file name is empty or holds a NUL byte";
        return false;
    }
    // Only a regular file (or a symlink, which the rename replaces) is ever replaced: never a
    // device or a folder.
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode)) {
        error = "not a regular file";
        return false;
    }
    std::vector<std::uint8_t> png;
    if (!encodePng(rgb, width, height, pitch, png)) {
        error = "the picture could not be encoded";
        return false;
    }
    // A temporary file beside the target, so the rename stays on one file system.
    std::string temp = path + ".XXXXXX";
    int fd = ::mkstemp(temp.data());
    if (fd < 0) {
        error = std::strerror(errno);
        return false;
    }
    const mode_t mask = ::umask(0);
    ::umask(mask);
    bool ok = ::fchmod(fd, 0666 & ~mask) == 0 && writeAll(fd, png);
    int saved = errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        saved = errno;
    }
    if (ok && ::rename(temp.c_str(), path.c_str()) != 0) {
        ok = false;
        saved = errno;
    }
    if (!ok) {
        ::unlink(temp.c_str());
        // A file-size limit (ulimit -f) stops the file as a full disk would.
        if (saved == EFBIG) saved = ENOSPC;
        error = saved ? std::strerror(saved) : "the write failed";
    }
    return ok;
}

}  // namespace eng::sdl
