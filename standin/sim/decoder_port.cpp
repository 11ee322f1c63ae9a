#include "standin/sim/decoder_port.h"

#include <cstring>

#include "standin/sim/test_picture.h"
#include "standin/standin_call.h"

namespace zvsim::sim {

namespace {
constexpr std::int32_t planarPicture = 3;  // stored Y, then V, then U
constexpr std::int32_t audioBlock = 101;
}  // namespace

DecoderPort::DecoderPort(std::int32_t number)
    : number_(number),
      planes_(picture::planarSize),
      audio_(audioBlockBytes),
      thread_([this](Input& input) { decode(input); }) {}

bool DecoderPort::open(const std::uint8_t* header, std::uint32_t size, std::uint32_t bufferSize) {
    if (header == nullptr || !isHeader(header, size) || bufferSize < 1024) return false;
    StreamHeader fields{};
    std::memcpy(&fields, header, sizeof(fields));
    if (fields.width != picture::width || fields.height != picture::height) return false;
    std::lock_guard<std::mutex> lock(mutex_);
    capacity_ = bufferSize;
    opened_ = true;
    return true;
}

void DecoderPort::setStreams(std::uint32_t streams) {
    std::lock_guard<std::mutex> lock(mutex_);
    streams_ = streams;
}

void DecoderPort::setCallback(zv::decoder::DecodeCallback callback, void* user) {
    std::lock_guard<std::mutex> lock(mutex_);
    callback_ = callback;
    user_ = user;
}

bool DecoderPort::play() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!opened_) return false;
        playing_ = true;
    }
    thread_.post(Input{});  // decodes what waited while the port was paused
    return true;
}

void DecoderPort::pause() {
    std::lock_guard<std::mutex> lock(mutex_);
    playing_ = false;
}

bool DecoderPort::input(const std::uint8_t* data, std::uint32_t size) {
    if (data == nullptr) return false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!opened_ || buffered_ + size > capacity_) return false;
        buffered_ += size;
    }
    return thread_.post(Input(data, data + size));
}

void DecoderPort::close() {
    std::lock_guard<std::mutex> lock(mutex_);
    opened_ = false;
    playing_ = false;
}

DecoderPort::Next DecoderPort::takePacket(PacketHeader& packet) {
    while (bytes_.size() > bytesStart_) {
        const std::uint8_t* at = bytes_.data() + bytesStart_;
        const std::size_t left = bytes_.size() - bytesStart_;
        if (isHeader(at, left)) {
            bytesStart_ += sizeof(StreamHeader);  // the stream header fed as input
            continue;
        }
        if (left < sizeof(PacketHeader)) return Next::nothing;
        if (!isPacket(at, left)) {
            ++bytesStart_;  // not ours: look for the next packet
            continue;
        }
        std::memcpy(&packet, at, sizeof(packet));
        if (left < sizeof(packet) + packet.payloadSize) return Next::nothing;
        bytesStart_ += sizeof(packet) + packet.payloadSize;
        if (packet.kind == PacketKind::video) return Next::video;
        if (packet.kind == PacketKind::audio && packet.payloadSize == audioBlockBytes) {
            std::memcpy(audio_.data(), at + sizeof(packet), audioBlockBytes);
            return Next::audio;
        }
    }
    return Next::nothing;
}

void DecoderPort::decode(Input& input) {
    zv::decoder::DecodeCallback callback;
    void* user;
    std::uint32_t streams;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        buffered_ -= input.size();
        if (!opened_) {  // closed: what was still queued is dropped
            bytes_.clear();
            bytesStart_ = 0;
            return;
        }
        bytes_.insert(bytes_.end(), input.begin(), input.end());
        if (!playing_) return;  // kept until the port plays
        callback = callback_;
        user = user_;
        streams = streams_;
    }
    PacketHeader packet{};
    for (Next next = takePacket(packet); next != Next::nothing; next = takePacket(packet)) {
        const bool wanted = next == Next::video ? (streams & 1u) != 0 : (streams & 2u) != 0;
        if (callback == nullptr || !wanted) continue;
        zv::decoder::DecodedFrameInfo info{};
        info.timeStamp = static_cast<std::int32_t>(packet.timeStampMs);
        info.frameRate = picture::framesPerSecond;
        char* data;
        std::int32_t size;
        if (next == Next::video) {
            picture::renderPlanar(packet.frame, planes_.data());
            info.width = picture::width;
            info.height = picture::height;
            info.frameType = planarPicture;
            data = reinterpret_cast<char*>(planes_.data());
            size = static_cast<std::int32_t>(planes_.size());
        } else {
            info.frameType = audioBlock;
            data = reinterpret_cast<char*>(audio_.data());
            size = static_cast<std::int32_t>(audio_.size());
        }
        PluginScope plugin;
        callback(number_, data, size, &info, user, 0);
    }
    bytes_.erase(bytes_.begin(), bytes_.begin() + static_cast<std::ptrdiff_t>(bytesStart_));
    bytesStart_ = 0;
}

}  // namespace zvsim::sim
