// One implementation of an interface that a higher layer installs for a lower one: the lower
// layer owns the interface and calls through it, the higher layer fills it once at start, and
// a test may install stand-ins. Calling before anything is installed is a fault of the start:
// it stops the program with the interface's name rather than do nothing.
#pragma once

#include <memory>
#include <utility>

namespace eng {

[[noreturn]] void notInstalled(const char* what);

// Interface names itself with `static constexpr const char* kInstalledName`.
template <class Interface>
class Installed {
  public:
    static void install(std::unique_ptr<Interface> implementation) {
        slot() = std::move(implementation);
    }
    static bool present() { return slot() != nullptr; }
    static Interface& get() {
        if (!slot()) notInstalled(Interface::kInstalledName);
        return *slot();
    }
    // Back to nothing installed, as a new process starts.
    static void reset() { slot().reset(); }

  private:
    static std::unique_ptr<Interface>& slot() {
        static std::unique_ptr<Interface> installed;
        return installed;
    }
};

}  // namespace eng
