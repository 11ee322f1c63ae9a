// A program for leak_visibility_test: it makes one counted allocation of
// blockSize bytes while the allocation hook is armed and exits, the block
// never freed. The hook's counter must hold the block, and so LeakSanitizer,
// which runs at exit, must report it or find it reachable:
//
//   counted_leak drop   the last pointer to the block is dropped: a leak
//   counted_leak keep   a global keeps the block: no leak
//
// Exit code 3: the counter did not hold exactly the block.
#include <cstdlib>
#include <cstring>

#include "tests/support/allocation_hook.h"

namespace {

constexpr std::size_t blockSize = 4243;  // a size nothing else here asks for

char* volatile kept = nullptr;

// Out of line, with the stack it used scrubbed afterwards, so that no stale
// copy of the pointer is left where the leak checker scans.
__attribute__((noinline)) void allocateCounted(bool keep) {
    allocation_hook::arm();
    char* block = new char[blockSize];
    allocation_hook::disarm();
    std::memset(block, 0x5A, blockSize);
    kept = block;
    if (!keep) kept = nullptr;
}

__attribute__((noinline)) void scrubStack() {
    volatile char area[16384];
    for (char& byte : const_cast<char(&)[sizeof area]>(area)) byte = 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2 || (std::strcmp(argv[1], "drop") != 0 && std::strcmp(argv[1], "keep") != 0))
        return 2;
    allocateCounted(std::strcmp(argv[1], "keep") == 0);
    scrubStack();
    if (allocation_hook::outstanding() != 1 || allocation_hook::heldBytes() != blockSize)
        std::_Exit(3);  // before the leak checker's run at exit
    return 0;
}
