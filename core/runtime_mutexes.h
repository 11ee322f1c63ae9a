#pragma once
// The threading runtime's mutex records, in a heap the DLL gives back.

namespace zv {

// Closes the event of every mutex record still held and frees them all at
// once. Only when the DLL is freed, after its last code has run: no mutex
// of it may be used again.
void releaseRuntimeMutexes() noexcept;

}  // namespace zv
