// The online client without a screen: the score service's requests, the backup record, and
// what the service's replies change in the game state, shared by the screens and the
// background worker that send and receive them.
#pragma once

#include <string>

struct webReply;

namespace onlineClient {

// A "devkey" reply: when it succeeded, the device id stored and the game state saved.
// Whether it succeeded.
bool storeDeviceKey(const webReply& reply);

// ---- the score service's requests (the replies come as "httpresponse") ---------------------
void getDevKey(const std::string& game);
void getMyRank(const std::string& game, const std::string& devID, const std::string& report,
               int asc);
void getTopScorer(const std::string& game, int count, int asc, const std::string& report,
                  const std::string& did, int cat);
// The record is sent as Base64.
void backupdata(const std::string& game, const std::string& did, const std::string& name,
                const std::string& city, const std::string& cont, double scr,
                const std::string& record);
void activateBackup(const std::string& game, const std::string& did, const std::string& pid);
void restoreScore(const std::string& game, const std::string& pid);

// Posts the score with the game state's device id and leaderboard name, city and country.
void postScore(double scr, const std::string& record);

// ---- the backup record ------------------------------------------------------------------
// {"score":<credits>,"gamecount":<games>,"sound":"1"}, the numbers exact.
std::string backupRecord();
// Puts a backup record's values back into the game state and saves it; false, changing
// nothing, when the record is not one a backup writes.
bool restoreRecord(const std::string& record);

// A "myrank" reply that holds a rank: passed on as "rankupdate", and the score posted with the
// backup record.
void passRankOn(const webReply& reply);

// The score service's background work (the leaderboard's worker): registering the device and
// asking for the player's rank, and which of the answers are still awaited. Listening for them
// is the worker's; it keeps listening while waiting() holds.
class backgroundWork {
  public:
    // The game state has no device id yet.
    static bool needsDeviceKey();
    void askDeviceKey();
    void askRank();
    void deviceKeyAnswered() { devKeyPending_ = false; }
    void rankAnswered() { rankPending_ = false; }
    // Asked for the device key and the rank at once, the worker must not stop listening after
    // the first answer: the other would be lost (a lost device key is never asked for again).
    bool waiting() const { return devKeyPending_ || rankPending_; }

  private:
    bool devKeyPending_ = false, rankPending_ = false;
};

}  // namespace onlineClient
