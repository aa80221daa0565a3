#pragma once
// The memory of the reader of outside pictures: this program's own malloc,
// free and the rest (DecoderMemory.cpp), which the picture library and the
// runtimes call, so that a decoding process never sees what the reader or
// anything before it let go.
//
// The reader takes its blocks from regions of its own and reuses what it
// frees. A decoding process switches, before its picture, to fresh regions
// the system gives it cleared: every block it is given from then on is
// cleared memory or a block of its own picture, and a block of the reader's
// that it frees is left alone. What a damaged picture leaves unwritten is
// therefore the same whatever came before it and whatever addresses the
// reader got when it started.
#include <cstddef>

namespace tme::picturereader {

// In a decoding process, before its filter: its first region of `bytes`
// (in large pages where the system gives them when asked); false when the
// system gives none.
bool DecoderMemoryOwn(size_t bytes);
// Brings the next `bytes` of the first region into memory (cleared): done
// while the process waits for its picture; false once all of it is there.
bool DecoderMemoryPrepare(size_t bytes);
// A second region of about `bytes` (less when the system refuses as much),
// used once the first is full.
void DecoderMemoryGrow(size_t bytes);

} // namespace tme::picturereader
