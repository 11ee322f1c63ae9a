#include "core/sdk/decoder_calls.h"

#include "core/sdk/call_report.h"
#include "core/sdk/vendor_function.h"

namespace zv::decoder {

namespace {

template <typename Result>
void logged(const sdk::Called<Result>& call, bool refused, std::initializer_list<log::Arg> args,
            const char* consequence = nullptr) {
    sdk::report(sdk::VendorLibrary::decoder, call, args, refused, consequence);
}

}  // namespace

Bool getPort(std::int32_t& port, const char* consequence) {
    const auto given = ZV_VENDOR(PlayM4_GetPort)(&port);
    // The answer is not consulted: a port was given exactly when one was written.
    ZV_REPORTED(logged, given, port == noPort, {{"givenPort", port}}, consequence);
    return given.result;
}

Bool setStreamOpenMode(std::int32_t port, std::uint32_t mode) {
    const auto set = ZV_VENDOR(PlayM4_SetStreamOpenMode)(port, mode);
    ZV_REPORTED(logged, set, set.result == 0, {{"port", port}, {"mode", mode}});
    return set.result;
}

Bool openStream(std::int32_t port, std::uint8_t* header, std::uint32_t headerSize,
                std::uint32_t bufferSize, const char* consequence) {
    const auto opened = ZV_VENDOR(PlayM4_OpenStream)(port, header, headerSize, bufferSize);
    ZV_REPORTED(logged, opened, opened.result == 0,
                {{"port", port},
                 log::Arg::buffer("header", header, headerSize, log::RecordUse::passed),
                 {"headerSize", headerSize},
                 {"bufferSize", bufferSize}},
                consequence);
    return opened.result;
}

Bool setDecodeCallbackStreams(std::int32_t port, std::uint32_t streams) {
    const auto chosen = ZV_VENDOR(PlayM4_SetDecCBStream)(port, streams);
    ZV_REPORTED(logged, chosen, chosen.result == 0, {{"port", port}, {"streams", streams}});
    return chosen.result;
}

Bool setDecodeCallback(std::int32_t port, DecodeCallback callback, void* user,
                       const char* consequence) {
    const auto registered = ZV_VENDOR(PlayM4_SetDecCallBackMend)(port, callback, user);
    ZV_REPORTED(logged, registered, registered.result == 0,
                {{"port", port},
                 {"callback", log::codeAddress(callback)},
                 {"user", static_cast<const void*>(user)}},
                consequence);
    return registered.result;
}

Bool play(std::int32_t port, void* window) {
    const auto playing = ZV_VENDOR(PlayM4_Play)(port, window);
    ZV_REPORTED(logged, playing, playing.result == 0,
                {{"port", port}, {"window", static_cast<const void*>(window)}});
    return playing.result;
}

Bool inputData(std::int32_t port, std::uint8_t* data, std::uint32_t size) noexcept {
    return PlayM4_InputData(port, data, size);
}

Bool stop(std::int32_t port) {
    const auto stopped = ZV_VENDOR(PlayM4_Stop)(port);
    ZV_REPORTED(logged, stopped, stopped.result == 0, {{"port", port}});
    return stopped.result;
}

Bool closeStream(std::int32_t port) {
    const auto closed = ZV_VENDOR(PlayM4_CloseStream)(port);
    ZV_REPORTED(logged, closed, closed.result == 0, {{"port", port}});
    return closed.result;
}

Bool freePort(std::int32_t port) {
    const auto freed = ZV_VENDOR(PlayM4_FreePort)(port);
    ZV_REPORTED(logged, freed, freed.result == 0, {{"port", port}});
    return freed.result;
}

}  // namespace zv::decoder
