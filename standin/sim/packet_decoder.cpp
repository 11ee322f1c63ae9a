#include "standin/sim/packet_decoder.h"

#include <cstring>
#include <mutex>

#include "standin/sim/test_picture.h"

namespace zvsim::sim {

namespace {
constexpr std::int32_t planarPicture = 3;  // stored Y, then V, then U
constexpr std::int32_t audioBlock = 101;

// The pictures of freed ports, for the next ports. Ports come and go far
// more often than their number changes, and a picture is a large block: each
// one freed and made again would leave a hole in the heap that the small
// blocks made meanwhile split, so that the heap's free bytes grow. Once no
// port holds a picture, the spare ones are freed.
class SparePictures {
public:
    SparePictures() { spare.reserve(defaultPortLimit); }

    std::uint8_t* take() {
        {
            std::lock_guard<std::mutex> lock(mutex);
            if (!spare.empty()) {
                ++held;
                std::uint8_t* picture = spare.back();
                spare.pop_back();
                return picture;
            }
        }
        auto* picture = new std::uint8_t[picture::planarSize];  // counted once it is made
        std::lock_guard<std::mutex> lock(mutex);
        ++held;
        return picture;
    }

    void give(std::uint8_t* picture) {
        std::lock_guard<std::mutex> lock(mutex);
        spare.push_back(picture);
        if (--held > 0) return;
        for (std::uint8_t* unused : spare) delete[] unused;
        spare.clear();
    }

private:
    std::mutex mutex;
    std::vector<std::uint8_t*> spare;
    std::size_t held = 0;  // pictures that ports hold
};

SparePictures& sparePictures() {
    static auto* pictures = new SparePictures;  // lives until the process ends
    return *pictures;
}
}  // namespace

void PacketDecoder::ReturnPicture::operator()(std::uint8_t* picture) const {
    sparePictures().give(picture);
}

bool opensStream(const std::uint8_t* header, std::uint32_t size, std::uint32_t bufferSize) {
    if (header == nullptr || !isHeader(header, size) || bufferSize < 1024) return false;
    StreamHeader fields{};
    std::memcpy(&fields, header, sizeof(fields));
    return fields.width == picture::width && fields.height == picture::height;
}

PacketDecoder::PacketDecoder() : planes(sparePictures().take()), audio(audioBlockBytes) {}

PacketDecoder::Next PacketDecoder::takePacket(PacketHeader& packet) {
    while (bytes.size() > bytesStart) {
        const std::uint8_t* at = bytes.data() + bytesStart;
        const std::size_t left = bytes.size() - bytesStart;
        if (isHeader(at, left)) {
            bytesStart += sizeof(StreamHeader);  // the stream header fed as input
            continue;
        }
        if (left < sizeof(PacketHeader)) return Next::nothing;
        if (!isPacket(at, left)) {
            ++bytesStart;  // not ours: look for the next packet
            continue;
        }
        std::memcpy(&packet, at, sizeof(packet));
        if (left < sizeof(packet) + packet.payloadSize) return Next::nothing;
        bytesStart += sizeof(packet) + packet.payloadSize;
        if (packet.kind == PacketKind::video) return Next::video;
        if (packet.kind == PacketKind::audio && packet.payloadSize == audioBlockBytes) {
            std::memcpy(audio.data(), at + sizeof(packet), audioBlockBytes);
            return Next::audio;
        }
    }
    return Next::nothing;
}

void PacketDecoder::decode(Input& input, const PortView& port) {
    if (!port.opened) {  // closed: what was still queued is dropped
        bytes.clear();
        bytesStart = 0;
        return;
    }
    bytes.insert(bytes.end(), input.begin(), input.end());
    if (!port.playing) return;  // kept until the port plays
    PacketHeader packet{};
    for (Next next = takePacket(packet); next != Next::nothing; next = takePacket(packet)) {
        const bool wanted =
            next == Next::video ? (port.streams & 1u) != 0 : (port.streams & 2u) != 0;
        if (port.callback == nullptr || !wanted) continue;
        zv::decoder::DecodedFrameInfo info{};
        info.timeStamp = static_cast<std::int32_t>(packet.timeStampMs);
        info.frameRate = picture::framesPerSecond;
        char* data;
        std::int32_t size;
        if (next == Next::video) {
            picture::renderPlanar(packet.frame, planes.get());
            info.width = picture::width;
            info.height = picture::height;
            info.frameType = planarPicture;
            data = reinterpret_cast<char*>(planes.get());
            size = static_cast<std::int32_t>(picture::planarSize);
        } else {
            info.frameType = audioBlock;
            data = reinterpret_cast<char*>(audio.data());
            size = static_cast<std::int32_t>(audio.size());
        }
        port.deliver(data, size, &info);
    }
    bytes.erase(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(bytesStart));
    bytesStart = 0;
}

}  // namespace zvsim::sim
