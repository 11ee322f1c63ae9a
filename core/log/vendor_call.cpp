#include "core/log/vendor_call.h"

#include <cstring>

namespace zv::log {

namespace {

// A text field of a record, up to its terminator or the field's end.
template <std::size_t size>
std::size_t fieldLength(const char (&field)[size]) {
    const void* end = std::memchr(field, '\0', size);
    return end != nullptr ? static_cast<std::size_t>(static_cast<const char*>(end) - field) : size;
}

void loginFields(LineText& line, const void* record) {
    const auto& request = *static_cast<const sdk::LoginRequest*>(record);
    line.text("host=").quoted(request.host, fieldLength(request.host));
    line.text(", port=").unsignedNumber(request.port);
    line.text(", user=").quoted(request.userName, fieldLength(request.userName));
    line.text(", password=").text(secretMask);
    line.text(", asyncLogin=").unsignedNumber(request.asyncLogin);
}

// The three counts the plug-in reads of what the library filled in.
void deviceInfoFields(LineText& line, const void* record) {
    const auto& info = *static_cast<const sdk::DeviceInfo*>(record);
    line.text("channelCount=").unsignedNumber(info.channelCount);
    line.text(", extraChannelCountLow=").unsignedNumber(info.extraChannelCountLow);
    line.text(", extraChannelCountHigh=").unsignedNumber(info.extraChannelCountHigh);
}

void previewFields(LineText& line, const void* record) {
    const auto& request = *static_cast<const sdk::PreviewRequest*>(record);
    line.text("channel=").number(request.channel);
    line.text(", streamType=").unsignedNumber(request.streamType);
    line.text(", linkMode=").unsignedNumber(request.linkMode);
    line.text(", window=").address(request.window);
    line.text(", blocked=").unsignedNumber(request.blocked);
    line.text(", displayBufferMode=").unsignedNumber(request.displayBufferMode);
}

void timeFields(LineText& line, const void* record) {
    const auto& time = *static_cast<const sdk::DeviceTime*>(record);
    line.text("year=").unsignedNumber(time.year);
    line.text(", month=").unsignedNumber(time.month);
    line.text(", day=").unsignedNumber(time.day);
    line.text(", hour=").unsignedNumber(time.hour);
    line.text(", minute=").unsignedNumber(time.minute);
    line.text(", second=").unsignedNumber(time.second);
}

void imageAdjustFields(LineText& line, const void* record) {
    const auto& request = *static_cast<const sdk::ImageAdjustRequest*>(record);
    line.text("target=").unsignedNumber(request.target);
    line.text(", parameter=").unsignedNumber(request.parameter);
    line.text(", level=").unsignedNumber(request.level);
}

void jpegFields(LineText& line, const void* record) {
    const auto& request = *static_cast<const sdk::JpegRequest*>(record);
    line.text("size=").unsignedNumber(request.size);
    line.text(", quality=").unsignedNumber(request.quality);
}

}  // namespace

void detail::reportVendorCall(VendorLibrary library, const char* function,
                              std::initializer_list<Arg> args, std::int64_t result, bool failed,
                              const std::uint32_t* knownError, const char* consequence) noexcept {
    // Right after the failing call, before anything else can reach the library.
    std::uint32_t errorCode = 0;
    const bool hasCode = failed && library == VendorLibrary::network;
    if (hasCode) errorCode = knownError != nullptr ? *knownError : NET_DVR_GetLastError();

    Line line(failed ? LogLevel::error : LogLevel::trace);
    line << function << "(" << args << ") -> " << result;
    if (!failed) return;
    line << ": refused";
    if (hasCode) line << ", error " << errorCode;
    if (consequence != nullptr) line << "; " << consequence;
}

Arg fields(const char* name, const sdk::LoginRequest& request) {
    return Arg::fields(name, &request, loginFields);
}
Arg fields(const char* name, const sdk::DeviceInfo& info) {
    return Arg::fields(name, &info, deviceInfoFields);
}
Arg fields(const char* name, const sdk::PreviewRequest& request) {
    return Arg::fields(name, &request, previewFields);
}
Arg fields(const char* name, const sdk::DeviceTime& time) {
    return Arg::fields(name, &time, timeFields);
}
Arg fields(const char* name, const sdk::ImageAdjustRequest& request) {
    return Arg::fields(name, &request, imageAdjustFields);
}
Arg fields(const char* name, const sdk::JpegRequest& request) {
    return Arg::fields(name, &request, jpegFields);
}

}  // namespace zv::log
