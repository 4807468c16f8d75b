// Explicit end of the core: every owner of core threads registers a step that stops and joins them,
// and the host (or a test binary) calls CoreShutdown() before the process exits, so no core thread
// runs into static destruction. Thread-safe. Steps stay registered: the core may start again after a
// shutdown (a test binary does so per test), and every call stops whatever runs then.
#pragma once

// Registers pfnStop once (a second registration of the same function is ignored). It must stop and
// join its threads and do nothing when none run.
void RegisterShutdownStep(void (*pfnStop)());
// Runs every registered step, in reverse order of registration. C linkage: a C host calls it too.
extern "C" void CoreShutdown();
