// The leaderboard service's background worker: one LeaderboardScene of UIType 3, created on
// first use and kept for the whole run, never shown. It registers the device at launch and
// asks for the player's rank when the first table of the run opens.
#pragma once

class LeaderboardScene;

namespace leaderboardWorker {

// The worker, created on the first call.
LeaderboardScene& worker();

// Creates the worker and, when the game state has no device id yet, asks the service for one.
void startAndRequestDeviceKey();

// Asks for the player's rank; the answer reaches the table as "rankupdate".
void requestRank();

// Ends the worker, with its observers and the replies it waits for; the next use creates a new
// one (a fresh run, or a new session of the game in one process).
void end();

}  // namespace leaderboardWorker
