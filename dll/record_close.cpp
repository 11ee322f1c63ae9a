#include "dll/record_close.h"

#include "core/deferred_work.h"
#include "core/frame_callbacks.h"
#include "core/handle_registry.h"
#include "dll/export_guard.h"
#include "live/live_stream.h"
#include "playback/playback_stream.h"

namespace zv {

namespace {

template <typename Handle>
HandleLookup takeOutChecked(Handle* handle, RecordKind kind) {
    const HandleLookup taken = takeOut(valueOf(handle), kind);
    if (taken.check != HandleCheck::open) refusedHandle(0, handle, taken, kind);
    return taken;
}

template <typename Record, void (*close)(Record&)>
void finish(void* record, HandleValue handle) {
    waitUnused(handle);
    noteVendorReach();
    guarded([&] { close(*static_cast<Record*>(record)); });
    freeHandle(handle);
}

// The closes run on the plug-in's thread; their lines name the export.
void deferredLiveClose(void* record, HandleValue handle) {
    const log::EntryScope entry("net_realClose (deferred)", log::enabled(log::LogLevel::error));
    finish<StreamHandle, closeLive>(record, handle);
}

void deferredLogout(void* record, HandleValue handle) {
    const log::EntryScope entry("net_logout (deferred)", log::enabled(log::LogLevel::error));
    finish<DeviceLogin, logout>(record, handle);
}

// Hands the rest of a close to the plug-in's thread; without one the record
// is left as it is, its handle closed.
void defer(DeferredJob job, void* record, HandleValue handle) {
    if (!deferJob(job, record, handle))
        log::error() << "no thread for the deferred close: the record of "
                     << log::address(shownHandle(handle)) << " is left open";
}

}  // namespace

bool insideFrameCallback() noexcept { return frameCallbackOfThisThread() != nullptr; }

void closeLiveHandle(ZvStreamHandle* stream) noexcept {
    if (stream == nullptr) return;
    const HandleLookup taken = takeOutChecked(stream, RecordKind::live);
    if (taken.check != HandleCheck::open) return;
    auto& record = *static_cast<StreamHandle*>(taken.record);
    if (frameCallbackOfThisThread() != &record) {
        finish<StreamHandle, closeLive>(&record, record.handle);
        return;
    }
    // The decoder's thread cannot wait for itself: the host sees the stream
    // closed now (no frame reaches it after this callback), the stop follows.
    record.framesEnded = true;
    log::info() << "stream=" << log::address(stream)
                << " closed from inside its own frame callback: no frame reaches the host "
                   "from now on; the close is deferred to a thread of the plug-in's own";
    defer(deferredLiveClose, &record, record.handle);
}

void closePlaybackHandle(ZvStreamHandle* stream) noexcept {
    if (stream == nullptr) return;
    const HandleLookup taken = takeOutChecked(stream, RecordKind::playback);
    if (taken.check != HandleCheck::open) return;
    finish<StreamHandle, closePlayback>(taken.record, valueOf(stream));
}

void logoutHandle(ZvDeviceLogin* login) noexcept {
    if (login == nullptr) return;
    const HandleLookup taken = takeOutChecked(login, RecordKind::login);
    if (taken.check != HandleCheck::open) return;
    const HandleValue value = valueOf(login);
    if (log::enabled(log::LogLevel::error)) {
        const OpenRecords open = openRecords(value);
        if (open.liveStreams + open.playbacks != 0)
            log::error() << "login=" << log::address(login)
                         << " has streams still open: live streams " << open.liveStreams
                         << ", playbacks " << open.playbacks
                         << "; none is closed, the login ends all the same";
    }
    if (!insideFrameCallback()) {
        finish<DeviceLogin, logout>(taken.record, value);
        return;
    }
    // The vendor's logout may wait for the login's streams, this callback's
    // among them.
    log::info() << "login=" << log::address(login)
                << " logged out from inside a frame callback: deferred to a thread of the "
                   "plug-in's own";
    defer(deferredLogout, taken.record, value);
}

}  // namespace zv
