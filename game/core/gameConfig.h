// Settings the game takes from its configuration rather than from the player's store: the
// field cipher's key pair and the share host of the referral link. They are never built into
// the code; the program that embeds the game fills them at start. Main thread only.
#pragma once

#include <string>

namespace gameConfig {

struct Values {
    // The field cipher's two key texts (88-character Base64 each); empty when not configured.
    std::string cipherModulus;
    std::string cipherExponent;
    // Host name (and port) of the referral link, without a scheme.
    std::string shareHost;
};

// The values in force; the embedding program sets them before the first screen runs.
Values& current();

}  // namespace gameConfig
