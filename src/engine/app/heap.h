// How the process's heap treats large blocks (decoded pictures, the GL driver's texture storage,
// composites, captures): each block from a size up gets pages of its own, given back to the
// system when it is freed, instead of a place in the heap that a later, smaller block may pin
// there. Without it glibc raises that size to the largest block freed so far, and the screens a
// player goes through leave the heap a little larger each time though no more is in use.
#pragma once

#include <cstddef>

namespace engine {

// Blocks of this size and over are mapped apart from the heap. Not lower: the software GL
// driver allocates and frees blocks of a little over 128 KiB every frame, which would then
// cost a mapping and its page faults each time.
constexpr size_t kLargeBlockBytes = 512 * 1024;

// Sets it for the whole process (once is enough; again does no harm). Does nothing where the
// C library has no such setting.
void keepLargeBlocksApart();

// Gives the pages of freed memory inside the heap back to the system (what is in use stays
// where it is). For a moment when much was just let go, such as a finished screen change;
// it walks the heap's free lists, so not for every frame.
void returnFreedMemory();

}  // namespace engine
