// SDL_image, SDL_ttf and SDL_mixer, opened at their first use rather than at the program's
// start: with their codecs they bring some thirty libraries that a first frame drawn from
// loading forms, with no text and no sound, never calls. Each is a table of the functions this
// backend calls, filled from the library once; nullptr when the library or one of its functions
// is missing, which is logged once with the library's name and the loader's reason.
#pragma once

#include <SDL2/SDL_image.h>
#include <SDL2/SDL_mixer.h>
#include <SDL2/SDL_ttf.h>

namespace eng::sdl {

#define ZENDREL_IMAGE_FUNCTIONS(X) X(IMG_Init) X(IMG_Load)

#define ZENDREL_TTF_FUNCTIONS(X)                                                     \
    X(TTF_Init)                                                                      \
    X(TTF_Quit) X(TTF_OpenFont) X(TTF_CloseFont) X(TTF_FontLineSkip) X(TTF_SizeUTF8) \
        X(TTF_RenderUTF8_Blended)

#define ZENDREL_MIXER_FUNCTIONS(X)                                                              \
    X(Mix_Init)                                                                                 \
    X(Mix_Quit) X(Mix_OpenAudio) X(Mix_CloseAudio) X(Mix_AllocateChannels) X(Mix_LoadMUS)       \
        X(Mix_FreeMusic) X(Mix_PlayMusic) X(Mix_HaltMusic) X(Mix_PauseMusic) X(Mix_ResumeMusic) \
            X(Mix_PlayingMusic) X(Mix_VolumeMusic) X(Mix_LoadWAV) X(Mix_FreeChunk)              \
                X(Mix_PlayChannel) X(Mix_HaltChannel) X(Mix_Playing) X(Mix_Pause) X(Mix_Resume) \
                    X(Mix_Volume) X(Mix_SetPanning)

#define ZENDREL_LIBRARY_MEMBER(name) decltype(&::name) name = nullptr;

struct ImageLibrary {
    ZENDREL_IMAGE_FUNCTIONS(ZENDREL_LIBRARY_MEMBER)
};
struct TtfLibrary {
    ZENDREL_TTF_FUNCTIONS(ZENDREL_LIBRARY_MEMBER)
};
struct MixerLibrary {
    ZENDREL_MIXER_FUNCTIONS(ZENDREL_LIBRARY_MEMBER)
};

#undef ZENDREL_LIBRARY_MEMBER

// Safe from any thread; the first call opens the library, which then stays open.
const ImageLibrary* imageLibrary();
const TtfLibrary* ttfLibrary();
const MixerLibrary* mixerLibrary();

}  // namespace eng::sdl
