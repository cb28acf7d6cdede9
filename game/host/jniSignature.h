// JNI type signatures worked out from C++ types at compile time, so that a method's declared
// signature and the values passed with it cannot disagree (a mismatch through JNI's variadic
// calls is undefined behaviour, not an error).
#pragma once

#include <jni.h>

#include <array>
#include <string>
#include <string_view>
#include <type_traits>

// How one argument or a result crosses JNI.
enum class JniKind { Void, Text, Flag, Int };

// The kind of a C++ argument or result type: the JNI type itself or the game's own.
template <class T>
constexpr JniKind jniKind() {
    using U = std::remove_cvref_t<T>;
    if constexpr (std::is_void_v<U>) {
        return JniKind::Void;
    } else if constexpr (std::is_same_v<U, jstring> || std::is_same_v<U, std::string>) {
        return JniKind::Text;
    } else if constexpr (std::is_same_v<U, jboolean> || std::is_same_v<U, bool>) {
        return JniKind::Flag;
    } else {
        static_assert(std::is_same_v<U, jint>, "no JNI kind for this type");
        return JniKind::Int;
    }
}

constexpr std::string_view jniCode(JniKind kind) {
    constexpr std::string_view codes[] = {"V", "Ljava/lang/String;", "Z", "I"};
    return codes[static_cast<int>(kind)];
}

// The signature of a method taking A... and returning R, e.g. "(Ljava/lang/String;I)V".
template <class R, class... A>
struct JniSignature {
    static constexpr std::array<JniKind, sizeof...(A)> params{jniKind<A>()...};
    static constexpr JniKind result = jniKind<R>();
    static constexpr std::size_t kLength =
        2 + (jniCode(jniKind<A>()).size() + ... + 0) + jniCode(result).size();
    static constexpr std::array<char, kLength + 1> text = [] {
        std::array<char, kLength + 1> out{};
        std::size_t i = 0;
        auto put = [&](std::string_view code) {
            for (char c : code) out[i++] = c;
        };
        put("(");
        for (JniKind k : params) put(jniCode(k));
        put(")");
        put(jniCode(result));
        return out;
    }();
    static constexpr std::string_view view() { return {text.data(), kLength}; }
};
