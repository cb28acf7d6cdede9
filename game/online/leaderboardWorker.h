// The leaderboard service's background worker: created by the loading screen, kept for the
// whole run, never shown. It serves the device-id request.
#pragma once

namespace leaderboardWorker {

// Creates the worker once (later calls do nothing) and, when the game state has no device id
// yet, asks the service for one.
void startAndRequestDeviceKey();

}  // namespace leaderboardWorker
