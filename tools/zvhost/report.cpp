#include "tools/zvhost/report.h"

#include <ostream>

namespace zvhost {

void Report::step(bool ok, const std::string& call, const std::string& result,
                  const std::string& meaning) {
    if (!ok) ++failures;
    out << (ok ? "  ok    " : "  FAIL  ") << call << " -> " << result << ": " << meaning << '\n'
        << std::flush;
}

void Report::section(const std::string& title) { out << '\n' << title << '\n' << std::flush; }

void Report::detail(const std::string& text) { out << "        " << text << '\n' << std::flush; }

std::string quoted(const std::string& text) { return '"' + text + '"'; }

}  // namespace zvhost
