/*
 * simulator_counts.c - a host's test against the simulated device: it drives
 * zvPlugin as a host does (start, login, a live stream for two seconds,
 * close, logout, stop) and then reads what the simulated device did through
 * its control header, as an integrator's own tests can: the frames it handed
 * to the decoder's callbacks, the streams it still holds open, the faults it
 * injected (ZVSIM_FAULT_RATE, ZVSIM_FAULT_SEED, ZVSIM_FAULT_KINDS).
 *
 * Build it as a 32-bit program with zvplugin.h of the plug-in's kit and
 * zvsim.h of the simulator kit, against the three import libraries:
 *   i686-w64-mingw32-gcc -std=c99 -Wall -Izvplugin/include -Isimulator/include
 *     simulator_counts.c zvplugin/lib/libzvPlugin.dll.a simulator/lib/libHCNetSDK.dll.a
 *     simulator/lib/libPlayCtrl.dll.a -o simulator_counts.exe
 * and run it beside zvPlugin.dll and the simulator kit's HCNetSDK.dll and
 * PlayCtrl.dll, with the simulated device's password in ZV_PASSWORD (never
 * printed). The exit code is 0 when every step succeeded and frames came.
 */
#include <stdio.h>
#include <stdlib.h>
#include <windows.h>

#include "zvplugin.h"
#include "zvsim.h"

static volatile LONG framesSeen = 0;

static void ZV_STDCALL onFrame(const FrameDescriptor* frame, void* userData) {
    (void)frame;
    (void)userData;
    InterlockedIncrement(&framesSeen);
}

int main(void) {
    const char* password = getenv("ZV_PASSWORD");
    ZvDeviceLogin* login;
    ZvStreamHandle* stream;
    ZvsimFrameCounts counts;
    int32_t status = 0;

    if (password == NULL) {
        printf("Set the password in the environment variable ZV_PASSWORD.\n");
        return 2;
    }
    printf("net_init: %d\n", net_init());
    login = net_login("zv://127.0.0.1:8000", "admin", password);
    if (login == NULL) {
        printf("net_login: refused\n");
        net_uninit();
        return 1;
    }
    stream = net_realOpen(login, 1, 0, NULL, onFrame, 0, &status, NULL);
    printf("net_realOpen channel 1: status %ld\n", (long)status);
    if (stream != NULL) {
        Sleep(2000);
        printf("live streams open at the device: %d\n", zvsim_openCount("live"));
        net_realClose(stream); /* when it returns, no callback runs any more */
    }
    net_logout(login);
    net_uninit();

    zvsim_frameCounts(&counts);
    printf("frames the host saw: %ld\n", (long)framesSeen);
    printf("frames the device decoded: %lu pictures, %lu audio blocks, %lu without information\n",
           (unsigned long)counts.pictures, (unsigned long)counts.audioBlocks,
           (unsigned long)counts.withoutInfo);
    printf("faults injected: %lu at %lu per million, seed %lu\n",
           (unsigned long)zvsim_faultCount(ZVSIM_FAULT_KINDS), (unsigned long)zvsim_faultRate(),
           (unsigned long)zvsim_faultSeed());
    printf("streams and logins left open: %d, %d\n", zvsim_openCount("live"),
           zvsim_openCount("login"));
    printf("simulator_counts: done\n");
    return stream != NULL && framesSeen > 0 ? 0 : 1;
}
