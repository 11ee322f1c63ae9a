#pragma once
// Test programs that need other process-wide settings (the field log reads
// its settings once per process) start a helper program of their own, beside
// the test program, with an environment of their choosing: the test's own,
// less the variables named, plus the ones set.
#include <map>
#include <string>
#include <vector>

namespace childprocess {

struct Environment {
    std::vector<std::string> unset;          // names taken out of the inherited environment
    std::map<std::string, std::string> set;  // names and values put in
};

// The folder of the running test program, with a trailing separator.
std::string programFolder();

// Runs the program (a path) with the arguments and environment and waits for
// it; its exit code, or -1 when it could not be started.
int run(const std::string& program, const std::vector<std::string>& arguments,
        const Environment& environment);

// Sets or removes (a null value) a variable of this process, where the
// platform's own functions read it.
void setVariable(const char* name, const char* value);

}  // namespace childprocess
