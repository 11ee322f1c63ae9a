#pragma once
// The fuzz targets' own escape of the five XML characters, written apart
// from the plug-in's writer so that the two can be compared.
#include <cstddef>
#include <string>

inline void appendEscaped(std::string& out, const char* text, std::size_t size) {
    for (std::size_t i = 0; i < size; ++i) {
        switch (text[i]) {
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '&': out += "&amp;"; break;
        case '\'': out += "&apos;"; break;
        case '"': out += "&quot;"; break;
        default: out += text[i];
        }
    }
}

inline std::string escaped(const std::string& text) {
    std::string out;
    appendEscaped(out, text.data(), text.size());
    return out;
}
