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
// begin and end without a lock (one compare-and-swap each); the lock is
// taken to hand out and free slots, and by a close that has to wait.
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

// Begins a use: the record stays until endUse().
HandleLookup beginUse(HandleValue handle, RecordKind kind) noexcept;
void endUse(HandleValue handle) noexcept;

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
