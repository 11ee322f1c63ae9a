// Fuzzes net_login with device address, user name and password. The input's
// first byte chooses null pointers and a refused login; the rest is split at
// NUL bytes into the three texts. A model of the address rules written here
// says what the SDK must receive: the exact 400-byte request, or no call.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "core/sdk/hcnetsdk.h"
#include "fuzz/fuzz_input.h"
#include "fuzz/shadow_decimal.h"
#include "standin/zvsim.h"
#include "zvplugin.h"

namespace {

struct Split {
    std::string host;
    std::uint16_t port = 0;
};

// The address rules: "zv://", host up to the last colon (at most 31 bytes),
// port text up to the last at sign after it (at most 31 bytes), otherwise to
// the end. Everything else is refused.
std::optional<Split> split(const std::string& address) {
    if (address.compare(0, 5, "zv://") != 0) return std::nullopt;
    const std::string rest = address.substr(5);
    const std::size_t colon = rest.rfind(':');
    if (colon == std::string::npos || colon >= 32) return std::nullopt;
    const std::size_t at = address.rfind('@');
    std::string portText;
    if (at != std::string::npos) {
        if (at < colon + 5) return std::nullopt;
        portText = address.substr(colon + 6, at - (colon + 6));
        if (portText.size() >= 32) return std::nullopt;
    } else {
        portText = rest.substr(colon + 1);
    }
    Split result;
    result.host = rest.substr(0, colon);
    result.port =
        static_cast<std::uint16_t>(static_cast<std::uint32_t>(shadowDecimal(portText)) & 0xFFFFu);
    return result;
}

std::vector<unsigned char> request(const Split& where, const std::string& user,
                                   const std::string& password) {
    std::vector<unsigned char> bytes(sizeof(zv::sdk::LoginRequest), 0);
    std::memcpy(bytes.data(), where.host.data(), where.host.size());
    bytes[130] = static_cast<unsigned char>(where.port & 0xFF);
    bytes[131] = static_cast<unsigned char>(where.port >> 8);
    std::memcpy(bytes.data() + 132, user.data(), std::min<std::size_t>(user.size(), 32));
    std::memcpy(bytes.data() + 196, password.data(), std::min<std::size_t>(password.size(), 16));
    return bytes;
}

// A text in a heap block of exactly its size, so that reading past its
// terminator is caught.
struct ExactText {
    explicit ExactText(const std::string& text)
        : bytes(static_cast<char*>(std::malloc(text.size() + 1))) {
        std::memcpy(bytes, text.c_str(), text.size() + 1);
    }
    ~ExactText() { std::free(bytes); }
    ExactText(const ExactText&) = delete;
    ExactText& operator=(const ExactText&) = delete;
    char* bytes;
};

[[noreturn]] void fault(const char* what) {
    std::fprintf(stderr, "login fuzz: %s\n", what);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    zvfuzz::LoginInput input = zvfuzz::loginInput(data, size);
    const std::uint8_t flags = input.flags;
    std::string* const texts = input.texts;
    // A NUL inside the third text ends it as the C string it is.
    texts[2] = std::string(texts[2].c_str());
    const bool nullAddress = (flags & 1) != 0;
    const bool nullUser = (flags & 2) != 0;
    const bool nullPassword = (flags & 4) != 0;
    const bool refused = (flags & 8) != 0;
    const std::uint32_t errorCode = flags >> 4;

    zvsim_startScript();
    if (refused) {
        zvsim_setResult("NET_DVR_Login_V40", -1 - static_cast<int>(errorCode));
        zvsim_setLastError(errorCode);
    }
    const ExactText address(texts[0]), user(texts[1]), password(texts[2]);
    ZvDeviceLogin* login =
        net_login(nullAddress ? nullptr : address.bytes, nullUser ? nullptr : user.bytes,
                  nullPassword ? nullptr : password.bytes);

    const std::optional<Split> where = nullAddress ? std::nullopt : split(texts[0]);
    if (nullUser || nullPassword || !where) {
        if (login != nullptr) fault("a refused address or argument logged in");
        if (zvsim_callCount() != 0) fault("a refused address reached the SDK");
        return 0;
    }
    const std::vector<zvsim::Call> calls = zvsim::calls();
    if (calls.empty() || calls[0].name != "NET_DVR_Login_V40") fault("no login call");
    if (calls[0].blobs[0] != request(*where, texts[1], texts[2])) fault("wrong login request");
    if (calls[0].blobs[1] != std::vector<unsigned char>(sizeof(zv::sdk::DeviceInfo), 0))
        fault("device information not zero-filled");
    if (refused) {
        if (login != nullptr) fault("a refused login gave a record");
        if (calls.size() != 2 || calls[1].name != "NET_DVR_GetLastError")
            fault("no error code asked");
        if (zvsim::debugText() != "login err=" + std::to_string(errorCode)) fault("wrong message");
        return 0;
    }
    if (login == nullptr || calls.size() != 1) fault("an accepted login gave no record");
    net_logout(login);
    if (zvsim_openCount("login") != 0) fault("login left open");
    return 0;
}
