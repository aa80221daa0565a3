#pragma once
// Process-wide settings, applied once at start by every program of the
// project (the editor, the tests and the benchmarks).
#include <cstddef>

namespace tme {

// Large picture and stream buffers (pages of a PDF sheet, views of big
// patterns) are taken from and given back to the heap instead of being mapped
// and unmapped for each one: fresh pages from the system cost far more than
// the copy or fill that touches them. Up to 256 MB of freed heap is kept.
//
// A write beyond the file-size limit of the process fails like a full disk
// (the write comes back short, errno EFBIG) instead of the signal SIGXFSZ
// ending the program on the spot with the user's work: the save that meets
// it says so and keeps the old file.
void PlatformMemorySetup();

// Takes bytes of fresh pages from the system into the heap ahead of need (in
// idle time), so that the first large pictures drawn do not wait for them;
// nothing where the heap is not the platform's own or for 64 MB and more.
void PlatformHeapWarm(size_t bytes);

} // namespace tme
