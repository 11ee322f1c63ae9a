#include "xmlrpc/member_storage.h"

namespace XmlRpc {

MemberStorage::~MemberStorage() {
    while (last != nullptr) {
        Block* previous = last->previous;
        ::operator delete(last);
        last = previous;
    }
}

void MemberStorage::addBlock(std::size_t bytes, std::size_t alignment) {
    // Room for the header, the alignment slack and nextPieces pieces of this
    // size; a piece so large that nextPieces of them cannot be counted gets
    // a block of its own.
    const std::size_t limit = static_cast<std::size_t>(-1);
    const std::size_t overhead = sizeof(Block) + alignment;
    if (bytes > limit - overhead) throw std::bad_alloc();
    std::size_t pieces = nextPieces;
    if (bytes != 0 && pieces > (limit - overhead) / bytes) pieces = 1;
    const std::size_t size = overhead + pieces * bytes;
    auto* block = static_cast<Block*>(::operator new(size));
    block->previous = last;
    last = block;
    cursor = reinterpret_cast<unsigned char*>(block) + sizeof(Block);
    end = reinterpret_cast<unsigned char*>(block) + size;
    if (nextPieces < maxBlockPieces) nextPieces *= 2;
}

}  // namespace XmlRpc
