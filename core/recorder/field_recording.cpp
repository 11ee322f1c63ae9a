#include "core/recorder/field_recording.h"

#include <chrono>
#include <cstdio>
#include <cstring>

#include "core/log/address_text.h"
#include "core/log/field_log.h"
#include "core/platform.h"
#include "core/recorder/record_ring.h"
#include "core/recording/record_frame.h"

namespace zv::record {

namespace detail {
std::atomic<int> state{unread};
}  // namespace detail

namespace {

using recording::RecordKind;

constexpr std::uint32_t ringCapacity = 16u * 1024 * 1024;
static_assert(ringCapacity / 4 <= recording::largestPayload,
              "every record the ring takes is framed");
constexpr std::size_t writeBatch = 256 * 1024;
constexpr unsigned idleMs = 2;
constexpr int lastSuffix = 99;
constexpr char producer[] = "zvPlugin " ZV_PRODUCT_VERSION;
constexpr char writerEntry[] = "recording writer";

// Constant-initialised: nothing runs when the library loads. The ring and
// the writer's batch are made at the first recording's start; the ring
// stays for the process, so that an event racing the end of a recording
// never writes into freed memory.
Mutex controlMutex;  // settings, start and finish
RecordSettings settings;
RecordRing* ring = nullptr;
Thread writer;
std::uint8_t* batch = nullptr;
AppendFile file;
char activePath[pathCapacity] = {};
std::int64_t startUs = 0;

std::atomic<int> inFlight{0};  // events between their state check and their publish
std::atomic<bool> stopWanted{false};
std::atomic<bool> stalled{false};
std::atomic<bool> endedForGood{false};  // by the cap or a refused write
std::atomic<std::uint64_t> packetsLeftOut{0};
std::atomic<std::uint64_t> recordsLeftOut{0};

std::uint64_t now() { return static_cast<std::uint64_t>(steadyMicroseconds() - startUs); }

// Where an event may start a recording: a host thread's may, a vendor
// thread's (a packet, a frame) never, since a start takes the lock,
// allocates and opens the file. Recordings start in net_init anyway.
enum class Starts { recording, never };

// Holds an event's place in the running recording, or fails. While an
// event holds one, finish() waits before it stops the writer; the first
// event of a recording starts it (without holding a place, since finish()
// may hold the lock it takes).
class EventSlot {
public:
    explicit EventSlot(Starts starts) noexcept {
        for (int attempt = 0; attempt < 2; ++attempt) {
            inFlight.fetch_add(1);
            if (detail::state.load() == detail::running) {
                active = true;
                return;
            }
            inFlight.fetch_sub(1);
            if (starts == Starts::never || !startIfArmed()) return;
        }
    }
    ~EventSlot() {
        if (active) inFlight.fetch_sub(1);
    }
    EventSlot(const EventSlot&) = delete;
    EventSlot& operator=(const EventSlot&) = delete;

    bool open() const { return active; }

private:
    static bool startIfArmed() noexcept;
    bool active = false;
};

template <typename Event>
void put(RecordKind kind, std::uint64_t timeUs, const Event& event,
         std::atomic<std::uint64_t>& leftOutCount) noexcept {
    const std::size_t size = recording::recordSize(event);
    const RecordRing::Room room =
        size <= ringCapacity ? ring->reserve(static_cast<std::uint32_t>(size)) : RecordRing::Room{};
    if (room.bytes == nullptr) {
        leftOutCount.fetch_add(1, std::memory_order_relaxed);
        return;
    }
    // The writer adds the checksum: its cost stays off this thread.
    recording::frameUnsealed(room.bytes, size, kind, timeUs, event);
    ring->publish(room, static_cast<std::uint32_t>(size));
}

// Opens the path, or the first of path.2 ... path.99 that is empty or
// missing: a host restarted at the site keeps its earlier recordings.
bool openFreshFile() {
    const std::size_t length = std::strlen(settings.path);
    std::memcpy(activePath, settings.path, length + 1);
    for (int suffix = 1; suffix <= lastSuffix; ++suffix) {
        if (suffix > 1) std::snprintf(activePath + length, suffixRoom, ".%d", suffix);
        if (!file.open(activePath)) return false;
        if (file.size() == 0) return true;
        file.close();
    }
    return false;
}

// The writer's side: records copied from the ring in batches, the cap kept.
class Writer {
public:
    void run();

private:
    bool writeOut(const std::uint8_t* bytes, std::size_t size);
    bool copy(const std::uint8_t* bytes, std::size_t size, bool keepRoomForEnd = true);
    bool flush();
    template <typename Event>
    void append(RecordKind kind, const Event& event);
    void noteLeftOutPackets();
    void end(recording::EndReason reason);

    std::size_t batched = 0;
    std::uint64_t written = 0;  // the file's size
    std::uint64_t packetsNoted = 0;
    bool failed = false;
    bool atCap = false;
};

bool Writer::writeOut(const std::uint8_t* bytes, std::size_t size) {
    if (failed) return false;
    if (file.write(reinterpret_cast<const char*>(bytes), size)) return true;
    failed = true;
    log::error() << "the recording " << log::quoted(activePath)
                 << " cannot be written (system error " << file.lastError() << "): it ends here";
    return false;
}

bool Writer::flush() {
    const bool done = batched == 0 || writeOut(batch, batched);
    batched = 0;
    return done;
}

// The bytes of whole records, with room kept for the end record below the
// cap; false once the cap or a failed write ended the file.
bool Writer::copy(const std::uint8_t* bytes, std::size_t size, bool keepRoomForEnd) {
    static const std::size_t endRecord = recording::recordSize(recording::End{});
    if (failed || atCap) return false;
    if (written + size + (keepRoomForEnd ? endRecord : 0) > settings.maxBytes) {
        atCap = true;
        return false;
    }
    if (batched + size > writeBatch && !flush()) return false;
    if (size > writeBatch) {
        if (!writeOut(bytes, size)) return false;
    } else {
        std::memcpy(batch + batched, bytes, size);
        batched += size;
    }
    written += size;
    return true;
}

template <typename Event>
void Writer::append(RecordKind kind, const Event& event) {
    std::uint8_t framed[64];
    const std::size_t size = recording::frameRecord(framed, sizeof framed, kind, now(), event);
    copy(framed, size, kind != RecordKind::end);
}

void Writer::noteLeftOutPackets() {
    const std::uint64_t total = packetsLeftOut.load(std::memory_order_relaxed);
    if (total == packetsNoted) return;
    if (packetsNoted == 0)
        log::error() << "the recording's buffer is full: packets are left out of "
                     << log::quoted(activePath) << " (the recording counts them)";
    append(RecordKind::packetsLeftOut, recording::PacketsLeftOut{total - packetsNoted, total});
    packetsNoted = total;
}

void Writer::end(recording::EndReason reason) {
    const std::uint64_t packets = packetsLeftOut.load();
    const std::uint64_t records = recordsLeftOut.load();
    atCap = false;  // the cap kept room for this record
    append(RecordKind::end, recording::End{reason, packets, records});
    flush();
    file.close();
    if (reason == recording::EndReason::cap)
        log::error() << "the recording " << log::quoted(activePath) << " stopped at its cap of "
                     << settings.maxBytes / (1024 * 1024) << " MB; " << packets << " packets and "
                     << records << " other records left out";
    else
        log::info() << "the recording " << log::quoted(activePath) << " closed; " << packets
                    << " packets and " << records << " other records left out";
}

void Writer::run() {
    const log::EntryScope entry(writerEntry, log::enabled(log::LogLevel::error));
    written = file.size();  // the file header and the start record
    for (;;) {
        // Read before draining: what was published before the stop is taken.
        const bool stopping = stopWanted.load();
        bool took = false;
        if (!stalled.load(std::memory_order_relaxed) || stopping) {
            std::uint32_t size = 0;
            while (std::uint8_t* bytes = ring->peek(size)) {
                took = true;
                recording::addChecksum(bytes, size);
                const bool kept = copy(bytes, size);
                ring->release();
                if (!kept) break;
            }
            noteLeftOutPackets();
        }
        if (failed) {  // said in the log; nothing more is taken
            file.close();
            endedForGood.store(true);
            detail::state.store(detail::capped);
            return;
        }
        if (atCap) {
            endedForGood.store(true);
            detail::state.store(detail::capped);  // no more events come in
            end(recording::EndReason::cap);
            return;
        }
        if (stopping) {
            end(recording::EndReason::closed);
            return;
        }
        if (!took) {
            flush();
            sleepMs(idleMs);
        }
    }
}

bool EventSlot::startIfArmed() noexcept {
    if (detail::state.load() == detail::unread) detail::readSettings();
    const MutexLock lock(controlMutex);
    const int state = detail::state.load();
    if (state == detail::running) return true;
    if (state != detail::armed) return false;
    try {
        if (ring == nullptr) {
            ring = new RecordRing(ringCapacity);
            batch = new std::uint8_t[writeBatch];
        } else {
            ring->clear();
        }
        if (!openFreshFile()) {
            log::error() << "the recording " << log::quoted(settings.path)
                         << " cannot be opened (system error " << file.lastError()
                         << "): nothing is recorded";
            detail::state.store(detail::off);
            return false;
        }
        std::uint8_t header[recording::fileHeaderSize];
        recording::writeFileHeader(header);
        startUs = steadyMicroseconds();
        packetsLeftOut.store(0);
        recordsLeftOut.store(0);
        stopWanted.store(false);
        endedForGood.store(false);
        const auto wallClock = std::chrono::duration_cast<std::chrono::microseconds>(
            std::chrono::system_clock::now().time_since_epoch());
        std::uint8_t start[64];
        const std::size_t startSize =
            recording::frameRecord(start, sizeof start, RecordKind::start, 0,
                                   recording::Start{producer, wallClock.count()});
        if (!file.write(reinterpret_cast<const char*>(header), sizeof header) ||
            !file.write(reinterpret_cast<const char*>(start), startSize)) {
            log::error() << "the recording " << log::quoted(activePath)
                         << " cannot be written (system error " << file.lastError()
                         << "): nothing is recorded";
            file.close();
            detail::state.store(detail::off);
            return false;
        }
        if (!writer.start([] {
                Writer run;
                run.run();
            })) {
            log::error() << "the recording " << log::quoted(activePath)
                         << " gets no writer thread: nothing is recorded";
            file.close();
            detail::state.store(detail::off);
            return false;
        }
    } catch (...) {  // no memory: the host goes on unrecorded
        log::error() << "the recording " << log::quoted(settings.path)
                     << " cannot be started: nothing is recorded";
        file.close();
        detail::state.store(detail::off);
        return false;
    }
    detail::state.store(detail::running);
    log::info() << "recording to " << log::quoted(activePath) << ", at most "
                << settings.maxBytes / (1024 * 1024) << " MB";
    return true;
}

// The arguments' texts that are not the caller's own: a device address as
// the field log shows it, its secret parts masked. Room for one a call,
// which is all any call has; another is withheld.
struct ArgumentTexts {
    log::LineText deviceAddress;
    bool used = false;
};

recording::Argument toArgument(const log::Arg& arg, ArgumentTexts& texts) {
    recording::Argument out;
    out.name = arg.argName();
    switch (arg.argKind()) {
    case log::Arg::Kind::deviceAddress:
        if (arg.textValue() == nullptr) {
            out.kind = recording::ArgKind::address;  // a null text
        } else if (!texts.used) {
            texts.used = true;
            log::writeDeviceAddress(texts.deviceAddress, arg.textValue());
            const log::LineText& quoted = texts.deviceAddress;  // "...", escaped
            out.kind = recording::ArgKind::text;
            out.bytes = std::string_view(quoted.data(1), quoted.size() - 2);
        }
        break;
    case log::Arg::Kind::signedNumber:
        out.kind = recording::ArgKind::signedNumber;
        out.signedValue = arg.signedNumber();
        break;
    case log::Arg::Kind::unsignedNumber:
        out.kind = recording::ArgKind::unsignedNumber;
        out.unsignedValue = arg.unsignedNumber();
        break;
    case log::Arg::Kind::secret: out.kind = recording::ArgKind::withheld; break;
    case log::Arg::Kind::text:
        if (arg.textValue() != nullptr) {
            out.kind = recording::ArgKind::text;
            out.bytes = arg.textValue();
            break;
        }
        out.kind = recording::ArgKind::address;  // a null text
        break;
    case log::Arg::Kind::address:
    case log::Arg::Kind::fields:
    case log::Arg::Kind::buffer:
        if (arg.argKind() == log::Arg::Kind::address || arg.pointer() == nullptr) {
            out.kind = recording::ArgKind::address;
            out.unsignedValue = reinterpret_cast<std::uintptr_t>(arg.pointer());
            break;
        }
        out.kind = arg.recordUse() == log::RecordUse::filled ? recording::ArgKind::filledRecord
                                                             : recording::ArgKind::passedRecord;
        out.bytes = std::string_view(static_cast<const char*>(arg.pointer()), arg.byteCount());
        out.holeOffset = arg.secretBytes().offset;
        out.holeSize = arg.secretBytes().size;
        break;
    }
    return out;
}

// Room for the most arguments any call has; more are left out of its record.
constexpr std::size_t largestArgCount = 16;

std::size_t toArguments(const log::Arg* args, std::size_t count, recording::Argument* out,
                        std::size_t room, ArgumentTexts& texts) {
    std::size_t used = 0;
    for (std::size_t i = 0; i < count && used < room; ++i) out[used++] = toArgument(args[i], texts);
    return used;
}

void finishLocked() {
    if (!writer.running()) return;
    // No event gets in after this; those in flight publish first.
    detail::state.store(detail::off);
    while (inFlight.load() != 0) sleepMs(0);
    stopWanted.store(true);
    writer.join();
    stalled.store(false);
    // A later event starts a new recording, unless the cap (or a refused
    // write) ended this one.
    detail::state.store(endedForGood.load() ? detail::capped : detail::armed);
}

}  // namespace

bool detail::readSettings() noexcept {
    const MutexLock lock(controlMutex);
    if (state.load() != unread) return state.load() == armed || state.load() == running;
    settings = settingsFromEnvironment();
    state.store(settings.path[0] != '\0' ? armed : off);
    return state.load() == armed;
}

void vendorCall(recording::Library library, const char* function,
                std::initializer_list<log::Arg> args, std::int64_t result, bool refused,
                std::uint32_t errorCode) noexcept {
    const EventSlot slot(Starts::recording);
    if (!slot.open()) return;
    const std::uint64_t timeUs = now();
    recording::Argument converted[largestArgCount];
    ArgumentTexts texts;
    const std::size_t count =
        toArguments(args.begin(), args.size(), converted, largestArgCount, texts);
    put(RecordKind::vendorCall, timeUs,
        recording::VendorCall{library, function, result, refused, errorCode, converted, count},
        recordsLeftOut);
}

void exportCall(const char* function, const log::Arg* args, std::size_t argCount,
                std::initializer_list<log::Arg> written, std::int64_t result) noexcept {
    const EventSlot slot(Starts::recording);
    if (!slot.open()) return;
    const std::uint64_t timeUs = now();
    recording::Argument converted[largestArgCount];
    ArgumentTexts texts;
    std::size_t count = toArguments(args, argCount, converted, largestArgCount, texts);
    count += toArguments(written.begin(), written.size(), converted + count,
                         largestArgCount - count, texts);
    put(RecordKind::exportCall, timeUs, recording::ExportCall{function, result, converted, count},
        recordsLeftOut);
}

void streamData(bool header, std::int32_t playHandle, std::uint32_t dataType,
                const std::uint8_t* bytes, std::uint32_t size) noexcept {
    const EventSlot slot(Starts::never);
    if (!slot.open()) return;
    const std::uint64_t timeUs = now();  // the packet's arrival
    const recording::StreamData data{
        playHandle, dataType,
        std::string_view(bytes != nullptr ? reinterpret_cast<const char*>(bytes) : "",
                         bytes != nullptr ? size : 0)};
    put(header ? RecordKind::streamHeader : RecordKind::packet, timeUs, data,
        header ? recordsLeftOut : packetsLeftOut);
}

void decodedFrame(const recording::DecodedFrame& frame) noexcept {
    const EventSlot slot(Starts::never);
    if (!slot.open()) return;
    const std::uint64_t timeUs = now();
    put(RecordKind::decodedFrame, timeUs, frame, recordsLeftOut);
}

void finish() noexcept {
    const MutexLock lock(controlMutex);
    finishLocked();
}

void apply(const RecordSettings& wanted) noexcept {
    const MutexLock lock(controlMutex);
    finishLocked();
    settings = wanted;
    detail::state.store(settings.path[0] != '\0' ? detail::armed : detail::off);
}

void stallWriter(bool stall) noexcept { stalled.store(stall); }

void drain() noexcept {
    while (detail::state.load() == detail::running && !ring->empty()) sleepMs(1);
}

LeftOut leftOut() noexcept { return {packetsLeftOut.load(), recordsLeftOut.load()}; }

}  // namespace zv::record
