#pragma once
// The handles the plug-in handed to the host and has not yet taken back,
// with the kind of record behind each. A handle is a 32-bit value, never 0:
// the low 16 bits name a slot (its index + 1), the high 16 bits the slot's
// generation, which changes whenever the slot is freed. So a handle that
// was closed is refused even after a later open got the same slot or the
// same memory.
//
// An export inside a record holds a use of it; a close takes the handle out
// first (no new use begins) and then waits until the uses have ended. Uses
// begin and end without a lock (one atomic step each), and so do closes;
// the lock is taken to hand out slots, and by a close that has to wait.
#include <atomic>
#include <cstdint>

namespace zv {

enum class RecordKind : std::uint8_t { none, login, live, playback };

// A handle value; noHandle is none.
using HandleValue = std::uint32_t;
constexpr HandleValue noHandle = 0;

// What a handle turned out to be.
enum class HandleCheck { open, notOpen, wrongKind, busy };

struct HandleLookup {
    void* record = nullptr;  // only for HandleCheck::open
    HandleCheck check = HandleCheck::notOpen;
    RecordKind kind = RecordKind::none;  // what the handle is, for wrongKind
};

// A slot taken for a record being opened: its handle is known at once (for
// the record and the open's log line); the handle becomes usable by
// publish(), and the slot is given back if the open fails before that.
class HandleReservation {
public:
    HandleReservation(RecordKind kind, HandleValue owner) noexcept;
    ~HandleReservation();
    HandleReservation(const HandleReservation&) = delete;
    HandleReservation& operator=(const HandleReservation&) = delete;

    // noHandle when no slot was free and none could be added.
    HandleValue handle() const { return reserved; }
    void publish(void* record) noexcept;

private:
    HandleValue reserved;
    RecordKind recordKind;
    HandleValue recordOwner;
    bool published = false;
};

namespace detail {

// One word a slot: generation (16 bits), kind (2), taken out (1), uses (13).
using SlotWord = std::uint32_t;
constexpr unsigned generationShift = 16;
constexpr unsigned kindShift = 14;
constexpr SlotWord takenOutBit = 1u << 13;
constexpr SlotWord useMask = takenOutBit - 1;

struct Slot {
    std::atomic<SlotWord> word{0};
    void* record = nullptr;        // written before the word publishes it
    HandleValue owner = noHandle;  // a stream's login; under the lock
    std::uint32_t nextFree = 0;    // the free or the freed list
};

// Slots come in chunks that never move, so a use needs no lock to find its
// slot. The first chunk is static: a host needs no allocation for its first
// records, and loading and unloading the library leaves nothing behind.
constexpr std::uint32_t chunkSlots = 1024;
constexpr std::uint32_t chunkCount = 64;  // 65,536 slots, of which 65,535 fit a handle
extern Slot firstChunk[chunkSlots];
extern std::atomic<Slot*> chunks[chunkCount];
extern std::atomic<std::uint32_t> slotsMade;

inline Slot* slotAt(std::uint32_t index) {
    if (index < chunkSlots) return &firstChunk[index];
    Slot* chunk = chunks[index / chunkSlots].load(std::memory_order_acquire);
    return chunk != nullptr ? &chunk[index % chunkSlots] : nullptr;
}

// The slot a handle names, if it was ever made.
inline Slot* slotOf(HandleValue handle) {
    const std::uint32_t position = handle & 0xFFFFu;
    if (position == 0 || position > slotsMade.load(std::memory_order_acquire)) return nullptr;
    return slotAt(position - 1);
}

// A handle shows its slot's generation + 1, so that a small number (a
// vendor handle given by mistake) is never a handle.
inline std::uint16_t generationIn(HandleValue handle) {
    return static_cast<std::uint16_t>((handle >> generationShift) - 1);
}

// The word of an open slot of that handle and kind, without uses.
inline SlotWord openWord(HandleValue handle, RecordKind kind) {
    return static_cast<SlotWord>(generationIn(handle)) << generationShift |
           static_cast<SlotWord>(kind) << kindShift;
}

// The whole check, for a handle the fast path did not take: most often
// why a use cannot begin.
HandleLookup beginUseSlow(HandleValue handle, RecordKind kind) noexcept;
void wakeClosers() noexcept;

}  // namespace detail

// Begins a use: the record stays until endUse(). Inline, one compare-and-
// swap: every export that takes a handle runs it.
inline HandleLookup beginUse(HandleValue handle, RecordKind kind) noexcept {
    detail::Slot* slot = detail::slotOf(handle);
    if (slot != nullptr) {
        const detail::SlotWord open = detail::openWord(handle, kind);
        detail::SlotWord word = slot->word.load(std::memory_order_acquire);
        while ((word & ~detail::useMask) == open && (word & detail::useMask) != detail::useMask) {
            if (slot->word.compare_exchange_weak(word, word + 1, std::memory_order_acq_rel,
                                                 std::memory_order_acquire))
                return {slot->record, HandleCheck::open, kind};
        }
    }
    return detail::beginUseSlow(handle, kind);
}

inline void endUse(HandleValue handle) noexcept {
    detail::Slot* slot = detail::slotOf(handle);
    if (slot == nullptr) return;
    const detail::SlotWord before = slot->word.fetch_sub(1, std::memory_order_acq_rel);
    // The last use of a handle taken out: its close waits for this.
    if ((before & detail::takenOutBit) != 0 && (before & detail::useMask) == 1)
        detail::wakeClosers();
}

// For a close: takes the handle out (later lookups find it closed) and
// gives its record. The slot stays taken until freeHandle().
HandleLookup takeOut(HandleValue handle, RecordKind kind) noexcept;
// Waits until every use begun before takeOut() has ended.
void waitUnused(HandleValue handle) noexcept;
void freeHandle(HandleValue handle) noexcept;

struct OpenRecords {
    unsigned logins = 0;
    unsigned liveStreams = 0;
    unsigned playbacks = 0;
};
// Records whose handle is usable; with an owner, only its streams.
OpenRecords openRecords(HandleValue owner = noHandle) noexcept;

const char* kindName(RecordKind kind) noexcept;

// A handle as the log shows it, the way the host holds it.
inline const void* shownHandle(HandleValue handle) {
    return reinterpret_cast<const void*>(static_cast<std::uintptr_t>(handle));
}

}  // namespace zv
