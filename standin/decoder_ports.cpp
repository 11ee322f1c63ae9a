#include "standin/decoder_ports.h"

#include <atomic>
#include <cstring>
#include <map>

namespace zvsim {

namespace {

constexpr int defaultPortLimit = 500;

struct Ports {
    Ports();
    std::mutex mutex;
    std::map<std::int32_t, std::shared_ptr<DecoderPort>> ports;
    int limit = defaultPortLimit;
    std::shared_ptr<const DecodedFrame> frameOfEachInput;
    std::atomic<std::int64_t> accepted{0};
    std::atomic<std::int64_t> decoded{0};
};

void resetSettings();

Ports::Ports() { zvsim_onClear(resetSettings); }

Ports& ports() {
    static Ports* instance = new Ports;  // lives until the process ends
    return *instance;
}

void resetSettings() {
    Ports& p = ports();
    std::shared_ptr<const DecodedFrame> dropped;
    std::lock_guard<std::mutex> lock(p.mutex);
    p.limit = defaultPortLimit;
    dropped.swap(p.frameOfEachInput);
    p.accepted.store(0);
    p.decoded.store(0);
}

}  // namespace

DecoderPort::DecoderPort(std::int32_t number)
    : portNumber(number), thread([this](DecoderWork& job) { work(job); }) {}

void DecoderPort::open(std::uint32_t bufferSize) {
    std::lock_guard<std::mutex> lock(mutex);
    opened = true;
    capacity = bufferSize;
}

void DecoderPort::close() {
    std::lock_guard<std::mutex> lock(mutex);
    opened = false;
}

bool DecoderPort::hasRoom(std::uint32_t size) {
    std::lock_guard<std::mutex> lock(mutex);
    return opened && pending + size <= capacity;
}

void DecoderPort::acceptInput(std::uint32_t size, std::shared_ptr<const DecodedFrame> decoded) {
    {
        std::lock_guard<std::mutex> lock(mutex);
        pending += size;
    }
    thread.post(DecoderWork{true, size, std::move(decoded)});
}

void DecoderPort::setPlaying(bool nowPlaying) {
    std::lock_guard<std::mutex> lock(mutex);
    playing = nowPlaying;
}

void DecoderPort::setCallback(zv::decoder::DecodeCallback newCallback, void* newUser) {
    std::lock_guard<std::mutex> lock(mutex);
    callback = newCallback;
    user = newUser;
}

bool DecoderPort::postFrame(std::shared_ptr<const DecodedFrame> frame) {
    return thread.post(DecoderWork{false, 0, std::move(frame)});
}

void DecoderPort::waitIdle() { thread.waitIdle(); }

void DecoderPort::stop() { thread.stop(); }

void DecoderPort::work(DecoderWork& job) {
    zv::decoder::DecodeCallback target;
    void* targetUser;
    bool deliver;
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (job.isInput) pending -= job.inputSize;
        target = callback;
        targetUser = user;
        deliver = playing;
    }
    if (job.isInput) ++ports().decoded;
    const DecodedFrame* frame = job.frame.get();
    if (frame == nullptr || !deliver || target == nullptr) return;
    zv::decoder::DecodedFrameInfo info = frame->info;  // the library's record of this call
    PluginScope plugin;
    target(portNumber, frame->data, frame->size, frame->hasInfo ? &info : nullptr, targetUser, 0);
}

std::shared_ptr<DecoderPort> takePort() {
    Ports& p = ports();
    std::lock_guard<std::mutex> lock(p.mutex);
    if (static_cast<int>(p.ports.size()) >= p.limit) return nullptr;
    std::int32_t number = 0;
    while (p.ports.count(number) != 0) ++number;
    auto port = std::make_shared<DecoderPort>(number);
    p.ports[number] = port;
    return port;
}

std::shared_ptr<DecoderPort> findPort(std::int32_t number) {
    Ports& p = ports();
    std::lock_guard<std::mutex> lock(p.mutex);
    const auto found = p.ports.find(number);
    return found != p.ports.end() ? found->second : nullptr;
}

std::shared_ptr<DecoderPort> removePort(std::int32_t number) {
    Ports& p = ports();
    std::lock_guard<std::mutex> lock(p.mutex);
    const auto found = p.ports.find(number);
    if (found == p.ports.end()) return nullptr;
    auto port = std::move(found->second);
    p.ports.erase(found);
    return port;
}

std::shared_ptr<const DecodedFrame> frameOfEachInput() {
    Ports& p = ports();
    std::lock_guard<std::mutex> lock(p.mutex);
    return p.frameOfEachInput;
}

void countAcceptedInput() { ++ports().accepted; }

}  // namespace zvsim

using namespace zvsim;

extern "C" {

ZVSIM_DECODER_API int zvsim_deliverFrame(int32_t port, const void* info, const void* data,
                                         int size) {
    StandinScope scope;
    const auto target = findPort(port);
    if (!target) return 0;
    auto frame = std::make_shared<DecodedFrame>();
    frame->hasInfo = info != nullptr;
    if (info != nullptr) std::memcpy(&frame->info, info, sizeof frame->info);
    frame->data = static_cast<char*>(const_cast<void*>(data));
    frame->size = size;
    return target->postFrame(std::move(frame)) ? 1 : 0;
}

ZVSIM_DECODER_API int zvsim_waitFrames(int32_t port) {
    StandinScope scope;
    const auto target = findPort(port);
    if (!target) return 0;
    target->waitIdle();
    return 1;
}

ZVSIM_DECODER_API void zvsim_setPortLimit(int limit) {
    Ports& p = ports();
    std::lock_guard<std::mutex> lock(p.mutex);
    p.limit = limit;
}

ZVSIM_DECODER_API void zvsim_decodeEachInput(const void* info, const void* data, int size) {
    StandinScope scope;
    std::shared_ptr<DecodedFrame> frame;
    if (info != nullptr) {
        frame = std::make_shared<DecodedFrame>();
        std::memcpy(&frame->info, info, sizeof frame->info);
        frame->storage.resize(size > 0 ? static_cast<std::size_t>(size) : 0);
        if (data != nullptr && size > 0) std::memcpy(frame->storage.data(), data, frame->storage.size());
        frame->data = frame->storage.data();
        frame->size = size;
    }
    Ports& p = ports();
    std::shared_ptr<const DecodedFrame> replaced = frame;
    std::lock_guard<std::mutex> lock(p.mutex);
    p.frameOfEachInput.swap(replaced);
}

ZVSIM_DECODER_API int64_t zvsim_inputAccepted(void) { return ports().accepted.load(); }

ZVSIM_DECODER_API int64_t zvsim_inputDecoded(void) { return ports().decoded.load(); }

}  // extern "C"
