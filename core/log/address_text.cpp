#include "core/log/address_text.h"

#include <cstring>

#include "core/log/call_args.h"

namespace zv::log {

namespace {

constexpr char schemeEnd[] = "://";
constexpr std::size_t maskSize = sizeof(secretMask) - 1;

// The last `wanted` byte in [begin, end), or null.
const char* lastOf(const char* begin, const char* end, char wanted) {
    for (const char* p = end; p != begin;)
        if (*--p == wanted) return p;
    return nullptr;
}

// The masked text, assembled on the stack; what passes the room is only
// counted, for the cut mark.
class Masked {
public:
    void add(const char* bytes, std::size_t count) {
        const std::size_t room = sizeof text - kept;
        const std::size_t copied = count < room ? count : room;
        std::memcpy(text + kept, bytes, copied);
        kept += copied;
        total += count;
    }
    void addMask() { add(secretMask, maskSize); }
    void writeTo(LineText& line) const { line.quoted(text, kept, total); }

private:
    char text[quotedCap];
    std::size_t kept = 0;
    std::size_t total = 0;
};

// HOST:PORT, the port in decimal digits, the host without an at sign.
bool isHostAndPort(const char* begin, const char* end) {
    const char* colon = lastOf(begin, end, ':');
    if (colon == nullptr || colon == begin || colon + 1 == end) return false;
    if (lastOf(begin, colon, '@') != nullptr) return false;
    for (const char* p = colon + 1; p != end; ++p)
        if (*p < '0' || *p > '9') return false;
    return true;
}

// [begin, end) stands before the last at sign: a host with its port, maybe
// after a user-info part up to an at sign of its own. Where it holds no host
// and port, it may be all secret.
void addBeforeSuffix(Masked& masked, const char* begin, const char* end) {
    const char* at = lastOf(begin, end, '@');
    const char* host = at != nullptr ? at + 1 : begin;
    if (at != nullptr) {
        masked.addMask();
        masked.add("@", 1);
    }
    if (isHostAndPort(host, end))
        masked.add(host, static_cast<std::size_t>(end - host));
    else if (host != end)
        masked.addMask();
}

}  // namespace

void writeDeviceAddress(LineText& line, const char* address) {
    if (address == nullptr) {
        line.quoted(nullptr);
        return;
    }
    const char* end = address + std::strlen(address);
    const char* scheme = std::strstr(address, schemeEnd);
    const char* rest = scheme != nullptr ? scheme + sizeof(schemeEnd) - 1 : address;
    Masked masked;
    masked.add(address, static_cast<std::size_t>(rest - address));
    const char* at = lastOf(rest, end, '@');
    if (at == nullptr) {
        masked.add(rest, static_cast<std::size_t>(end - rest));
    } else if (isHostAndPort(at + 1, end)) {
        // A host and port after the at sign: what comes before it is a
        // user-info part. Where that too reads as a host and port, either
        // side may be the secret: both are masked.
        const char* before = lastOf(rest, at, '@');
        const bool ambiguous = isHostAndPort(before != nullptr ? before + 1 : rest, at);
        masked.addMask();
        masked.add("@", 1);
        if (ambiguous)
            masked.addMask();
        else
            masked.add(at + 1, static_cast<std::size_t>(end - at - 1));
    } else {
        addBeforeSuffix(masked, rest, at);
        masked.add("@", 1);
        masked.addMask();
    }
    masked.writeTo(line);
}

void writeDeviceHost(LineText& line, const char* host, std::size_t size) {
    Masked masked;
    const char* end = host + size;
    const char* at = lastOf(host, end, '@');
    if (at != nullptr) {
        masked.addMask();
        masked.add(at, static_cast<std::size_t>(end - at));
    } else {
        masked.add(host, size);
    }
    masked.writeTo(line);
}

}  // namespace zv::log
