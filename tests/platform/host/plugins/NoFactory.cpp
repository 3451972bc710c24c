// A valid shared object that is no server: the host must not load it (its
// start-up would show, through the environment, that it ran).
#include <cstdlib>

#include "ComBase.h"

__attribute__((constructor)) static void MarkLoaded() { ::setenv("HOST_TEST_NOFACTORY_LOADED", "1", 1); }

QUORIN_EXPORT int NotAServer() { return 42; }
