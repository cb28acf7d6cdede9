// Until the leaderboard service exists, the worker logs one line and does nothing.
#include "game/online/leaderboardWorker.h"

#include "engine/Log.h"

namespace leaderboardWorker {

void startAndRequestDeviceKey() {
    eng::log("leaderboard worker: not in this build yet");
}

}  // namespace leaderboardWorker
