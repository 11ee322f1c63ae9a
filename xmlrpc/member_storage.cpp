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
    // Room for the header, the alignment slack and the piece; a piece larger
    // than the next block's size gets a block of its own size.
    const std::size_t limit = static_cast<std::size_t>(-1);
    const std::size_t overhead = sizeof(Block) + alignment;
    if (bytes > limit - overhead) throw std::bad_alloc();
    const std::size_t size = bytes + overhead > nextBytes ? bytes + overhead : nextBytes;
    auto* block = static_cast<Block*>(::operator new(size));
    block->previous = last;
    last = block;
    cursor = reinterpret_cast<unsigned char*>(block) + sizeof(Block);
    end = reinterpret_cast<unsigned char*>(block) + size;
    nextBytes = nextBytes < maxBlockBytes / 2 ? 2 * nextBytes : maxBlockBytes;
}

}  // namespace XmlRpc
