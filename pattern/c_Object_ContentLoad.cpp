// Reading the content format, version 10047 and every older version, into a
// pattern object.
//
// The reader trusts nothing it reads: every count, length and index is
// checked against the bytes left and against the fixed limits (64 markers,
// 999 pens, 32767 cell records, the pen count, the cell-record count and the
// grid) before it is used. The content is read from memory into a staging
// copy; only a content read whole is committed to the object, its window and
// its table record, and only then are the files it carries written. A failed
// load changes nothing and sets ContentLoadFailed.
#include "pattern/c_Object.h"
#include "pattern/b_PenForm.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <ctime>
#include <optional>

#include <QFile>

#include "core/b_Dialogs.h"
#include "core/b_HandlerFonts.h"
#include "core/b_PictureLimit.h"
#include "core/c_Files.h"
#include "core/c_Lang.h"
#include "core/c_Paths.h"
#include "core/b_ProgramState.h"
#include "pattern/b_OpenFiles.h"
#include "pattern/b_PaletteLists.h"
#include "platform/Ansi.h"
#include "platform/Errors.h"
#include "platform/FileLayer.h"

namespace tme {

// ---------------------------------------------------------------------------
// The read cursor

void ContentReader::Fail() { RaiseError(ErrInputPastEnd, "content ends early"); }

// A position equal to the size is allowed: it is the end, from which any further read of at least
// one byte fails.
void ContentReader::Seek(size_t pos) {
    if (pos > data_.size()) RaiseError(ErrInputPastEnd, "position beyond the content");
    pos_ = pos;
}

// The four bytes are read as an integer and copied bit for bit; memcpy avoids reading one type
// through a pointer to another.
float ContentReader::F32() {
    const uint32_t u = static_cast<uint32_t>(I32());
    float f;
    std::memcpy(&f, &u, 4);
    return f;
}

// The length is checked first because substr would quietly return a shorter string at the end of
// the content.
std::string ContentReader::Bytes(size_t n) {
    Need(n);
    std::string s = data_.substr(pos_, n);
    pos_ += n;
    return s;
}

// Text with a 16-bit length, so at most 32767 bytes. A negative length is refused before the cast
// would turn it into a huge size.
std::string ContentReader::S2() {
    const int16_t n = I16();
    if (n < 0) RaiseError(ErrInputPastEnd, "negative text length");
    return Bytes(static_cast<size_t>(n));
}

// The same with a 32-bit length, used for embedded files and other data that can outgrow 32767
// bytes.
std::string ContentReader::S4() {
    const int32_t n = I32();
    if (n < 0) RaiseError(ErrInputPastEnd, "negative data length");
    return Bytes(static_cast<size_t>(n));
}

namespace {

// Raises the same error as content that ends early, so the one handler in ContentLoadFrom catches
// both.
[[noreturn]] void Damaged(const char* what) { RaiseError(ErrInputPastEnd, std::string("damaged content: ") + what); }

// A count of records of recordBytes each that must fit the bytes left.
int32_t ReadCount32(ContentReader& r, uint64_t recordBytes) {
    // The product is formed in 64 bits: 2,000,000,000 records of 11 bytes do not wrap round to a
    // small number, and the count is refused before a list is allocated for it.
    const int32_t n = r.I32();
    if (n < 0) Damaged("negative count");
    r.Need(static_cast<uint64_t>(n) * recordBytes);
    return n;
}

// For records of varying length the caller passes the smallest possible size, such as 6 for a font
// with its two length fields.
int16_t ReadCount16(ContentReader& r, uint64_t recordBytes) {
    const int16_t n = r.I16();
    if (n < 0) Damaged("negative count");
    r.Need(static_cast<uint64_t>(n) * recordBytes);
    return n;
}

// Pen 0 stands for no pen and is allowed; the highest allowed number is penCount itself, as the
// pens count from 1.
void CheckPen(int16_t pen, int16_t penCount) {
    if (pen < 0 || pen > penCount) Damaged("pen outside the palette");
}

// Back stitches (pens checked) or line records (unchecked). End points are
// read as stored: an edit such as a resize leaves stitches beyond the grid in
// their lists, and whoever draws or uses them bounds-checks them.
std::vector<BSRecord> ReadBSRecords(ContentReader& r, int32_t count, bool checkPens, int16_t penCount) {
    // Element 0 stays unused, so the list holds count + 1 elements. The caller must have checked
    // the count against the bytes left, since it sizes this allocation.
    std::vector<BSRecord> list(static_cast<size_t>(count) + 1);
    for (int32_t i = 1; i <= count; ++i) {
        BSRecord& b = list[static_cast<size_t>(i)];
        // Both X values are stored before both Y values; with pen and style a record takes 11
        // bytes.
        b.X1 = r.I16();
        b.X2 = r.I16();
        b.Y1 = r.I16();
        b.Y2 = r.I16();
        b.Pen = r.I16();
        b.Style = r.U8();
        if (checkPens) CheckPen(b.Pen, penCount);
    }
    return list;
}

// Knots, beads (pens checked) or machine stitches (unchecked: a design keeps
// the pens of its colour changes as its machine file gave them). Positions
// are read as stored.
std::vector<PointRecord> ReadPoints(ContentReader& r, int32_t count, bool checkPens, int16_t penCount) {
    // Counts from 1 like the back stitches; a record takes 7 bytes, and the caller has checked the
    // count.
    std::vector<PointRecord> list(static_cast<size_t>(count) + 1);
    for (int32_t i = 1; i <= count; ++i) {
        PointRecord& p = list[static_cast<size_t>(i)];
        p.X = r.I16();
        p.Y = r.I16();
        p.Pen = r.I16();
        p.Flag = r.U8();
        if (checkPens) CheckPen(p.Pen, penCount);
    }
    return list;
}

// Takes one to eight ASCII letters, digits or underscores. Dots, separators and drive colons are
// thus ruled out before the text is joined to a file name.
bool PlainExtension(const std::string& ext) {
    if (ext.empty() || ext.size() > 8) return false;
    for (unsigned char c : ext)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_')) return false;
    return true;
}

// Writes bytes to a new file; false when it cannot be written.
bool WriteNewFile(const std::string& path, const std::string& bytes) {
    // Turns the file layer's error into a result, so that the commit can stop in the same way for
    // each file it fails to write.
    try {
        FileWriteAll(bytes, path);
        return true;
    } catch (const RuntimeError&) {
        return false;
    }
}


// What a load reads, held aside until the whole content has been read.
struct Stage {
    // The Read flags tell the commit which parts the content held; a part not read leaves the
    // object's own values alone.
    bool headerRead = false;
    int32_t version = 0;
    int32_t placeCount = 0;
    float zoom = 0.0f;
    bool textsRead = false;
    std::array<std::string, 9> texts;    // Title .. EMail in content order
    int16_t cover = 0;

    bool viewRead = false;
    bool hasWindow = false;
    ContentView view;
    std::array<Marker, kMarkerCount> markers{};
    bool markersRead = false;
    std::vector<ContentFile> fonts;
    // Empty optional and empty list differ: without a value the version does not have the section
    // and the object keeps its own; an empty list replaces it.
    std::optional<std::vector<ContentFile>> attachments;
    bool underlayData = false;            // a new underlay picture to write
    std::string underlayExt;
    std::string underlayName;            // for the notice of a picture not taken
    std::string underlayBytes;
    std::string logoBytes;

    bool bodyRead = false;
    ObjectTableRecord record;
    int16_t width = 0, height = 0, fabricX = 0, fabricY = 0;
    RepeatSet repeat;
    std::vector<PalEnt> pens;
    int16_t penCount = 0;
    // Starts with the unused element 0, which is all that remains when the content has no pen
    // positions.
    std::vector<int16_t> penPositions{0};
    std::vector<CellRecord> cellRecords;
    CellGridArray grid;
    bool gridCounted = false;             // gridCounts holds the grid's histogram
    std::vector<int32_t> gridCounts;
    std::vector<BSRecord> backStitches;
    int32_t bsCount = 0;
    std::vector<PointRecord> knots;
    int32_t knotCount = 0;
    std::vector<PointRecord> beads;
    int32_t beadCount = 0;
    std::optional<std::vector<PointRecord>> embStitches;
    int32_t embCount = 0;
    bool charmRead = false;
    CharmDefinition charm;
    bool charmPictureData = false;        // an embedded charm picture to write
    bool charmPictureDropped = false;     // a picture name that could not be made safe
    std::string charmPictureExt;
    std::string charmPictureBytes;
    std::optional<std::vector<PathPoint>> runs;
    int32_t runCount = 0;
    int16_t runFlag = 0;
    std::optional<QuiltPathBlock> quilt;
    std::optional<std::vector<BSRecord>> lines;
    int32_t lineCount = 0;
};

} // namespace

// ---------------------------------------------------------------------------

namespace {

// The file whose dropped charm pictures were last reported: a file and the
// blocks appended to it report once.
std::string gPictureDropNoticeFile;

} // namespace

// Reads from the offset to the end of the file, so the first byte needed is data[0] and
// ContentLoadFrom starts at 0. Offset 0 means the document itself; a larger one is the 1-based
// position of an appended block.
void c_Object::ClassContentLoad(const std::string& fileName, int16_t applyView, int64_t offset,
                                int16_t readHeader, int64_t blockLength, int16_t headerOnly) {
    ContentLoadFailed = false;
    std::string data;
    const int64_t base = offset > 0 ? offset : 1;   // 1-based file position of data[0]
    try {
        // The bytes from the start position to the end, in one read.
        const int16_t fn = FreeFile();
        FileOpen(fn, fileName, FileMode::Binary, FileAccess::Read);
        FileGuard guard(fn);
        const int64_t length = FileLOF(fn);
        // Checked before the seek and the allocation. A start just behind the last byte passes
        // here and fails at the first read instead.
        if (base > length + 1) Damaged("position beyond the file");
        if (length - base + 1 > kContentFileMax) Damaged("file too large");
        FileSeek(fn, base);
        data = FileGetBytes(fn, static_cast<size_t>(length - base + 1));
        // The guard is there for a read that raises; it is released before the normal close so
        // that the file is not closed twice.
        guard.Release();
        FileClose(fn);
    } catch (const RuntimeError&) {
        ContentLoadFailed = true;
        return;
    }
    ContentLoadFrom(data, 0, fileName, applyView, offset, readHeader, blockLength, headerOnly);
}

// The same load from memory. The whole content is passed on with a start index, so offset 1001
// becomes first 1000, where the file version passes only the bytes from there on.
void c_Object::ClassContentLoadData(const std::string& content, int16_t applyView, int64_t offset,
                                    int16_t readHeader, int64_t blockLength, int16_t headerOnly,
                                    const std::string& fileName) {
    ContentLoadFailed = false;
    const int64_t base = offset > 0 ? offset : 1;
    if (base > static_cast<int64_t>(content.size()) + 1 || static_cast<int64_t>(content.size()) > kContentFileMax) {
        ContentLoadFailed = true;
        return;
    }
    ContentLoadFrom(content, static_cast<size_t>(base - 1), fileName, applyView, offset, readHeader, blockLength,
                    headerOnly);
}

// Reads in file order into a Stage, then commits in two steps, files first and object second. With
// headerOnly and a header it stops after the texts. Each field added by a later version is read
// behind a version test, so the order of the reads is the format itself and must not be changed.
void c_Object::ContentLoadFrom(const std::string& data, size_t first, const std::string& fileName,
                               int16_t applyView, int64_t offset,
                               int16_t readHeader, int64_t blockLength, int16_t headerOnly) {
    ContentLoadFailed = false;
    // Offset 0 starts a new document, whose dropped pictures may be reported again.
    if (offset == 0) gPictureDropNoticeFile.clear();
    ContentPictureNotice.clear();
    Stage s;
    const int64_t base = offset > 0 ? offset : 1;   // 1-based position of data[first]
    ContentReader r(data);
    r.Seek(first);
    // A document always has a header; an appended block has one only when the caller says so.
    const bool withHeader = offset == 0 || readHeader != 0;
    try {
        // Header.
        int32_t version = FileVersion;
        // Without a header the version stays FileVersion, as set by a header committed earlier, so
        // the document has to be loaded before its blocks.
        if (withHeader) {
            // The first 17 bytes are passed over; the version number behind them decides whether
            // the content can be read.
            r.Bytes(17);
            version = r.I32();
            s.headerRead = true;
        }
        if (version < kContentVersionFirst || version > kContentVersion) Damaged("unknown version");
        s.version = version;
        const int32_t v = version;
        if (withHeader) {
            if (v >= 10006) r.Bytes(10);
            s.placeCount = r.I32();
            // The placements themselves are not read here, so the bytes left cannot limit this
            // count; the fixed limit bounds the list the commit sizes from it.
            if (s.placeCount < 0 || s.placeCount > kContentPlacementsMax) Damaged("placement count");
            s.zoom = r.F32();
            s.cover = Cover;
            if (v >= 10003) {
                // Content older than 10003 has no texts, and the commit then leaves all nine of
                // the object as they are.
                s.textsRead = true;
                s.texts[0] = r.S2();                  // Title
                if (v >= 10004) {
                    s.texts[1] = r.S2();              // Author
                    s.texts[2] = r.S2();              // Copyright
                } else {
                    s.texts[1] = Author;
                    s.texts[2] = Copyright;
                }
                for (int k = 3; k <= 6; ++k) s.texts[static_cast<size_t>(k)] = r.S2();   // Notes .. Company
                if (v >= 10023) s.texts[7] = r.S2();  // CoverText
                if (v >= 10044) s.texts[8] = r.S2();  // EMail
                if (v >= 10033) s.cover = r.I16();
                else s.cover = 33;
                // With notes but no cover text, bit 16 is added to the cover value: the default 33
                // becomes 49.
                if (s.texts[7].empty() && !s.texts[3].empty()) s.cover = static_cast<int16_t>(s.cover | 16);
            }
            if (headerOnly == 0) {
                // View record, into a copy of the window's.
                ObjectWindowRecord win;
                // Starts from the window's own view, so fields an older version lacks keep the
                // window's value unless a default is set below. Without a window the fields are
                // still read, because the cursor has to pass them.
                s.hasWindow = WindowRecordRead(win);
                ContentView& view = s.view;
                view = win.View;
                s.viewRead = true;
                s.markers = Markers;
                if (v >= 10007) {
                    if (v >= 10039) view.CutoutShape = r.S2();
                    const std::string underlayName = r.S2();
                    view.UnderlayMode = r.U8();
                    view.UnderlayPlace[0] = r.I16();
                    view.UnderlayPlace[1] = r.I16();
                    if (v >= 10009) {
                        view.UnderlayPlace[2] = r.I16();
                        view.UnderlayPlace[3] = r.I16();
                    } else {
                        view.UnderlayPlace[2] = 0;
                        view.UnderlayPlace[3] = 0;
                    }
                    if (v >= 10010) {
                        // Before 10030 the level was stored at half scale: 100 becomes 200, while
                        // 128 would give 256, which no longer fits the byte and is refused. Hence
                        // the int.
                        int level = r.U8();
                        if (v < 10030) level *= 2;
                        if (level > 255) Damaged("underlay level");
                        view.UnderlayLevel = static_cast<uint8_t>(level);
                    } else {
                        view.UnderlayLevel = 0;
                    }
                    // The picture data follows only a name that is not empty. It is read even when
                    // the view will not be applied, or everything behind it would be read from the
                    // wrong place.
                    if (!underlayName.empty()) {
                        const std::string plain = ContentSafeBaseName(underlayName);
                        std::string ext = plain.empty() ? std::string() : FilePart(9, plain);
                        // The stored name supplies only the extension for the file to be written,
                        // with bmp standing in for an unusable one; the name itself serves for
                        // notices.
                        if (!PlainExtension(ext)) ext = "bmp";
                        s.underlayData = true;
                        s.underlayExt = ext;
                        s.underlayName = plain.empty() ? "underlay." + ext : plain;
                        s.underlayBytes = r.S4();
                    }
                }
                if (v >= 10013) {
                    view.OutlineFile = r.S2();
                    view.OutlineColor1 = Color::FromLong(r.I32());
                    view.OutlineColor2 = Color::FromLong(r.I32());
                    view.OutlineSize = r.U8();
                    // Size 0 means no usable outline setting: it gets the same colours and size as
                    // content older than 10013.
                    if (view.OutlineSize == 0) {
                        view.OutlineColor1 = Color(0x404040);
                        view.OutlineColor2 = Color(0x404040);
                        view.OutlineSize = 10;
                    }
                    view.OutlineStyle = r.U8();
                    view.MatNumber = v >= 10032 ? r.U8() : uint8_t(0);
                } else {
                    view.OutlineFile.clear();
                    view.OutlineColor1 = Color(0x404040);
                    view.OutlineColor2 = Color(0x404040);
                    view.OutlineSize = 10;
                    view.OutlineStyle = 0;
                    view.MatNumber = 0;
                }
                view.FrameShape = v >= 10014 ? r.S2() : std::string();
                // The number of a window's logo file is not taken over; the commit sets it once
                // the logo bytes have been written.
                view.LogoNumber = 0;
                if (v >= 10020) s.logoBytes = r.S4();
                if (v >= 10041) {
                    const int n = r.U8();
                    // The markers go into an array of fixed size, so the count is checked before
                    // it is used as an index. Each takes 9 bytes, four of them the position.
                    if (n > kMarkerCount) Damaged("marker count");
                    r.Need(static_cast<uint64_t>(n) * 9);
                    for (int i = 0; i < n; ++i) {
                        Marker& m = s.markers[static_cast<size_t>(i)];
                        m.Kind = r.U8();
                        m.Position = r.F32();
                        m.ColorIndex = r.U8();
                        m.SizeIndex = r.U8();
                        m.Reserved[0] = static_cast<char>(r.U8());
                        m.Reserved[1] = static_cast<char>(r.U8());
                    }
                    // The file holds the whole set: places after it are
                    // empty (an object read again, as an undo snapshot is,
                    // would otherwise keep its old markers beside the new).
                    for (int i = n; i < kMarkerCount; ++i) s.markers[static_cast<size_t>(i)] = Marker{};
                    s.markersRead = true;
                    // The two flags are stored only when there is at least one marker.
                    if (n != 0) {
                        view.MarkerFlag1 = r.U8();
                        view.MarkerFlag2 = r.U8();
                    }
                }
                if (v >= 10015) {
                    view.GlyphWidth = r.U8();
                    view.GlyphHeight = r.U8();
                    view.GlyphSpacing = r.U8();
                } else {
                    view.GlyphWidth = view.GlyphHeight = view.GlyphSpacing = 0;
                }
                if (v >= 10016) {
                    view.CurrentTool = r.I16();
                    // Tools 9 to 12 are not taken up again on loading; the window gets tool 0
                    // instead.
                    if (view.CurrentTool >= 9 && view.CurrentTool <= 12) view.CurrentTool = 0;
                    view.CurrentPen = r.I16();
                } else {
                    view.CurrentTool = -1;
                    view.CurrentPen = -1;
                }
                if (v >= 10024) {
                    // Six bytes is the least a font can take: a 16-bit name length and a 32-bit
                    // data length, both zero.
                    const int16_t n = ReadCount16(r, 6);
                    for (int16_t i = 0; i < n; ++i) {
                        ContentFile f;
                        f.Name = r.S2();
                        f.Bytes = r.S4();
                        s.fonts.push_back(std::move(f));
                    }
                }
                view.PatternFamily = v >= 10025 ? r.U8() : uint8_t(0);
                if (v >= 10046) s.attachments = AttachmentsParse(r);
            }
        }

        // headerOnly counts only together with a header: a block read without one always has its
        // body read.
        if (!(withHeader && headerOnly != 0)) {
            // Body.
            s.bodyRead = true;
            ObjectTableRecord& rec = s.record;
            // Starts from the current table record, so fields that are not in the content keep
            // their values when it is written back.
            rec = TableRecordRead();
            rec.PosX = r.I16();
            rec.PosY = r.I16();
            s.width = r.I16();
            s.height = r.I16();
            // Zero is allowed and means a pattern without a grid; a negative size would spoil the
            // cell product below.
            if (s.width < 0 || s.height < 0) Damaged("pattern size");
            rec.SizeW = s.width;
            rec.SizeH = s.height;
            s.fabricX = r.I16();
            s.fabricY = r.I16();
            if (v >= 10002) rec.Name = r.S2();
            rec.Kind = v >= 10005 ? r.U8() : uint8_t(0);
            rec.Layer = v >= 10028 ? r.U8() : uint8_t(0);
            // Starts from the current repeat settings. Before 10022 only the motif fields are
            // replaced, further down, once the counts are known.
            s.repeat = Repeat;
            RepeatSet& rp = s.repeat;
            if (v >= 10036) {
                rp.CopiesX = r.U8();
                rp.MirrorMode = r.U8();
                rp.CopiesY = r.U8();
                rp.Reserved1 = r.U8();
                rp.GapX = r.I16();
                rp.GapY = r.I16();
                rp.MotifWidth = r.I16();
                rp.MotifHeight = r.I16();
                rp.MotifBackStitches = r.I32();
                rp.MotifKnots = r.I32();
                rp.MotifBeads = r.I32();
                for (uint8_t& b : rp.Reserved2) b = r.U8();
            } else if (v >= 10022) {
                // The older layout holds the three motif counts in 16 bits and has no second
                // reserved block; its reserved byte is passed over.
                rp.CopiesX = r.U8();
                rp.MirrorMode = r.U8();
                rp.CopiesY = r.U8();
                r.U8();
                rp.GapX = r.I16();
                rp.GapY = r.I16();
                rp.MotifWidth = r.I16();
                rp.MotifHeight = r.I16();
                rp.MotifBackStitches = r.I16();
                rp.MotifKnots = r.I16();
                rp.MotifBeads = r.I16();
            }
            rec.Locked = v >= 10045 ? r.U8() : uint8_t(0);
            if (v >= 10047) {
                // The three texts are stored last to first.
                rec.Texts[2] = r.S2();
                rec.Texts[1] = r.S2();
                rec.Texts[0] = r.S2();
            } else {
                // The record came from the table with the texts of the object's previous content,
                // so they are emptied.
                rec.Texts = {};
            }

            // Pens.
            s.penCount = r.I16();
            if (s.penCount < 0 || s.penCount > kPensMax) Damaged("pen count");
            // Pen 0, which supplies the fabric colours, is stored as well, hence penCount + 1.
            // Pens vary in length, so the least size is checked here and PenFormRead reads the
            // rest.
            r.Need(static_cast<uint64_t>(s.penCount + 1) * kPenFileMinBytes);
            s.pens.reserve(static_cast<size_t>(s.penCount) + 1);
            for (int32_t i = 0; i <= s.penCount; ++i) s.pens.push_back(PenFormRead(r));
            // The staged pens follow the current palette lists.
            if (LoadKreinikFix != 0) PensKreinikNormalize(s.pens, s.penCount);
            // Positions are stored only in content with a header; an appended block has none even
            // in a new version.
            if (v >= 10011 && withHeader) {
                r.Need(static_cast<uint64_t>(s.penCount) * 2);
                s.penPositions.assign(static_cast<size_t>(s.penCount) + 1, 0);
                for (int32_t i = 1; i <= s.penCount; ++i) s.penPositions[static_cast<size_t>(i)] = r.I16();
            }

            // Cell records.
            const int16_t n = ReadCount16(r, 9);
            s.cellRecords.assign(static_cast<size_t>(n) + 1, CellRecord{});
            for (int32_t i = 1; i <= n; ++i) {
                CellRecord& c = s.cellRecords[static_cast<size_t>(i)];
                c.PenTL = r.I16();
                c.PenTR = r.I16();
                c.PenBL = r.I16();
                c.PenBR = r.I16();
                c.Marks = r.U8();
                // Checked at once, so whatever later uses a record's quarters can index the
                // palette with them.
                CheckPen(c.PenTL, s.penCount);
                CheckPen(c.PenTR, s.penCount);
                CheckPen(c.PenBL, s.penCount);
                CheckPen(c.PenBR, s.penCount);
            }

            // The cell grid.
            const int64_t cells = int64_t(s.width) * s.height;
            // The product is formed in 64 bits and limited before the grid is allocated, since
            // runs can describe a huge grid in a few bytes.
            if (cells > kContentCellsMax) Damaged("pattern too large");
            // With a width or height of zero the content holds no grid bytes at all, so nothing is
            // read here.
            if (cells == 0) {
                s.grid.RedimSingle();
            } else if (v < 10001) {
                // The oldest layout has no runs: two bytes for each cell, row by row, so the bytes
                // needed are known beforehand.
                r.Need(static_cast<uint64_t>(cells) * 2);
                s.grid.Redim(s.width, s.height);
                for (int32_t y = 1; y <= s.height; ++y)
                    for (int32_t x = 1; x <= s.width; ++x) {
                        const int16_t c = r.I16();
                        if (c < 0 || c > n) Damaged("cell names no cell record");
                        s.grid(x, y) = c;
                    }
            } else {
                // First pass: the runs are checked and counted without
                // allocating (with the cells of each value, which the usage
                // count takes over); the second fills the grid.
                const bool intRuns = n > 255;
                // A run is a count and a value. Up to 255 cell records both fit a byte each; with
                // more, both take 16 bits.
                const size_t step = intRuns ? 4 : 2;
                const size_t start = r.Pos();
                // The furthest position a run may end at. A block at 1001 of length 500 with
                // two-byte runs gives 1499; without a block length there is no such limit.
                const int64_t limit = blockLength != 0 ? offset + blockLength - static_cast<int64_t>(step) : 0;
                const auto* bytes = reinterpret_cast<const unsigned char*>(data.data());
                const size_t size = data.size();
                std::vector<int32_t>& counts = s.gridCounts;
                counts.assign(static_cast<size_t>(n) + 1, 0);
                int32_t highest = 0;
                int64_t filled = 0;
                size_t p = start;
                while (filled < cells) {
                    // p never passes size, so the subtraction cannot wrap. When a whole run is no
                    // longer there, the reader is put at p and raises its own error for content
                    // that ends early.
                    if (size - p < step) {
                        r.Seek(p);
                        r.Need(step);
                    }
                    int32_t count;
                    int32_t value;
                    if (intRuns) {
                        // The cast makes a count above 32767 negative, so it is refused below. The
                        // bytes 5, 0, 3, 0 mean five cells of record 3.
                        count = static_cast<int16_t>(bytes[p] | (bytes[p + 1] << 8));
                        value = static_cast<int16_t>(bytes[p + 2] | (bytes[p + 3] << 8));
                    } else {
                        count = bytes[p];
                        value = bytes[p + 1];
                    }
                    p += step;
                    // A count of at least 1 keeps the loop moving, and refusing one that
                    // overshoots means the runs end exactly on the last cell. The second pass
                    // relies on both.
                    if (count < 1 || filled + count > cells) Damaged("cell run");
                    if (value < 0 || value > n) Damaged("cell names no cell record");
                    filled += count;
                    counts[static_cast<size_t>(value)] += count;
                    highest = std::max(highest, value);
                    // p already stands behind the run; subtracting first and adding base turns it
                    // into the file position that offset and blockLength count in.
                    if (blockLength != 0 && base + static_cast<int64_t>(p - first) > limit) Damaged("grid beyond its block");
                }
                // Cut to the highest record in use: with 300 records and 120 as the highest value,
                // 121 counts remain.
                counts.resize(static_cast<size_t>(highest) + 1);
                s.gridCounted = true;
                const size_t end = p;
                s.grid.Redim(s.width, s.height);
                // The grid is filled through its flat row order, as the runs go on from one row
                // into the next.
                int16_t* grid = GridCells(s.grid).data();
                const size_t total = static_cast<size_t>(cells);
                size_t at = 0;
                for (p = start; p < end; p += step) {
                    size_t count;
                    int16_t value;
                    if (intRuns) {
                        // Read without a sign this time: the first pass has let through only
                        // counts from 1 to 32767.
                        count = static_cast<size_t>(bytes[p] | (bytes[p + 1] << 8));
                        value = static_cast<int16_t>(bytes[p + 2] | (bytes[p + 3] << 8));
                    } else {
                        count = bytes[p];
                        value = bytes[p + 1];
                    }
                    // The runs cover the grid exactly, so a run may be
                    // written eight cells at a time: the next runs write
                    // over what lies past its end.
                    if (total - at >= ((count + 7) & ~size_t(7))) {
                        // With at least 16 cells left, a run of 13 is written as two blocks of
                        // eight, and the next run starts at 13 over the three extra cells. Near
                        // the end of the grid the exact count is filled, so nothing is written
                        // past it.
                        int16_t eight[8];
                        std::fill_n(eight, 8, value);
                        for (size_t k = 0; k < count; k += 8) std::memcpy(grid + at + k, eight, sizeof eight);
                    } else {
                        std::fill_n(grid + at, count, value);
                    }
                    at += count;
                }
                // Both passes read the bytes directly, so the reader still stands before the runs
                // and has to be moved behind them.
                r.Seek(end);
            }

            // Back stitches, knots, beads, machine stitches.
            s.bsCount = ReadCount32(r, 11);
            s.backStitches = ReadBSRecords(r, s.bsCount, true, s.penCount);
            s.knotCount = ReadCount32(r, 7);
            s.knots = ReadPoints(r, s.knotCount, true, s.penCount);
            s.beadCount = ReadCount32(r, 7);
            s.beads = ReadPoints(r, s.beadCount, true, s.penCount);
            if (v >= 10008) {
                // Older content leaves embStitches without a value, and the object then keeps the
                // machine stitches it has.
                s.embCount = ReadCount32(r, 7);
                s.embStitches = ReadPoints(r, s.embCount, false, s.penCount);
            }
            // Older content knows no motif of its own, so the whole pattern becomes the motif; its
            // counts are complete only here.
            if (v < 10022) {
                rp.MotifWidth = s.width;
                rp.MotifHeight = s.height;
                rp.MotifBackStitches = s.bsCount;
                rp.MotifKnots = s.knotCount;
                rp.MotifBeads = s.beadCount;
            }

            // The charm section.
            if (v >= 10005) {
                s.charmRead = true;
                CharmDefinition& c = s.charm;
                // The object's current charm is staged first, so fields this version lacks keep
                // their values when the commit assigns the whole definition.
                c.CharmElements = CharmElements;
                c.CharmElementCount = CharmElementCount;
                c.CharmColors = CharmColors;
                c.CharmText = CharmText;
                c.CharmFile = CharmFile;
                c.Origin = Origin;
                c.CharmExtentX = CharmExtentX;
                c.CharmExtentY = CharmExtentY;
                c.CharmOutline = CharmOutline;
                c.CharmMask = CharmMask;
                c.CharmStyle = CharmStyle;
                c.CharmName = CharmName;
                c.PicZoom = PicZoom;
                c.CharmGradient = CharmGradient;
                c.CharmFlags = CharmFlags;
                const int16_t count = ReadCount16(r, kCharmElementFileBytes);
                c.CharmElementCount = count;
                // Without elements the rest of the section is not in the content and nothing more
                // may be read. The fields listed here are emptied; the others, such as the colours
                // and the name, stay as staged.
                if (count == 0) {
                    c.CharmElements.assign(1, CharmElement{});
                    c.CharmText.clear();
                    c.CharmFile.clear();
                    c.Origin = 0;
                    c.CharmExtentX = 0.0f;
                    c.CharmExtentY = 0.0f;
                    c.CharmMask = 0;
                    c.CharmStyle = 0;
                    c.CharmOutline.assign(1, OutlinePoint{});
                } else {
                    c.CharmElements.assign(static_cast<size_t>(count) + 1, CharmElement{});
                    for (int32_t i = 1; i <= count; ++i) {
                        CharmElement& e = c.CharmElements[static_cast<size_t>(i)];
                        e.Kind = r.U8();
                        e.X1 = r.F32();
                        e.Y1 = r.F32();
                        e.X2 = r.F32();
                        e.Y2 = r.F32();
                        e.ColorIndex = r.U8();
                        e.Style = r.U8();
                        e.Flags = r.U8();
                        e.Number = r.I16();
                        e.PicBits = r.U8();
                        e.PicBits2 = r.U8();
                        // For elements of Kind 13 older content gets bit 0x20 cleared and bits
                        // 0x18 set: 0x21 becomes 0x19.
                        if (v < 10038 && e.Kind == 13) e.PicBits = static_cast<uint8_t>((e.PicBits & 0xDF) | 0x18);
                    }
                    // Fifteen colours are stored; entry 0 is not in the content and keeps its
                    // value.
                    for (size_t i = 1; i < 16; ++i) c.CharmColors[i] = r.I32();
                    if (v >= 10017) c.CharmText = r.S2();
                    if (v >= 10018) {
                        // Version 10018 stored this with a 16-bit length. Later ones use 32 bits,
                        // which leaves room for an embedded picture.
                        const std::string picture = v == 10018 ? r.S2() : r.S4();
                        // The text takes three forms: empty for no picture, a bar with a
                        // three-letter extension and the picture's bytes, or a plain file name.
                        if (picture.empty()) {
                            c.CharmFile.clear();
                        } else if (picture[0] == '|') {
                            // A picture with an extension that cannot name a
                            // file is left out; the rest is read.
                            const std::string ext = picture.substr(1, 3);
                            // CharmFile stays empty until the commit has written the picture, so a
                            // picture that is dropped or refused leaves no name behind.
                            c.CharmFile.clear();
                            if (PlainExtension(ext)) {
                                s.charmPictureData = true;
                                s.charmPictureExt = ext;
                                // The bytes begin after the bar and the three letters, at index 4.
                                s.charmPictureBytes = picture.size() > 4 ? picture.substr(4) : std::string();
                            } else {
                                s.charmPictureDropped = true;
                            }
                        } else {
                            // Any folder in the stored name is dropped, and the picture is looked
                            // for in the charms folder of this installation.
                            const std::string plain = ContentSafeBaseName(picture);
                            if (plain.empty()) {
                                c.CharmFile.clear();
                                s.charmPictureDropped = true;
                            } else {
                                c.CharmFile = AddBackslash(FolderCharms) + plain;
                            }
                        }
                        // Defaults for content that lacks these fields; the version tests below
                        // replace what is stored.
                        c.PicZoom = {1.0f, 0.0f, 0.0f};
                        c.CharmGradient = {0x0000FF, 0x00FF00, 0xFF0000, 0x00FFFF};
                        c.CharmFlags = 0;
                        if (v >= 10027) {
                            // Tests the stored text and not CharmFile: a picture that was dropped
                            // still has its outline in the content, which has to be read past.
                            if (!picture.empty()) {
                                const int16_t k = ReadCount16(r, 8);
                                // Unlike the other lists this one counts from 0, and it keeps one
                                // element even for an empty outline.
                                c.CharmOutline.assign(std::max<size_t>(static_cast<size_t>(k), 1), OutlinePoint{});
                                for (int32_t i = 0; i < k; ++i) {
                                    c.CharmOutline[static_cast<size_t>(i)].X = r.F32();
                                    c.CharmOutline[static_cast<size_t>(i)].Y = r.F32();
                                }
                                c.CharmMask = v >= 10029 ? r.I16() : int16_t(0);
                            }
                            c.CharmName = v >= 10031 ? r.S2() : std::string();
                            if (v >= 10034)
                                for (float& z : c.PicZoom) z = r.F32();
                            if (v >= 10035) c.CharmFlags = r.I16();
                            if (v >= 10037)
                                for (int32_t& g : c.CharmGradient) g = r.I32();
                            c.CharmStyle = v >= 10040 ? r.U8() : uint8_t(0);
                        }
                    }
                }
            }

            // Runs.
            if (v >= 10012) {
                // A path point takes nine bytes: two 32-bit coordinates and its Kind.
                s.runCount = ReadCount32(r, 9);
                std::vector<PathPoint> runs(static_cast<size_t>(s.runCount) + 1);
                for (int32_t i = 1; i <= s.runCount; ++i) {
                    PathPoint& p = runs[static_cast<size_t>(i)];
                    p.X = r.I32();
                    p.Y = r.I32();
                    p.Kind = r.U8();
                }
                // Content with points but older than 10042 has no flag, and the object's present
                // one is kept. Without points the flag is always 0.
                s.runFlag = EmbRunFlag;
                if (s.runCount != 0) {
                    if (v >= 10042) s.runFlag = r.I16();
                } else {
                    s.runFlag = 0;
                }
                s.runs = std::move(runs);
            }

            // The quilting path.
            if (v >= 10043) {
                const int16_t lead = r.I16();
                // A lead of 0 means that no path follows, and the points and their count are then
                // absent.
                if (lead != 0) {
                    QuiltPathBlock q;
                    q.Lead = lead;
                    const int32_t points = ReadCount32(r, 9);
                    q.Points.resize(static_cast<size_t>(points));
                    for (PathPoint& p : q.Points) {
                        p.X = r.I32();
                        p.Y = r.I32();
                        p.Kind = r.U8();
                    }
                    // The reference sizes and the stitch length are stored only behind a path that
                    // has points.
                    if (points > 0) {
                        q.RefWidth = r.F32();
                        q.RefHeight = r.F32();
                        q.StitchLength = r.F32();
                    }
                    // The window keeps the document's path: without its
                    // editor link the content is refused, never read without it.
                    if (offset == 0 && OwnerWindow >= 1 && !ObjectHost.QuiltLoad)
                        RaiseError(ErrInvalidArgument, "the quilting path editor is not linked");
                    s.quilt = std::move(q);
                }
            }

            // Line records. Versions 10043 and 10044 may need the reader to
            // step back six bytes at a time to find them.
            if (v >= 10021) {
                const size_t start = r.Pos();
                for (size_t back = 0;; back += 6) {
                    try {
                        // Tried at the expected position first, then 6, 12 and more bytes before
                        // it. The first place where a count fits and the whole list can be read is
                        // taken.
                        r.Seek(start - back);
                        s.lineCount = ReadCount32(r, 11);
                        s.lines = ReadBSRecords(r, s.lineCount, false, 0);
                        break;
                    } catch (const RuntimeError&) {
                        // Other versions get a single try, and the search ends before it would
                        // pass the start of the content. The rethrown error then fails the whole
                        // load.
                        if (!(v == 10043 || v == 10044) || back + 6 > start) throw;
                    }
                }
            }
        }
    } catch (const RuntimeError&) {
        // Up to here the content went only into the Stage, so leaving now keeps the object, its
        // window and its table record as they were.
        ContentLoadFailed = true;
        return;
    } catch (const std::bad_alloc&) {
        // Running out of memory is not a RuntimeError, so it needs a handler of its own to count
        // as a failed load too.
        ContentLoadFailed = true;
        return;
    }

    // -----------------------------------------------------------------------
    // Commit: first the files the content carries, then the object.
    // The view record goes to the window only with applyView 1 and a window
    // to take it; only then are its pictures written.
    const bool view = s.viewRead && applyView == 1 && s.hasWindow;
    // A picture the content carries whose headers announce more pixels than
    // any picture may have is left out (its decoder would allocate them all);
    // the pattern opens without it and says so.
    std::string pictureNotice;
    // Returns true when the picture must be left out and adds the reason to the notice, one line
    // for each picture.
    auto pictureRefused = [&](const std::string& name, const std::string& bytes) {
        const std::string why = PictureBytesRefusal(name, bytes);
        if (why.empty()) return false;
        pictureNotice += (pictureNotice.empty() ? std::string() : std::string("\n")) + why;
        return true;
    };
    if (view && s.underlayData && pictureRefused(s.underlayName, s.underlayBytes)) {
        // Both are reset, so that no file is written and the view does not name one.
        s.underlayData = false;
        s.view.UnderlayFile.clear();
    }
    if (view && !s.logoBytes.empty() && pictureRefused("MyLogo.bmp", s.logoBytes)) s.logoBytes.clear();
    if (s.charmPictureData && pictureRefused("charm." + s.charmPictureExt, s.charmPictureBytes))
        s.charmPictureData = false;
    std::string underlayPath;
    std::string charmPicturePath;
    if (view && s.underlayData) {
        try {
            // Finding a free name can raise too, outside the try block of the reading part, so it
            // is caught here.
            underlayPath = UniqueFileName("underlay." + s.underlayExt);
        } catch (const RuntimeError&) {
            ContentLoadFailed = true;
            return;
        }
        if (!WriteNewFile(underlayPath, s.underlayBytes)) {
            ContentLoadFailed = true;
            return;
        }
        // Told by the name the pattern file carries it under, as the notice
        // of one too large tells it.
        WorkingFileNameTell(underlayPath, s.underlayName);
    }
    int32_t logoNumber = 0;
    if (view && !s.logoBytes.empty()) {
        // The number is taken over into LogoCounter only after the file has been written, so a
        // failed load uses up no number.
        logoNumber = LogoCounter + 1;
        if (!WriteNewFile(AddBackslash(FolderTemp) + "MyLogo" + std::to_string(logoNumber) + ".bmp", s.logoBytes)) {
            ContentLoadFailed = true;
            return;
        }
        LogoCounter = logoNumber;
    }
    // Unlike the underlay and the logo, a charm picture belongs to the object and is written
    // whether or not the view is applied.
    if (s.charmPictureData) {
        const int32_t number = CharmFileCounter + 1;
        charmPicturePath = AddBackslash(FolderTemp) + "TmpCha" + std::to_string(number) + "." + s.charmPictureExt;
        if (!WriteNewFile(charmPicturePath, s.charmPictureBytes)) {
            ContentLoadFailed = true;
            return;
        }
        CharmFileCounter = number;
        // Set in the staged charm, from where the commit below carries it into the object.
        s.charm.CharmFile = charmPicturePath;
    }
    if (s.attachments && !AttachmentsExtract(*s.attachments)) {
        ContentLoadFailed = true;
        return;
    }
    // Comes after the last step that can fail the load, so fonts are added only for content that
    // is really taken.
    for (const ContentFile& font : s.fonts) FontAddTemporary(font.Name, font.Bytes);

    if (s.headerRead) {
        // Remembered for blocks appended to the document, which are read without a version of
        // their own.
        FileVersion = s.version;
        CharmPlaceCount = s.placeCount;
        // The list only grows here, so existing places stay; element 0 is unused. For the document
        // itself it is cut to the exact length further down.
        if (CharmPlacements.size() < static_cast<size_t>(CharmPlaceCount) + 1)
            CharmPlacements.resize(static_cast<size_t>(CharmPlaceCount) + 1);
        Zoom = s.zoom;
        if (s.textsRead) {
            Title = s.texts[0];
            Author = s.texts[1];
            Copyright = s.texts[2];
            Notes = s.texts[3];
            Keywords = s.texts[4];
            Website = s.texts[5];
            Company = s.texts[6];
            CoverText = s.texts[7];
            EMail = s.texts[8];
            Cover = s.cover;
        }
    }
    if (s.viewRead) {
        // The glyph sizes and the markers belong to the object and are taken over even when the
        // window's view is not.
        ContentGlyphCell = {s.view.GlyphWidth, s.view.GlyphHeight, s.view.GlyphSpacing};
        if (s.markersRead) Markers = s.markers;
        if (view) {
            // The view gets the paths and numbers of the files just written, so it can go to the
            // window only after them.
            if (s.underlayData) s.view.UnderlayFile = underlayPath;
            s.view.LogoNumber = static_cast<int16_t>(logoNumber);
            WindowViewWrite(s.view);
        }
    }
    if (s.bodyRead) {
        // In content up to 10005 these working names are replaced, which must happen before the
        // record is written to the table.
        if (s.version <= 10005) {
            const std::string& nm = s.record.Name;
            if (nm == "Selection" || nm == "Object" || nm == "Pasted" || nm == "Pasted area" || nm == "Pasted object")
                s.record.Name = "Unnamed";
        }
        TableRecordWrite(s.record);
        Width = s.width;
        Height = s.height;
        FabricX = s.fabricX;
        FabricY = s.fabricY;
        Repeat = s.repeat;
        Pens = std::move(s.pens);
        // Pen 0 is always there, as the reader takes penCount + 1 pens.
        FabricPenColorsSet(Pens[0]);
        PenCount = s.penCount;
        PenPositions = std::move(s.penPositions);
        CellRecords = std::move(s.cellRecords);
        CellGrid = std::move(s.grid);
        // Only a grid read from runs comes with counts. They are handed over after the grid they
        // describe is in place.
        if (s.gridCounted) CellCountsKnown(std::move(s.gridCounts));
        BackStitches = std::move(s.backStitches);
        BackStitchCount = s.bsCount;
        PointRecords = std::move(s.knots);
        PointCount = s.knotCount;
        Beads = std::move(s.beads);
        BeadCount = s.beadCount;
        if (s.embStitches) {
            EmbStitches = std::move(*s.embStitches);
            EmbStitchCount = s.embCount;
        }
        if (s.charmRead) {
            CharmDefinition& c = s.charm;
            CharmElements = std::move(c.CharmElements);
            CharmElementCount = c.CharmElementCount;
            CharmColors = c.CharmColors;
            CharmText = std::move(c.CharmText);
            CharmFile = std::move(c.CharmFile);
            Origin = c.Origin;
            CharmExtentX = c.CharmExtentX;
            CharmExtentY = c.CharmExtentY;
            CharmOutline = std::move(c.CharmOutline);
            CharmMask = c.CharmMask;
            CharmStyle = c.CharmStyle;
            CharmName = std::move(c.CharmName);
            PicZoom = c.PicZoom;
            CharmGradient = c.CharmGradient;
            CharmFlags = c.CharmFlags;
        }
        if (s.runs) {
            EmbRuns = std::move(*s.runs);
            EmbRunCount = s.runCount;
            EmbRunFlag = s.runFlag;
        }
        // Only the document's own path becomes the window's path: the path
        // copied into an appended object block never replaces it.
        if (s.quilt && offset == 0 && OwnerWindow >= 1) {
            // A path staged from an appended block is dropped at this point, although it had to be
            // read for the cursor to get past it.
            if (ObjectHost.QuiltLoad) ObjectHost.QuiltLoad(OwnerWindow, *s.quilt);
        }
        if (s.lines) {
            LineRecords = std::move(*s.lines);
            LineRecordCount = s.lineCount;
        }
        if (offset == 0) {
            CharmPlacements.resize(static_cast<size_t>(CharmPlaceCount) + 1);
        }
        // The 1-based position behind the last byte read, in terms of the whole file: a block at
        // 1001 that took 400 bytes gives 1401, whether it came from a file or from memory.
        ContentEndPos = base + static_cast<int64_t>(r.Pos() - first);
        // An appended object block keeps only the pens it uses.
        if (offset > 0) ColorRemoveUnusedChild();
        // Follows the removal of unused pens, so the symbols are set for the pens that remain.
        PensRosSymbolsSet(Pens, PenCount);
    }
    // Told after the commit, when the pattern has been opened without the pictures; the text is
    // also kept in ContentPictureNotice.
    if (!pictureNotice.empty()) {
        ContentPictureNotice = pictureNotice + " " + LangText(TextId(0x3856));
        TellMe(-100, ContentPictureNotice);
    }
    // Compared by file name, so a document and its appended blocks give one message between them.
    if (s.charmPictureDropped && gPictureDropNoticeFile != fileName) {
        gPictureDropNoticeFile = fileName;
        TellMe(-100, LangText(TextId(0x32F0), FilePart(1, fileName)));
    }
}

} // namespace tme
