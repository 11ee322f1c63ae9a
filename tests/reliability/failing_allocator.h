#pragma once
// A replacement of the global allocation functions that counts the
// allocations the plug-in makes while armed, fails a chosen one and keeps
// track of which of them are still held. Allocations made while a stand-in
// runs (zvsim_inStandin() non-zero) are neither counted nor failed.
#include <cstddef>

namespace failing_allocator {

// Starts counting; the failAt-th counted allocation (from 1) fails, 0 fails none.
void arm(long failAt);
// Stops counting and returns the number of counted allocations.
long disarm();
// True when the last armed period failed an allocation.
bool injected();
// Counted allocations not freed yet, whether armed or not.
std::size_t outstanding();

}  // namespace failing_allocator
