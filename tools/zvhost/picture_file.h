#pragma once
// Writes a decoded picture as a PNG file.
#include <cstdint>
#include <string>
#include <vector>

#include "tools/zvhost/frame_collector.h"

namespace zvhost {

// Red, green, blue bytes per pixel, from the picture's planes (BT.601, video range).
std::vector<std::uint8_t> pictureToRgb(const Picture& picture);

// False when the file could not be written.
bool writePng(const std::string& path, const Picture& picture);

// True when a file can be written at path: it opens for writing there. The
// file is left as it was (one the check created is removed again).
bool canWriteFile(const std::string& path);

// True when the file exists and begins like a JPEG file; its size in bytes.
bool looksLikeJpeg(const std::string& path, long& size);

}  // namespace zvhost
