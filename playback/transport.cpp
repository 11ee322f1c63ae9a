#include "playback/transport.h"

namespace zv {

int playbackPlay(const StreamHandle*) { return -1; }
int playbackPause(const StreamHandle*) { return -1; }
int playbackFast(const StreamHandle*) { return -1; }
int playbackSlow(const StreamHandle*) { return -1; }
int playbackStep(const StreamHandle*) { return -1; }
int playbackSeek(const StreamHandle*, std::int32_t) { return -1; }
int playbackCapture(const StreamHandle*, const char*) { return -1; }
std::uint32_t playbackPosition(const StreamHandle*) { return 0; }

}  // namespace zv
