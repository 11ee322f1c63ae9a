#pragma once
#include <cstddef>
#include <cstdint>
#include <new>

namespace XmlRpc {

// Storage for the members of one struct: their slots, their sorted index and
// the names too long to be held in a slot. Members are never removed, so the
// pieces are carved one after another from blocks that live as long as the
// struct, and a piece never moves. The first block is the caller's (inside
// the struct's own payload); later blocks double in bytes up to a bound, so
// a struct of n members costs a few allocations instead of n.
class MemberStorage {
public:
    MemberStorage(unsigned char* firstBlock, std::size_t firstBytes)
        : cursor(firstBlock), end(firstBlock + firstBytes), nextBytes(2 * firstBytes) {
        if (nextBytes < minBlockBytes) nextBytes = minBlockBytes;
        if (nextBytes > maxBlockBytes) nextBytes = maxBlockBytes;
    }
    MemberStorage(const MemberStorage&) = delete;
    MemberStorage& operator=(const MemberStorage&) = delete;
    ~MemberStorage();

    // Room for bytes at the given alignment (a power of two); throws
    // std::bad_alloc.
    void* allocate(std::size_t bytes, std::size_t alignment) {
        std::size_t padding = paddingAt(cursor, alignment);
        const auto room = static_cast<std::size_t>(end - cursor);
        if (room < padding || room - padding < bytes) {
            addBlock(bytes, alignment);
            padding = paddingAt(cursor, alignment);
        }
        unsigned char* at = cursor + padding;
        cursor = at + bytes;
        return at;
    }
    // Only the latest piece is taken back (one that could not be used); any
    // other piece stays until the storage goes.
    void deallocate(void* piece, std::size_t bytes) noexcept {
        auto* first = static_cast<unsigned char*>(piece);
        if (first + bytes == cursor) cursor = first;
    }

private:
    struct Block {
        Block* previous;
    };

    static constexpr std::size_t minBlockBytes = 256;
    static constexpr std::size_t maxBlockBytes = std::size_t{64} * 1024;

    // Bytes from at to the next multiple of alignment.
    static std::size_t paddingAt(const unsigned char* at, std::size_t alignment) {
        return static_cast<std::size_t>(0 - reinterpret_cast<std::uintptr_t>(at)) & (alignment - 1);
    }

    void addBlock(std::size_t bytes, std::size_t alignment);

    unsigned char* cursor;
    unsigned char* end;
    Block* last = nullptr;
    std::size_t nextBytes;
};

}  // namespace XmlRpc
