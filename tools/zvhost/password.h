#pragma once
// Where the password comes from: the environment, or a prompt that does not
// echo. Never the command line; it is never printed.
#include <string>

namespace zvhost {

constexpr char passwordVariable[] = "ZV_PASSWORD";

// The password from ZV_PASSWORD, else asked on the terminal. False when
// neither is available; error then says what to do.
bool obtainPassword(const std::string& user, const std::string& address, std::string& password,
                    std::string& error);

// Overwrites the text before it is released.
void wipePassword(std::string& password);

}  // namespace zvhost
