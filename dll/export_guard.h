#pragma once
// Helpers that keep the exports thin: the opaque host handles map to the
// plug-in's records, a null handle gets its result here, and no exception
// ever reaches the host.
#include <cstdint>
#include <exception>
#include <type_traits>
#include <utility>

#include "core/device_login.h"
#include "core/handle_registry.h"
#include "core/lifecycle.h"
#include "core/log/field_log.h"
#include "core/stream_handle.h"
#include "zvplugin.h"

namespace zv {

// A handle as the host holds it; a value wider than 32 bits (only possible
// on a 64-bit build) was never handed out.
inline HandleValue valueOf(const void* handle) {
    const auto value = reinterpret_cast<std::uintptr_t>(handle);
    return value <= 0xFFFFFFFFu ? static_cast<HandleValue>(value) : noHandle;
}
inline ZvDeviceLogin* toHandle(const DeviceLogin* login) {
    return login != nullptr ? reinterpret_cast<ZvDeviceLogin*>(std::uintptr_t{login->handle})
                            : nullptr;
}
inline ZvStreamHandle* toHandle(const StreamHandle* stream) {
    return stream != nullptr ? reinterpret_cast<ZvStreamHandle*>(std::uintptr_t{stream->handle})
                             : nullptr;
}

template <typename Handle>
struct RecordOfHandle;
template <>
struct RecordOfHandle<ZvDeviceLogin> {
    using Type = DeviceLogin;
};
template <>
struct RecordOfHandle<ZvStreamHandle> {
    using Type = StreamHandle;
};
template <typename Handle>
using RecordOf = typename RecordOfHandle<Handle>::Type;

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

// An export's argument refused before any work: the log says why, the
// export gives its failure result.
template <typename Result>
Result refused(Result failure, const char* reason) noexcept {
    log::error() << reason << ": nothing done";
    return failure;
}

inline const char* handleName(ZvDeviceLogin*) { return "login"; }
inline const char* handleName(ZvStreamHandle*) { return "stream"; }
inline const char* nullHandleText(ZvDeviceLogin*) { return "no login handle"; }
inline const char* nullHandleText(ZvStreamHandle*) { return "no stream handle"; }

// A handle that is not an open record of the kind the export takes: the log
// names the export, the handle and what is wrong; nothing of the record is
// read.
template <typename Result, typename Handle>
Result refusedHandle(Result failure, Handle* handle, const HandleLookup& lookup, RecordKind wanted,
                     const char* consequence = "nothing done") noexcept {
    if (log::Line line = log::error(); line.active()) {
        line << handleName(handle) << "=" << log::address(handle);
        switch (lookup.check) {
        case HandleCheck::wrongKind:
            line << " is " << kindName(lookup.kind) << " given to " << log::currentEntry()
                 << ", which takes " << kindName(wanted);
            break;
        case HandleCheck::busy: line << " is in use by too many calls at once"; break;
        case HandleCheck::notOpen:
        case HandleCheck::open: line << " was closed earlier or never opened"; break;
        }
        line << ": " << consequence;
    }
    return failure;
}

// A use of the record behind a handle, ended when this goes out of scope.
class RecordUse {
public:
    RecordUse(const void* handle, RecordKind kind) noexcept
        : value(valueOf(handle)), lookup(beginUse(value, kind)) {}
    ~RecordUse() {
        if (lookup.check == HandleCheck::open) endUse(value);
    }
    RecordUse(const RecordUse&) = delete;
    RecordUse& operator=(const RecordUse&) = delete;

    const HandleLookup& result() const { return lookup; }

private:
    const HandleValue value;
    const HandleLookup lookup;
};

// The one place where a host handle becomes a record: a null handle, and one
// that is no open record of the kind, get the export's failure result and no
// work runs; otherwise the work gets the record, guarded as above, and the
// record stays until the work returns.
template <typename Handle, typename Work>
std::invoke_result_t<Work&, RecordOf<Handle>&> withRecord(
    RecordKind kind, Handle* handle, std::invoke_result_t<Work&, RecordOf<Handle>&> failure,
    Work&& work) noexcept {
    if (handle == nullptr) return refused(failure, nullHandleText(handle));
    const RecordUse use(handle, kind);
    if (use.result().check != HandleCheck::open)
        return refusedHandle(failure, handle, use.result(), kind);
    noteVendorReach();
    return guarded(failure,
                   [&] { return work(*static_cast<RecordOf<Handle>*>(use.result().record)); });
}

// The SDK user id behind a login handle that only names the device: null,
// and a handle that is no open login, name none, and the SDK gets noSdkUser.
inline std::int32_t sdkUserIdOf(ZvDeviceLogin* login) {
    if (login == nullptr) return noSdkUser;
    const RecordUse use(login, RecordKind::login);
    if (use.result().check != HandleCheck::open)
        return refusedHandle(noSdkUser, login, use.result(), RecordKind::login,
                             "the vendor library gets no user");
    return static_cast<const DeviceLogin*>(use.result().record)->sdkUserId;
}

}  // namespace zv
