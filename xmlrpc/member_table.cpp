#include "xmlrpc/member_table.h"

#include <cstring>
#include <new>
#include <stdexcept>

#include "xmlrpc/short_copy.h"
#include "xmlrpc/xml_text.h"

namespace XmlRpc {

RpcValue::MemberTable::Member::Member(std::string_view name, const char* held, bool plain) noexcept
    : nameSize(static_cast<std::uint32_t>(name.size())), plainName(plain) {
    if (nameSize <= inlineNameBytes) {
        copyFew(inlineName, name.data(), nameSize);
    } else {
        heldName = held;
    }
}

RpcValue::MemberTable::~MemberTable() {
    for (std::size_t i = 0; i < count; ++i) at(i).~Member();
}

void RpcValue::MemberTable::copyMembers(const MemberTable& other) {
    // The source is in name order: each copy goes at the end. A value whose
    // copy fails is left empty; the caller then drops the whole table.
    for (std::size_t i = 0; i < other.size(); ++i) {
        const Member& source = other.at(i);
        insert(count, source.name()) = source.value;
    }
}

RpcValue& RpcValue::MemberTable::insert(std::size_t position, std::string_view name) {
    // Every step that can fail comes before the index changes.
    if (name.size() > Member::maxNameBytes) throw std::length_error("member name too long");
    const bool inFirstBlock = order == nullptr && count < firstMembers;
    if (!inFirstBlock && (order == nullptr || count == orderCapacity)) growOrder();
    char* held = nullptr;
    if (name.size() > Member::inlineNameBytes) {
        held = static_cast<char*>(storage.allocate(name.size(), 1));
        std::memcpy(held, name.data(), name.size());
    }
    void* slot = nullptr;
    if (inFirstBlock) {
        slot = firstSlot(count);
    } else {
        try {
            slot = storage.allocate(sizeof(Member), alignof(Member));
        } catch (...) {
            if (held != nullptr) storage.deallocate(held, name.size());
            throw;
        }
    }
    Member* added = new (slot) Member(name, held, escapeFree(name));
    if (inFirstBlock) {
        copyFew(firstOrder + position + 1, firstOrder + position, count - position);
        firstOrder[position] = static_cast<std::uint8_t>(count);
    } else {
        std::memmove(order + position + 1, order + position, (count - position) * sizeof(Member*));
        order[position] = added;
    }
    ++count;
    return added->value;
}

void RpcValue::MemberTable::growOrder() {
    // The first index past the first block holds twice its members; each
    // later one twice the last.
    const std::size_t capacity = order == nullptr ? 2 * firstMembers : 2 * orderCapacity;
    if (capacity > static_cast<std::size_t>(-1) / sizeof(Member*)) throw std::bad_alloc();
    auto** grown =
        static_cast<Member**>(storage.allocate(capacity * sizeof(Member*), alignof(Member*)));
    if (order == nullptr) {
        for (std::size_t i = 0; i < count; ++i) grown[i] = firstSlot(firstOrder[i]);
    } else {
        std::memcpy(grown, order, count * sizeof(Member*));
        // The old index stays in the storage, unused.
    }
    order = grown;
    orderCapacity = capacity;
}

}  // namespace XmlRpc
