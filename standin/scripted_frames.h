#pragma once
// The script mode's feed of the decoder ports: an input decodes to the frame
// set by zvsim_decodeEachInput (or to none), and zvsim_deliverFrame queues a
// frame that takes no input at all. Frames reach the decode callback only
// while the port plays.
#include <cstdint>
#include <memory>
#include <vector>

#include "core/sdk/playctrl.h"
#include "standin/decoder_port.h"

namespace zvsim {

// A frame as the decode callback receives it.
struct DecodedFrame {
    zv::decoder::DecodedFrameInfo info{};
    bool hasInfo = true;
    char* data = nullptr;  // handed over as it is
    std::int32_t size = 0;
    std::vector<char> storage;  // holds the bytes when the stand-in keeps its own copy
};

struct ScriptedFrames {
    using Input = std::shared_ptr<const DecodedFrame>;  // null: decodes to nothing

    void decode(Input& frame, const PortView& port) {
        if (frame == nullptr || !port.playing || port.callback == nullptr) return;
        zv::decoder::DecodedFrameInfo info = frame->info;  // the library's record of this call
        port.deliver(frame->data, frame->size, frame->hasInfo ? &info : nullptr);
    }
};

// The frame each accepted input decodes to (null: none).
std::shared_ptr<const DecodedFrame> frameOfEachInput();

}  // namespace zvsim
