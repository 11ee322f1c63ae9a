#pragma once
// Helpers the stand-in libraries use to record a call and look up its script.
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <type_traits>
#include <vector>

#include "standin/zvsim.h"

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

template <typename Pointer>
inline int64_t address(Pointer* pointer) {
    return static_cast<int64_t>(reinterpret_cast<std::uintptr_t>(pointer));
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

// Enough for the longest of the vendor's parameter lists.
constexpr std::size_t maxArgs = 8;

inline void record(const char* function, std::initializer_list<Arg> args,
                   std::initializer_list<ZvsimBlob> blobs = {}) {
    ZvsimArg plain[maxArgs] = {};
    std::size_t count = 0;
    for (const Arg& arg : args)
        if (count < maxArgs) plain[count++] = {arg.name, arg.number};
    zvsim_record(function, plain, static_cast<int>(count), blobs.begin(),
                 static_cast<int>(blobs.size()));
}

inline int64_t result(const char* function, int64_t fallback, int64_t key = 0) {
    return zvsim_result(function, key, fallback);
}

// Fills an output record from the script; returns false when none is set.
template <typename Record>
bool output(const char* function, Record* out) {
    return out != nullptr && zvsim_output(function, out, static_cast<int>(sizeof(Record))) > 0;
}

}  // namespace zvsim
