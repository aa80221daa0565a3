#pragma once
// The charm elements of an object drawn over a view, tile by tile: the
// overlay pass calls this for an object whose element count is not 0.
#include <cstdint>

namespace tme {

class c_Object;
class DrawSurface;
struct OverlayFrame;

// Plans the tiles of the object's extent (at most 1800 pixels each way), on
// a screen drawing gives the object a fresh all-zero pixel mask of the whole
// extent, and, unless the charms of the object's window are hidden, draws
// the elements of every tile the canvas shows into the tile buffers and
// lays them over the canvas.
void DrawCharmElements(c_Object& object, DrawSurface& canvas, OverlayFrame& frame);

// Whether a kept tile laid straight from its runs passes over the calls that
// would make the tile buffers ready and clear them and the transfer pictures
// again when they are already as those calls leave them (one screen pixel of
// their back colour, as the tile laid before left them): on by default; off
// makes every call, as a check (the same buffers and pictures).
inline bool CharmBuffersLeanOn = true;

// Whether a kept tile laid straight from its runs leaves a charm's pixel
// mask that holds the tile's covered pixels whole already as it is (on by
// default; off records them again, as a check: the same bytes).
inline bool CharmMaskKeptOn = true;

// The charm zoom menu's "Permanent size" request: 1 makes the next drawing
// of a picture element crop the zoomed picture for good (a new temporary
// file) and clear the request.
inline int16_t CharmPermanentSize = 0;

// Command 183 of the charm zoom menu, "Permanent size (gain memory)" (the
// menu asks its question first): records the charm's zoom entry for undo,
// requests the permanent size and redraws the floating charm of doc
// (EditObject), whose picture element carries the request out. A request
// that no zoomed picture took is withdrawn after the drawing, so that it
// never reaches a later picture. Nothing without a floating charm.
void CharmPermanentSizeCommand(c_Object& doc);

// The "Bufferize charm pictures" setting (bit value 1 of CfgBufferiz):
// switched on, the pictures a charm loads stay in its object-table record
// between drawings; switched off, every record's kept pictures are dropped.
void CharmBufferizeSet(bool on);

// The charm pictures already reported as missing or unreadable (full paths
// as the charms name them); each is reported once. The reports are not shown
// while a drawing runs: they wait, and a call queued on the event loop shows
// them once the drawing has returned.
void CharmPictureReportsClear();   // forgets the reported names and drops the waiting reports
void CharmPictureReportsShow();    // shows the waiting reports now, each once

} // namespace tme
