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

}  // namespace desktop
