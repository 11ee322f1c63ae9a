#pragma once
// Prints each step of a run: the call, its result and what it means.
#include <iosfwd>
#include <string>

#include "tools/zvhost/log_tail.h"

namespace zvhost {

class Report {
public:
    explicit Report(std::ostream& target) : out(target) {}

    // With the plug-in's log followed, a failing step is followed by the
    // lines logged since the step before; without, the first failing step
    // says how to get them.
    void followLog(LogTail* tail) { log = tail; }

    // One call and its outcome.
    void step(bool ok, const std::string& call, const std::string& result,
              const std::string& meaning);
    // A heading for a group of steps.
    void section(const std::string& title);
    // Further lines under a step.
    void detail(const std::string& text);

    std::ostream& stream() { return out; }
    int failureCount() const { return failures; }

private:
    void showLog(bool failed);

    std::ostream& out;
    int failures = 0;
    LogTail* log = nullptr;
    bool suggested = false;
};

// A C text as it would be written in source, for showing arguments.
std::string quoted(const std::string& text);

}  // namespace zvhost
