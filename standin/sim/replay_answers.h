#pragma once
// The network library's answers from a replayed recording
// (standin/sim/replay.h): a call's result, with the last error of a refusal
// or of a call the recording does not hold noted for the calling thread.
#include <cstdint>

#include "standin/last_error.h"
#include "standin/sim/replay.h"
#include "standin/zvsim.h"

namespace zvsim::sim {

// The next recorded call of the function into `call`; false (error noted)
// when the recording holds none.
inline bool replayedCall(Replay& replay, const char* function, RecordedCall& call) {
    if (!replay.next(function, call)) {
        noteError(ZVSIM_NOT_RECORDED_ERROR);
        return false;
    }
    if (call.refused) noteError(call.errorCode);
    return true;
}

// The recorded result alone; `notRecorded` when the recording holds none.
template <typename Result>
Result replayedResult(Replay& replay, const char* function, Result notRecorded) {
    RecordedCall call;
    return replayedCall(replay, function, call) ? static_cast<Result>(call.result) : notRecorded;
}

}  // namespace zvsim::sim
