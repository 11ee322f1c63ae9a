// Fuzzes the field log's settings: the level, file and size texts, each
// present or absent, read as given or through the process's environment
// (where a value too long for its buffer counts too). A model written here
// says what the settings must be: a level named in any case, a size of 1 to
// 4,194,304 whole kilobytes (leading zeros allowed), a path that leaves room
// for ".1"; anything else leaves logging off with the defaults.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "core/log/log_settings.h"

namespace {

using zv::log::LogLevel;
using zv::log::LogSettings;
using Text = std::optional<std::string>;

[[noreturn]] void fault(const char* what) {
    std::fprintf(stderr, "log settings fuzz: %s\n", what);
    std::abort();
}

struct Expected {
    LogLevel level = LogLevel::off;
    std::string path;
    std::uint64_t maxBytes = zv::log::defaultMaxKb * 1024;
};

Expected expectedOf(const Text& level, const Text& path, const Text& maxKb) {
    const Expected off;
    if (!level) return off;
    std::string lower;
    for (const char c : *level)
        lower += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    Expected wanted;
    if (lower == "error") {
        wanted.level = LogLevel::error;
    } else if (lower == "info") {
        wanted.level = LogLevel::info;
    } else if (lower == "trace") {
        wanted.level = LogLevel::trace;
    } else {
        return off;
    }
    if (maxKb) {
        if (maxKb->empty()) return off;
        std::uint64_t kilobytes = 0;
        for (const char c : *maxKb) {
            if (c < '0' || c > '9') return off;
            kilobytes = kilobytes * 10 + static_cast<std::uint64_t>(c - '0');
            if (kilobytes > zv::log::largestMaxKb) return off;
        }
        if (kilobytes == 0) return off;
        wanted.maxBytes = kilobytes * 1024;
    }
    if (path && !path->empty()) {
        if (path->size() + 3 > zv::log::pathCapacity) return off;
        wanted.path = *path;
    }
    return wanted;
}

// Up to the next NUL or the end; absent when its flag bit is set.
Text textAt(const std::uint8_t* data, std::size_t size, std::size_t& position, bool absent) {
    std::string text;
    while (position < size && data[position] != 0) text += static_cast<char>(data[position++]);
    if (position < size) ++position;
    if (absent) return std::nullopt;
    return text;
}

// Each setting's "NAME=value" lives in a buffer of its own that the
// environment points to (putenv): setenv would keep every value it was given
// for the rest of the process. Inputs are at most 4 KiB, so every value fits.
template <std::size_t slot>
void setOrUnset(const char* name, const Text& value) {
    static char entry[4096 + 32];
    if (!value) {
        unsetenv(name);
        return;
    }
    std::snprintf(entry, sizeof entry, "%s=%s", name, value->c_str());
    putenv(entry);
}

}  // namespace

// Input: [0] flags (bits 0-2 the level, file and size texts absent, bit 3 through the
// environment), then the three texts, each ending at a NUL byte.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0 || size > 4096) return 0;
    const std::uint8_t flags = data[0];
    std::size_t position = 1;
    const Text level = textAt(data, size, position, (flags & 1) != 0);
    const Text path = textAt(data, size, position, (flags & 2) != 0);
    const Text maxKb = textAt(data, size, position, (flags & 4) != 0);

    LogSettings settings;
    Expected expected;
    if ((flags & 8) != 0) {
        setOrUnset<0>(zv::log::levelSetting, level);
        setOrUnset<1>(zv::log::fileSetting, path);
        setOrUnset<2>(zv::log::maxKbSetting, maxKb);
        settings = zv::log::settingsFromEnvironment();
        // The buffers the environment's values are read into: 16 bytes of
        // level, the path's capacity, 32 bytes of size, each with its NUL.
        const bool tooLong = (level && level->size() >= 16) ||
                             (path && path->size() >= zv::log::pathCapacity) ||
                             (maxKb && maxKb->size() >= 32);
        if (!tooLong) expected = expectedOf(level, path, maxKb);
    } else {
        settings =
            zv::log::settingsFrom(level ? level->c_str() : nullptr, path ? path->c_str() : nullptr,
                                  maxKb ? maxKb->c_str() : nullptr);
        expected = expectedOf(level, path, maxKb);
    }
    if (settings.level != expected.level) fault("a wrong level");
    if (settings.maxBytes != expected.maxBytes) fault("a wrong size cap");
    if (std::memchr(settings.filePath, 0, sizeof settings.filePath) == nullptr)
        fault("a path without its end");
    if (expected.path != settings.filePath) fault("a wrong path");
    return 0;
}
