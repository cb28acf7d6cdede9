// The catalogue of the web service's calls: each call's command, path and request members, in
// the order a request adds them. The game builds its requests and routes its replies by it; the
// service's table of handlers takes its paths and members from it, so a call cannot differ
// between the two.
#pragma once

#include <span>
#include <string_view>

namespace webcalls {

// Enc: text enciphered with the account key pair before it is sent.
enum class Kind { Text, Enc, Int, Number };

struct Member {
    const char* name;
    Kind kind;
};

struct Call {
    const char* command;
    const char* path;
    std::span<const Member> members;
};

namespace members {
using enum Kind;
inline constexpr Member kLogin[] = {{"uid", Enc}, {"pass", Enc}};
inline constexpr Member kPwdReset[] = {{"email", Enc}};
inline constexpr Member kAccount[] = {
    {"name", Enc}, {"email", Enc}, {"uid", Enc}, {"pass", Enc}, {"type", Int}};
inline constexpr Member kProfile[] = {{"pid", Text}};
inline constexpr Member kUpdateProfile[] = {{"name", Enc}, {"email", Enc}, {"pid", Text},
                                            {"pass", Enc}, {"city", Text}, {"cont", Text}};
inline constexpr Member kDevKey[] = {{"game", Text}};
inline constexpr Member kMyRank[] = {
    {"game", Text}, {"devID", Text}, {"asc", Int}, {"ahead", Int}, {"report", Text}};
inline constexpr Member kTopScores[] = {{"game", Text}, {"report", Text}, {"did", Text},
                                        {"count", Int}, {"asc", Int},     {"cat", Int}};
inline constexpr Member kBackup[] = {{"game", Text}, {"did", Text},  {"name", Text}, {"city", Text},
                                     {"cont", Text}, {"data", Text}, {"scr", Number}};
inline constexpr Member kActivate[] = {{"game", Text}, {"did", Text}, {"pid", Text}};
inline constexpr Member kRestore[] = {{"game", Text}, {"pid", Text}};
inline constexpr Member kMessages[] = {{"game", Text}, {"type", Int},  {"thid", Int},
                                       {"pid", Int},   {"index", Int}, {"count", Int}};
inline constexpr Member kMessagePost[] = {
    {"game", Text}, {"pid", Text}, {"message", Text}, {"type", Int}, {"thid", Int}};
inline constexpr Member kReferralBonus[] = {{"game", Text}, {"key", Text}};
}  // namespace members

inline constexpr Call kLogin{"login", "/users.svc/Rest/valid1", members::kLogin};
inline constexpr Call kPwdReset{"pwdreset", "/users.svc/Rest/password1", members::kPwdReset};
inline constexpr Call kAccount{"account", "/users.svc/Rest/account1", members::kAccount};
inline constexpr Call kProfile{"profile", "/users.svc/Rest/profile1", members::kProfile};
inline constexpr Call kUpdateProfile{"updateprofile", "/users.svc/Rest/updateprofile1",
                                     members::kUpdateProfile};
inline constexpr Call kDevKey{"devkey", "/Score.svc/Rest/devid", members::kDevKey};
inline constexpr Call kMyRank{"myrank", "/Score.svc/Rest/myrank", members::kMyRank};
inline constexpr Call kTopScores{"topscores", "/Score.svc/Rest/topscores", members::kTopScores};
inline constexpr Call kBackup{"backup", "/Score.svc/Rest/backup", members::kBackup};
inline constexpr Call kActivate{"activate", "/Score.svc/Rest/activate", members::kActivate};
inline constexpr Call kRestore{"restore", "/Score.svc/Rest/restore", members::kRestore};
inline constexpr Call kMessages{"messages", "/Message.svc/Rest/messages", members::kMessages};
inline constexpr Call kMessagePost{"messagepost", "/Message.svc/Rest/message",
                                   members::kMessagePost};
inline constexpr Call kReferralBonus{"referralbonus", "/users.svc/Rest/bonus",
                                     members::kReferralBonus};
// Sent by the host itself when the player logs out; the game never builds it.
inline constexpr Call kLogout{"logout", "/users.svc/Rest/logout1", {}};

inline constexpr const Call* kCatalogue[] = {
    &kLogin,   &kPwdReset, &kAccount,     &kProfile,       &kUpdateProfile,
    &kDevKey,  &kMyRank,   &kTopScores,   &kBackup,        &kActivate,
    &kRestore, &kMessages, &kMessagePost, &kReferralBonus, &kLogout};

// The call of a command or of a path; nullptr for one the catalogue does not hold.
constexpr const Call* byCommand(std::string_view command) {
    for (const Call* c : kCatalogue)
        if (command == c->command) return c;
    return nullptr;
}
constexpr const Call* byPath(std::string_view path) {
    for (const Call* c : kCatalogue)
        if (path == c->path) return c;
    return nullptr;
}

}  // namespace webcalls
