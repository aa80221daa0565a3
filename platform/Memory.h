#pragma once
// Process-wide memory settings, applied once at start by every program of the
// project (the editor, the tests and the benchmarks).
namespace tme {

// Large picture and stream buffers (pages of a PDF sheet, views of big
// patterns) are taken from and given back to the heap instead of being mapped
// and unmapped for each one: fresh pages from the system cost far more than
// the copy or fill that touches them. Up to 256 MB of freed heap is kept.
void PlatformMemorySetup();

} // namespace tme
