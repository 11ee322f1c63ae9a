#pragma once
// The exports that free a record: the handle is taken out first, so that no
// export begins to use it, then the close waits for the uses begun before.
// A close asked for on a thread that runs a frame callback, which the close
// would wait for, is finished on a thread of the plug-in's own.
#include "zvplugin.h"

namespace zv {

void closeLiveHandle(ZvStreamHandle* stream) noexcept;
void closePlaybackHandle(ZvStreamHandle* stream) noexcept;
void logoutHandle(ZvDeviceLogin* login) noexcept;

// True on a thread inside a frame callback, where net_uninit is refused
// (it waits for the deferred closes, one of them maybe this thread's own).
bool insideFrameCallback() noexcept;

}  // namespace zv
