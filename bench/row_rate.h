#pragma once
// Rows per second as the benchmarks' tables show them: "1.23 M" or "456 k";
// "-" for a figure that was not measured.
#include <cstdio>
#include <string>

inline std::string rowRate(double rowsPerSecond) {
    if (rowsPerSecond <= 0) return "-";
    char text[32];
    if (rowsPerSecond >= 1e6)
        std::snprintf(text, sizeof(text), "%.2f M", rowsPerSecond / 1e6);
    else
        std::snprintf(text, sizeof(text), "%.0f k", rowsPerSecond / 1e3);
    return text;
}
