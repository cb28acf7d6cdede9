/*
 * Formats printf-style messages into strings and sends each finished line to standard error and to
 * an optional sink. log() and platformLog() both go through vformat() and then emit(), where the
 * quiet flag and the sink are consulted.
 */
#include "engine/Log.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

namespace eng {

namespace {
// A static inside a function is built on first use, so logging works even while other globals are
// still being constructed.
LogSink& sink() {
    static LogSink s;
    return s;
}
bool& quiet() {
    static bool q = false;
    return q;
}

std::string vformat(const char* fmt, va_list ap) {
    va_list copy;
    // The first vsnprintf uses up its argument list, so measuring runs on a copy and ap stays
    // fresh for the real pass.
    va_copy(copy, ap);
    int n = std::vsnprintf(nullptr, 0, fmt, copy);
    va_end(copy);
    if (n <= 0) return {};
    // One more than the length, for the closing zero: "hello" measures 5 and needs 6.
    std::vector<char> buf(static_cast<size_t>(n) + 1);
    std::vsnprintf(buf.data(), buf.size(), fmt, ap);
    return std::string(buf.data(), static_cast<size_t>(n));
}

void emit(const std::string& line) {
    if (!quiet()) std::fprintf(stderr, "%s\n", line.c_str());
    if (sink()) sink()(line);
}

char priorityLetter(LogPriority p) {
    switch (p) {
        case LogPriority::Verbose:
            return 'V';
        case LogPriority::Debug:
            return 'D';
        case LogPriority::Info:
            return 'I';
        case LogPriority::Warn:
            return 'W';
        case LogPriority::Error:
            return 'E';
    }
    return 'D';
}
}  // namespace

std::string format(const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    std::string s = vformat(fmt, ap);
    va_end(ap);
    return s;
}

void log(const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    std::string s = vformat(fmt, ap);
    va_end(ap);
    emit(s);
}

void platformLog(LogPriority prio, const char* tag, const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    std::string s = vformat(fmt, ap);
    va_end(ap);
    emit(std::string(1, priorityLetter(prio)) + "/" + tag + ": " + s);
}

void setLogSink(LogSink s) {
    sink() = std::move(s);
}
void setLogQuiet(bool q) {
    quiet() = q;
}

}  // namespace eng
