#include "core/handle_registry.h"

#include <atomic>
#include <new>

#include "core/platform.h"

namespace zv {

namespace {

// One word a slot: generation (16 bits), kind (2), taken out (1), uses (13).
using SlotWord = std::uint32_t;
constexpr unsigned generationShift = 16;
constexpr unsigned kindShift = 14;
constexpr SlotWord kindMask = 3u << kindShift;
constexpr SlotWord takenOutBit = 1u << 13;
constexpr SlotWord useMask = takenOutBit - 1;

constexpr std::uint16_t generationOf(SlotWord word) {
    return static_cast<std::uint16_t>(word >> generationShift);
}
constexpr RecordKind kindOf(SlotWord word) {
    return static_cast<RecordKind>((word & kindMask) >> kindShift);
}
constexpr SlotWord wordOf(std::uint16_t generation, RecordKind kind) {
    return static_cast<SlotWord>(generation) << generationShift | static_cast<SlotWord>(kind)
                                                                      << kindShift;
}

struct Slot {
    std::atomic<SlotWord> word{0};
    void* record = nullptr;        // written before the word publishes it
    HandleValue owner = noHandle;  // a stream's login; under the lock
    std::uint32_t nextFree = 0;    // the free list, under the lock
};

// Slots come in chunks that never move, so a use needs no lock to find its
// slot. The first chunk is static: a host needs no allocation for its first
// records, and loading and unloading the library leaves nothing behind.
constexpr std::uint32_t chunkSlots = 1024;
constexpr std::uint32_t chunkCount = 64;  // 65,536 slots, of which 65,535 fit a handle
constexpr std::uint32_t slotLimit = 0xFFFF;
// A freed slot is given out again only once this many are free, so that a
// stale handle meets its slot's next generation only after many opens.
constexpr std::uint32_t reuseDistance = 512;
constexpr std::uint32_t noSlot = 0xFFFFFFFFu;

Slot firstChunk[chunkSlots];
std::atomic<Slot*> chunks[chunkCount] = {};
std::atomic<std::uint32_t> slotsMade{0};

Mutex registryMutex;
Condition unusedCondition;
// The free list, oldest first; under the lock.
std::uint32_t freeHead = noSlot;
std::uint32_t freeTail = noSlot;
std::uint32_t freeCount = 0;

Slot* slotAt(std::uint32_t index) {
    if (index < chunkSlots) return &firstChunk[index];
    Slot* chunk = chunks[index / chunkSlots].load(std::memory_order_acquire);
    return chunk != nullptr ? &chunk[index % chunkSlots] : nullptr;
}

// The slot a handle names, if it was ever made.
Slot* slotOf(HandleValue handle) {
    const std::uint32_t position = handle & 0xFFFFu;
    if (position == 0 || position > slotsMade.load(std::memory_order_acquire)) return nullptr;
    return slotAt(position - 1);
}

// A handle shows its slot's generation + 1, so that a small number (a
// vendor handle given by mistake) is never a handle.
HandleValue handleOf(std::uint32_t index, std::uint16_t generation) {
    return static_cast<HandleValue>(static_cast<std::uint16_t>(generation + 1)) << generationShift |
           (index + 1);
}
std::uint16_t generationIn(HandleValue handle) {
    return static_cast<std::uint16_t>((handle >> generationShift) - 1);
}

// Under the lock: a slot for a new record, noSlot when none can be had.
std::uint32_t takeSlot() {
    const std::uint32_t made = slotsMade.load(std::memory_order_relaxed);
    if (freeCount > 0 && (freeCount >= reuseDistance || made == slotLimit)) {
        const std::uint32_t index = freeHead;
        freeHead = slotAt(index)->nextFree;
        if (freeHead == noSlot) freeTail = noSlot;
        --freeCount;
        return index;
    }
    if (made == slotLimit) return noSlot;
    if (made >= chunkSlots && made % chunkSlots == 0) {
        Slot* chunk = new (std::nothrow) Slot[chunkSlots];
        if (chunk == nullptr) return noSlot;
        chunks[made / chunkSlots].store(chunk, std::memory_order_release);
    }
    slotsMade.store(made + 1, std::memory_order_release);
    return made;
}

// Under the lock: the slot is free again, under its next generation.
void giveBack(std::uint32_t index) {
    Slot& slot = *slotAt(index);
    const SlotWord word = slot.word.load(std::memory_order_relaxed);
    slot.record = nullptr;
    slot.owner = noHandle;
    slot.word.store(wordOf(static_cast<std::uint16_t>(generationOf(word) + 1), RecordKind::none),
                    std::memory_order_release);
    slot.nextFree = noSlot;
    if (freeTail == noSlot)
        freeHead = index;
    else
        slotAt(freeTail)->nextFree = index;
    freeTail = index;
    ++freeCount;
}

// What the word says of a handle of that generation, asked for that kind.
HandleCheck checkWord(SlotWord word, std::uint16_t generation, RecordKind kind) {
    if (generationOf(word) != generation || kindOf(word) == RecordKind::none ||
        (word & takenOutBit) != 0)
        return HandleCheck::notOpen;
    if (kindOf(word) != kind) return HandleCheck::wrongKind;
    if ((word & useMask) == useMask) return HandleCheck::busy;
    return HandleCheck::open;
}

// Sets `change` on the word of an open handle of that kind, in one step.
template <typename Change>
HandleLookup changeOpen(HandleValue handle, RecordKind kind, Change change) {
    HandleLookup lookup;
    Slot* slot = slotOf(handle);
    if (slot == nullptr) return lookup;
    const std::uint16_t generation = generationIn(handle);
    SlotWord word = slot->word.load(std::memory_order_acquire);
    do {
        lookup.check = checkWord(word, generation, kind);
        if (lookup.check != HandleCheck::open) {
            if (lookup.check == HandleCheck::wrongKind) lookup.kind = kindOf(word);
            return lookup;
        }
    } while (!slot->word.compare_exchange_weak(word, change(word), std::memory_order_acq_rel,
                                               std::memory_order_acquire));
    lookup.record = slot->record;
    lookup.kind = kind;
    return lookup;
}

}  // namespace

HandleReservation::HandleReservation(RecordKind kind, HandleValue owner) noexcept
    : reserved(noHandle), recordKind(kind), recordOwner(owner) {
    const MutexLock lock(registryMutex);
    const std::uint32_t index = takeSlot();
    if (index == noSlot) return;
    reserved = handleOf(index, generationOf(slotAt(index)->word.load(std::memory_order_relaxed)));
}

HandleReservation::~HandleReservation() {
    if (reserved == noHandle || published) return;
    const MutexLock lock(registryMutex);
    giveBack((reserved & 0xFFFFu) - 1);
}

void HandleReservation::publish(void* record) noexcept {
    if (reserved == noHandle || published) return;
    const MutexLock lock(registryMutex);
    Slot& slot = *slotOf(reserved);
    slot.record = record;
    slot.owner = recordOwner;
    slot.word.store(wordOf(generationIn(reserved), recordKind), std::memory_order_release);
    published = true;
}

HandleLookup beginUse(HandleValue handle, RecordKind kind) noexcept {
    return changeOpen(handle, kind, [](SlotWord word) { return word + 1; });
}

void endUse(HandleValue handle) noexcept {
    Slot* slot = slotOf(handle);
    if (slot == nullptr) return;
    const SlotWord before = slot->word.fetch_sub(1, std::memory_order_acq_rel);
    // The last use of a handle taken out: its close waits for this.
    if ((before & takenOutBit) != 0 && (before & useMask) == 1) {
        const MutexLock lock(registryMutex);
        unusedCondition.wakeAll();
    }
}

HandleLookup takeOut(HandleValue handle, RecordKind kind) noexcept {
    return changeOpen(handle, kind, [](SlotWord word) { return word | takenOutBit; });
}

void waitUnused(HandleValue handle) noexcept {
    Slot* slot = slotOf(handle);
    if (slot == nullptr) return;
    const MutexLock lock(registryMutex);
    while ((slot->word.load(std::memory_order_acquire) & useMask) != 0)
        unusedCondition.wait(registryMutex);
}

void freeHandle(HandleValue handle) noexcept {
    if (slotOf(handle) == nullptr) return;
    const MutexLock lock(registryMutex);
    giveBack((handle & 0xFFFFu) - 1);
}

OpenRecords openRecords(HandleValue owner) noexcept {
    OpenRecords open;
    const MutexLock lock(registryMutex);
    const std::uint32_t made = slotsMade.load(std::memory_order_relaxed);
    for (std::uint32_t index = 0; index < made; ++index) {
        const Slot& slot = *slotAt(index);
        const SlotWord word = slot.word.load(std::memory_order_acquire);
        if ((word & takenOutBit) != 0) continue;
        if (owner != noHandle && slot.owner != owner) continue;
        switch (kindOf(word)) {
        case RecordKind::login: ++open.logins; break;
        case RecordKind::live: ++open.liveStreams; break;
        case RecordKind::playback: ++open.playbacks; break;
        case RecordKind::none: break;
        }
    }
    return open;
}

const char* kindName(RecordKind kind) noexcept {
    switch (kind) {
    case RecordKind::login: return "a login handle";
    case RecordKind::live: return "a live stream handle";
    case RecordKind::playback: return "a playback handle";
    case RecordKind::none: break;
    }
    return "no handle";
}

}  // namespace zv
