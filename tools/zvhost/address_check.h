#pragma once
// The host's own check of a device address before it reaches the plug-in, so
// that a malformed address gets a message of its own.
#include <string>

namespace zvhost {

// True for zv://HOST:PORT with an optional @suffix: a host of 1 to 31 bytes
// and a decimal port from 1 to 65535. Otherwise false, with the reason.
bool checkDeviceAddress(const std::string& address, std::string& reason);

}  // namespace zvhost
