#include "standin/sim/decoder_port.h"

#include <cstring>

#include "standin/sim/test_picture.h"
#include "standin/standin_call.h"

namespace zvsim::sim {

namespace {
constexpr std::int32_t planarPicture = 3;  // stored Y, then V, then U
constexpr std::int32_t audioBlock = 101;
}  // namespace

bool DecoderPort::open(const std::uint8_t* header, std::uint32_t size, std::uint32_t bufferSize) {
    if (header == nullptr || !isHeader(header, size) || bufferSize < 1024) return false;
    StreamHeader fields{};
    std::memcpy(&fields, header, sizeof(fields));
    if (fields.width != picture::width || fields.height != picture::height) return false;
    std::lock_guard<std::mutex> lock(mutex_);
    header_ = fields;
    capacity_ = bufferSize;
    buffer_.clear();
    buffer_.reserve(capacity_);
    bufferStart_ = 0;
    planes_.assign(picture::planarSize, 0);
    audio_.assign(audioBlockBytes, 0);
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
    std::lock_guard<std::mutex> joining(joinMutex_);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!opened_) return false;
        if (thread_.joinable()) return true;
        stopping_ = false;
    }
    thread_ = std::thread([this] { run(); });
    return true;
}

bool DecoderPort::input(const std::uint8_t* data, std::uint32_t size) {
    if (data == nullptr) return false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!opened_) return false;
        if (bufferStart_ > 0 && buffer_.size() + size > capacity_) {
            buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(bufferStart_));
            bufferStart_ = 0;
        }
        if (buffer_.size() - bufferStart_ + size > capacity_) return false;
        buffer_.insert(buffer_.end(), data, data + size);
    }
    wake_.notify_all();
    return true;
}

void DecoderPort::stop() {
    std::lock_guard<std::mutex> joining(joinMutex_);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
}

void DecoderPort::close() {
    stop();
    std::lock_guard<std::mutex> lock(mutex_);
    opened_ = false;
    buffer_.clear();
    bufferStart_ = 0;
}

DecoderPort::Next DecoderPort::takePacket(PacketHeader& packet) {
    while (buffer_.size() > bufferStart_) {
        const std::uint8_t* at = buffer_.data() + bufferStart_;
        const std::size_t left = buffer_.size() - bufferStart_;
        if (isHeader(at, left)) {
            bufferStart_ += sizeof(StreamHeader);  // the stream header fed as input
            continue;
        }
        if (left < sizeof(PacketHeader)) return Next::nothing;
        if (!isPacket(at, left)) {
            ++bufferStart_;  // not ours: look for the next packet
            continue;
        }
        std::memcpy(&packet, at, sizeof(packet));
        if (left < sizeof(packet) + packet.payloadSize) return Next::nothing;
        bufferStart_ += sizeof(packet) + packet.payloadSize;
        if (packet.kind == PacketKind::video) return Next::video;
        if (packet.kind == PacketKind::audio && packet.payloadSize == audioBlockBytes) {
            std::memcpy(audio_.data(), at + sizeof(packet), audioBlockBytes);
            return Next::audio;
        }
    }
    return Next::nothing;
}

void DecoderPort::run() {
    StandinScope scope;
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        PacketHeader packet{};
        Next next = Next::nothing;
        wake_.wait(lock, [&] { return stopping_ || (next = takePacket(packet)) != Next::nothing; });
        if (stopping_) return;
        const auto callback = callback_;
        void* const user = user_;
        const bool wanted = next == Next::video ? (streams_ & 1u) != 0 : (streams_ & 2u) != 0;
        lock.unlock();
        if (callback != nullptr && wanted) {
            zv::decoder::DecodedFrameInfo info{};
            info.timeStamp = static_cast<std::int32_t>(packet.timeStampMs);
            info.frameRate = picture::framesPerSecond;
            char* data = nullptr;
            std::int32_t size = 0;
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
        lock.lock();
    }
}

}  // namespace zvsim::sim
