#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "xmlrpc/member_storage.h"
#include "xmlrpc/rpc_value.h"

namespace XmlRpc {

// The payload of a struct. Each member is a slot carved from the struct's
// own storage, where it stays while the struct lives, so a reference to its
// value stays valid. An index of the slots is kept in name order: member()
// finds a name by binary search and inserts a new one at its place, so the
// writer only walks the index. Room for the first members, their index and
// a few long names lies inside this record: a struct of up to firstMembers
// members is one allocation.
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

    MemberTable() noexcept : order(firstOrder) {}
    MemberTable(const MemberTable&) = delete;
    MemberTable& operator=(const MemberTable&) = delete;
    ~MemberTable();

    // The member named name, inserted with an empty value when absent.
    RpcValue& member(std::string_view name) {
        std::size_t low = 0;
        std::size_t high = count;
        while (low < high) {
            const std::size_t middle = low + (high - low) / 2;
            const int comparison = compareMemberNames(order[middle]->name(), name);
            if (comparison == 0) return order[middle]->value;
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
    // The members in name order.
    const Member* const* begin() const { return order; }
    const Member* const* end() const { return order + count; }

private:
    // A catalogue row has ten members, each name at most 8 bytes.
    static constexpr std::size_t firstMembers = 10;
    static constexpr std::size_t firstNameBytes = 32;

    // A new member with an empty value at position in the index.
    RpcValue& insert(std::size_t position, std::string_view name);
    void growOrder();

    Member** order;
    std::size_t count = 0;
    std::size_t orderCapacity = firstMembers;
    Member* firstOrder[firstMembers];
    // The storage's first block, declared before the storage.
    alignas(Member) unsigned char firstBlock[firstMembers * sizeof(Member) + firstNameBytes];
    MemberStorage storage{firstBlock, sizeof(firstBlock)};
};

}  // namespace XmlRpc
