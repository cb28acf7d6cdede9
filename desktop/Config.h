// The desktop program's configuration: the environment first, then the file zendrel.conf in
// the data directory (key=value lines), then the desktop defaults.
#pragma once

#include <string>

#include "game/core/gameConfig.h"

namespace desktop {

// Reads the configuration for a run whose data directory is dataDir. The environment names
// are ZENDREL_CIPHER_MODULUS, ZENDREL_CIPHER_EXPONENT, ZENDREL_SHARE_HOST (file keys
// cipher_modulus, cipher_exponent, share_host). Without a share host the local web service's
// address is used: the host and port of ZENDREL_SERVICE_URL, else 127.0.0.1:8080.
gameConfig::Values loadConfig(const std::string& dataDir);

// The installed program's own folder, the share folder beside its binary (../share/zendrel),
// which holds the content pack and the host's jar; empty when the program runs from the build
// folder (or no such folder is there), when the build's own paths hold.
std::string installedShareFolder();

// The content pack: ZENDREL_RES_DIR, else the installed pack, else the build's.
std::string contentFolder();
// The desktop host's classes: ZENDREL_HOST_CLASSPATH, else the installed jar, else the build's.
std::string hostClassPath();
// The JVM library: ZENDREL_JVM_LIB, else the build's JDK's, else that of Debian's Java 17
// runtime, the one the package depends on. Without any, the one a message should name.
std::string jvmLibrary();

}  // namespace desktop
