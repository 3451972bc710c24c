// The ordered start-up and shut-down of the shared runtime inside one
// library.
//
// Each library (plug-in, loader, the host's test programs) carries its own
// copy of the runtime. Its units start in a fixed order when the library is
// loaded and stop in the reverse order when it is unloaded; nothing relies on
// the order of static initialisation across files. A library declares its
// start-up once, in its own main unit:
//
//   static void StartMyLibrary() { ... the library's own units, in order ... }
//   static void StopMyLibrary()  { ... in reverse ... }
//   QUORIN_LIBRARY_STARTUP(StartMyLibrary, StopMyLibrary)
//
// The runtime starts before the library's own units and stops after them.
// Libraries with nothing of their own write QUORIN_LIBRARY_STARTUP(nullptr, nullptr).
//
// The start-up may run before the constructors of the library's namespace-
// scope objects (their order across files is not fixed), and the shut-down
// of the main program after their destructors. So the state that a unit's
// start-up or shut-down touches is plain: numbers, flags, pointers (or
// `constinit` objects it never touches at shut-down); objects are made by the
// start-up step or on first use and freed by the shut-down step.
#pragma once

// Starts the runtime's units: the host function table and the client, the
// parameter strings, the runtime environment (cursor entries), the PCB
// units (millimetre precision, the host's PCB library), the
// code-redirection keys, the hook that reports exceptions to the host, the
// control set, and the dialog framework's hooks.
// Calling it again while started does nothing.
void RtlInitialize();
// Stops them in reverse; the host's synchronisation objects are removed last.
void RtlFinalize();
bool RtlStarted();

using TLibraryStep = void (*)();
// Runs RtlInitialize, then start (when given); any exception is reported to
// standard error and stops the sequence, since a loader cannot be told.
// Nothing when the library is started already.
void RunLibraryStartup(TLibraryStep start) noexcept;
// Runs stop (when given), then RtlFinalize. Nothing when the library is not
// started (it stopped already, when it was freed).
void RunLibraryShutdown(TLibraryStep stop) noexcept;

//
// The library also exports its two steps, so that a loader can run them when
// the dynamic linker keeps the library mapped after it was freed
// (RT_LibraryLoad.h): "QuorinLibraryStop" stops a started library at once,
// "QuorinLibraryStart" starts a stopped one again. Each step runs once per
// start: stopping a stopped library, or starting a started one, does nothing.
#define QUORIN_LIBRARY_STARTUP(start, stop)                                                  \
    __attribute__((constructor)) static void quorin_library_load() { RunLibraryStartup(start); } \
    __attribute__((destructor)) static void quorin_library_unload() { RunLibraryShutdown(stop); } \
    extern "C" __attribute__((visibility("default"))) void QuorinLibraryStart() { RunLibraryStartup(start); } \
    extern "C" __attribute__((visibility("default"))) void QuorinLibraryStop() { RunLibraryShutdown(stop); }
