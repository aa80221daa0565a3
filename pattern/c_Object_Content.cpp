// Writing the content format: the binary form of a pattern object that the
// program's own pattern files, the objects appended to them, undo snapshots
// and library items hold.
//
// Layout (little-endian; S2 = 16-bit length + bytes, S4 = 32-bit length +
// bytes): a header (signature, version 10047, ten blanks, placement count,
// zoom, nine information texts, cover, the view record of the window,
// attachments) and a body (position, size, fabric, name, object bytes,
// repeat block, object texts, pens, pen positions, cell records, the
// run-length coded grid, back stitches, knots, beads, machine stitches, the
// charm section, runs, the quilting path and the line records). An object
// appended to a pattern file is its body alone.
#include "pattern/c_Object.h"
#include "pattern/b_PenForm.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>

#include <QFile>

#include "core/b_HandlerFonts.h"
#include "core/c_Config.h"
#include "core/c_Files.h"
#include "core/c_Lang.h"
#include "core/c_Paths.h"
#include "core/b_ProgramState.h"
#include "platform/Ansi.h"
#include "platform/Errors.h"
#include "platform/FileLayer.h"

namespace tme {

// ---------------------------------------------------------------------------
// The byte buffer

void ContentWriter::F32(float v) {
    uint32_t u = 0;
    std::memcpy(&u, &v, 4);
    I32(static_cast<int32_t>(u));
}

void ContentWriter::S2(const std::string& text) {
    if (text.size() > 32767) RaiseError(ErrOverflow, "text too long for its field");
    I16(static_cast<int16_t>(text.size()));
    data_.append(text);
}

void ContentWriter::S4(const std::string& bytes) {
    if (bytes.size() > 0x7FFFFFFFu) RaiseError(ErrOverflow, "data too long for its field");
    I32(static_cast<int32_t>(bytes.size()));
    data_.append(bytes);
}

namespace {

std::string CharmsFolder() { return FolderCharms; }

// The S4 picture field of a charm: a name in the charms folder, "|" + the
// extension (three characters) + the bytes of any other picture (none when
// it is missing), or empty when the charm has no picture.
std::string CharmPictureField(const std::string& charmFile) {
    if (charmFile.empty()) return {};
    const std::string folder = AddBackslash(CharmsFolder());
    if (charmFile.size() > folder.size() && charmFile.compare(0, folder.size(), folder) == 0)
        return charmFile.substr(folder.size());
    // A missing or empty picture is embedded as no bytes: the field stays
    // non-empty, so the outline and the mask that follow it are kept.
    const std::string bytes = FileReadAll(charmFile);
    std::string ext = FilePart(9, charmFile);
    for (char& c : ext)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    // The field holds three characters: the long forms take their short ones.
    if (ext == "jpeg") ext = "jpg";
    else if (ext == "tiff") ext = "tif";
    if (ext.size() > 3) ext.resize(3);
    while (ext.size() < 3) ext.push_back('_');
    return "|" + ext + bytes;
}

void PutBSRecords(ContentWriter& w, const std::vector<BSRecord>& list, int32_t count) {
    w.I32(count);
    std::string& d = w.Data();
    d.reserve(d.size() + static_cast<size_t>(count) * 11);
    for (int32_t i = 1; i <= count; ++i) {
        const BSRecord& r = list.at(static_cast<size_t>(i));
        w.I16(r.X1);
        w.I16(r.X2);
        w.I16(r.Y1);
        w.I16(r.Y2);
        w.I16(r.Pen);
        w.U8(r.Style);
    }
}

void PutPointRecords(ContentWriter& w, const std::vector<PointRecord>& list, int32_t count) {
    w.I32(count);
    std::string& d = w.Data();
    d.reserve(d.size() + static_cast<size_t>(count) * 7);
    for (int32_t i = 1; i <= count; ++i) {
        const PointRecord& r = list.at(static_cast<size_t>(i));
        w.I16(r.X);
        w.I16(r.Y);
        w.I16(r.Pen);
        w.U8(r.Flag);
    }
}

void PutRepeat(ContentWriter& w, const RepeatSet& r) {
    w.U8(r.CopiesX);
    w.U8(r.MirrorMode);
    w.U8(r.CopiesY);
    w.U8(r.Reserved1);
    w.I16(r.GapX);
    w.I16(r.GapY);
    w.I16(r.MotifWidth);
    w.I16(r.MotifHeight);
    w.I32(r.MotifBackStitches);
    w.I32(r.MotifKnots);
    w.I32(r.MotifBeads);
    for (uint8_t b : r.Reserved2) w.U8(b);
}

// The cell grid, row by row with x fastest, as runs of equal values.
void PutGridRuns(ContentWriter& w, const CellGridArray& grid, int32_t width, int32_t height, bool intRuns) {
    if (width < 1 || height < 1) return;
    const bool hasCells = !grid.IsSingle();   // checked to match width and height
    const std::vector<int16_t>& cells = grid.Cells();
    const size_t total = static_cast<size_t>(width) * static_cast<size_t>(height);
    const int32_t limit = intRuns ? 32767 : 255;
    std::string& d = w.Data();
    auto putRun = [&](int32_t count, int16_t value) {
        if (intRuns) {
            w.I16(static_cast<int16_t>(count));
            w.I16(value);
        } else {
            d.push_back(static_cast<char>(count));
            d.push_back(static_cast<char>(static_cast<uint8_t>(value)));
        }
    };
    int16_t value = hasCells ? cells[0] : 0;
    int32_t run = 0;
    for (size_t i = 0; i < total; ++i) {
        const int16_t v = hasCells ? cells[i] : 0;
        if (v != value || run == limit) {
            putRun(run, value);
            value = v;
            run = 0;
        }
        ++run;
    }
    putRun(run, value);
}

// Writes bytes at the current position of file fn.
void Flush(int16_t fn, ContentWriter& w) {
    if (!w.Data().empty()) FilePutBytes(fn, w.Data());
    w.Data().clear();
}

std::string TempNameBeside(const std::string& target) {
    static std::mt19937 rng{std::random_device{}()};
    static const char* digits = "0123456789abcdefghijklmnopqrstuvwxyz";
    std::string name = target + ".~";
    for (int k = 0; k < 8; ++k) name.push_back(digits[rng() % 36]);
    return name;
}

} // namespace

// ---------------------------------------------------------------------------

void c_Object::ClassContentSave(const std::string& fileName, int16_t noHeader, int16_t viewMode) {
    // A highlighted pen never reaches a file or an undo snapshot: the real
    // colours stand in the pens while the content is written.
    struct HighlightLifted {
        c_Object& o;
        bool lifted;
        explicit HighlightLifted(c_Object& x) : o(x), lifted(x.HighlightShownPen != 0 && x.HighlightFaded.empty()) {
            if (lifted) o.ColorHighlightLift(true);
        }
        ~HighlightLifted() {
            if (lifted) o.ColorHighlightLift(false);
        }
    } highlightLifted(*this);

    // 1. to 3. Clean-up, the stitch kinds of the pens, the tidied name. The
    // cells and their records are cleaned up for the file only: the object
    // keeps its own numbering of the records, which its undo history names.
    struct CellsKept {
        c_Object& o;
        CellGridArray grid;
        CellRecordTable records;
        std::vector<int32_t> usage;
        explicit CellsKept(c_Object& x) : o(x), grid(x.CellGrid), records(x.CellRecords), usage(x.PenUsage) {}
        ~CellsKept() {
            o.CellGrid = std::move(grid);
            o.CellRecords = std::move(records);
            o.PenUsage = std::move(usage);
        }
    } cellsKept(*this);
    ClassContentCleanup(-1);
    // A whole pattern's pens also count what its placed objects stitch.
    const std::vector<uint8_t> kinds = PenStitchKindsAll();
    for (int32_t i = 1; i <= PenCount && static_cast<size_t>(i) < Pens.size(); ++i) {
        uint8_t bits = kinds[static_cast<size_t>(i)];
        if (noHeader == 0) bits |= PlacedPalUsed(static_cast<int16_t>(i));
        Pens[static_cast<size_t>(i)].UsedBy = bits;
    }
    ObjectTableRecord record = TableRecordRead();
    record.Name = ObjectNameTidy(record.Name);
    TableRecordWrite(record);

    // Everything the content holds is checked before a byte is written.
    if (PenCount < 0 || static_cast<size_t>(PenCount) >= Pens.size()) RaiseError(ErrSubscript, "pen count");
    const int32_t recordCount = static_cast<int32_t>(CellRecords.size()) - 1;
    if (recordCount < 0 || recordCount > 32767) RaiseError(ErrOverflow, "too many cell records");
    auto checkCount = [](int32_t count, size_t size) {
        if (count < 0 || (count > 0 && static_cast<size_t>(count) >= size)) RaiseError(ErrSubscript, "record count");
    };
    checkCount(BackStitchCount, BackStitches.size());
    checkCount(PointCount, PointRecords.size());
    checkCount(BeadCount, Beads.size());
    checkCount(EmbStitchCount, EmbStitches.size());
    checkCount(EmbRunCount, EmbRuns.size());
    checkCount(LineRecordCount, LineRecords.size());
    checkCount(CharmElementCount, CharmElements.size());
    if (!CellGrid.IsSingle() && (CellGrid.Width() != Width || CellGrid.Height() != Height))
        RaiseError(ErrSubscript, "cell grid of another size than the pattern");

    ObjectWindowRecord win;
    const bool hasWindow = WindowRecordRead(win);
    const ContentView& view = win.View;   // defaults when there is no window
    const bool header = noHeader == 0;

    const int16_t fn = FreeFile();
    std::string tempName;
    if (header) {
        tempName = TempNameBeside(fileName);
        FileOpen(fn, tempName, FileMode::Output);
    } else {
        FileOpen(fn, fileName, FileMode::Binary, FileAccess::ReadWrite);
        FileSeek(fn, FileLOF(fn) + 1);
    }
    FileGuard guard(fn);
    try {
        ContentWriter w;
        if (header) {
            w.Bytes(kContentSignature);
            w.I32(kContentVersion);
            w.Bytes(std::string(10, ' '));
            w.I32(CharmPlaceCount);
            w.F32(Zoom);
            for (const std::string* t : {&Title, &Author, &Copyright, &Notes, &Keywords, &Website, &Company,
                                         &CoverText, &EMail})
                w.S2(*t);
            w.I16(Cover);

            // The view record.
            if (viewMode == 0) {
                w.S2(view.CutoutShape);
                const std::string underlayName = view.UnderlayFile.empty() ? std::string() : FilePart(1, view.UnderlayFile);
                w.S2(underlayName);
                w.U8(view.UnderlayMode);
                for (int16_t v : view.UnderlayPlace) w.I16(v);
                w.U8(view.UnderlayLevel);
                if (!underlayName.empty()) w.S4(FileReadAll(view.UnderlayFile));
                w.S2(view.OutlineFile);
                w.I32(view.OutlineColor1.ToLong());
                w.I32(view.OutlineColor2.ToLong());
                w.U8(view.OutlineSize);
                w.U8(view.OutlineStyle);
                w.U8(view.MatNumber);
                w.S2(view.FrameShape);
                if (view.LogoNumber != 0) {
                    // The logo's working copy: a save without it would lose
                    // the logo, so a copy that is gone (an outside cleaner of
                    // temporary folders) stops the save.
                    const std::string logo = AddBackslash(FolderTemp) + "MyLogo" + std::to_string(view.LogoNumber) + ".bmp";
                    std::string bytes;
                    if (!FileReadWhole(logo, bytes)) RaiseError(ErrFileNotFound, LangText(0x3853, FilePart(1, logo)));
                    w.S4(bytes);
                } else {
                    w.I32(0);
                }
                int markers = 0;
                for (const Marker& m : Markers)
                    if (m.Kind != 0) ++markers;
                w.U8(static_cast<uint8_t>(markers));
                for (const Marker& m : Markers) {
                    if (m.Kind == 0) continue;
                    w.U8(m.Kind);
                    w.F32(m.Position);
                    w.U8(m.ColorIndex);
                    w.U8(m.SizeIndex);
                    w.U8(static_cast<uint8_t>(m.Reserved[0]));
                    w.U8(static_cast<uint8_t>(m.Reserved[1]));
                }
                if (markers > 0) {
                    w.U8(view.MarkerFlag1);
                    w.U8(view.MarkerFlag2);
                }
            } else {
                w.I16(0);
                w.I16(0);
                w.U8(0);
                for (int k = 0; k < 4; ++k) w.I16(0);
                w.U8(0);
                w.I16(0);
                w.I32(0x404040);
                w.I32(0x404040);
                w.U8(10);
                w.U8(0);
                w.U8(0);
                w.I16(0);
                w.I32(0);
                w.U8(0);
            }
            if (viewMode == 3) {
                w.U8(view.GlyphWidth);
                w.U8(view.GlyphHeight);
                w.U8(view.GlyphSpacing);
            } else {
                w.U8(0);
                w.U8(0);
                w.U8(0);
            }
            const int16_t tool = view.CurrentTool;
            w.I16((tool >= 9 && tool <= 12) ? int16_t(0) : tool);
            w.I16(view.CurrentPen);
            // The embedded symbol fonts.
            if (viewMode == 0 && CfgEmbdFnt != 0) {
                const int16_t fonts = FontClassify(0, 0);
                w.I16(fonts);
                Flush(fn, w);
                if (fonts != 0) FontFind(fn, 0);
            } else {
                w.I16(0);
            }
            w.U8(view.PatternFamily);
            Flush(fn, w);
            // The attachments.
            AttachmentsWrite(fn);
        }

        // The body.
        w.I16(record.PosX);
        w.I16(record.PosY);
        w.I16(Width);
        w.I16(Height);
        w.I16(FabricX);
        w.I16(FabricY);
        w.S2(record.Name);
        w.U8(record.Kind);
        w.U8(record.Layer);
        PutRepeat(w, Repeat);
        w.U8(record.Locked);
        w.S2(record.Texts[2]);
        w.S2(record.Texts[1]);
        w.S2(record.Texts[0]);
        w.I16(PenCount);
        for (int32_t i = 0; i <= PenCount; ++i) PenFormWrite(w, Pens[static_cast<size_t>(i)]);
        if (header) {
            const bool document = hasWindow && win.DocumentObject == ObjectId;
            for (int32_t i = 1; i <= PenCount; ++i) {
                int16_t v = 0;
                if (document && static_cast<size_t>(i) < PenPositions.size()) v = PenPositions[static_cast<size_t>(i)];
                w.I16(v);
            }
        }
        w.I16(static_cast<int16_t>(recordCount));
        for (int32_t i = 1; i <= recordCount; ++i) {
            const CellRecord& r = CellRecords[static_cast<size_t>(i)];
            w.I16(r.PenTL);
            w.I16(r.PenTR);
            w.I16(r.PenBL);
            w.I16(r.PenBR);
            w.U8(r.Marks);
        }
        PutGridRuns(w, CellGrid, Width, Height, recordCount > 255);
        PutBSRecords(w, BackStitches, BackStitchCount);
        PutPointRecords(w, PointRecords, PointCount);
        if (viewMode == 1) w.I32(0);
        else PutPointRecords(w, Beads, BeadCount);

        if (viewMode != 0) {
            w.I32(0);
            w.I16(0);
            w.I32(0);
            w.I16(0);
            w.I32(0);
        } else {
            PutPointRecords(w, EmbStitches, EmbStitchCount);
            // The charm section.
            w.I16(CharmElementCount);
            if (CharmElementCount != 0) {
                for (int32_t i = 1; i <= CharmElementCount; ++i) {
                    const CharmElement& e = CharmElements[static_cast<size_t>(i)];
                    w.U8(e.Kind);
                    w.F32(e.X1);
                    w.F32(e.Y1);
                    w.F32(e.X2);
                    w.F32(e.Y2);
                    w.U8(e.ColorIndex);
                    w.U8(e.Style);
                    w.U8(e.Flags);
                    w.I16(e.Number);
                    w.U8(e.PicBits);
                    w.U8(e.PicBits2);
                }
                for (size_t i = 1; i < 16; ++i) w.I32(CharmColors[i]);
                w.S2(CharmText);
                // The outline follows exactly when the picture field is not
                // empty: the reader decides by the same field.
                const std::string picture = CharmPictureField(CharmFile);
                w.S4(picture);
                if (!picture.empty()) {
                    bool outline = false;
                    for (int32_t i = 1; i <= CharmElementCount; ++i)
                        if ((CharmElements[static_cast<size_t>(i)].Style & 0x38) == 0x28) outline = true;
                    const size_t k = outline ? CharmOutline.size() : 0;
                    if (k > 32767) RaiseError(ErrOverflow, "outline too long");
                    w.I16(static_cast<int16_t>(k));
                    for (size_t i = 0; i < k; ++i) {
                        w.F32(CharmOutline[i].X);
                        w.F32(CharmOutline[i].Y);
                    }
                    w.I16(CharmMask);
                }
                w.S2(CharmName);
                for (float z : PicZoom) w.F32(z);
                w.I16(CharmFlags);
                for (int32_t g : CharmGradient) w.I32(g);
                w.U8(CharmStyle);
            }
            // Runs.
            w.I32(EmbRunCount);
            if (EmbRunCount != 0) {
                for (int32_t i = 1; i <= EmbRunCount; ++i) {
                    const PathPoint& p = EmbRuns[static_cast<size_t>(i)];
                    w.I32(p.X);
                    w.I32(p.Y);
                    w.U8(p.Kind);
                }
                w.I16(EmbRunFlag);
            }
            // The quilting path of the window: once, in the content of the
            // window's own pattern; a placed object's block carries none.
            QuiltPathBlock quilt;
            const bool pathHere = header && hasWindow && win.DocumentObject == ObjectId;
            if (pathHere && win.HasQuiltEditor && ObjectHost.QuiltSave && ObjectHost.QuiltSave(OwnerWindow, quilt)) {
                w.I16(quilt.Lead);
                w.I32(static_cast<int32_t>(quilt.Points.size()));
                for (const PathPoint& p : quilt.Points) {
                    w.I32(p.X);
                    w.I32(p.Y);
                    w.U8(p.Kind);
                }
                if (!quilt.Points.empty()) {
                    w.F32(quilt.RefWidth);
                    w.F32(quilt.RefHeight);
                    w.F32(quilt.StitchLength);
                }
            } else {
                w.I16(0);
            }
            PutBSRecords(w, LineRecords, LineRecordCount);
        }
        Flush(fn, w);
        guard.Release();
        FileClose(fn);
    } catch (...) {
        if (FileNumberOpen(fn)) {
            try { FileClose(fn); } catch (...) {}
        }
        if (!tempName.empty()) QFile::remove(AnsiPath(tempName));
        throw;
    }
    if (header) {
        // The new content replaces the file in one step.
        const QByteArray from = QFile::encodeName(AnsiPath(tempName));
        const QByteArray to = QFile::encodeName(AnsiPath(fileName));
        if (std::rename(from.constData(), to.constData()) != 0) {
            const int e = errno;
            QFile::remove(AnsiPath(tempName));
            if (e == EACCES || e == EPERM || e == EROFS) RaiseError(ErrPermissionDenied, "permission denied: " + fileName);
            RaiseError(ErrPathFileAccess, "cannot write: " + fileName);
        }
    }
}

} // namespace tme
