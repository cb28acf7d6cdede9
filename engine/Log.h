// Engine log, the tagged platform log and the one checked printf-style formatter.
#pragma once

#include <functional>
#include <string>

namespace eng {

// printf-style formatting into a string; the compiler checks every format.
std::string format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// Engine log: one line to standard error.
void log(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

enum class LogPriority { Verbose, Debug, Info, Warn, Error };

// Platform log: "D/<tag>: <text>" on standard error.
void platformLog(LogPriority prio, const char* tag, const char* fmt, ...)
    __attribute__((format(printf, 3, 4)));

// Every finished line (engine and platform) also goes to the sink, if set; tests read it.
using LogSink = std::function<void(const std::string& line)>;
void setLogSink(LogSink sink);
// Silences standard error (the sink still receives lines).
void setLogQuiet(bool quiet);

}  // namespace eng
