#pragma once
// The stand-ins' side of the fault mode (zvsim_setFaults): a generator of
// fault decisions for each object and purpose. Each generator is seeded from
// the run's seed and its object's place among the objects of its purpose
// made since the setting (the first login, the second port, ...), so that
// one object's decisions depend only on the calls made on it, and the same
// calls after the same setting give the same faults.
#include <cstdint>
#include <mutex>

#include "standin/zvsim_internal.h"

namespace zvsim {

// What a generator decides for; two purposes of one object draw apart.
enum class DiceRole : std::uint32_t {
    networkLibrary = 1,  // calls that name no object held by the library
    decoderLibrary,      // port requests
    login,               // opens and commands through a login
    streamCommands,      // camera commands on a live stream
    streamDelivery,      // a live stream's header and quiet spells
    portCalls,           // a port's stream open and input
    portFrames,          // a port's decoded frames
    playbackCalls,       // a playback's transport commands
};

// Not safe for concurrent use: its owner draws under a lock of its own or
// on one thread only.
class FaultDice {
public:
    FaultDice() = default;  // for a table's empty value: never rolled
    explicit FaultDice(DiceRole role) {
        const auto purpose = static_cast<std::uint32_t>(role);
        dice.identity = (std::uint64_t{purpose} << 48) ^ zvsim_faultSerial(purpose);
    }

    // True when a fault of this kind is to be injected now (it is counted).
    bool fires(ZvsimFaultKind kind) { return zvsim_rollFault(&dice, kind) != 0; }
    // A number from 0 to bound - 1 of the same sequence.
    std::uint32_t below(std::uint32_t bound) { return zvsim_rollNumber(&dice, bound); }

private:
    ZvsimDice dice{};
};

// A generator that callers on any thread share, for decisions that have no
// object of their own yet.
class SharedDice {
public:
    explicit SharedDice(DiceRole role) : dice(role) {}
    bool fires(ZvsimFaultKind kind) {
        std::lock_guard<std::mutex> lock(mutex);
        return dice.fires(kind);
    }

private:
    std::mutex mutex;
    FaultDice dice;
};

// A live stream's quiet spells, decided on its delivery thread: quiet for 1
// to 50 frames or packets, or one time in 16 for good.
class QuietSpell {
public:
    // True when the next frame or packet is to be left out; a spell may
    // begin only at a decision point.
    bool skips(FaultDice& dice, bool decisionPoint = true) {
        if (forGood) return true;
        if (left > 0) {
            --left;
            return true;
        }
        if (!decisionPoint || !dice.fires(ZVSIM_FAULT_QUIET)) return false;
        if (dice.below(16) == 0) {
            forGood = true;
        } else {
            left = dice.below(50);  // this one and up to 49 more
        }
        return true;
    }

private:
    std::uint32_t left = 0;
    bool forGood = false;
};

// The network library's shared generator (calls that name no object it
// holds: script mode's on unknown numbers, the simulated device's logins and
// cleanup) and the decoding library's (port requests).
SharedDice& networkDice();
SharedDice& decoderDice();

}  // namespace zvsim
