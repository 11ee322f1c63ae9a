#pragma once
// The test programs' one replacement of the global allocation functions
// (natively the plug-in's shared library binds to it as well). While armed it
// watches the plug-in's allocations, that is every one made outside the
// stand-ins (zvsim_inStandin() zero): it counts them, fails the chosen one,
// and keeps the blocks still held, the bytes in them, the peak of those bytes
// and the largest size asked for. Unarmed, and inside the stand-ins, the
// functions only allocate and free. Its records do not keep a block
// reachable, so under ASan LeakSanitizer reports a lost counted block too.
#include <cstddef>

namespace allocation_hook {

// What the counted allocations after the failed one do.
enum class After { succeed, fail };

// Starts counting from 0; the failAt-th counted allocation (from 1) fails, 0
// fails none. Clears the largest size and sets the peak to the bytes held now.
void arm(long failAt = 0, After after = After::succeed);
// Stops counting and returns the number of counted allocations.
long disarm();
// True when the last armed period failed an allocation.
bool injected();
// Counted blocks not freed yet, whether armed or not, and the bytes asked for
// them.
std::size_t outstanding();
std::size_t heldBytes();
// The most bytes that counted blocks held at once since arm.
std::size_t peakBytes();
// The largest size a counted allocation asked for since arm.
std::size_t largest();

}  // namespace allocation_hook
