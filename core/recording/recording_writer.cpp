#include "core/recording/recording_writer.h"

namespace zv::recording {

RecordingWriter::RecordingWriter(std::FILE* opened) : file(opened) {
    std::uint8_t header[fileHeaderSize];
    writeFileHeader(header);
    writeBytes(header, sizeof header);
}

bool RecordingWriter::writeBytes(const std::uint8_t* bytes, std::size_t size) {
    // A record too large for the format (size 0) is refused, not cut.
    good = good && size != 0 && std::fwrite(bytes, 1, size, file) == size;
    return good;
}

}  // namespace zv::recording
