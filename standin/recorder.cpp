// The stand-ins' shared state: the call log, the script and the resources held.
#include <algorithm>
#include <atomic>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "standin/zvsim_internal.h"

namespace {

// One call of the log. The names are the stand-ins' string literals.
struct LoggedCall {
    std::string name;
    std::vector<const char*> argNames;
    std::vector<int64_t> args;
    std::vector<std::vector<unsigned char>> blobs;
    std::vector<bool> blobIsNull;
};

struct State {
    std::mutex mutex;
    std::atomic<bool> scripted{false};  // read by every call without the lock
    std::deque<LoggedCall> log;         // a deque keeps names stable while it grows
    // Transparent comparison: looking a name up builds no string.
    std::map<std::string, int64_t, std::less<>> results;
    std::map<std::pair<std::string, int64_t>, int64_t> keyedResults;
    std::map<std::string, std::deque<int64_t>, std::less<>> queuedResults;
    std::map<std::string, std::vector<unsigned char>> outputs;
    std::map<std::string, int> resources;
    std::string debugText;
    std::atomic<bool> logging{false};  // the simulated device keeps no log
    std::vector<void (*)(void)> clearHooks;
};

State& state() {
    static State* instance = new State;  // lives until the process ends
    return *instance;
}

thread_local int standinDepth = 0;

void clearScript(State& s, bool scripted) {
    s.scripted.store(scripted);
    s.logging.store(scripted);
    s.log.clear();
    s.results.clear();
    s.keyedResults.clear();
    s.queuedResults.clear();
    s.outputs.clear();
    s.debugText.clear();
}

void runClearHooks(State& s) {
    std::vector<void (*)(void)> hooks;
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        hooks = s.clearHooks;
    }
    for (auto hook : hooks) hook();
}

}  // namespace

extern "C" {

ZVSIM_API void zvsim_startScript(void) {
    State& s = state();
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        clearScript(s, true);
    }
    runClearHooks(s);
}

ZVSIM_API void zvsim_simulate(void) {
    State& s = state();
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        clearScript(s, false);
    }
    runClearHooks(s);
}

ZVSIM_API void zvsim_onClear(void (*hook)(void)) {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.clearHooks.push_back(hook);
}

ZVSIM_API void zvsim_setLogging(int enabled) { state().logging.store(enabled != 0); }

ZVSIM_API int zvsim_scripted(void) { return state().scripted.load() ? 1 : 0; }

ZVSIM_API int zvsim_callCount(void) {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    return static_cast<int>(s.log.size());
}

ZVSIM_API const char* zvsim_callName(int call) {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (call < 0 || static_cast<size_t>(call) >= s.log.size()) return "";
    return s.log[static_cast<size_t>(call)].name.c_str();
}

ZVSIM_API int zvsim_callArgCount(int call) {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (call < 0 || static_cast<size_t>(call) >= s.log.size()) return 0;
    return static_cast<int>(s.log[static_cast<size_t>(call)].args.size());
}

ZVSIM_API const char* zvsim_callArgName(int call, int arg) {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (call < 0 || static_cast<size_t>(call) >= s.log.size()) return "";
    const auto& names = s.log[static_cast<size_t>(call)].argNames;
    if (arg < 0 || static_cast<size_t>(arg) >= names.size()) return "";
    return names[static_cast<size_t>(arg)];
}

ZVSIM_API int64_t zvsim_callArg(int call, int arg) {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (call < 0 || static_cast<size_t>(call) >= s.log.size()) return 0;
    const auto& args = s.log[static_cast<size_t>(call)].args;
    if (arg < 0 || static_cast<size_t>(arg) >= args.size()) return 0;
    return args[static_cast<size_t>(arg)];
}

ZVSIM_API int zvsim_callBlobCount(int call) {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (call < 0 || static_cast<size_t>(call) >= s.log.size()) return 0;
    return static_cast<int>(s.log[static_cast<size_t>(call)].blobs.size());
}

ZVSIM_API int zvsim_callBlob(int call, int blob, void* out, int capacity) {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (call < 0 || static_cast<size_t>(call) >= s.log.size()) return -1;
    const LoggedCall& c = s.log[static_cast<size_t>(call)];
    if (blob < 0 || static_cast<size_t>(blob) >= c.blobs.size()) return -1;
    if (c.blobIsNull[static_cast<size_t>(blob)]) return -1;
    const auto& bytes = c.blobs[static_cast<size_t>(blob)];
    if (out != nullptr && capacity > 0)
        std::memcpy(out, bytes.data(), std::min(bytes.size(), static_cast<size_t>(capacity)));
    return static_cast<int>(bytes.size());
}

ZVSIM_API void zvsim_setResult(const char* function, int64_t result) {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.results[function] = result;
}

ZVSIM_API void zvsim_setResultFor(const char* function, int64_t key, int64_t result) {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.keyedResults[{function, key}] = result;
}

ZVSIM_API void zvsim_queueResult(const char* function, int64_t result) {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.queuedResults[function].push_back(result);
}

ZVSIM_API void zvsim_setOutput(const char* function, const void* bytes, int size) {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    const auto* begin = static_cast<const unsigned char*>(bytes);
    s.outputs[function].assign(begin, begin + (size > 0 ? size : 0));
}

ZVSIM_API void zvsim_setLastError(uint32_t code) {
    zvsim_setResult("NET_DVR_GetLastError", static_cast<int64_t>(code));
}

ZVSIM_API int zvsim_openCount(const char* resource) {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    const auto found = s.resources.find(resource);
    return found == s.resources.end() ? 0 : found->second;
}

ZVSIM_API void zvsim_resourceChanged(const char* resource, int delta) {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.resources[resource] += delta;
}

ZVSIM_API int zvsim_debugText(char* out, int capacity) {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (out != nullptr && capacity > 0)
        std::memcpy(out, s.debugText.data(),
                    std::min(s.debugText.size(), static_cast<size_t>(capacity)));
    return static_cast<int>(s.debugText.size());
}

ZVSIM_API void zvsim_clearDebugText(void) {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.debugText.clear();
}

ZVSIM_API int zvsim_inStandin(void) { return standinDepth > 0 ? 1 : 0; }
ZVSIM_API void zvsim_enter(void) { ++standinDepth; }
ZVSIM_API void zvsim_leave(void) { --standinDepth; }

ZVSIM_API void zvsim_record(const char* function, const ZvsimArg* args, int argCount,
                            const ZvsimBlob* blobs, int blobCount) {
    if (!state().logging.load(std::memory_order_relaxed)) return;
    LoggedCall call;
    call.name = function;
    for (int i = 0; i < argCount; ++i) {
        call.argNames.push_back(args[i].name);
        call.args.push_back(args[i].value);
    }
    for (int i = 0; i < blobCount; ++i) {
        const auto* begin = static_cast<const unsigned char*>(blobs[i].data);
        const bool isNull = blobs[i].size < 0 || begin == nullptr;
        call.blobs.emplace_back(isNull ? begin : begin, isNull ? begin : begin + blobs[i].size);
        call.blobIsNull.push_back(isNull);
    }
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.log.push_back(std::move(call));
}

ZVSIM_API int64_t zvsim_result(const char* function, int64_t key, int64_t fallback) {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    auto queued = s.queuedResults.find(function);
    if (queued != s.queuedResults.end() && !queued->second.empty()) {
        const int64_t value = queued->second.front();
        queued->second.pop_front();
        return value;
    }
    if (!s.keyedResults.empty()) {
        const auto keyed = s.keyedResults.find({function, key});
        if (keyed != s.keyedResults.end()) return keyed->second;
    }
    const auto set = s.results.find(function);
    return set != s.results.end() ? set->second : fallback;
}

ZVSIM_API int zvsim_output(const char* function, void* out, int capacity) {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    const auto found = s.outputs.find(function);
    if (found == s.outputs.end() || out == nullptr || capacity <= 0) return 0;
    const size_t size = std::min(found->second.size(), static_cast<size_t>(capacity));
    std::memcpy(out, found->second.data(), size);
    return static_cast<int>(size);
}

}  // extern "C"

// Used by the debugger-output capture (standin/platform.cpp).
void zvsimAppendDebugText(const char* text) {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.debugText += text;
}
