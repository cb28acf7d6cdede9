/*
 * Hands out one shared texture per picture name, reading only the header bytes that hold the size.
 * addImage() tries the map, resolves the path, probes the size and returns a texture even on
 * failure, so callers test valid(), not null.
 */
#include "engine/Texture.h"

#include <cstdint>
#include <fstream>
#include <vector>

#include "engine/FileUtils.h"
#include "engine/Log.h"

namespace eng {

namespace {
uint32_t be32(const unsigned char* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

bool jpegSize(std::ifstream& in, Size& out) {
    // The caller has already read 24 bytes; go back to just after the two-byte start marker.
    in.seekg(2);
    unsigned char m[4];
    while (in.read(reinterpret_cast<char*>(m), 4)) {
        if (m[0] != 0xFF) return false;
        unsigned len = (unsigned(m[2]) << 8) | m[3];
        // Frame headers carry the size; C4, C8 and CC share their range but are no frame headers.
        if (m[1] >= 0xC0 && m[1] <= 0xCF && m[1] != 0xC4 && m[1] != 0xC8 && m[1] != 0xCC) {
            unsigned char f[5];
            if (!in.read(reinterpret_cast<char*>(f), 5)) return false;
            // Height is stored before width: 08 01 E0 02 80 gives 640 x 480.
            out = Size(float((unsigned(f[3]) << 8) | f[4]), float((unsigned(f[1]) << 8) | f[2]));
            return true;
        }
        // The length counts its own two bytes, already read; a smaller one would wrap in the
        // subtraction.
        if (len < 2) return false;
        in.seekg(len - 2, std::ios::cur);
    }
    return false;
}
}  // namespace

bool readImageSize(const std::string& path, Size& out) {
    std::ifstream in(path, std::ios::binary);
    unsigned char h[24];
    if (!in.read(reinterpret_cast<char*>(h), sizeof h)) return false;
    static const unsigned char png[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (std::equal(png, png + 8, h) && h[12] == 'I' && h[13] == 'H' && h[14] == 'D' &&
        h[15] == 'R') {
        uint32_t w = be32(h + 16), hh = be32(h + 20);
        if (w == 0 || hh == 0 || w > 16384 || hh > 16384) return false;
        out = Size(float(w), float(hh));
        return true;
    }
    if (h[0] == 0xFF && h[1] == 0xD8) return jpegSize(in, out);
    return false;
}

TextureCache& TextureCache::shared() {
    static TextureCache* c = new TextureCache;
    return *c;
}

RefPtr<Texture> TextureCache::addImage(const std::string& file) {
    // The key is the name as given, not the resolved path.
    if (auto it = textures_.find(file); it != textures_.end()) return it->second;
    std::string full = FileUtils::shared().fullPathForFilename(file);
    Size size;
    if (full.empty()) {
        log("texture: picture not found: %s", file.c_str());
    } else if (!readImageSize(full, size)) {
        log("texture: unreadable picture: %s", full.c_str());
    }
    auto tex = make<Texture>(file, full, size);
    // Missing pictures are not kept: the file may appear later (host downloads).
    if (tex->valid()) textures_[file] = tex;
    return tex;
}

void TextureCache::removeUnusedTextures() {
    // A count of one is the map's own reference.
    std::erase_if(textures_, [](const auto& kv) { return kv.second->referenceCount() == 1; });
}

}  // namespace eng
