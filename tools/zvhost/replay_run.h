#pragma once
// zvhost replay RECORDING: the host's export calls of a field recording run
// again, at their recorded pace, against the simulated device replaying the
// same recording (ZVSIM_REPLAY), with the plug-in recording the run
// (ZV_RECORD). The two recordings are then compared side by side: the
// export results, the vendor calls made (per function, in order) and the
// frames decoded per stream.
#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

#include "tools/zvhost/plugin_api.h"

namespace zvhost {

// What a recording says the host and the vendor side did.
struct RecordedRun {
    struct Call {
        std::string function;
        std::int64_t result = 0;
    };
    std::vector<Call> exports;
    std::vector<Call> vendorCalls;
    std::vector<std::uint64_t> framesPerStream;  // in the order the streams' ports were given
    std::string problem;                         // why it could not be read whole, if it could not
};

// Reads a recording; false when it is no recording at all.
bool readRecordedRun(const std::string& path, RecordedRun& run);

// Runs the recorded export calls against the loaded plug-in, pictures and
// snapshots going to `folder`. The calls' results are the plug-in's; the
// comparison reads them back from the run's own recording. A recording cut
// short before the host's net_uninit is run up to its last record's time,
// then what it still held is closed and net_uninit called, so that the
// run's own recording closes; false then.
bool runRecordedExports(const std::string& recording, const PluginApi& plugin,
                        const std::string& folder);

// Prints what differs between the recorded and the replayed run, side by
// side; returns the number of differences. `closedByReplay`: the replay
// added the closing net_uninit, which is left out of the comparison.
int compareRuns(const RecordedRun& recorded, RecordedRun replayed, bool closedByReplay,
                std::ostream& out);

}  // namespace zvhost
