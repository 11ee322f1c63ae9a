#pragma once
#include <cstdint>
#include <string>
#include <utility>

namespace XmlRpc {

// The error thrown by the value tree. It has no base class, so a handler for
// std::exception does not catch it: kept from 1.0, whose callers catch it by
// its own type. The exports' guard ends in a catch-all for it.
struct XmlRpcException {
    XmlRpcException(std::string messageText, std::int32_t errorCode)
        : message(std::move(messageText)), code(errorCode) {}

    std::string message;
    std::int32_t code;
};

}  // namespace XmlRpc
