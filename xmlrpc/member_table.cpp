#include "xmlrpc/member_table.h"

#include <cstring>
#include <new>
#include <stdexcept>

#include "xmlrpc/xml_text.h"

namespace XmlRpc {

RpcValue::MemberTable::Member::Member(std::string_view name, const char* held, bool plain) noexcept
    : nameSize(static_cast<std::uint32_t>(name.size())), plainName(plain) {
    if (nameSize <= inlineNameBytes) {
        if (nameSize != 0) std::memcpy(inlineName, name.data(), nameSize);
    } else {
        heldName = held;
    }
}

RpcValue::MemberTable::~MemberTable() {
    for (std::size_t i = 0; i < count; ++i) order[i]->~Member();
}

void RpcValue::MemberTable::copyMembers(const MemberTable& other) {
    // The source is in name order: each copy goes at the end. A value whose
    // copy fails is left empty; the caller then drops the whole table.
    for (const Member* source : other) insert(count, source->name()) = source->value;
}

RpcValue& RpcValue::MemberTable::insert(std::size_t position, std::string_view name) {
    // Every step that can fail comes before the index changes.
    if (name.size() > Member::maxNameBytes) throw std::length_error("member name too long");
    if (count == orderCapacity) growOrder();
    char* held = nullptr;
    if (name.size() > Member::inlineNameBytes) {
        held = static_cast<char*>(storage.allocate(name.size(), 1));
        std::memcpy(held, name.data(), name.size());
    }
    void* slot = nullptr;
    try {
        slot = storage.allocate(sizeof(Member), alignof(Member));
    } catch (...) {
        if (held != nullptr) storage.deallocate(held, name.size());
        throw;
    }
    Member* added = new (slot) Member(name, held, escapeFree(name));
    for (std::size_t i = count; i > position; --i) order[i] = order[i - 1];
    order[position] = added;
    ++count;
    return added->value;
}

void RpcValue::MemberTable::growOrder() {
    if (orderCapacity > static_cast<std::size_t>(-1) / (2 * sizeof(Member*)))
        throw std::bad_alloc();
    const std::size_t capacity = 2 * orderCapacity;
    auto** grown =
        static_cast<Member**>(storage.allocate(capacity * sizeof(Member*), alignof(Member*)));
    std::memcpy(grown, order, count * sizeof(Member*));
    // The old index stays in the storage, unused.
    order = grown;
    orderCapacity = capacity;
}

}  // namespace XmlRpc
