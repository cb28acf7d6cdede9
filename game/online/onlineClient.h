// The online client without a screen: what the service's replies change in the game state,
// shared by the screens and the background worker that receive them.
#pragma once

struct webReply;

namespace onlineClient {

// A "devkey" reply: when it succeeded, the device id stored and the game state saved.
// Whether it succeeded.
bool storeDeviceKey(const webReply& reply);

}  // namespace onlineClient
