#include "tools/zvhost/report.h"

#include <ostream>

namespace zvhost {

void Report::step(bool ok, const std::string& call, const std::string& result,
                  const std::string& meaning) {
    if (!ok) ++failures;
    out << (ok ? "  ok    " : "  FAIL  ") << call << " -> " << result << ": " << meaning << '\n'
        << std::flush;
    showLog(!ok);
}

void Report::showLog(bool failed) {
    if (log == nullptr) {
        if (!failed || suggested) return;
        suggested = true;
        detail(
            "run again with --log error (or info, trace) to see what the plug-in asked of the "
            "vendor libraries");
        return;
    }
    const auto lines = log->newLines();  // the step's lines, shown only when it failed
    if (!failed) return;
    if (lines.empty()) {
        detail("the plug-in logged nothing for this step (" + log->path() + ")");
        return;
    }
    detail("the plug-in logged (" + log->path() + "):");
    for (const std::string& line : lines) out << "          " << line << '\n';
    out << std::flush;
}

void Report::section(const std::string& title) { out << '\n' << title << '\n' << std::flush; }

void Report::detail(const std::string& text) { out << "        " << text << '\n' << std::flush; }

std::string quoted(const std::string& text) { return '"' + text + '"'; }

}  // namespace zvhost
