#include "standin/playbacks.h"

namespace zvsim {

PlaybackTable& playbacks() {
    static auto* handles = new PlaybackTable("playback");  // lives until the process ends
    return *handles;
}

}  // namespace zvsim
