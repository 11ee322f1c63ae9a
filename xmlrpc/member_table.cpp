#include "xmlrpc/member_table.h"

#include <cstring>
#include <memory>
#include <new>
#include <stdexcept>

namespace XmlRpc {

int RpcValue::MemberTable::compareNames(const Name& held, std::string_view name,
                                        std::uint64_t key) {
    if (held.key != key) return held.key < key ? -1 : 1;
    if (held.held == nullptr && name.size() <= shortName)
        return held.size == name.size() ? 0 : (held.size < name.size() ? -1 : 1);
    char buffer[shortName];
    return compareMemberNames(held.bytes(buffer), name);
}

RpcValue::MemberTable::~MemberTable() {
    if (large == nullptr) {
        for (std::size_t i = 0; i < count; ++i) firstValue(i).~RpcValue();
        return;
    }
    // The first values among them too: every entry's value was made.
    for (std::size_t i = 0; i < count; ++i) large->index[i].value->~RpcValue();
    delete large;
}

void RpcValue::MemberTable::copyMembers(const MemberTable& other) {
    // The source is in name order: each copy goes at the end. A value whose
    // copy fails is left empty; the caller then drops the whole table.
    other.forEach([this](const Name& name, const RpcValue& value) {
        char buffer[shortName];
        member(MemberName(name.bytes(buffer), name.key, name.plain)) = value;
    });
}

RpcValue& RpcValue::MemberTable::memberInLarge(const MemberName& wanted) {
    const std::string_view name = wanted.text;
    const std::uint64_t key = wanted.key;
    // Every step that can fail comes before the index changes.
    if (name.size() > maxNameBytes) throw std::length_error("member name too long");
    if (large == nullptr) becomeLarge();
    std::size_t low = 0;
    std::size_t high = count;
    while (low < high) {
        const std::size_t middle = low + (high - low) / 2;
        const Entry& entry = large->index[middle];
        const int comparison =
            compareNames(Name{entry.key, entry.held, entry.size, entry.plain}, name, key);
        if (comparison == 0) return *entry.value;
        if (comparison < 0)
            low = middle + 1;
        else
            high = middle;
    }

    if (count == large->capacity) growIndex();
    MemberStorage& storage = large->storage;
    char* held = nullptr;
    if (name.size() > shortName) {
        held = static_cast<char*>(storage.allocate(name.size(), 1));
        std::memcpy(held, name.data(), name.size());
    }
    void* slot = nullptr;
    try {
        slot = storage.allocate(sizeof(RpcValue), alignof(RpcValue));
    } catch (...) {
        if (held != nullptr) storage.deallocate(held, name.size());
        throw;
    }
    auto* value = new (slot) RpcValue();
    const bool plain = wanted.plain;
    Entry* index = large->index;
    std::memmove(index + low + 1, index + low, (count - low) * sizeof(Entry));
    new (index + low) Entry{key, value, held, static_cast<std::uint32_t>(name.size()), plain};
    ++count;
    return *value;
}

void RpcValue::MemberTable::becomeLarge() {
    // Made whole before it takes over, so a failure leaves the first block.
    auto made = std::make_unique<Large>();
    const std::size_t capacity = 2 * firstMembers;
    auto* index =
        static_cast<Entry*>(made->storage.allocate(capacity * sizeof(Entry), alignof(Entry)));
    for (std::size_t i = 0; i < count; ++i) {
        const unsigned info = firstInfo[i];
        new (index + i) Entry{firstKeys[i], &firstValue(firstOrder[i]), nullptr, info & sizeBits,
                              (info & escapedBit) == 0};
    }
    made->index = index;
    made->capacity = capacity;
    large = made.release();
}

void RpcValue::MemberTable::growIndex() {
    // Each index holds twice the last; the old one stays in the storage,
    // unused.
    if (large->capacity > static_cast<std::size_t>(-1) / 2 / sizeof(Entry)) throw std::bad_alloc();
    const std::size_t capacity = 2 * large->capacity;
    auto* grown =
        static_cast<Entry*>(large->storage.allocate(capacity * sizeof(Entry), alignof(Entry)));
    std::memcpy(static_cast<void*>(grown), large->index, count * sizeof(Entry));
    large->index = grown;
    large->capacity = capacity;
}

}  // namespace XmlRpc
