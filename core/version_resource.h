#pragma once
// Reads a text of a Windows version resource (the VS_VERSIONINFO tree of
// nodes, each with its length, value length, type and a UTF-16 key) such as
// "ProductName". Plain byte reading with bounds checks: it reads the bytes of
// any platform and refuses a damaged tree.
#include <cstddef>

namespace zv {

// Copies the value of the first text node whose key is `key` (ASCII) into
// out, terminated; characters beyond ASCII become '?', and a value longer
// than out is cut. False when the tree holds no such text or is damaged.
bool versionResourceText(const unsigned char* data, std::size_t size, const char* key, char* out,
                         std::size_t outSize);

}  // namespace zv
