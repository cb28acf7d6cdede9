// Pictures by file name. The cache reads each picture's size from its file header, so
// layout works with no display; a backend attaches its pixels on first draw.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>

#include "engine/Geometry.h"
#include "engine/Ref.h"

namespace eng {

// Whatever a backend keeps for a texture (its pixels on the GPU or in memory).
class BackendTexture {
  public:
    virtual ~BackendTexture() = default;
};

class Texture : public Ref {
  public:
    Texture(std::string file, std::string fullPath, Size size)
        : file_(std::move(file)), fullPath_(std::move(fullPath)), size_(size) {}
    const std::string& file() const { return file_; }
    const std::string& fullPath() const { return fullPath_; }
    // Pixel size; zero for a missing or unreadable picture.
    Size size() const { return size_; }
    bool valid() const { return size_.width > 0 && size_.height > 0; }
    std::unique_ptr<BackendTexture> backend;

  private:
    std::string file_, fullPath_;
    Size size_;
};

class TextureCache {
  public:
    static TextureCache& shared();
    // The texture of a picture; a missing picture gives an invalid texture and one log line.
    RefPtr<Texture> addImage(const std::string& file);
    // Drops every texture that nothing but the cache holds.
    void removeUnusedTextures();
    void removeAll() { textures_.clear(); }
    std::size_t count() const { return textures_.size(); }
    bool contains(const std::string& file) const { return textures_.count(file) > 0; }

  private:
    std::unordered_map<std::string, RefPtr<Texture>> textures_;
};

// Reads the width and height of a PNG (or JPEG) file without decoding it.
bool readImageSize(const std::string& path, Size& out);

}  // namespace eng
