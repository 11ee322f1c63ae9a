// Fuzzes net_login with the field log at trace, its lines going to the
// debugger output that the stand-ins keep. The input is the login fuzz
// target's: a first byte of flags (bits 0 and 1 a null address and user
// name, bit 3 a refused login, the high nibble its error code), then the
// address, user name and password split at NUL bytes. The same login is made a second time with
// another password of the same length in which every byte differs; the two logs must be the same
// once the times, threads and addresses are set aside. So nothing the log
// writes, in any argument of any line, depends on the password's bytes.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz/fuzz_input.h"
#include "standin/zvsim.h"
#include "zvplugin.h"

namespace {

constexpr std::int32_t scriptedUserId = 3;

[[noreturn]] void fault(const char* what, const std::string& first, const std::string& second) {
    std::fprintf(stderr, "login log fuzz: %s\n--- first\n%s\n--- second\n%s\n", what, first.c_str(),
                 second.c_str());
    std::abort();
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isHexDigit(char c) { return isDigit(c) || (c >= 'a' && c <= 'f'); }

// The length of a line stamp at `at` ("2026-12-24T11:59:31.938Z 268 ", the
// time and the thread), or 0.
std::size_t stampAt(const std::string& text, std::size_t at) {
    static constexpr char shape[] = "dddd-dd-ddTdd:dd:dd.dddZ ";
    std::size_t i = at;
    for (const char* s = shape; *s != '\0'; ++s, ++i) {
        if (i >= text.size()) return 0;
        if (*s == 'd' ? !isDigit(text[i]) : text[i] != *s) return 0;
    }
    const std::size_t digits = i;
    while (i < text.size() && isDigit(text[i])) ++i;
    if (i == digits || i >= text.size() || text[i] != ' ') return 0;
    return i + 1 - at;
}

// The length of an address at `at` (0x and eight or more hexadecimal
// digits), or 0.
std::size_t addressAt(const std::string& text, std::size_t at) {
    if (text.compare(at, 2, "0x") != 0) return 0;
    std::size_t i = at + 2;
    while (i < text.size() && isHexDigit(text[i])) ++i;
    return i - (at + 2) >= 8 ? i - at : 0;
}

// Every match of `found` in the text, leftmost first, replaced by `mark`.
template <typename Match>
std::string replaced(const std::string& text, Match found, const char* mark) {
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t length = found(text, i);
        if (length == 0) {
            out += text[i++];
        } else {
            out += mark;
            i += length;
        }
    }
    return out;
}

// The log of one login and its logout, without what differs from one run
// to the next anyway.
std::string logOf(const char* address, const char* user, const std::string& password, bool refused,
                  std::uint32_t errorCode) {
    zvsim_startScript();
    if (refused) {
        zvsim_setResult("NET_DVR_Login_V40", -1 - static_cast<int>(errorCode));
        zvsim_setLastError(errorCode);
    } else {
        zvsim_setResult("NET_DVR_Login_V40", scriptedUserId);
    }
    net_logout(net_login(address, user, password.c_str()));
    // The refused login's fixed text ends without a line feed: a stamp can
    // follow it on the same line.
    return replaced(replaced(zvsim::debugText(), stampAt, "TIME "), addressAt, "ADDRESS");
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
    const zvfuzz::LoginInput input = zvfuzz::loginInput(data, size);
    const std::uint8_t flags = input.flags;
    const std::string* const texts = input.texts;
    const std::string address(texts[0].c_str());
    const std::string user(texts[1].c_str());
    const std::string password(texts[2].c_str());
    if (password.empty()) return 0;
    std::string other = password;
    for (char& byte : other) byte = static_cast<char>(byte == 'A' ? 'B' : 'A');
    const char* const addressText = (flags & 1) != 0 ? nullptr : address.c_str();
    const char* const userText = (flags & 2) != 0 ? nullptr : user.c_str();
    const bool refused = (flags & 8) != 0;
    const std::uint32_t errorCode = flags >> 4;

    const std::string first = logOf(addressText, userText, password, refused, errorCode);
    const std::string second = logOf(addressText, userText, other, refused, errorCode);
    if (first != second) fault("the log depends on the password", first, second);
    if (first.find("net_login: called with") == std::string::npos)
        fault("no trace of the login", first, second);
    return 0;
}
