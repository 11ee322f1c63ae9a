#include "xmlrpc/member_storage.h"

#include <cstdint>

namespace XmlRpc {

namespace {

// Bytes from at to the next multiple of alignment.
std::size_t paddingAt(const unsigned char* at, std::size_t alignment) {
    const auto address = reinterpret_cast<std::uintptr_t>(at);
    return static_cast<std::size_t>((alignment - address % alignment) % alignment);
}

} // namespace

MemberStorage::~MemberStorage() {
    while (last != nullptr) {
        Block* previous = last->previous;
        ::operator delete(last);
        last = previous;
    }
}

void* MemberStorage::allocate(std::size_t bytes, std::size_t alignment) {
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

void MemberStorage::deallocate(void* piece, std::size_t bytes) noexcept {
    auto* first = static_cast<unsigned char*>(piece);
    if (first + bytes == cursor) {
        cursor = first;
    }
}

void MemberStorage::addBlock(std::size_t bytes, std::size_t alignment) {
    // Room for the header, the alignment slack and nextPieces pieces of this
    // size; a single piece too large for that gets a block of its own.
    const std::size_t limit = static_cast<std::size_t>(-1);
    const std::size_t overhead = sizeof(Block) + alignment;
    if (bytes > limit - overhead) {
        throw std::bad_alloc();
    }
    std::size_t pieces = nextPieces;
    if (bytes != 0 && pieces > (limit - overhead) / bytes) {
        pieces = 1;
    }
    const std::size_t size = overhead + pieces * bytes;
    auto* block = static_cast<Block*>(::operator new(size));
    block->previous = last;
    last = block;
    cursor = reinterpret_cast<unsigned char*>(block) + sizeof(Block);
    end = reinterpret_cast<unsigned char*>(block) + size;
    if (nextPieces < maxBlockPieces) {
        nextPieces *= 2;
    }
}

} // namespace XmlRpc
