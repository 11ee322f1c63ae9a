#pragma once
// The one path of every stand-in entry point: a StandinCall marks the thread
// as running stand-in code, records the call (while logging is on), and then
// gives the script's answer in script mode; otherwise the entry point asks
// the simulated device (standin/sim/sim.h).
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <type_traits>

#include "standin/zvsim_internal.h"

namespace zvsim {

// Marks the calling thread as running stand-in code for the guard's lifetime.
struct StandinScope {
    StandinScope() { zvsim_enter(); }
    ~StandinScope() { zvsim_leave(); }
    StandinScope(const StandinScope&) = delete;
    StandinScope& operator=(const StandinScope&) = delete;
};

// Marks a call back into the plug-in from stand-in code.
struct PluginScope {
    PluginScope() { zvsim_leave(); }
    ~PluginScope() { zvsim_enter(); }
    PluginScope(const PluginScope&) = delete;
    PluginScope& operator=(const PluginScope&) = delete;
};

inline ZvsimBlob bytes(const void* data, std::size_t size) {
    return {data, data != nullptr ? static_cast<int32_t>(size) : -1};
}

inline ZvsimBlob text(const char* data) {
    return {data, data != nullptr ? static_cast<int32_t>(std::strlen(data)) : -1};
}

// One argument of a call as the log keeps it: the parameter's name in the
// vendor's declaration, and its value (an address as a number).
struct Arg {
    template <typename Value>
    Arg(const char* argName, Value value) : name(argName), number(numberOf(value)) {}

    template <typename Value>
    static std::int64_t numberOf(Value value) {
        if constexpr (std::is_pointer_v<Value>)
            return static_cast<std::int64_t>(reinterpret_cast<std::uintptr_t>(value));
        else
            return static_cast<std::int64_t>(value);
    }

    const char* name;
    std::int64_t number;
};

class StandinCall {
public:
    // `function` is the entry point's own name (__func__).
    explicit StandinCall(const char* function, std::initializer_list<Arg> args = {},
                         std::initializer_list<ZvsimBlob> blobs = {})
        : name(function), inScript(zvsim_scripted() != 0) {
        ZvsimArg plain[maxArgs] = {};
        std::size_t count = 0;
        for (const Arg& arg : args)
            if (count < maxArgs) plain[count++] = {arg.name, arg.number};
        zvsim_record(name, plain, static_cast<int>(count), blobs.begin(),
                     static_cast<int>(blobs.size()));
    }
    StandinCall(const StandinCall&) = delete;
    StandinCall& operator=(const StandinCall&) = delete;

    // True in script mode: the answer comes from the script.
    bool scripted() const { return inScript; }

    // The script's result, else `fallback`; a keyed result applies where the
    // key argument matches (the control code, the configuration command).
    template <typename Result>
    Result result(std::int64_t fallback, std::int64_t key = 0) const {
        return static_cast<Result>(zvsim_result(name, key, fallback));
    }

    // Fills an output record from the script; false when none is set.
    template <typename Record>
    bool output(Record* out) const {
        return out != nullptr && output(out, static_cast<int>(sizeof(Record))) > 0;
    }
    // The bytes copied from the script's output, 0 when none is set.
    int output(void* out, int capacity) const { return zvsim_output(name, out, capacity); }

private:
    // Enough for the longest of the vendor's parameter lists.
    static constexpr std::size_t maxArgs = 8;

    StandinScope scope;  // first: recording is the stand-in's own allocation
    const char* const name;
    const bool inScript;
};

}  // namespace zvsim
