#pragma once
// The network library's records as the field log shows them: by their named
// fields, the login request's password as the mask; each with its size and
// whether it was passed or filled in, for the field recording.
#include "core/log/call_args.h"
#include "core/sdk/hcnetsdk.h"

namespace zv::sdk {

log::Arg fields(const char* name, const LoginRequest& request);
log::Arg fields(const char* name, const DeviceInfo& info);
log::Arg fields(const char* name, const PreviewRequest& request);
// A time is passed unless the call fills it in.
log::Arg fields(const char* name, const DeviceTime& time,
                log::RecordUse use = log::RecordUse::passed);
log::Arg fields(const char* name, const ImageAdjustRequest& request);
log::Arg fields(const char* name, const JpegRequest& request);

}  // namespace zv::sdk
