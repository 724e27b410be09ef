// In a web browser the documents folder is a mount of the browser's storage (IndexedDB) that
// the page loads before the program starts. Every write is in memory until it is copied back;
// persistDocuments() starts that copy (the page runs one at a time and repeats it when more
// writes came meanwhile). Elsewhere it does nothing: the file system keeps what is written.
#pragma once

namespace engine::browser {

#ifdef __EMSCRIPTEN__
void persistDocuments();
#else
inline void persistDocuments() {}
#endif

// Whether every resource file is in place. A browser's page hands the program the files its
// first screens need and adds the others (the daily puzzles' pictures) while it runs; anywhere
// else, and once they have come, always true.
#ifdef __EMSCRIPTEN__
bool resourcesComplete();
#else
inline bool resourcesComplete() { return true; }
#endif

}  // namespace engine::browser
