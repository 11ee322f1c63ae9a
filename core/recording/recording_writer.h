#pragma once
// Writes a recording to a file the caller opened: the file header, then one
// record per append. For tools and tests; the plug-in frames its records in
// its own buffer (record_frame.h) and copies them out whole.
#include <cstdint>
#include <cstdio>
#include <vector>

#include "core/recording/record_frame.h"

namespace zv::recording {

class RecordingWriter {
public:
    // Writes the file header; ok() says whether it went out.
    explicit RecordingWriter(std::FILE* opened);

    template <typename Event>
    bool append(RecordKind kind, std::uint64_t timeUs, const Event& event) {
        buffer.resize(recordSize(event));
        const std::size_t size = frameRecord(buffer.data(), buffer.size(), kind, timeUs, event);
        return writeBytes(buffer.data(), size);
    }

    bool ok() const { return good; }

private:
    bool writeBytes(const std::uint8_t* bytes, std::size_t size);

    std::FILE* file;
    std::vector<std::uint8_t> buffer;
    bool good = true;
};

}  // namespace zv::recording
