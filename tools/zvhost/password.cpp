#include "tools/zvhost/password.h"

#include <iostream>

#include "tools/zvhost/host_platform.h"

namespace zvhost {

bool obtainPassword(const std::string& user, const std::string& address, std::string& password,
                    std::string& error) {
    if (environmentValue(passwordVariable, password)) return true;
    if (!inputIsTerminal()) {
        error = std::string("no password: set ") + passwordVariable +
                ", or run zvhost on a terminal to be asked for it";
        return false;
    }
    std::cerr << "Password for " << user << " at " << address << ": " << std::flush;
    if (!readHiddenLine(password)) {
        error = "no password was typed";
        return false;
    }
    return true;
}

void wipePassword(std::string& password) {
    volatile char* p = password.empty() ? nullptr : &password[0];
    for (std::size_t i = 0; i < password.size(); ++i) p[i] = 0;
    password.clear();
}

}  // namespace zvhost
