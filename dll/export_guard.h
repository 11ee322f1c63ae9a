#pragma once
// Helpers that keep the exports thin: the opaque host handles map to the
// plug-in's records, a null handle gets its result here, and no exception
// ever reaches the host.
#include <cstdint>
#include <exception>
#include <type_traits>
#include <utility>

#include "core/device_login.h"
#include "core/log/field_log.h"
#include "core/stream_handle.h"
#include "zvplugin.h"

namespace zv {

inline DeviceLogin* toRecord(ZvDeviceLogin* login) { return reinterpret_cast<DeviceLogin*>(login); }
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
    } catch (const std::exception& stop) {
        log::error() << "stopped by an exception: " << log::quoted(stop.what());
    } catch (...) {
        log::error() << "stopped by an exception";
    }
    return failure;
}

template <typename Work>
void guarded(Work&& work) noexcept {
    try {
        work();
    } catch (const std::exception& stop) {
        log::error() << "stopped by an exception: " << log::quoted(stop.what());
    } catch (...) {
        log::error() << "stopped by an exception";
    }
}

template <typename Handle>
using RecordOf = std::remove_pointer_t<decltype(toRecord(std::declval<Handle*>()))>;

// An export's argument refused before any work: the log says why, the
// export gives its failure result.
template <typename Result>
Result refused(Result failure, const char* reason) noexcept {
    log::error() << reason << ": nothing done";
    return failure;
}

inline const char* handleName(ZvDeviceLogin*) { return "no login handle"; }
inline const char* handleName(ZvStreamHandle*) { return "no stream handle"; }

// The one place where a host handle becomes a record: a null handle gets the
// export's failure result and no work runs; otherwise the work gets the
// record, guarded as above.
template <typename Handle, typename Work>
std::invoke_result_t<Work&, RecordOf<Handle>&> withRecord(
    Handle* handle, std::invoke_result_t<Work&, RecordOf<Handle>&> failure, Work&& work) noexcept {
    if (handle == nullptr) return refused(failure, handleName(handle));
    return guarded(failure, [&] { return work(*toRecord(handle)); });
}

// Closing a null handle is no failure: nothing is done, and nothing logged.
template <typename Handle, typename Work>
void withRecord(Handle* handle, Work&& work) noexcept {
    if (handle == nullptr) return;
    guarded([&] { work(*toRecord(handle)); });
}

// The SDK user id behind a login handle that only names the device: null
// names none, and the SDK gets noSdkUser.
inline std::int32_t sdkUserIdOf(ZvDeviceLogin* login) {
    return login != nullptr ? toRecord(login)->sdkUserId : noSdkUser;
}

}  // namespace zv
