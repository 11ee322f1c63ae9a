// What the plug-in does when it is unloaded or its process ends: the count
// of a repeated log line still held back is written, so that a host that
// ends without net_uninit loses none. A destructor function runs on both
// targets at both moments. The log's lock is still there then: on Windows
// the DLL's detach runs it before the static objects' destructors, and
// natively the lock has nothing to destroy.
#include "core/log/field_log.h"

namespace {

__attribute__((destructor)) void writeHeldLogCount() { zv::log::flushAtExit(); }

}  // namespace
