#pragma once
#include <cstddef>
#include <cstdint>
#include <new>

namespace XmlRpc {

// Storage for the member nodes of one struct. Members are never removed, so
// the nodes are carved one after another from blocks that live as long as
// the struct: a struct of n members costs a few allocations instead of n,
// and its nodes lie side by side. The first block is the caller's (inside
// the struct's own payload); later blocks double in size up to a bound.
class MemberStorage {
public:
    MemberStorage(unsigned char* firstBlock, std::size_t firstBytes)
        : cursor(firstBlock), end(firstBlock + firstBytes) {}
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
    // Only the latest piece is taken back (a node whose value could not be
    // made); any other piece stays until the storage goes.
    void deallocate(void* piece, std::size_t bytes) noexcept {
        auto* first = static_cast<unsigned char*>(piece);
        if (first + bytes == cursor) cursor = first;
    }

private:
    struct Block {
        Block* previous;
    };

    static constexpr std::size_t firstBlockPieces = 8;
    static constexpr std::size_t maxBlockPieces = 256;

    // Bytes from at to the next multiple of alignment.
    static std::size_t paddingAt(const unsigned char* at, std::size_t alignment) {
        return static_cast<std::size_t>(0 - reinterpret_cast<std::uintptr_t>(at)) & (alignment - 1);
    }

    void addBlock(std::size_t bytes, std::size_t alignment);

    unsigned char* cursor;
    unsigned char* end;
    Block* last = nullptr;
    std::size_t nextPieces = firstBlockPieces;
};

// The allocator of a struct's member map: hands out pieces of its storage.
template <typename T>
class MemberAllocator {
public:
    using value_type = T;

    explicit MemberAllocator(MemberStorage& source) noexcept : storage(&source) {}
    template <typename U>
    MemberAllocator(const MemberAllocator<U>& other) noexcept : storage(other.storage) {}

    T* allocate(std::size_t count) {
        if (count > static_cast<std::size_t>(-1) / sizeof(T)) throw std::bad_alloc();
        return static_cast<T*>(storage->allocate(count * sizeof(T), alignof(T)));
    }
    void deallocate(T* piece, std::size_t count) noexcept {
        storage->deallocate(piece, count * sizeof(T));
    }

    template <typename U>
    bool operator==(const MemberAllocator<U>& other) const noexcept {
        return storage == other.storage;
    }
    template <typename U>
    bool operator!=(const MemberAllocator<U>& other) const noexcept {
        return storage != other.storage;
    }

private:
    template <typename U>
    friend class MemberAllocator;

    MemberStorage* storage;
};

}  // namespace XmlRpc
