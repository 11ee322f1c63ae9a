#include "core/handle_registry.h"

#include <atomic>
#include <new>

#include "core/platform.h"

namespace zv {

using detail::chunks;
using detail::generationIn;
using detail::generationShift;
using detail::kindShift;
using detail::Slot;
using detail::slotAt;
using detail::slotOf;
using detail::slotsMade;
using detail::SlotWord;
using detail::takenOutBit;
using detail::useMask;

detail::Slot detail::firstChunk[chunkSlots];
std::atomic<detail::Slot*> detail::chunks[chunkCount] = {};
std::atomic<std::uint32_t> detail::slotsMade{0};

namespace {

constexpr SlotWord kindMask = 3u << kindShift;
constexpr std::uint32_t chunkSlots = detail::chunkSlots;
constexpr std::uint32_t slotLimit = 0xFFFF;
// A freed slot is given out again only once this many are free, so that a
// stale handle meets its slot's next generation only after many opens.
constexpr std::uint32_t reuseDistance = 512;
constexpr std::uint32_t noSlot = 0xFFFFFFFFu;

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

Mutex registryMutex;
Condition unusedCondition;
// The free list, oldest first; under the lock.
std::uint32_t freeHead = noSlot;
std::uint32_t freeTail = noSlot;
std::uint32_t freeCount = 0;
// Slots freed by closes, pushed without the lock and moved to the free list
// under it, all at once (so no slot can come and go meanwhile).
std::atomic<std::uint32_t> freedHead{noSlot};

HandleValue handleOf(std::uint32_t index, std::uint16_t generation) {
    return static_cast<HandleValue>(static_cast<std::uint16_t>(generation + 1)) << generationShift |
           (index + 1);
}

// Under the lock: appends a free slot to the free list.
void appendFree(std::uint32_t index) {
    slotAt(index)->nextFree = noSlot;
    if (freeTail == noSlot)
        freeHead = index;
    else
        slotAt(freeTail)->nextFree = index;
    freeTail = index;
    ++freeCount;
}

// Under the lock: a slot for a new record, noSlot when none can be had.
std::uint32_t takeSlot() {
    for (std::uint32_t index = freedHead.exchange(noSlot, std::memory_order_acquire);
         index != noSlot;) {
        const std::uint32_t next = slotAt(index)->nextFree;
        appendFree(index);
        index = next;
    }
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

// The slot's next generation begins, with no record: no look-up finds it.
// Its record and owner stay until the next publish, which writes them.
void nextGeneration(Slot& slot) {
    const SlotWord word = slot.word.load(std::memory_order_relaxed);
    slot.word.store(wordOf(static_cast<std::uint16_t>(generationOf(word) + 1), RecordKind::none),
                    std::memory_order_release);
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
    const std::uint32_t index = (reserved & 0xFFFFu) - 1;
    nextGeneration(*slotAt(index));
    appendFree(index);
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

HandleLookup detail::beginUseSlow(HandleValue handle, RecordKind kind) noexcept {
    // Tried once more in full: the fast path also gives up on a word that
    // other uses changed meanwhile.
    return changeOpen(handle, kind, [](SlotWord word) { return word + 1; });
}

void detail::wakeClosers() noexcept {
    const MutexLock lock(registryMutex);
    unusedCondition.wakeAll();
}

HandleLookup takeOut(HandleValue handle, RecordKind kind) noexcept {
    return changeOpen(handle, kind, [](SlotWord word) { return word | takenOutBit; });
}

void waitUnused(HandleValue handle) noexcept {
    Slot* slot = slotOf(handle);
    if (slot == nullptr || (slot->word.load(std::memory_order_acquire) & useMask) == 0) return;
    const MutexLock lock(registryMutex);
    while ((slot->word.load(std::memory_order_acquire) & useMask) != 0)
        unusedCondition.wait(registryMutex);
}

void freeHandle(HandleValue handle) noexcept {
    Slot* slot = slotOf(handle);
    if (slot == nullptr) return;
    nextGeneration(*slot);
    const std::uint32_t index = (handle & 0xFFFFu) - 1;
    std::uint32_t head = freedHead.load(std::memory_order_relaxed);
    do {
        slot->nextFree = head;
    } while (!freedHead.compare_exchange_weak(head, index, std::memory_order_release,
                                              std::memory_order_relaxed));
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
