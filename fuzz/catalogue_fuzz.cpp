// Fuzzes net_deviceQuery: the device's three channel-count bytes, the
// configuration record's bytes and the host buffer's capacity. The buffer and
// the length output end at a page the process may not touch, so any write
// past them faults; the text must equal the one built here from the record,
// or be refused without a byte written.
//
// Most inputs give a small device, up to 510 channels (enough for rows past
// the record's device table), and a record that is zero where the input does
// not lay bytes: well under a millisecond a run. A rare input gives a large
// device, of up to 65,790 channels, and a record filled with any byte, so that
// without terminators every entry runs to the record's end (some 25 KB of text
// a row): megabytes of text, up to seconds a run under the sanitizers. It takes
// a marker that random changes seldom keep or make (see largeDevice), so that
// the mutants of a large input are mostly small ones and large runs stay a
// small part of the time. What a run needs beyond the plug-in's own work is
// kept from run to run: the record, the expected text, the guarded pages.
#include <sys/mman.h>
#include <unistd.h>

#include <charconv>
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

// Room that ends where an inaccessible page begins; bytes(size) gives the
// last `size` bytes before that page. The mapping only grows.
class GuardedRoom {
public:
    GuardedRoom() = default;
    ~GuardedRoom() {
        if (start != nullptr) munmap(start, span);
    }
    GuardedRoom(const GuardedRoom&) = delete;
    GuardedRoom& operator=(const GuardedRoom&) = delete;

    unsigned char* bytes(std::size_t size) {
        const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
        if (start == nullptr || size > span - page) {
            if (start != nullptr) munmap(start, span);
            span = (size + page - 1) / page * page + page;
            void* base =
                mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            if (base == MAP_FAILED) fault("no memory for the guarded buffer");
            start = static_cast<unsigned char*>(base);
            if (mprotect(start + span - page, page, PROT_NONE) != 0) fault("no guard page");
        }
        return start + span - page - size;
    }

private:
    unsigned char* start = nullptr;
    std::size_t span = 0;
};

bool allAre(const unsigned char* bytes, std::size_t size, unsigned char value) {
    for (std::size_t i = 0; i < size; ++i)
        if (bytes[i] != value) return false;
    return true;
}

void appendNumber(std::string& out, std::int64_t value) {
    char digits[24];
    out.append(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
}

void intMember(std::string& out, const char* name, std::int64_t value) {
    out += "<member><name>";
    out += name;
    out += "</name><value><int>";
    appendNumber(out, value);
    out += "</int></value></member>";
}

void textMember(std::string& out, const char* name, const char* text, std::size_t size) {
    out += "<member><name>";
    out += name;
    out += "</name><value>";
    appendEscaped(out, text, size);
    out += "</value></member>";
}

// The catalogue text for `count` rows: row i's "ip" is entry i of the device
// table, ending at its terminator or at the record's end; rows whose entry
// would start past the record have an empty "ip".
void expectedText(std::string& out, const std::vector<unsigned char>& config, std::int32_t count,
                  std::int32_t dockId) {
    std::uint32_t base = 0;
    std::memcpy(&base, config.data() + channelConfigLayout.baseOffset, 4);
    out.clear();
    out += "<value><struct>";
    intMember(out, "count", count);
    if (count > 0) {
        out += "<member><name>rows</name><value><array><data>";
        for (std::int32_t i = 0; i < count; ++i) {
            const std::size_t offset = channelConfigLayout.entry(static_cast<std::size_t>(i));
            const char* ip = "";
            std::size_t ipSize = 0;
            if (offset < config.size()) {
                ip = reinterpret_cast<const char*>(config.data() + offset);
                const void* end = std::memchr(ip, 0, config.size() - offset);
                ipSize = end != nullptr
                             ? static_cast<std::size_t>(static_cast<const char*>(end) - ip)
                             : config.size() - offset;
            }
            out += "<value><struct>";
            intMember(out, "channel", i + 1);
            textMember(out, "code", "", 0);
            intMember(out, "dockId", dockId);
            intMember(out, "dome", 1);
            intMember(out, "enabled", 1);
            intMember(out, "id", static_cast<std::int32_t>(base + static_cast<std::uint32_t>(i)));
            textMember(out, "ip", ip, ipSize);
            intMember(out, "lable", i + 1);
            out += "<member><name>name</name><value>\xCD\xA8\xB5\xC0";
            appendNumber(out, i + 1);
            out += "</value></member>";
            intMember(out, "protocol", 0);
            out += "</struct></value>";
        }
        out += "</data></array></value></member>";
    }
    out += "</struct></value>";
}

// A large device: the flags' high half is 1010 and the top 12 bits of the
// whole input's FNV-1a hash are zero. A random input has the marker once in
// 65,536 times; a change to a marked input (a byte, an insertion, an erasure,
// a shuffle) keeps it once in 4,096. With the top byte only, the small inputs
// that mutants of large ones leave in the corpus (flags 1010, another hash)
// turned large once in 256 changes, and the rate fell below 1,000 runs a
// second late in a ten-minute run. fuzz/check_large_seeds.py checks that the
// seeds named large* carry the marker.
bool largeDevice(const std::uint8_t* data, std::size_t size) {
    if ((data[0] & 0xF0) != 0xA0) return false;
    std::uint32_t hash = 2166136261u;
    for (std::size_t i = 0; i < size; ++i) hash = (hash ^ data[i]) * 16777619u;
    return (hash >> 20) == 0;
}

// A fresh script that records no calls; every run sets what it uses anew.
void startQuietScript() {
    zvsim_startScript();
    zvsim_setLogging(0);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    startQuietScript();
    return 0;
}

// Input: [0] flags (bits 0-1 the size class of a small device, 2 no length output, 3 a refused
// configuration read, 4-7 with the rest of the input the large-device marker), [1..3] the device's
// count bytes (offsets 52, 55, 68), [4] fill byte of the record (large devices only), [5..6] where
// the rest of the input lies in the record (in units of 4 bytes), [7] capacity mode, [8..11]
// capacity figure, then the bytes laid into the record.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 12) return 0;
    const std::uint8_t flags = data[0];
    const bool largeDevices = largeDevice(data, size);
    zv::sdk::DeviceInfo info{};
    if (largeDevices) {
        info.channelCount = data[1];
        info.extraChannelCountLow = data[2];
        info.extraChannelCountHigh = data[3];
    } else if ((flags & 3) != 3) {
        info.channelCount = data[1] % 32;
    } else {
        info.channelCount = data[1];
        info.extraChannelCountLow = data[2];
    }
    const bool nullLength = (flags & 4) != 0;
    const bool configRefused = (flags & 8) != 0;
    const std::uint8_t fill = largeDevices ? data[4] : 0;

    static std::vector<unsigned char> config(channelConfigLayout.size);
    std::memset(config.data(), fill, config.size());
    const std::size_t at =
        (static_cast<std::size_t>(data[5]) | (static_cast<std::size_t>(data[6]) << 8)) * 4 %
        config.size();
    const std::size_t laid = std::min(size - 12, config.size() - at);
    std::memcpy(config.data() + at, data + 12, laid);

    zvsim::setOutput("NET_DVR_Login_V40", info);
    zvsim_setOutput("NET_DVR_GetDVRConfig", config.data(), static_cast<int>(config.size()));
    zvsim_setResult("NET_DVR_GetDVRConfig", configRefused ? 0 : 1);
    ZvDeviceLogin* login = net_login("zv://192.0.2.10:8000", "u", "p");
    if (login == nullptr) fault("no login");
    const std::int32_t count =
        info.channelCount + info.extraChannelCountLow + 256 * info.extraChannelCountHigh;
    const auto dockId = static_cast<std::int32_t>(
        static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(login)));
    static std::string expected;
    expectedText(expected, config, count, dockId);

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
    static GuardedRoom bufferRoom;
    static GuardedRoom lengthRoom;
    unsigned char* buffer = bufferRoom.bytes(capacity);
    std::memset(buffer, untouched, capacity);
    auto* lengthPointer = reinterpret_cast<std::uint32_t*>(lengthRoom.bytes(sizeof(std::uint32_t)));
    *lengthPointer = 0xDEADBEEF;

    const int result = net_deviceQuery(login, 0, 0, 0, reinterpret_cast<char*>(buffer), capacity,
                                       nullLength ? nullptr : lengthPointer);
    const int wanted = configRefused ? -1 : (capacity < length ? 1 : 0);
    if (result != wanted) fault("wrong result");
    if (result == 0) {
        if (std::memcmp(buffer, expected.data(), length) != 0) fault("wrong text");
        if (!allAre(buffer + length, capacity - length, untouched)) fault("written past the text");
        if (*lengthPointer != (nullLength ? 0xDEADBEEF : length)) fault("wrong length");
    } else {
        if (!allAre(buffer, capacity, untouched)) fault("a refused query wrote the buffer");
        if (*lengthPointer != 0xDEADBEEF) fault("a refused query wrote the length");
    }
    net_logout(login);
    // The run frees what it allocated: libFuzzer runs an input again, and
    // then looks for leaks, whenever a run leaves more blocks than it found.
    startQuietScript();
    return 0;
}
