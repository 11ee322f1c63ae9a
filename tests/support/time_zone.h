#pragma once
// Sets the local time zone of the test process, which the plug-in's calendar
// conversions use. Zones are given in the POSIX form; the Windows runtime
// reads only name, hours and an optional daylight name (with US rules), so
// tests keep to zones such as "UTC0", "JST-9" and "EST5EDT".
#include <cstdlib>
#include <ctime>
#include <string>

inline void setTimeZone(const char* zone) {
#if defined(_WIN32)
    // The test program and the plug-in share the runtime DLL, and with it
    // this environment and its zone.
    const std::string entry = std::string("TZ=") + zone;
    _putenv(entry.c_str());
    _tzset();
#else
    setenv("TZ", zone, 1);
    tzset();
#endif
}
