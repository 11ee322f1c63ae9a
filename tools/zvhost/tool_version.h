#pragma once
// zvhost's own version, as its version resource gives it.

namespace zvhost {

// "1.2.0 (build 240, 1234abc)", with "-modified" for a build from changed sources.
const char* toolVersionText();

}  // namespace zvhost
