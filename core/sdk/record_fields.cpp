#include "core/sdk/record_fields.h"

#include <cstddef>
#include <cstring>

#include "core/log/address_text.h"

namespace zv::sdk {

namespace {

// A text field of a record, up to its terminator or the field's end.
template <std::size_t size>
std::size_t fieldLength(const char (&field)[size]) {
    const void* end = std::memchr(field, '\0', size);
    return end != nullptr ? static_cast<std::size_t>(static_cast<const char*>(end) - field) : size;
}

void loginFields(log::LineText& line, const void* record) {
    const auto& request = *static_cast<const LoginRequest*>(record);
    line.text("host=");
    log::writeDeviceHost(line, request.host, fieldLength(request.host));
    line.text(", port=").unsignedNumber(request.port);
    line.text(", user=").quoted(request.userName, fieldLength(request.userName));
    line.text(", password=").text(log::secretMask);
    line.text(", asyncLogin=").unsignedNumber(request.asyncLogin);
}

// The three counts the plug-in reads of what the library filled in.
void deviceInfoFields(log::LineText& line, const void* record) {
    const auto& info = *static_cast<const DeviceInfo*>(record);
    line.text("channelCount=").unsignedNumber(info.channelCount);
    line.text(", extraChannelCountLow=").unsignedNumber(info.extraChannelCountLow);
    line.text(", extraChannelCountHigh=").unsignedNumber(info.extraChannelCountHigh);
}

void previewFields(log::LineText& line, const void* record) {
    const auto& request = *static_cast<const PreviewRequest*>(record);
    line.text("channel=").number(request.channel);
    line.text(", streamType=").unsignedNumber(request.streamType);
    line.text(", linkMode=").unsignedNumber(request.linkMode);
    line.text(", window=").address(request.window);
    line.text(", blocked=").unsignedNumber(request.blocked);
    line.text(", displayBufferMode=").unsignedNumber(request.displayBufferMode);
}

void timeFields(log::LineText& line, const void* record) {
    const auto& time = *static_cast<const DeviceTime*>(record);
    line.text("year=").unsignedNumber(time.year);
    line.text(", month=").unsignedNumber(time.month);
    line.text(", day=").unsignedNumber(time.day);
    line.text(", hour=").unsignedNumber(time.hour);
    line.text(", minute=").unsignedNumber(time.minute);
    line.text(", second=").unsignedNumber(time.second);
}

void imageAdjustFields(log::LineText& line, const void* record) {
    const auto& request = *static_cast<const ImageAdjustRequest*>(record);
    line.text("target=").unsignedNumber(request.target);
    line.text(", parameter=").unsignedNumber(request.parameter);
    line.text(", level=").unsignedNumber(request.level);
}

void jpegFields(log::LineText& line, const void* record) {
    const auto& request = *static_cast<const JpegRequest*>(record);
    line.text("size=").unsignedNumber(request.size);
    line.text(", quality=").unsignedNumber(request.quality);
}

}  // namespace

// The password's bytes are replaced wherever the request's bytes are kept.
log::Arg fields(const char* name, const LoginRequest& request) {
    const log::SecretBytes password{offsetof(LoginRequest, password), sizeof request.password};
    return log::Arg::fields(name, &request, loginFields, sizeof request, log::RecordUse::passed,
                            password);
}
log::Arg fields(const char* name, const DeviceInfo& info) {
    return log::Arg::fields(name, &info, deviceInfoFields, sizeof info, log::RecordUse::filled);
}
log::Arg fields(const char* name, const PreviewRequest& request) {
    return log::Arg::fields(name, &request, previewFields, sizeof request);
}
log::Arg fields(const char* name, const DeviceTime& time, log::RecordUse use) {
    return log::Arg::fields(name, &time, timeFields, sizeof time, use);
}
log::Arg fields(const char* name, const ImageAdjustRequest& request) {
    return log::Arg::fields(name, &request, imageAdjustFields, sizeof request);
}
log::Arg fields(const char* name, const JpegRequest& request) {
    return log::Arg::fields(name, &request, jpegFields, sizeof request);
}

}  // namespace zv::sdk
