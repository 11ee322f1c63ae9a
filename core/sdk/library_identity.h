#pragma once
// What the loaded vendor libraries say they are, from their version
// resources: the simulated device's stand-ins carry the vendor's file names
// but name themselves in their version resource (core/sdk/simulated_device.h).
namespace zv::sdk {

// The file name of the vendor's network library, as the plug-in imports it.
constexpr char networkLibraryFile[] = "HCNetSDK.dll";

// True when the network library this process loaded is the simulated device.
// Always false off Windows, where libraries carry no version resource.
bool networkLibraryIsSimulated() noexcept;

}  // namespace zv::sdk
