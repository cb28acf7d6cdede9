#include "engine/backend/sdl/SdlLibraries.h"

#include <dlfcn.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/Log.h"

namespace eng::sdl {

namespace {

struct Slot {
    const char* name;
    void* pointer;  // the address of the table's function pointer
};

// Fills every slot from the library, or none: a library without one of the functions is as
// good as missing. The handle is kept: the functions are called until the program ends.
bool open(const char* soname, const char* what, const std::vector<Slot>& slots) {
    void* lib = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
    if (!lib) {
        const char* why = dlerror();
        log("sdl: cannot open %s (%s): %s", what, soname, why ? why : "unknown error");
        return false;
    }
    for (const Slot& slot : slots) {
        void* symbol = dlsym(lib, slot.name);
        if (!symbol) {
            log("sdl: %s (%s) has no %s", what, soname, slot.name);
            return false;
        }
        std::memcpy(slot.pointer, &symbol, sizeof symbol);
    }
    return true;
}

#define ZENDREL_LIBRARY_SLOT(name) Slot{#name, &table.name},

}  // namespace

const ImageLibrary* imageLibrary() {
    static const ImageLibrary* opened = [] {
        static ImageLibrary table;
        if (!open(ZENDREL_IMAGE_LIBRARY, "SDL_image",
                  {ZENDREL_IMAGE_FUNCTIONS(ZENDREL_LIBRARY_SLOT)}))
            return static_cast<const ImageLibrary*>(nullptr);
        // Once, here: the decoders may run on several threads at once.
        table.IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
        return static_cast<const ImageLibrary*>(&table);
    }();
    return opened;
}

const TtfLibrary* ttfLibrary() {
    static const TtfLibrary* opened = [] {
        static TtfLibrary table;
        bool ok =
            open(ZENDREL_TTF_LIBRARY, "SDL_ttf", {ZENDREL_TTF_FUNCTIONS(ZENDREL_LIBRARY_SLOT)});
        return ok ? &table : nullptr;
    }();
    return opened;
}

const MixerLibrary* mixerLibrary() {
    static const MixerLibrary* opened = [] {
        static MixerLibrary table;
        bool ok = open(ZENDREL_MIXER_LIBRARY, "SDL_mixer",
                       {ZENDREL_MIXER_FUNCTIONS(ZENDREL_LIBRARY_SLOT)});
        return ok ? &table : nullptr;
    }();
    return opened;
}

}  // namespace eng::sdl
