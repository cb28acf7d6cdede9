// The referral dialog: sharing the referral link through the host, or crediting the bonus.
#include "game/menus/ExitLayer.h"

#include "engine/Log.h"
#include "game/core/gameConfig.h"
#include "game/core/gameData.h"
#include "game/core/gameSound.h"
#include "game/host/javaInvoke.h"
#include "game/menus/menuSizes.h"

namespace {
// Builds a dialog that either invites the player to share a link or pays out a waiting bonus.
// getReferralScreenLayer picks the text and buttons by mode, and each button leads to one callback
// that does its work and then closes the dialog. The share path builds its link from the
// configured host and the stored referral key; the credit path changes and saves the game state
// before telling the parent screen.
constexpr const char* kShareTitle = "Zendrel";
constexpr int kShareCode = 10;
constexpr const char* kSideGames = "Side Games";
constexpr float kButtonsY = 760;

// The key goes into a query string: anything but unreserved characters is percent-encoded,
// so a stored key cannot change the link's path or add parameters.
std::string encodeQueryValue(const std::string& value) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    // Read as unsigned, because a negative char would index kHex out of range. Bytes are encoded
    // singly, high half first: '&' (0x26) becomes "%26", and a two-byte UTF-8 letter becomes two
    // groups.
    for (unsigned char c : value) {
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                           (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '.' || c == '~';
        if (plain) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 0xF];
        }
    }
    return out;
}
}  // namespace

std::string ExitLayer::shareLink(const std::string& referralKey) {
    // The key is encoded before it is put in, so "a&b" ends the link as "key=a%26b". Its percent
    // signs arrive as an argument, not as part of the format.
    return gameConfig::current().shareHost +
           eng::format("/zendrel.aspx?key=%s", encodeQueryValue(referralKey).c_str());
}

GraphicsBase* ExitLayer::getReferralScreenLayer(GraphicsBase* parentScreen, int dialogMode) {
    if (!initBase(700, 900)) return nullptr;
    // Set after initBase, which resets the parent.
    parent = parentScreen;
    mode = dialogMode;
    addGraphics(0, 0, "dlgbg.png");
    gameData* data = gameData::getData();
    std::string text;
    // Only kInvite gets two buttons; every other mode value shows the credit text with a single
    // yes button.
    if (mode == kInvite) {
        yesButton = addButton(175 - 100, kButtonsY, "yes.png", "", "",
                              [this](eng::Ref* sender) { shareCallback(sender); });
        noButton = addButton(525 - 100, kButtonsY, "no.png", "", "",
                             [this](eng::Ref* sender) { noCallback(sender); });
        text = eng::format(
            "Recommend 'Zendrel' to your friends; share on facebook, twitter, g+ etc and get free "
            "bonus %d %s per referral. Do you want to share ?",
            data->perReferralBonus, kSideGames);
    } else {
        yesButton = addButton(350 - 100, kButtonsY, "yes.png", "", "",
                              [this](eng::Ref* sender) { credtiBonus(sender); });
        text = eng::format("You have got Referral Bonus %d %s !", data->referralbonus, kSideGames);
    }
    textLabel = eng::Label::create(text, "Arial Bold", menuSizes::textSize(), {650, 400},
                                   eng::TextHAlignment::Center, eng::TextVAlignment::Center);
    // The text's centre is 900 / 2 - 150 = 300 from the top, so its box of height 400 spans 100 to
    // 500 and stays clear of the buttons at 760.
    textLabel->setPosition(pointToEngine(areaWidthExact / 2, areaHeightExact / 2 - 150));
    addChild(textLabel, zCounter++);
    return this;
}

void ExitLayer::close() {
    releaseParent();
    removeFromParent();
}

void ExitLayer::shareCallback(eng::Ref*) {
    const std::string& host = gameConfig::current().shareHost;
    // Without a host the link would be a bare path, so nothing is passed on; the dialog closes all
    // the same.
    if (host.empty()) {
        eng::log("referral: no share host is configured; nothing shared");
    } else {
        javaInvoke::showAppSharing(kShareTitle, shareLink(gameData::getData()->referralkey),
                                   kShareCode);
    }
    close();
}

void ExitLayer::noCallback(eng::Ref*) {
    close();
}

void ExitLayer::credtiBonus(eng::Ref*) {
    gameData* data = gameData::getData();
    data->addSideGames(data->referralbonus);
    // Cleared before the save, so the stored state holds the added side games and no bonus left to
    // pay. With a bonus of 50, the first call adds 50 and a second would add 0.
    data->referralbonus = 0;
    data->save();
    // The callback is optional, and calling an empty std::function throws. It runs before close,
    // while the dialog is still attached.
    if (onCredited) onCredited();
    close();
}
