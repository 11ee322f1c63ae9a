#pragma once
// Work that must not run on the thread that asks for it, such as a close
// asked for from inside the stream's own frame callback (the decoder's
// thread cannot wait for itself). Jobs run in the order given, on a thread
// of the plug-in's own that is started for them and ends when none is left.
#include "core/handle_registry.h"

namespace zv {

using DeferredJob = void (*)(void* record, HandleValue handle);

// False when no memory or no thread could be had: the job does not run.
bool deferJob(DeferredJob job, void* record, HandleValue handle) noexcept;

// Waits until every job given so far has run and the thread has ended.
void finishDeferredJobs() noexcept;

}  // namespace zv
