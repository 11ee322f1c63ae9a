#pragma once
#include <cstddef>
#include <cstdint>
#include <new>
#include <string_view>

#include "xmlrpc/member_storage.h"
#include "xmlrpc/rpc_value.h"

namespace XmlRpc {

// The payload of a struct. Each member is a slot that stays where it was
// made while the struct lives, so a reference to its value stays valid: the
// first firstMembers slots lie inside this record, later ones are carved
// from the struct's own storage. An index of the slots is kept in name
// order: member() finds a name by binary search and inserts a new one at its
// place, so the writer only walks the index. A struct of up to firstMembers
// members with short names is one allocation.
class RpcValue::MemberTable {
public:
    class Member {
    public:
        static constexpr std::size_t inlineNameBytes = 8;

        // Longer names are refused (they cannot arise on 32 bits).
        static constexpr std::size_t maxNameBytes = 0xFFFFFFFFu;

        // heldName holds a copy of a name longer than inlineNameBytes;
        // plainName tells that none of its bytes is escaped.
        Member(std::string_view name, const char* heldName, bool plainName) noexcept;

        std::string_view name() const {
            return {nameSize <= inlineNameBytes ? inlineName : heldName, nameSize};
        }
        // The name is written as it is: it holds none of the escaped bytes.
        bool nameIsPlain() const { return plainName; }

        RpcValue value;

    private:
        union {
            char inlineName[inlineNameBytes];
            const char* heldName;
        };
        std::uint32_t nameSize;
        bool plainName;
    };

    MemberTable() noexcept {}
    MemberTable(const MemberTable&) = delete;
    MemberTable& operator=(const MemberTable&) = delete;
    ~MemberTable();

    // The member named name, inserted with an empty value when absent.
    RpcValue& member(std::string_view name) {
        std::size_t low = 0;
        std::size_t high = count;
        while (low < high) {
            const std::size_t middle = low + (high - low) / 2;
            Member& found = at(middle);
            const int comparison = compareMemberNames(found.name(), name);
            if (comparison == 0) return found.value;
            if (comparison < 0)
                low = middle + 1;
            else
                high = middle;
        }
        return insert(low, name);
    }
    // Gives this empty table copies of other's members.
    void copyMembers(const MemberTable& other);

    std::size_t size() const { return count; }
    // The member at place i (below size()) in name order.
    const Member& at(std::size_t i) const {
        return order != nullptr ? *order[i] : *firstSlot(firstOrder[i]);
    }
    Member& at(std::size_t i) { return order != nullptr ? *order[i] : *firstSlot(firstOrder[i]); }

private:
    // A catalogue row has ten members, each name at most 8 bytes.
    static constexpr std::size_t firstMembers = 10;
    static constexpr std::size_t firstNameBytes = 32;

    Member* firstSlot(std::size_t k) const {
        return std::launder(reinterpret_cast<Member*>(firstSlots + k * sizeof(Member)));
    }
    // A new member with an empty value at position in name order.
    RpcValue& insert(std::size_t position, std::string_view name);
    // Makes room in order for one more member.
    void growOrder();

    std::size_t count = 0;
    // While the members are the first block's, their slot numbers in name
    // order are in firstOrder and order is null; then order points at them.
    Member** order = nullptr;
    std::size_t orderCapacity = 0;
    std::uint8_t firstOrder[firstMembers];
    alignas(Member) mutable unsigned char firstSlots[firstMembers * sizeof(Member)];
    // Names too long for a slot, then slots and index once the first block
    // is full.
    unsigned char firstBytes[firstNameBytes];
    MemberStorage storage{firstBytes, sizeof(firstBytes)};
};

}  // namespace XmlRpc
