#include "xmlrpc/member_storage.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace XmlRpc {
namespace {

struct Piece {
    unsigned char* at;
    std::size_t bytes;
};

TEST(MemberStorageTest, PiecesAreAlignedAndApartAcrossBlocks) {
    alignas(8) unsigned char first[100];
    MemberStorage storage(first + 1, sizeof(first) - 1);  // a misaligned start
    std::vector<Piece> pieces;
    const std::size_t sizes[] = {80, 1, 24, 56, 3};
    const std::size_t alignments[] = {8, 1, 8, 4, 1};
    for (int i = 0; i < 2000; ++i) {
        const std::size_t bytes = sizes[i % 5];
        const std::size_t alignment = alignments[i % 5];
        auto* at = static_cast<unsigned char*>(storage.allocate(bytes, alignment));
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(at) % alignment, 0u);
        std::memset(at, i & 0xFF, bytes);
        pieces.push_back({at, bytes});
    }
    // No piece was overwritten by a later one.
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        for (std::size_t b = 0; b < pieces[i].bytes; ++b) {
            ASSERT_EQ(pieces[i].at[b], static_cast<unsigned char>(i & 0xFF)) << i;
        }
    }
}

TEST(MemberStorageTest, OnlyTheLatestPieceIsTakenBack) {
    MemberStorage storage(nullptr, 0);
    void* a = storage.allocate(40, 8);
    void* b = storage.allocate(40, 8);
    storage.deallocate(a, 40);  // not the latest: stays taken
    void* c = storage.allocate(40, 8);
    EXPECT_NE(c, a);
    storage.deallocate(c, 40);
    EXPECT_EQ(storage.allocate(40, 8), c);
    EXPECT_NE(b, c);
}

TEST(MemberStorageTest, ImpossibleSizeThrowsAndStorageStaysUsable) {
    MemberStorage storage(nullptr, 0);
    void* before = storage.allocate(16, 8);
    EXPECT_THROW(storage.allocate(static_cast<std::size_t>(-1) - 4, 8), std::bad_alloc);
    void* after = storage.allocate(16, 8);
    EXPECT_NE(after, before);
    std::memset(after, 0, 16);
}

}  // namespace
}  // namespace XmlRpc
