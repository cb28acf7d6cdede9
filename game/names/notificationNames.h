// The names of the game's notifications, each in one place. The texts are the ones the host
// and every screen have always used, misspellings included: they are what the host posts.
#pragma once

namespace notificationNames {

// From the host (game/host/hostEntryPoints.cpp).
inline constexpr const char* kHttpResponse = "httpresponse";  // object: the reply envelope
inline constexpr const char* kAssignInApp = "assigninapp";
inline constexpr const char* kAssignInAppAds = "assigninappads";
inline constexpr const char* kGotoMenuScreen = "gotoMenuScreen";
inline constexpr const char* kShowBuyScreen = "showbuyscreen";
inline constexpr const char* kNetworkConnection = "networkconnection";
inline constexpr const char* kChallengeStart = "challengestart";
inline constexpr const char* kOrientationChanged = "oriantationchanged";
inline constexpr const char* kDataReceived = "datarecieved";

// Between the game's own parts.
inline constexpr const char* kInAppReceived = "inapprecieved";
inline constexpr const char* kRankUpdate = "rankupdate";
inline constexpr const char* kScoreUpdate = "scoreupdate";  // no object: show `score` again
inline constexpr const char* kUpdateScore = "updatescore";
inline constexpr const char* kAchievement = "achievement";
inline constexpr const char* kEnableDisable = "enableDisable";
inline constexpr const char* kEnableDisableControls = "enableDisableControls";
inline constexpr const char* kEnableDisableLead = "enabledisbalelead";
inline constexpr const char* kUserLoggedIn = "userloggedin";
inline constexpr const char* kUpdateLoginError = "updateloginerror";
inline constexpr const char* kForumMessagePosted = "forummsgposted";
inline constexpr const char* kSideGameHelp = "sidegamehelp";
inline constexpr const char* kGiftOpen = "giftopen";
inline constexpr const char* kReferralAvailable = "referralAvailable";

}  // namespace notificationNames
