#pragma once
// Helpers the step files share: printing one call with the meaning of its
// result, and showing handles.
#include <chrono>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

#include "tools/zvhost/report.h"
#include "tools/zvhost/result_words.h"

namespace zvhost {

using StepClock = std::chrono::steady_clock;

inline void waitMs(int milliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

// Prints one call whose result sorts into a family of meanings.
template <typename Meaning>
bool show(Report& report, const std::string& call, int result, std::optional<Meaning> meaning) {
    if (!meaning) {
        report.step(false, call, std::to_string(result), "a result this export never gives");
        return false;
    }
    const bool ok = succeeded(*meaning);
    report.step(ok, call, std::to_string(result), words(*meaning));
    return ok;
}

inline std::string handleText(const void* handle) {
    if (handle == nullptr) return "null";
    std::ostringstream text;
    text << "record " << handle;
    return text.str();
}

}  // namespace zvhost
