#pragma once
// Helpers that keep the exports thin: the opaque host handles map to the
// plug-in's records, and no exception ever reaches the host.
#include <type_traits>

#include "core/device_login.h"
#include "core/stream_handle.h"
#include "zvplugin.h"

namespace zv {

inline DeviceLogin* toRecord(ZvDeviceLogin* login) {
    return reinterpret_cast<DeviceLogin*>(login);
}
inline StreamHandle* toRecord(ZvStreamHandle* stream) {
    return reinterpret_cast<StreamHandle*>(stream);
}
inline ZvDeviceLogin* toHandle(DeviceLogin* login) {
    return reinterpret_cast<ZvDeviceLogin*>(login);
}
inline ZvStreamHandle* toHandle(StreamHandle* stream) {
    return reinterpret_cast<ZvStreamHandle*>(stream);
}

// Runs one export's work and turns anything thrown into its failure result,
// which takes the work's result type (a named constant becomes an int).
// The value tree's exception has no common base, hence the catch-all.
template <typename Work>
std::invoke_result_t<Work&> guarded(std::invoke_result_t<Work&> failure, Work&& work) noexcept {
    try {
        return work();
    } catch (...) {
        return failure;
    }
}

template <typename Work>
void guarded(Work&& work) noexcept {
    try {
        work();
    } catch (...) {
    }
}

}  // namespace zv
