// As in an image, static objects are never destroyed: a power-on constructs them again in the same place.
extern "C" int __wrap___cxa_atexit(void (*)(void*), void*, void*) { return 0; }
