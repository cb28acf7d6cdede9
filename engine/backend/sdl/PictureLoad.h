// A picture's pixels, decoded off the main thread when asked ahead. The content pack keeps beside
// each PNG its loading form (NAME.pix: the ARGB8888 pixels deflated, made at build from the
// PNG), which inflates several times faster than the PNG decodes; a picture without one, or
// whose PNG no longer matches it, is decoded from the PNG.
#pragma once

#include <SDL2/SDL.h>

#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/backend/sdl/FrameRecord.h"

namespace eng::sdl {

// A surface made on pixels of our own (SDL_PREALLOC) carries them in its userdata.
struct SurfaceFree {
    void operator()(SDL_Surface* s) const {
        void* own = s && (s->flags & SDL_PREALLOC) ? s->userdata : nullptr;
        SDL_FreeSurface(s);
        std::free(own);
    }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceFree>;

struct DecodedPicture {
    SurfacePtr pixels;  // ARGB8888; nullptr when the picture could not be read (see error)
    bool opaque = false;
    std::shared_ptr<const AlphaMask> mask;  // kept when asked for and not opaque
    bool fromLoadingForm = false;
    std::string error;
};

// Any thread may call it.
DecodedPicture decodePicture(const std::string& path, bool keepAlpha);

// The alpha of every pixel of an ARGB8888 surface.
std::shared_ptr<const AlphaMask> alphaOf(const SDL_Surface* s);

// The loading form's file for a picture: NAME.png gives NAME.pix; empty for any other name.
std::string loadingFormPath(const std::string& picturePath);

// Decodes pictures on a few threads of its own, started at the first picture asked for.
class PictureDecoder {
  public:
    explicit PictureDecoder(bool keepAlpha) : keepAlpha_(keepAlpha) {}
    ~PictureDecoder();
    PictureDecoder(const PictureDecoder&) = delete;
    PictureDecoder& operator=(const PictureDecoder&) = delete;

    // False when the path was already asked for and not yet taken. Quiet: its failure was
    // reported already, so the picture taken carries no error.
    bool ask(const std::string& path, bool quiet = false);
    bool asked(const std::string& path) const;
    std::size_t pending() const;
    // The decoded picture, waiting for it if need be; nullopt-like (no pixels, empty error)
    // when it was never asked for.
    DecodedPicture take(const std::string& path);
    // Forgets every picture asked for; one being decoded is let go when done.
    void dropAll();

  private:
    struct Job {
        bool done = false;
        bool quiet = false;
        DecodedPicture picture;
    };
    void work();

    bool keepAlpha_;
    mutable std::mutex mutex_;
    std::condition_variable wake_, finished_;
    std::deque<std::pair<std::string, std::shared_ptr<Job>>> queue_;
    std::map<std::string, std::shared_ptr<Job>> jobs_;
    bool stop_ = false;
    std::vector<std::jthread> threads_;
};

}  // namespace eng::sdl
