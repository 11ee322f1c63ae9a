/*
 * linked_host.c - a host linked against zvPlugin's import library.
 *
 * It calls the exports by name, with no GetProcAddress: the linker takes
 * them from the import library, and Windows loads zvPlugin.dll (and with it
 * the vendor's DLLs) when the program starts. It starts the plug-in, logs
 * in, asks whether the device answers, logs out and stops. Besides the
 * plug-in it needs only a few KERNEL32 functions, declared below, so that it
 * builds without a C runtime and without the Windows SDK's headers too.
 *
 * Build it as a 32-bit program, from the kit's folder:
 *   mingw-w64:
 *     i686-w64-mingw32-gcc -std=c99 -Wall -Iinclude samples/linked_host.c
 *       lib/libzvPlugin.dll.a -o linked_host.exe
 *   MSVC (x86 Native Tools prompt; link takes kernel32.lib by itself):
 *     cl /W4 /Iinclude samples\linked_host.c /link lib\zvPlugin.lib
 *   CMake, with both samples (samples/CMakeLists.txt):
 *     cmake -S samples -B build && cmake --build build
 *
 * MSVC itself cannot run where zvPlugin is built and tested (Linux, under
 * Wine). There the MSVC form is built with clang-cl and lld-link in MSVC
 * mode against lib/zvPlugin.lib, with no C runtime, so with its own entry
 * point (ZV_SAMPLE_WITHOUT_CRT):
 *   clang-cl --target=i686-pc-windows-msvc /c /W4 /GS- /DZV_SAMPLE_WITHOUT_CRT
 *     /Iinclude -- samples/linked_host.c
 *   lld-link /subsystem:console /entry:sampleStart /nodefaultlib
 *     linked_host.obj lib/zvPlugin.lib kernel32.lib
 *
 * Run it beside zvPlugin.dll, with the vendor's DLLs next to it. The password
 * is read from the environment variable ZV_PASSWORD only, and never printed;
 * ZV_ADDRESS and ZV_USER change the defaults zv://127.0.0.1:8000 and admin
 * (those of the simulated device that the project's test builds provide).
 * The exit code is 0 when every step succeeded.
 */
#include "zvplugin.h"

/* KERNEL32.dll, as the Windows SDK declares it (DWORD, HANDLE, BOOL). */
__declspec(dllimport) unsigned long __stdcall GetEnvironmentVariableA(const char* name, char* value,
                                                                      unsigned long size);
__declspec(dllimport) void* __stdcall GetStdHandle(unsigned long which);
__declspec(dllimport) int __stdcall WriteFile(void* file, const void* data, unsigned long size,
                                              unsigned long* written, void* overlapped);
__declspec(dllimport) void __stdcall ExitProcess(unsigned int exitCode);

#define STANDARD_OUTPUT ((unsigned long)-11)

static void say(const char* text) {
    unsigned long size = 0;
    unsigned long written = 0;
    while (text[size] != '\0') ++size;
    WriteFile(GetStdHandle(STANDARD_OUTPUT), text, size, &written, 0);
}

static void sayNumber(long number) {
    char digits[12];
    int at = (int)sizeof digits - 1;
    unsigned long rest = number < 0 ? 0ul - (unsigned long)number : (unsigned long)number;
    digits[at] = '\0';
    do {
        digits[--at] = (char)('0' + rest % 10u);
        rest /= 10u;
    } while (rest != 0u);
    if (number < 0) digits[--at] = '-';
    say(digits + at);
}

/* An environment variable into value; 0 when it is not set or does not fit. */
static int readSetting(const char* name, char* value, unsigned long size) {
    unsigned long length = GetEnvironmentVariableA(name, value, size);
    return length > 0 && length < size;
}

int main(void) {
    char addressSetting[128];
    char userSetting[64];
    char password[64];
    const char* address = "zv://127.0.0.1:8000";
    const char* user = "admin";
    ZvDeviceLogin* login;
    int answers;
    int i;

    if (!readSetting("ZV_PASSWORD", password, sizeof password)) {
        say("Set the password in the environment variable ZV_PASSWORD.\n");
        return 2;
    }
    if (readSetting("ZV_ADDRESS", addressSetting, sizeof addressSetting)) address = addressSetting;
    if (readSetting("ZV_USER", userSetting, sizeof userSetting)) user = userSetting;

    say("net_init: ");
    sayNumber(net_init());
    say("\nnet_vendorGet: ");
    say(net_vendorGet());
    say("\n");

    login = net_login(address, user, password);
    for (i = 0; i < (int)sizeof password; ++i) ((volatile char*)password)[i] = 0; /* done with it */
    say("net_login ");
    say(address);
    say(" as ");
    say(user);
    if (login == 0) {
        say(": refused\n");
        net_uninit();
        return 1;
    }
    say(": done\n");

    answers = net_hello(login) == ZV_DONE;
    say(answers ? "net_hello: the device answers\n" : "net_hello: no answer\n");
    net_logout(login);
    say("net_logout\n");
    say(net_uninit() != ZV_TRUTH_REFUSED ? "net_uninit: stopped\n" : "net_uninit: refused\n");
    return answers ? 0 : 1;
}

#ifdef ZV_SAMPLE_WITHOUT_CRT
/* The entry point of a build without a C runtime: there is nobody to call
 * main and to end the process with its result. */
void __cdecl sampleStart(void) { ExitProcess((unsigned int)main()); }
#endif
