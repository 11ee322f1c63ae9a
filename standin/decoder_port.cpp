// What the decoder ports of both modes share: the port limit and the input counts.
#include "standin/decoder_port.h"

#include <atomic>

namespace zvsim {

namespace {

struct PortCounts {
    PortCounts();
    std::atomic<int> limit{defaultPortLimit};
    std::atomic<std::int64_t> accepted{0};
    std::atomic<std::int64_t> taken{0};
};

void restoreDefaults();

PortCounts::PortCounts() { zvsim_onClear(restoreDefaults); }

PortCounts& counts() {
    static PortCounts* instance = new PortCounts;  // lives until the process ends
    return *instance;
}

void restoreDefaults() {
    PortCounts& c = counts();
    c.limit.store(defaultPortLimit);
    c.accepted.store(0);
    c.taken.store(0);
}

}  // namespace

int portLimit() { return counts().limit.load(); }
void setPortLimit(int limit) { counts().limit.store(limit); }

void countInputAccepted() { ++counts().accepted; }
void countInputTaken() { ++counts().taken; }
std::int64_t inputAccepted() { return counts().accepted.load(); }
std::int64_t inputTaken() { return counts().taken.load(); }

}  // namespace zvsim

extern "C" {

ZVSIM_DECODER_API void zvsim_setPortLimit(int ports) { zvsim::setPortLimit(ports); }

ZVSIM_DECODER_API int64_t zvsim_inputAccepted(void) { return zvsim::inputAccepted(); }

ZVSIM_DECODER_API int64_t zvsim_inputDecoded(void) { return zvsim::inputTaken(); }

}  // extern "C"
