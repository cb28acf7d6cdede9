// Draws the scene graph through an SDL_Renderer: design units stretched onto the output
// pixels (exact fit, y flipped), pictures and fills as triangle geometry, TTF labels from
// cached white text textures tinted per draw, and nested clip rectangles. Main thread only.
#pragma once

#include <SDL2/SDL.h>

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/Renderer.h"
#include "engine/backend/sdl/FrameRecord.h"
#include "engine/backend/sdl/PictureLoad.h"
#include "engine/backend/sdl/SdlText.h"
#include "engine/backend/sdl/WindowFit.h"

namespace eng::sdl {

class TextureSlot;

class SdlRenderer : public Renderer {
  public:
    // Neither the SDL renderer nor the fonts are owned; both must outlive this object.
    // Textures it attaches to eng::Texture objects die with the SDL renderer. keepAlpha keeps
    // each picture's and text's alpha for recorded frames.
    SdlRenderer(SDL_Renderer* renderer, FontLibrary& fonts, bool smooth, bool keepAlpha = true);
    ~SdlRenderer() override;
    SdlRenderer(const SdlRenderer&) = delete;
    SdlRenderer& operator=(const SdlRenderer&) = delete;

    // Takes the output size and the design size, clears to black.
    void beginFrame();
    // Off (the default): exact fit, each axis stretched onto the whole output. On: the design
    // area keeps its shape, centred, with black bars where the output's shape differs.
    void setLetterbox(bool on) { letterbox_ = on; }
    // Where the design area is drawn in the output, in pixels.
    PixelRect area() const { return area_; }
    // Closes any clip left open, drops text textures that went unused for a while and the
    // pictures preloaded for this frame that it did not draw.
    void endFrame();
    // Starts decoding the picture at fullPath on a thread of its own, so that the first draw
    // of a texture with exactly that full path takes it (waiting for it if need be) instead of
    // decoding it then; a texture the search paths resolve elsewhere does not. Work done while
    // the program waits (the host's start) or makes its first scene.
    void preload(const std::string& fullPath);
    std::size_t preloadsHeld() const;

    void drawTexture(Texture& tex, const Rect& src, const Rect& dst, const Affine& world,
                     Color4B tint) override;
    void drawNineSlice(Texture& tex, const float sx[4], const float sy[4], const float dx[4],
                       const float yTop[4], const Affine& world, Color4B tint) override;
    void fillRect(const Rect& dst, const Affine& world, Color4B color) override;
    void drawLabel(const TextDraw& text, const Affine& world) override;
    void pushClip(const Rect& designRect) override;
    void popClip() override;
    void enterNode(const Node& node, float opacity) override;
    void leaveNode(const Node& node) override;

    // On: frames from the next beginFrame on are recorded quad by quad (lastFrame), so a tool
    // can ask what the player sees. Off by default: play does not pay for it.
    void setRecording(bool on) { recording_ = on; }
    // The last frame drawn while recording.
    const FrameRecord& lastFrame() const { return record_; }

    // Design units to output pixels (top-left origin).
    const Affine& view() const { return view_; }
    int outputWidth() const { return outW_; }
    int outputHeight() const { return outH_; }

    struct Stats {
        unsigned long textRenders = 0;    // text textures built
        unsigned long textureLoads = 0;   // pictures decoded and uploaded
        unsigned long quads = 0;          // geometry submitted
        unsigned long preloadsTaken = 0;  // pictures a draw took from the preloaded ones
    };
    const Stats& stats() const { return stats_; }
    std::size_t cachedTexts() const { return texts_.size(); }

  private:
    bool letterbox_ = false;
    PixelRect area_;
    struct TextEntry {
        SDL_Texture* texture = nullptr;
        int width = 0, height = 0;
        unsigned long lastFrame = 0;
        std::shared_ptr<const AlphaMask> mask;
    };
    SDL_Texture* textureOf(Texture& tex, bool faded);
    void load(const std::string& path, TextureSlot& slot);
    void upload(const std::string& path, DecodedPicture picture, TextureSlot& slot);
    TextEntry* textFor(const TextDraw& text);
    void quad(SDL_Texture* texture, const float uv[4], const Rect& dst, const Affine& world,
              Color4B color, std::shared_ptr<const AlphaMask> mask = nullptr);
    // As quad, with m carrying the local rectangle to output pixels.
    void quadAt(SDL_Texture* texture, const float uv[4], const Rect& dst, const Affine& m,
                Color4B color, std::shared_ptr<const AlphaMask> mask);
    ClipBox currentClip() const;
    // A recorded text's backdrop: the output's pixels in box before the text draws.
    std::vector<std::uint32_t> pixelsOf(const ClipBox& box);
    SDL_Rect toPixels(const Rect& design) const;
    void applyClip();

    SDL_Renderer* renderer_;
    FontLibrary& fonts_;
    bool smooth_;
    bool keepAlpha_;  // each picture's and text's alpha kept for recorded frames
    unsigned serial_;
    std::shared_ptr<int> life_;  // texture slots hold it weakly to know the renderer lives
    // Pictures decoded ahead of their first draw, by full path.
    PictureDecoder decoder_;
    Affine view_;
    int outW_ = 0, outH_ = 0;
    float rasterScale_ = 1;  // text is rasterised this many pixels per design unit
    std::vector<SDL_Rect> clips_;
    bool clippedOut_ = false;
    std::unordered_map<std::string, TextEntry> texts_;
    unsigned long frame_ = 0;
    bool reportedUnbalanced_ = false;
    Stats stats_;
    bool recording_ = false;
    FrameRecord record_;
};

}  // namespace eng::sdl
