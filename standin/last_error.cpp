#include "standin/last_error.h"

#include <atomic>

#include "standin/zvsim_internal.h"

namespace zvsim {

namespace {

// Clears count up at every zvsim_startScript and zvsim_simulate; a thread's
// code noted before the last one is stale.
std::atomic<std::uint32_t> clears{0};

void countClear() { clears.fetch_add(1); }

std::uint32_t currentRun() {
    static const bool hooked = (zvsim_onClear(countClear), true);
    static_cast<void>(hooked);
    return clears.load();
}

struct NotedError {
    std::uint32_t code = 0;
    std::uint32_t run = 0;
};

thread_local NotedError noted;

}  // namespace

void noteError(std::uint32_t code) { noted = {code, currentRun()}; }

std::uint32_t lastErrorCode() { return noted.run == currentRun() ? noted.code : 0; }

std::uint32_t takeErrorCode() {
    const std::uint32_t code = lastErrorCode();
    noted.code = 0;
    return code;
}

}  // namespace zvsim
