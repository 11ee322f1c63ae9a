#pragma once
// The levels of the field log; each includes the ones before it.
namespace zv::log {

enum class LogLevel : int {
    off = 0,
    error = 1,  // failing calls, with the vendor library's error code
    info = 2,   // logins, opens and closes, stream statistics
    trace = 3,  // every export call and every vendor call, with arguments and results
};

// The level's name as the settings and the lines write it.
constexpr const char* levelName(LogLevel level) {
    switch (level) {
    case LogLevel::off: return "off";
    case LogLevel::error: return "error";
    case LogLevel::info: return "info";
    case LogLevel::trace: return "trace";
    }
    return "off";
}

}  // namespace zv::log
