#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <string_view>

#include "xmlrpc/escape_table.h"
#include "xmlrpc/member_storage.h"
#include "xmlrpc/name_key.h"
#include "xmlrpc/rpc_value.h"

namespace XmlRpc {

// The payload of a struct: its members' values, each of which stays where
// it was made while the struct lives (so a reference to it stays valid), and
// an index of the members in name order, which member() keeps up to date and
// the writer only walks.
//
// Up to firstMembers members whose names have at most shortName bytes (a
// catalogue row), the table is this one record: the values in an array, and
// the index as three short arrays in name order, searched from the front:
// the names' keys (nameKey), which hold the whole of such a name, their
// sizes, and the places of their values. Past that the table makes a part of
// its own, with storage for further values and long names and an index of
// entries searched by halves; the first values stay where they are.
class RpcValue::MemberTable {
public:
    static constexpr std::size_t shortName = 8;

    // Longer names are refused (they cannot arise on 32 bits).
    static constexpr std::size_t maxNameBytes = 0xFFFFFFFFu;

    // A member's name as the index holds it.
    struct Name {
        std::uint64_t key;  // nameKey of the name
        const char* held;   // the bytes of a name longer than shortName, else null
        std::size_t size;
        bool plain;  // none of its bytes is escaped

        // The name's bytes; those of a short name are put in buffer.
        std::string_view bytes(char (&buffer)[shortName]) const {
            if (held != nullptr) return {held, size};
            const std::uint64_t inOrder = keyBytes(key);
            std::memcpy(buffer, &inOrder, sizeof(inOrder));
            return {buffer, size};
        }
    };

    MemberTable() noexcept {}
    MemberTable(const MemberTable&) = delete;
    MemberTable& operator=(const MemberTable&) = delete;
    ~MemberTable();

    // The member of that name, inserted with an empty value when absent.
    // Always inline, as GCC does by itself: clang would make it one more
    // call a member.
    [[gnu::always_inline]] RpcValue& member(const MemberName& wanted) {
        const std::string_view name = wanted.text;
        const std::uint64_t key = wanted.key;
        if (large == nullptr && name.size() <= shortName) {
            // Names with equal keys sort by size.
            const auto size = static_cast<std::uint8_t>(name.size());
            // A name that sorts after every member goes at the end, without
            // a search: a row given in name order is built that way.
            if (count == 0 || sortsBefore(count - 1, key, size)) {
                if (count < firstMembers) return addFirst(count, key, size, wanted.plain);
                return memberInLarge(wanted);
            }
            std::size_t i = 0;
            while (i < count && firstKeys[i] < key) ++i;
            while (i < count && firstKeys[i] == key && (firstInfo[i] & sizeBits) < size) ++i;
            if (i < count && firstKeys[i] == key && (firstInfo[i] & sizeBits) == size)
                return firstValue(firstOrder[i]);
            if (count < firstMembers) return addFirst(i, key, size, wanted.plain);
        }
        return memberInLarge(wanted);
    }

    // Gives this empty table copies of other's members.
    void copyMembers(const MemberTable& other);

    std::size_t size() const { return count; }

    // Calls visit(name, value) for each member in name order.
    template <typename Visit>
    void forEach(Visit&& visit) const {
        fold(0, [&visit](int, const Name& name, const RpcValue& value) {
            visit(name, value);
            return 0;
        });
    }

    // state = visit(state, name, value) for each member in name order; gives
    // the last state. The state goes by value, so that it stays in a register
    // through the loop: one captured by reference lives in memory, where each
    // byte written through a char* may alias it, and is stored and loaded
    // again around every write.
    template <typename State, typename Visit>
    State fold(State state, Visit&& visit) const {
        // A loop for each form of the index, so that neither asks which form
        // it walks at every member.
        if (large == nullptr) {
            for (std::size_t i = 0; i < count; ++i) {
                const unsigned info = firstInfo[i];
                state = visit(
                    state, Name{firstKeys[i], nullptr, info & sizeBits, (info & escapedBit) == 0},
                    firstValue(firstOrder[i]));
            }
            return state;
        }
        for (std::size_t i = 0; i < count; ++i) {
            const Entry& entry = large->index[i];
            state =
                visit(state, Name{entry.key, entry.held, entry.size, entry.plain}, *entry.value);
        }
        return state;
    }

private:
    // A catalogue row has ten members, each name at most 8 bytes.
    static constexpr std::size_t firstMembers = 10;
    // firstInfo: the name's size, and escapedBit when it holds escaped bytes.
    static constexpr unsigned sizeBits = 0x0F;
    static constexpr unsigned escapedBit = 0x80;

    // A member in the large part's index.
    struct Entry {
        std::uint64_t key;
        RpcValue* value;
        const char* held;  // as in Name
        std::uint32_t size;
        bool plain;
    };
    struct Large {
        MemberStorage storage{nullptr, 0};
        Entry* index = nullptr;
        std::size_t capacity = 0;
    };

    // Whether the short name at place i of the first block's index sorts
    // before the short name of that key and size.
    bool sortsBefore(std::size_t i, std::uint64_t key, std::uint8_t size) const {
        return firstKeys[i] < key || (firstKeys[i] == key && (firstInfo[i] & sizeBits) < size);
    }
    // Enters a short name of that key and size at position in the first
    // block's index, with the next free value. Always inline, as member():
    // clang would make it a call of its own.
    [[gnu::always_inline]] RpcValue& addFirst(std::size_t position, std::uint64_t key,
                                              std::uint8_t size, bool plain) {
        // count is read once: each byte stored into the index may alias it.
        const std::size_t last = count;
        const auto info = static_cast<std::uint8_t>(size | (plain ? 0 : escapedBit));
        if (position == last) {
            // The usual case: a row given in name order.
            firstKeys[last] = key;
            firstInfo[last] = info;
            firstOrder[last] = static_cast<std::uint8_t>(last);
        } else {
            // Entries from position on move up one place, carried through
            // registers rather than by a library call.
            std::uint64_t carriedKey = key;
            std::uint8_t carriedInfo = info;
            auto carriedSlot = static_cast<std::uint8_t>(last);
            for (std::size_t i = position; i < last; ++i) {
                const std::uint64_t nextKey = firstKeys[i];
                const std::uint8_t nextInfo = firstInfo[i];
                const std::uint8_t nextSlot = firstOrder[i];
                firstKeys[i] = carriedKey;
                firstInfo[i] = carriedInfo;
                firstOrder[i] = carriedSlot;
                carriedKey = nextKey;
                carriedInfo = nextInfo;
                carriedSlot = nextSlot;
            }
            firstKeys[last] = carriedKey;
            firstInfo[last] = carriedInfo;
            firstOrder[last] = carriedSlot;
        }
        count = last + 1;
        // Made here, the only place a first value is made: a table's
        // unused slots cost nothing.
        return *new (&firstSlots[last].value) RpcValue();
    }
    RpcValue& firstValue(std::size_t slot) { return firstSlots[slot].value; }
    const RpcValue& firstValue(std::size_t slot) const { return firstSlots[slot].value; }
    // member() once the first block does not serve: makes the large part
    // when there is none yet.
    RpcValue& memberInLarge(const MemberName& wanted);
    void becomeLarge();
    // How a held name sorts against name (of that key): negative, zero or
    // positive.
    static int compareNames(const Name& held, std::string_view name, std::uint64_t key);
    // Makes room in the large index for one more member.
    void growIndex();

    std::size_t count = 0;
    // While large is null: the index of the first block, in name order.
    std::uint8_t firstOrder[firstMembers];
    std::uint8_t firstInfo[firstMembers];
    std::uint64_t firstKeys[firstMembers];
    // The first values, each made when its member is added (addFirst) and
    // destroyed with the table: the first count slots hold values, or, once
    // the large part is made, those made before it (its index names them).
    union FirstSlot {
        FirstSlot() noexcept {}
        ~FirstSlot() {}
        RpcValue value;
    };
    FirstSlot firstSlots[firstMembers];
    Large* large = nullptr;
};

}  // namespace XmlRpc
