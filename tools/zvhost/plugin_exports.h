#pragma once
// The plug-in's exports as zvhost resolves them: X(member, Type) for each
// export net_<member>, whose pointer type in the public header is
// ZvNet<Type>Fn, in the header's order. The resolve table (plugin_api.h) and
// the resolving (plugin_api.cpp) are made from this one list; the compiler
// checks every entry against the header's declaration of its export, and the
// test of the export list checks that the list names every export the
// header declares.
#define ZVHOST_PLUGIN_EXPORTS(X)                      \
    X(init, Init)                                     \
    X(uninit, Uninit)                                 \
    X(vendorGet, VendorGet)                           \
    X(login, Login)                                   \
    X(logout, Logout)                                 \
    X(hello, Hello)                                   \
    X(deviceQuery, DeviceQuery)                       \
    X(realOpen, RealOpen)                             \
    X(realOpenXlate, RealOpenXlate)                   \
    X(realClose, RealClose)                           \
    X(realPtzControl, RealPtzControl)                 \
    X(realPtzPresetAndCruise, RealPtzPresetAndCruise) \
    X(remoteControl, RemoteControl)                   \
    X(realCapture, RealCapture)                       \
    X(rigisterDrawFun, RigisterDrawFun)               \
    X(archiveOpen, ArchiveOpen)                       \
    X(archiveClose, ArchiveClose)                     \
    X(archiveSeek, ArchiveSeek)                       \
    X(archiveGetState, ArchiveGetState)               \
    X(archiveSetState, ArchiveSetState)               \
    X(archivePlay, ArchivePlay)                       \
    X(archivePause, ArchivePause)                     \
    X(archivePlayFast, ArchivePlayFast)               \
    X(archivePlaySlow, ArchivePlaySlow)               \
    X(archiveStep, ArchiveStep)                       \
    X(archiveCapPic, ArchiveCapPic)                   \
    X(archiveGetCurPlayTime, ArchiveGetCurPlayTime)
