#include "game/online/onlineClient.h"

#include "game/core/gameData.h"
#include "game/formats/webReply.h"

namespace onlineClient {

bool storeDeviceKey(const webReply& reply) {
    if (!reply.succeeded()) return false;
    gameData* data = gameData::getData();
    data->devid = reply.text("devid");
    data->save();
    return true;
}

}  // namespace onlineClient
