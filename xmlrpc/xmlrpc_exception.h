#pragma once
#include <cstdint>
#include <string>
#include <utility>

namespace XmlRpc {

// The error thrown by the value tree. Deliberately has no base class: a
// handler for std::exception does not catch it.
struct XmlRpcException {
    XmlRpcException(std::string messageText, std::int32_t errorCode)
        : message(std::move(messageText)), code(errorCode) {}

    std::string message;
    std::int32_t code;
};

}  // namespace XmlRpc
