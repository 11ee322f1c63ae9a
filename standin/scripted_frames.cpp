#include "standin/scripted_frames.h"

#include <cstring>
#include <mutex>

namespace zvsim {

namespace {

struct EachInput {
    EachInput();
    std::mutex mutex;
    std::shared_ptr<const DecodedFrame> frame;
};

void dropFrame();

EachInput::EachInput() { zvsim_onClear(dropFrame); }

EachInput& eachInput() {
    static EachInput* instance = new EachInput;  // lives until the process ends
    return *instance;
}

void replaceFrame(std::shared_ptr<const DecodedFrame> frame) {
    EachInput& e = eachInput();
    std::lock_guard<std::mutex> lock(e.mutex);
    e.frame.swap(frame);  // the old frame goes when the lock is gone
}

void dropFrame() { replaceFrame(nullptr); }

}  // namespace

std::shared_ptr<const DecodedFrame> frameOfEachInput() {
    EachInput& e = eachInput();
    std::lock_guard<std::mutex> lock(e.mutex);
    return e.frame;
}

}  // namespace zvsim

using namespace zvsim;

extern "C" {

ZVSIM_DECODER_API void zvsim_decodeEachInput(const void* info, const void* data, int size) {
    StandinScope scope;
    std::shared_ptr<DecodedFrame> frame;
    if (info != nullptr) {
        frame = std::make_shared<DecodedFrame>();
        std::memcpy(&frame->info, info, sizeof frame->info);
        frame->storage.resize(size > 0 ? static_cast<std::size_t>(size) : 0);
        if (data != nullptr && size > 0)
            std::memcpy(frame->storage.data(), data, frame->storage.size());
        frame->data = frame->storage.data();
        frame->size = size;
    }
    replaceFrame(std::move(frame));
}

}  // extern "C"
