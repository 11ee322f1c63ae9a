#pragma once
// A vendor function held with its name as declared, so that a call and its
// log line can only name the same function:
//
//     const auto done = ZV_VENDOR(NET_DVR_StopRealPlay)(playHandle);
//     // done.function == "NET_DVR_StopRealPlay", done.result: what it returned
namespace zv::sdk {

template <typename Result>
struct Called {
    const char* function;
    Result result;
};

template <typename Function>
struct VendorFunction {
    Function* function;
    const char* name;

    template <typename... Args>
    auto operator()(Args... args) const {
        return Called<decltype(function(args...))>{name, function(args...)};
    }
};

}  // namespace zv::sdk

#define ZV_VENDOR(function) (::zv::sdk::VendorFunction<decltype(function)>{&function, #function})
