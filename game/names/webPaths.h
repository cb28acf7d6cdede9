// The paths of the game's web calls, each in one place. The host sends each request to the
// configured service address with this path.
#pragma once

namespace webPaths {

// The score service.
inline constexpr const char* kDeviceKey = "/Score.svc/Rest/devid";
inline constexpr const char* kMyRank = "/Score.svc/Rest/myrank";
inline constexpr const char* kTopScores = "/Score.svc/Rest/topscores";
inline constexpr const char* kBackup = "/Score.svc/Rest/backup";
inline constexpr const char* kActivate = "/Score.svc/Rest/activate";
inline constexpr const char* kRestore = "/Score.svc/Rest/restore";

// The accounts.
inline constexpr const char* kLogin = "/users.svc/Rest/valid1";
inline constexpr const char* kPasswordReset = "/users.svc/Rest/password1";
inline constexpr const char* kAccount = "/users.svc/Rest/account1";
inline constexpr const char* kProfile = "/users.svc/Rest/profile1";
inline constexpr const char* kUpdateProfile = "/users.svc/Rest/updateprofile1";
inline constexpr const char* kReferralBonus = "/users.svc/Rest/bonus";

// The support forum.
inline constexpr const char* kMessages = "/Message.svc/Rest/messages";
inline constexpr const char* kMessagePost = "/Message.svc/Rest/message";

}  // namespace webPaths
