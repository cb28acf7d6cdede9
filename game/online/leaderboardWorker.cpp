#include "game/online/leaderboardWorker.h"

#include "engine/Notification.h"
#include "engine/Ref.h"
#include "engine/Texture.h"
#include "game/host/javaInvoke.h"
#include "game/online/LeaderboardScene.h"

namespace leaderboardWorker {

namespace {
eng::RefPtr<LeaderboardScene>& held() {
    // What the worker's destructor uses is made first, so it outlives the worker at exit.
    eng::NotificationCenter::shared();
    eng::TextureCache::shared();
    static eng::RefPtr<LeaderboardScene> instance;
    return instance;
}
}  // namespace

LeaderboardScene& worker() {
    auto& instance = held();
    if (!instance) {
        // The type is read at creation; the screens set it back to 0 when they open.
        LeaderboardScene::UIType = 3;
        instance = LeaderboardScene::create();
    }
    return *instance;
}

void startAndRequestDeviceKey() {
    // A build without the host layer has no web service to ask.
    if (!javaInvoke::hostLayer) return;
    worker().getUniqueKey();
}

void requestRank() {
    worker().getMyLeaderboardRank();
}

void end() {
    held().reset();
}

}  // namespace leaderboardWorker
