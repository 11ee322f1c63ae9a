#pragma once
// Prints each step of a run: the call, its result and what it means.
#include <iosfwd>
#include <string>

namespace zvhost {

class Report {
public:
    explicit Report(std::ostream& target) : out(target) {}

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
    std::ostream& out;
    int failures = 0;
};

// A C text as it would be written in source, for showing arguments.
std::string quoted(const std::string& text);

}  // namespace zvhost
