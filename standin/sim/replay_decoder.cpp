#include "standin/sim/replay_decoder.h"

#include "standin/sim/replay.h"

namespace zvsim::sim {

namespace {

// The recorded frame types of audio blocks; every other type is a picture.
bool isAudio(std::int32_t frameType) { return frameType == 100 || frameType == 101; }

// A recorded byte count, bounded for a damaged or hostile recording.
constexpr std::uint32_t largestFrame = 64u << 20;

}  // namespace

void ReplayDecoder::decode(Input& input, const PortView& port) {
    if (!loaded) {
        if (Replay* replay = Replay::active()) frames = replay->nextPortUse(port.number);
        loaded = true;
    }
    if (!port.opened) {
        waiting = 0;
        return;
    }
    if (!input.empty()) ++waiting;
    if (!port.playing) return;
    for (; waiting > 0 && nextFrame < frames.size(); --waiting) {
        const zv::recording::DecodedFrame& frame = frames[nextFrame++];
        const bool audio = isAudio(frame.frameType);
        const bool wanted = audio ? (port.streams & 2u) != 0 : (port.streams & 1u) != 0;
        if (port.callback == nullptr || !wanted) continue;
        const std::uint32_t size = frame.dataSize < largestFrame ? frame.dataSize : largestFrame;
        // Mid grey: the planes of a picture, or silence of an audio block.
        bytes.assign(size, audio ? 0 : static_cast<char>(0x80));
        zv::decoder::DecodedFrameInfo info{frame.width, frame.height, frame.timeStamp,
                                           frame.frameType, frame.frameRate};
        port.deliver(bytes.data(), static_cast<std::int32_t>(size), &info);
    }
    waiting = 0;  // past the recorded frames, input decodes to nothing
}

}  // namespace zvsim::sim
