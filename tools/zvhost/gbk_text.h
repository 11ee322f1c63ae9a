#pragma once
// Channel names arrive as GBK bytes (code page 936). For display only, the
// few characters the catalogue uses are turned into UTF-8.
#include <string>

namespace zvhost {

// ASCII passes unchanged; the known double-byte characters become UTF-8;
// any other double byte shows as U+FFFD.
std::string gbkForDisplay(const std::string& gbk);

// Terminal columns the text takes: one per ASCII byte, two per double byte,
// which is the GBK byte count.
inline std::size_t gbkColumns(const std::string& gbk) { return gbk.size(); }

}  // namespace zvhost
