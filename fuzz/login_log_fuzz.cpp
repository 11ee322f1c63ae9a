// Fuzzes net_login with the field log at trace, its lines going to the
// debugger output that the stand-ins keep. The input is the login fuzz
// target's: a first byte of flags (bit 3 a refused login, the high nibble
// its error code), then the address, user name and password split at NUL
// bytes. The same login is made a second time with another password of the
// same length in which every byte differs; the two logs must be the same
// once the times, threads and addresses are set aside. So nothing the log
// writes, in any argument of any line, depends on the password's bytes.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <regex>
#include <string>

#include "standin/zvsim.h"
#include "zvplugin.h"

namespace {

constexpr std::int32_t scriptedUserId = 3;

[[noreturn]] void fault(const char* what, const std::string& first, const std::string& second) {
    std::fprintf(stderr, "login log fuzz: %s\n--- first\n%s\n--- second\n%s\n", what, first.c_str(),
                 second.c_str());
    std::abort();
}

// The log of one login and its logout, without what differs from one run
// to the next anyway.
std::string logOf(const std::string& address, const std::string& user, const std::string& password,
                  bool refused, std::uint32_t errorCode) {
    zvsim_startScript();
    if (refused) {
        zvsim_setResult("NET_DVR_Login_V40", -1 - static_cast<int>(errorCode));
        zvsim_setLastError(errorCode);
    } else {
        zvsim_setResult("NET_DVR_Login_V40", scriptedUserId);
    }
    net_logout(net_login(address.c_str(), user.c_str(), password.c_str()));
    // The refused login's fixed text ends without a line feed: a stamp can
    // follow it on the same line.
    static const std::regex stamp(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z \d+ )");
    static const std::regex pointer(R"(0x[0-9a-f]{8,})");
    return std::regex_replace(std::regex_replace(zvsim::debugText(), stamp, "TIME "), pointer,
                              "ADDRESS");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Read at the first export call, once for the whole run.
    setenv("ZV_LOG", "trace", 1);
    unsetenv("ZV_LOG_FILE");
    unsetenv("ZV_LOG_MAX_KB");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::uint8_t flags = data[0];
    std::string texts[3];
    std::size_t part = 0;
    for (std::size_t i = 1; i < size; ++i) {
        if (data[i] == 0 && part < 2)
            ++part;
        else
            texts[part] += static_cast<char>(data[i]);
    }
    const std::string address(texts[0].c_str());
    const std::string user(texts[1].c_str());
    const std::string password(texts[2].c_str());
    if (password.empty()) return 0;
    std::string other = password;
    for (char& byte : other) byte = static_cast<char>(byte == 'A' ? 'B' : 'A');
    const bool refused = (flags & 8) != 0;
    const std::uint32_t errorCode = flags >> 4;

    const std::string first = logOf(address, user, password, refused, errorCode);
    const std::string second = logOf(address, user, other, refused, errorCode);
    if (first != second) fault("the log depends on the password", first, second);
    if (first.find("net_login: called with") == std::string::npos)
        fault("no trace of the login", first, second);
    return 0;
}
