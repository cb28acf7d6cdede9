// The automation interface reads whatever a script or a person types: selectors and command
// lines must give an answer, never a crash.
#include <cstddef>
#include <cstdint>
#include <string>

#include "desktop/Automation.h"
#include "desktop/AutomationCommands.h"
#include "desktop/DemoScene.h"
#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/Utf8.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = [] {
        eng::setLogQuiet(true);
        eng::Director::shared().runWithScene(desktop::createDemoScene());
        return true;
    }();
    (void)ready;
    static desktop::Automation automation{nullptr, desktop::builtinCommands()};
    std::string line(reinterpret_cast<const char*>(data), size);
    desktop::Selector sel = desktop::Selector::parse(line);
    if (sel.error.empty()) (void)desktop::findNodes(eng::Director::shared().getRunningScene(), sel);
    (void)eng::sanitizeUtf8(line);
    // Commands that only read: a fuzzer must not step hours of frames or write files.
    for (const char* cmd : {"find ", "dump ", "tap ", "touch ", "random "})
        (void)automation.handle(cmd + line.substr(0, line.find('\n')));
    // What "random" queued would pile up over millions of runs and slow every later one.
    if (eng::QueuedRandom* q = eng::queuedRandom()) q->clear();
    return 0;
}
