#include "tools/zvhost/result_words.h"

namespace zvhost {

std::optional<AlwaysZero> alwaysZero(int result) {
    if (result == ZV_ALWAYS_ZERO) return AlwaysZero::zero;
    return std::nullopt;
}

Truth truth(int result) { return result != ZV_TRUTH_REFUSED ? Truth::accepted : Truth::refused; }

std::optional<ZeroOrMinusOne> zeroOrMinusOne(int result) {
    switch (result) {
    case ZV_DONE: return ZeroOrMinusOne::done;
    case ZV_FAILED: return ZeroOrMinusOne::failed;
    }
    return std::nullopt;
}

std::optional<Query> query(int result) {
    switch (result) {
    case ZV_DONE: return Query::copied;
    case ZV_BUFFER_TOO_SMALL: return Query::bufferTooSmall;
    case ZV_FAILED: return Query::failed;
    }
    return std::nullopt;
}

std::optional<OpenStatus> openStatus(int status) {
    switch (status) {
    case ZV_OPEN_DONE: return OpenStatus::opened;
    case ZV_OPEN_NOTHING: return OpenStatus::nothingOpened;
    case ZV_OPEN_REFUSED: return OpenStatus::refused;
    }
    return std::nullopt;
}

std::optional<ImageControl> imageControl(int result) {
    switch (result) {
    case ZV_DONE: return ImageControl::done;
    case ZV_FAILED: return ImageControl::failed;
    case ZV_LEVEL_OUT_OF_RANGE: return ImageControl::levelOutOfRange;
    }
    return std::nullopt;
}

std::optional<Capture> capture(int result) {
    if (result == ZV_DONE) return Capture::done;
    if (result == ZV_FAILED) return Capture::unusable;
    if (result > 0) return Capture::sdkError;  // the SDK's own error code
    return std::nullopt;
}

std::optional<Transport> transport(int result) {
    switch (result) {
    case ZV_TRANSPORT_NOT_SENT: return Transport::unusableHandle;
    case ZV_TRANSPORT_ACCEPTED: return Transport::accepted;
    case ZV_TRANSPORT_REFUSED: return Transport::refused;
    }
    return std::nullopt;
}

Position position(int result) {
    return result != ZV_POSITION_UNKNOWN ? Position::seconds : Position::unknown;
}

const char* words(AlwaysZero meaning) {
    switch (meaning) {
    case AlwaysZero::zero: return "done (this export always answers 0)";
    }
    return "";
}

const char* words(Truth meaning) {
    switch (meaning) {
    case Truth::accepted: return "the vendor library accepted it (its own non-zero truth value)";
    case Truth::refused: return "the vendor library refused it (its truth value 0)";
    }
    return "";
}

const char* words(Opened meaning) {
    switch (meaning) {
    case Opened::record: return "a new record, the host's until its closing export frees it";
    case Opened::null: return "no record: the plug-in or the vendor library refused";
    }
    return "";
}

const char* words(ZeroOrMinusOne meaning) {
    switch (meaning) {
    case ZeroOrMinusOne::done: return "done";
    case ZeroOrMinusOne::failed:
        return "failed: unusable handle, refused code or a refusal of the vendor library";
    }
    return "";
}

const char* words(Query meaning) {
    switch (meaning) {
    case Query::copied: return "the catalogue text was copied into the buffer";
    case Query::bufferTooSmall: return "the buffer is too small for the catalogue text";
    case Query::failed: return "no catalogue: no login, or the device's configuration read failed";
    }
    return "";
}

const char* words(OpenStatus meaning) {
    switch (meaning) {
    case OpenStatus::opened: return "opened";
    case OpenStatus::nothingOpened: return "nothing opened: no login handle, or no memory";
    case OpenStatus::refused:
        return "the vendor library refused to open the live stream (no such channel?)";
    }
    return "";
}

const char* words(ImageControl meaning) {
    switch (meaning) {
    case ImageControl::done: return "done";
    case ImageControl::failed: return "failed: no stream handle, or the vendor library refused";
    case ImageControl::levelOutOfRange: return "the level step is outside 1 to 10";
    }
    return "";
}

const char* words(Capture meaning) {
    switch (meaning) {
    case Capture::done: return "the vendor library wrote the JPEG file";
    case Capture::unusable:
        return "no usable live stream handle, or the vendor library refused without an error code";
    case Capture::sdkError: return "the vendor library refused; the result is its error code";
    }
    return "";
}

const char* words(Transport meaning) {
    switch (meaning) {
    case Transport::unusableHandle: return "unusable handle; the vendor library was not called";
    case Transport::accepted: return "the vendor library accepted the command";
    case Transport::refused: return "the vendor library refused the command";
    }
    return "";
}

const char* words(Position meaning) {
    switch (meaning) {
    case Position::seconds: return "seconds since 1970 of the picture being played";
    case Position::unknown: return "no position: unusable handle or no valid on-screen time";
    }
    return "";
}

bool succeeded(AlwaysZero) { return true; }
bool succeeded(Truth meaning) { return meaning == Truth::accepted; }
bool succeeded(Opened meaning) { return meaning == Opened::record; }
bool succeeded(ZeroOrMinusOne meaning) { return meaning == ZeroOrMinusOne::done; }
bool succeeded(Query meaning) { return meaning == Query::copied; }
bool succeeded(OpenStatus meaning) { return meaning == OpenStatus::opened; }
bool succeeded(ImageControl meaning) { return meaning == ImageControl::done; }
bool succeeded(Capture meaning) { return meaning == Capture::done; }
bool succeeded(Transport meaning) { return meaning == Transport::accepted; }
bool succeeded(Position meaning) { return meaning == Position::seconds; }

}  // namespace zvhost
