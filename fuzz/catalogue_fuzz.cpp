// Fuzzes net_deviceQuery: the device's three channel-count bytes (so up to
// 65,790 channels), the configuration record's bytes and the host buffer's
// capacity. The buffer and the length output end at a page the process may
// not touch, so any write past them faults; the text must equal the one built
// here from the record, or be refused without a byte written.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/sdk/hcnetsdk.h"
#include "fuzz/shadow_escape.h"
#include "standin/zvsim.h"
#include "tests/support/channel_device.h"
#include "zvplugin.h"

namespace {

[[noreturn]] void fault(const char* what) {
    std::fprintf(stderr, "catalogue fuzz: %s\n", what);
    std::abort();
}

// `size` bytes that end where an inaccessible page begins.
class GuardedBytes {
public:
    explicit GuardedBytes(std::size_t size) {
        const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
        span = (size + page - 1) / page * page + page;
        void* base =
            mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (base == MAP_FAILED) fault("no memory for the guarded buffer");
        start = static_cast<unsigned char*>(base);
        if (mprotect(start + span - page, page, PROT_NONE) != 0) fault("no guard page");
        bytes = start + span - page - size;
    }
    ~GuardedBytes() { munmap(start, span); }
    GuardedBytes(const GuardedBytes&) = delete;
    GuardedBytes& operator=(const GuardedBytes&) = delete;
    unsigned char* data() const { return bytes; }

private:
    unsigned char* start = nullptr;
    unsigned char* bytes = nullptr;
    std::size_t span = 0;
};

void intMember(std::string& out, const char* name, std::int64_t value) {
    out += "<member><name>";
    out += name;
    out += "</name><value><int>";
    out += std::to_string(value);
    out += "</int></value></member>";
}

void textMember(std::string& out, const char* name, const std::string& text) {
    out += "<member><name>";
    out += name;
    out += "</name><value>";
    out += escaped(text);
    out += "</value></member>";
}

// The catalogue text for `count` rows: row i's "ip" is entry i of the device
// table, ending at its terminator or at the record's end; rows whose entry
// would start past the record have an empty "ip".
std::string expectedText(const std::vector<unsigned char>& config, std::int32_t count,
                         std::int32_t dockId) {
    std::uint32_t base = 0;
    std::memcpy(&base, config.data() + channelConfigLayout.baseOffset, 4);
    std::string out = "<value><struct>";
    intMember(out, "count", count);
    if (count > 0) {
        out += "<member><name>rows</name><value><array><data>";
        for (std::int32_t i = 0; i < count; ++i) {
            const std::size_t offset = channelConfigLayout.entry(static_cast<std::size_t>(i));
            std::string ip;
            for (std::size_t k = offset; k < config.size() && config[k] != 0; ++k)
                ip += static_cast<char>(config[k]);
            out += "<value><struct>";
            intMember(out, "channel", i + 1);
            textMember(out, "code", "");
            intMember(out, "dockId", dockId);
            intMember(out, "dome", 1);
            intMember(out, "enabled", 1);
            intMember(out, "id", static_cast<std::int32_t>(base + static_cast<std::uint32_t>(i)));
            textMember(out, "ip", ip);
            intMember(out, "lable", i + 1);
            textMember(out, "name", "\xCD\xA8\xB5\xC0" + std::to_string(i + 1));
            intMember(out, "protocol", 0);
            out += "</struct></value>";
        }
        out += "</data></array></value></member>";
    }
    out += "</struct></value>";
    return out;
}

}  // namespace

// Input: [0] size class (bits 0-1, with 4-7 for the largest) and flags, [1..3] the device's count
// bytes (offsets 52, 55, 68), [4] fill byte of the record, [5..6] where the rest of the input lies
// in the record (in units of 4 bytes; the fill needs flag 0x40), [7] capacity mode, [8..11]
// capacity figure, then the bytes laid into the record.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 12) return 0;
    const std::uint8_t flags = data[0];
    zv::sdk::DeviceInfo info{};
    info.channelCount = data[1];
    // Mostly small devices: a large one (up to 65,790 channels) takes a
    // second or more under the sanitizers, so it needs all four top flags.
    switch (flags & 3) {
    case 0:
    case 1: break;
    case 2: info.extraChannelCountLow = data[2]; break;
    case 3:
        info.extraChannelCountLow = data[2];
        info.extraChannelCountHigh = (flags & 0xF0) == 0xF0 ? data[3] : data[3] % 4;
        break;
    }
    const bool nullLength = (flags & 4) != 0;
    const bool configRefused = (flags & 8) != 0;
    // A record without terminators makes every entry run to the record's end
    // (some 25 KB of text a row): then only a few rows, unless the run is a
    // large one anyway.
    const std::uint8_t fill = (flags & 0x40) != 0 ? data[4] : 0;
    if (fill != 0 && (flags & 0xF0) != 0xF0) {
        info.channelCount %= 32;
        info.extraChannelCountLow = 0;
        info.extraChannelCountHigh = 0;
    }

    std::vector<unsigned char> config(channelConfigLayout.size, fill);
    const std::size_t at =
        (static_cast<std::size_t>(data[5]) | (static_cast<std::size_t>(data[6]) << 8)) * 4 %
        config.size();
    const std::size_t laid = std::min(size - 12, config.size() - at);
    std::memcpy(config.data() + at, data + 12, laid);

    zvsim_startScript();
    zvsim_setLogging(0);
    zvsim::setOutput("NET_DVR_Login_V40", info);
    zvsim_setOutput("NET_DVR_GetDVRConfig", config.data(), static_cast<int>(config.size()));
    if (configRefused) zvsim_setResult("NET_DVR_GetDVRConfig", 0);
    ZvDeviceLogin* login = net_login("zv://192.0.2.10:8000", "u", "p");
    if (login == nullptr) fault("no login");
    const std::int32_t count =
        info.channelCount + info.extraChannelCountLow + 256 * info.extraChannelCountHigh;
    const auto dockId = static_cast<std::int32_t>(
        static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(login)));
    const std::string expected = expectedText(config, count, dockId);

    std::uint32_t figure = 0;
    std::memcpy(&figure, data + 8, 4);
    const auto length = static_cast<std::uint32_t>(expected.size());
    std::uint32_t capacity = 0;
    switch (data[7] & 3) {
    case 0:
        capacity = static_cast<std::uint32_t>(
            std::max<std::int64_t>(0, std::int64_t{length} + static_cast<std::int8_t>(figure)));
        break;
    case 1: capacity = figure % (2 * length + 1); break;
    case 2: capacity = figure % 64; break;
    case 3: capacity = length; break;
    }

    constexpr unsigned char untouched = 0xA5;
    GuardedBytes buffer(capacity);
    std::memset(buffer.data(), untouched, capacity);
    GuardedBytes lengthOut(sizeof(std::uint32_t));
    auto* lengthPointer = reinterpret_cast<std::uint32_t*>(lengthOut.data());
    *lengthPointer = 0xDEADBEEF;

    const int result = net_deviceQuery(login, 0, 0, 0, reinterpret_cast<char*>(buffer.data()),
                                       capacity, nullLength ? nullptr : lengthPointer);
    const int wanted = configRefused ? -1 : (capacity < length ? 1 : 0);
    if (result != wanted) fault("wrong result");
    const std::vector<unsigned char> pattern(capacity + 1, untouched);
    if (result == 0) {
        if (std::memcmp(buffer.data(), expected.data(), length) != 0) fault("wrong text");
        if (std::memcmp(buffer.data() + length, pattern.data(), capacity - length) != 0)
            fault("written past the text");
        if (*lengthPointer != (nullLength ? 0xDEADBEEF : length)) fault("wrong length");
    } else {
        if (std::memcmp(buffer.data(), pattern.data(), capacity) != 0)
            fault("a refused query wrote the buffer");
        if (*lengthPointer != 0xDEADBEEF) fault("a refused query wrote the length");
    }
    net_logout(login);
    return 0;
}
