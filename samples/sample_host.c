/*
 * sample_host.c - a small host of zvPlugin.dll, to copy from.
 *
 * It loads the plug-in at run time, as a host loads its plug-ins, resolves
 * the exports it needs by name into the header's function-pointer types, and
 * runs the main sequence once: start, login, the channel catalogue (growing
 * its buffer while the plug-in asks for more), a decoded live stream whose
 * frames reach a callback for a few seconds, close, logout, stop.
 *
 * Build it as a 32-bit program, from the kit's folder:
 *   mingw-w64:
 *     i686-w64-mingw32-gcc -std=c99 -Wall -Iinclude samples/sample_host.c -o sample_host.exe
 *   MSVC (x86 Native Tools prompt):
 *     cl /W4 /Iinclude samples\sample_host.c
 *   CMake, with both samples (samples/CMakeLists.txt):
 *     cmake -S samples -B build && cmake --build build
 *
 * Run it beside zvPlugin.dll, with the vendor's DLLs next to the plug-in:
 *   sample_host.exe [ADDRESS [USER [CHANNEL [SECONDS]]]]
 * for example sample_host.exe zv://192.0.2.10:8000 admin 1 3. The password
 * is read from the environment variable ZV_PASSWORD only, and never printed.
 * The defaults (zv://127.0.0.1:8000, admin, channel 1, 3 seconds) are those
 * of the simulated device that the project's test builds provide.
 */
#include <windows.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "zvplugin.h"

/* The exports this host uses. */
typedef struct Plugin {
    HMODULE module;
    ZvNetInitFn init;
    ZvNetUninitFn uninit;
    ZvNetVendorGetFn vendorGet;
    ZvNetLoginFn login;
    ZvNetLogoutFn logout;
    ZvNetHelloFn hello;
    ZvNetDeviceQueryFn deviceQuery;
    ZvNetRealOpenFn realOpen;
    ZvNetRealCloseFn realClose;
} Plugin;

/* What the frame callback saw. The counts are read while frames still
 * arrive, so they change by interlocked operations; the rest is read only
 * after net_realClose, when no callback runs any more. */
typedef struct FrameCounts {
    volatile LONG pictures;
    volatile LONG audioBlocks;
    int32_t width;
    int32_t height;
} FrameCounts;

/* An export's address, as the plain function type that every function
 * pointer may be converted from and back. */
static void (*lookUp(HMODULE module, const char* name, int* missing))(void) {
    FARPROC address = GetProcAddress(module, name);
    if (address == NULL) {
        fprintf(stderr, "zvPlugin.dll lacks the export %s\n", name);
        *missing = 1;
    }
    return (void (*)(void))address;
}

/* Loads zvPlugin.dll from this program's folder. With a full path and
 * LOAD_WITH_ALTERED_SEARCH_PATH, Windows looks for the DLLs the plug-in
 * imports (the vendor's) in the plug-in's own folder first. */
static int loadPlugin(Plugin* plugin) {
    char path[MAX_PATH];
    DWORD length = GetModuleFileNameA(NULL, path, MAX_PATH);
    char* folderEnd;
    int missing = 0;
    if (length == 0 || length >= MAX_PATH) return 0;
    folderEnd = strrchr(path, '\\');
    if (folderEnd == NULL || (size_t)(folderEnd + 1 - path) + sizeof "zvPlugin.dll" > MAX_PATH)
        return 0;
    strcpy(folderEnd + 1, "zvPlugin.dll");
    plugin->module = LoadLibraryExA(path, NULL, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (plugin->module == NULL) {
        fprintf(stderr, "cannot load %s: Windows error %lu\n", path, (unsigned long)GetLastError());
        return 0;
    }
    plugin->init = (ZvNetInitFn)lookUp(plugin->module, "net_init", &missing);
    plugin->uninit = (ZvNetUninitFn)lookUp(plugin->module, "net_uninit", &missing);
    plugin->vendorGet = (ZvNetVendorGetFn)lookUp(plugin->module, "net_vendorGet", &missing);
    plugin->login = (ZvNetLoginFn)lookUp(plugin->module, "net_login", &missing);
    plugin->logout = (ZvNetLogoutFn)lookUp(plugin->module, "net_logout", &missing);
    plugin->hello = (ZvNetHelloFn)lookUp(plugin->module, "net_hello", &missing);
    plugin->deviceQuery = (ZvNetDeviceQueryFn)lookUp(plugin->module, "net_deviceQuery", &missing);
    plugin->realOpen = (ZvNetRealOpenFn)lookUp(plugin->module, "net_realOpen", &missing);
    plugin->realClose = (ZvNetRealCloseFn)lookUp(plugin->module, "net_realClose", &missing);
    if (missing) {
        FreeLibrary(plugin->module);
        return 0;
    }
    return 1;
}

/* Runs on the decoding library's thread, once per decoded frame. The
 * descriptor and its data are valid only until it returns. */
static void ZV_STDCALL onFrame(const FrameDescriptor* frame, void* userData) {
    FrameCounts* counts = (FrameCounts*)userData;
    if (frame->mediaKind == ZV_MEDIA_PICTURE) {
        counts->width = frame->width;
        counts->height = frame->height;
        InterlockedIncrement(&counts->pictures);
    } else if (frame->mediaKind == ZV_MEDIA_AUDIO) {
        InterlockedIncrement(&counts->audioBlocks);
    }
}

/* The catalogue text, in a buffer grown while the plug-in answers that it
 * is too small. It has no terminator of its own; one is added here. */
static char* readCatalogue(const Plugin* plugin, ZvDeviceLogin* login, uint32_t* length) {
    uint32_t capacity = 512; /* small on purpose: a device with a few channels needs more */
    for (;;) {
        char* buffer = (char*)malloc(capacity + 1u);
        int result;
        if (buffer == NULL) return NULL;
        result = plugin->deviceQuery(login, 0, 0, 0, buffer, capacity, length);
        if (result == ZV_DONE) {
            buffer[*length] = '\0';
            printf("net_deviceQuery: %lu bytes in a buffer of %lu\n", (unsigned long)*length,
                   (unsigned long)capacity);
            return buffer;
        }
        free(buffer);
        if (result != ZV_BUFFER_TOO_SMALL || capacity > 64u * 1024u * 1024u) {
            printf("net_deviceQuery: failed (%d)\n", result);
            return NULL;
        }
        printf("net_deviceQuery: a buffer of %lu bytes is too small\n", (unsigned long)capacity);
        capacity *= 4u;
    }
}

/* The catalogue's channels: one "channel" member per row. */
static int countChannels(const char* text) {
    int channels = 0;
    const char* at = text;
    while ((at = strstr(at, "<name>channel</name>")) != NULL) {
        ++channels;
        at += 20;
    }
    return channels;
}

static int watchLive(const Plugin* plugin, ZvDeviceLogin* login, int32_t channel, int seconds) {
    FrameCounts counts;
    int32_t status = ZV_OPEN_NOTHING;
    ZvStreamHandle* stream;
    memset(&counts, 0, sizeof counts);
    /* No window: the frames reach the callback only. */
    stream = plugin->realOpen(login, channel, 0, NULL, onFrame, 0, &status, &counts);
    if (stream == NULL) {
        printf("net_realOpen channel %ld: refused, status %ld\n", (long)channel, (long)status);
        return 0;
    }
    printf("net_realOpen channel %ld: status %ld\n", (long)channel, (long)status);
    Sleep((DWORD)seconds * 1000u);
    printf("after %d s: %ld pictures so far\n", seconds,
           (long)InterlockedCompareExchange(&counts.pictures, 0, 0));
    plugin->realClose(stream); /* when it returns, no callback runs any more */
    printf("net_realClose: %ld pictures of %ld x %ld, %ld audio blocks\n", (long)counts.pictures,
           (long)counts.width, (long)counts.height, (long)counts.audioBlocks);
    return counts.pictures > 0;
}

int main(int argc, char** argv) {
    const char* address = argc > 1 ? argv[1] : "zv://127.0.0.1:8000";
    const char* user = argc > 2 ? argv[2] : "admin";
    int32_t channel = argc > 3 ? (int32_t)atoi(argv[3]) : 1;
    int seconds = argc > 4 ? atoi(argv[4]) : 3;
    const char* password = getenv("ZV_PASSWORD");
    Plugin plugin;
    ZvDeviceLogin* login;
    char* catalogue;
    uint32_t length = 0;
    int ok = 1;

    if (password == NULL) {
        fprintf(stderr, "Set the password in the environment variable ZV_PASSWORD.\n");
        return 2;
    }
    if (!loadPlugin(&plugin)) return 2;

    printf("net_init: %d\n", plugin.init());
    printf("net_vendorGet: %s\n", plugin.vendorGet());
    login = plugin.login(address, user, password);
    if (login == NULL) {
        printf("net_login %s as %s: refused\n", address, user);
        plugin.uninit();
        FreeLibrary(plugin.module);
        return 1;
    }
    printf("net_login %s as %s: done\n", address, user);
    printf("net_hello: %s\n", plugin.hello(login) == ZV_DONE ? "the device answers" : "no answer");

    catalogue = readCatalogue(&plugin, login, &length);
    if (catalogue != NULL) {
        printf("channels in the catalogue: %d\n", countChannels(catalogue));
        free(catalogue);
    } else {
        ok = 0;
    }
    if (!watchLive(&plugin, login, channel, seconds)) ok = 0;

    plugin.logout(login);
    printf("net_logout\n");
    printf("net_uninit: %s\n", plugin.uninit() != ZV_TRUTH_REFUSED ? "stopped" : "refused");
    FreeLibrary(plugin.module);
    return ok ? 0 : 1;
}
