// DXF drawings: every line segment of a drawing read as a machine stitch and
// every layer as a pen; a machine design written back as one LINE per stitch
// on one layer per pen.
//
// The writer draws in millimetres (one stitch unit is 0.1 drawing units) and
// says so in its header ($MEASUREMENT 1, $INSUNITS 4), so that the reader,
// which takes a metric drawing at 10 stitch units per drawing unit, reads a
// written design back at its own size.
#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "core/b_Colors.h"
#include "core/b_Text.h"
#include "core/c_Config.h"
#include "core/c_Files.h"
#include "core/c_Floss.h"
#include "core/c_Lang.h"
#include "core/c_Shifts.h"
#include "embroidery/b_EmbExport.h"
#include "embroidery/b_EmbFormats.h"
#include "embroidery/b_EmbStitches.h"
#include "formats/b_OwnFileTest.h"
#include "core/b_TablesLoad.h"
#include "platform/FileLayer.h"
#include "platform/Numeric.h"

namespace tme {

namespace {

// Where the reader is.
enum DxfState : int16_t {
    kDxfNothing = 0,
    kDxfSection = 1,
    kDxfTables = 2,
    kDxfTable = 3,
    kDxfLayer = 4,
    kDxfEntities = 10,
    kDxfLine = 11,
    kDxfPolyline = 12,
    kDxfLwPolyline = 13,
    kDxfVertex = 14,
};

// The lines of a drawing held in memory; a line ends at LF, a CR before it
// is dropped.
class DxfLines {
public:
    explicit DxfLines(const std::string& bytes) : data_(bytes) {}
    bool AtEnd() const { return pos_ >= data_.size(); }
    size_t Pos() const { return pos_; }
    // True when nothing but blanks and line breaks is left.
    bool OnlyBlanksLeft() const {
        return data_.find_first_not_of(" \t\r\n", pos_) == std::string::npos;
    }
    std::string Next() {
        if (pos_ >= data_.size()) RaiseError(ErrImportPastEnd, "drawing ends inside a group");
        size_t end = data_.find('\n', pos_);
        size_t next = end == std::string::npos ? data_.size() : end + 1;
        if (end == std::string::npos) end = data_.size();
        size_t stop = end;
        if (stop > pos_ && data_[stop - 1] == '\r') --stop;
        std::string line = data_.substr(pos_, stop - pos_);
        pos_ = next;
        return line;
    }

private:
    const std::string& data_;
    size_t pos_ = 0;
};

std::string DxfTrim(const std::string& s) {
    const size_t a = s.find_first_not_of(" \t");
    if (a == std::string::npos) return {};
    const size_t b = s.find_last_not_of(" \t");
    return s.substr(a, b - a + 1);
}

// A group code line: optional blanks, an optional sign and decimal digits.
bool DxfGroupCode(const std::string& line, int32_t& code) {
    const std::string t = DxfTrim(line);
    size_t k = 0;
    bool negative = false;
    if (k < t.size() && (t[k] == '-' || t[k] == '+')) negative = t[k++] == '-';
    if (k >= t.size()) return false;
    int64_t v = 0;
    for (; k < t.size(); ++k) {
        if (t[k] < '0' || t[k] > '9') return false;
        v = v * 10 + (t[k] - '0');
        if (v > 1000000000) return false;
    }
    code = static_cast<int32_t>(negative ? -v : v);
    return true;
}

// The number a value line starts with.
double DxfNumber(const std::string& value) { return LeadingValue(value); }

// A coordinate in stitch units: floor(scale x v + 0.5), kept as a single.
float DxfScaled(float scale, const std::string& value) {
    return static_cast<float>(std::floor(static_cast<double>(scale) * DxfNumber(value) + 0.5));
}

// A stitch-unit coordinate as it goes into a record; beyond the 16-bit range
// of a record (or not a number at all) the read fails.
int32_t DxfRecordUnit(float v) {
    if (!std::isfinite(v) || v < -32768.0f || v > 32767.0f) RaiseError(ErrOverflow, "coordinate beyond a record");
    return static_cast<int32_t>(v);
}

// "ABC-anything": any three characters, a hyphen, then anything.
bool DxfHasMakerPrefix(const std::string& name) { return name.size() >= 4 && name[3] == '-'; }

struct DxfReader {
    int16_t progressText = 0;
    int16_t state = kDxfNothing;
    // Stitch units per drawing unit: millimetres unless the drawing says
    // otherwise ($MEASUREMENT 0 for inches, else its $INSUNITS).
    float scale = 10.0f;
    float x = 0, y = 0, x2 = 0, y2 = 0, x0 = 0, y0 = 0, lastX = 0, lastY = 0;
    int16_t closing = 0;
    int16_t firstVertex = 0;
    int32_t vertexCount = 0;
    int16_t pen = 0;

    // Appends a record and marks the pen as used by machine stitches.
    void Append(float ax, float ay, uint8_t flag) {
        // An entity that names no layer, before any entity that names one,
        // lies on the drawing's layer "0".
        if (pen == 0) Layer("0");
        EmbStitchAppend(DxfRecordUnit(ax), DxfRecordUnit(ay), pen, flag);
        Pens[static_cast<size_t>(pen)].UsedBy = EmbMachineStitchBit;
    }
    static void Widen(float wx, float wy) {
        const int32_t lx = CLng(wx);
        const int32_t ly = CLng(wy);
        EmbMinX = std::min(EmbMinX, lx);
        EmbMaxX = std::max(EmbMaxX, lx);
        EmbMinY = std::min(EmbMinY, ly);
        EmbMaxY = std::max(EmbMaxY, ly);
    }

    void AddLine() {
        // The first line of the drawing starts with its own first point,
        // wherever it lies (the origin too).
        if (EmbStitchCount == 0 || x != lastX || y != lastY) {
            Append(x, y, 1);
            Widen(x, y);
        }
        Append(x2, y2, 0);
        Widen(x2, y2);
        lastX = x2;
        lastY = y2;
    }

    void AddVertex() {
        uint8_t flag = firstVertex != 0 ? 1 : 0;
        if (flag == 1 && EmbStitchCount >= 1) {
            const PointRecord& last = EmbStitches[static_cast<size_t>(EmbStitchCount)];
            flag = (DxfRecordUnit(x) != last.X || DxfRecordUnit(y) != last.Y) ? 1 : 0;
        }
        Append(x, y, flag);
        firstVertex = 0;
        Widen(x, y);
        lastX = x;
        lastY = y;
        if (state == kDxfLwPolyline) {
            --vertexCount;
            if (vertexCount == 0) {
                state = kDxfEntities;
                if (closing == 1) {
                    Append(x0, y0, 0);
                    closing = 0;
                }
            }
        }
    }

    void NewPen() {
        if (PenCount >= kPensMax) RaiseError(ErrSubscript, "more layers than the pen table holds");
        ++PenCount;
        Pens[static_cast<size_t>(PenCount)] = PalEnt{};
    }

    // The header: only the values matter, up to its ENDSEC.
    void ReadHeader(DxfLines& in) {
        float measured = 0.0f;   // from $MEASUREMENT
        float units = 0.0f;      // from $INSUNITS
        double extMin[2] = {0, 0}, extMax[2] = {0, 0};
        bool haveMin = false, haveMax = false;
        for (;;) {
            in.Next();
            const std::string value = in.Next();
            if (value == "$ACADVER") {
                in.Next();
                const std::string v = in.Next();
                static const struct {
                    const char* code;
                    float version;
                } versions[] = {{"AC1006", 10}, {"AC1009", 12},  {"AC1012", 13},  {"AC1014", 14},
                                {"AC1015", 2000}, {"AC1018", 2004}, {"AC1021", 2007}};
                bool known = false;
                for (const auto& row : versions)
                    if (v == row.code) {
                        PatFormatVersion = row.version;
                        known = true;
                    }
                if (!known) PatFormatVersionText = "?";
            } else if (value == "$EXTMIN" || value == "$EXTMAX") {
                double* target = value == "$EXTMIN" ? extMin : extMax;
                for (int k = 0; k < 2; ++k) {
                    in.Next();
                    target[k] = DxfNumber(in.Next());
                }
                (value == "$EXTMIN" ? haveMin : haveMax) = true;
            } else if (value == "$MEASUREMENT") {
                in.Next();
                const double m = DxfNumber(in.Next());
                if (m == 0) measured = 254.0f;
                else if (m == 1) measured = 10.0f;
            } else if (value == "$INSUNITS") {
                in.Next();
                const double u = DxfNumber(in.Next());
                if (u == 1) units = 254.0f;
                else if (u == 2) units = 3048.0f;
                else if (u == 4) units = 10.0f;
                else if (u == 5) units = 100.0f;
                else if (u == 6) units = 10000.0f;
            } else if (value == "ENDSEC") {
                break;
            }
        }
        if (measured > 0) scale = measured;
        else if (units > 0) scale = units;
        state = kDxfNothing;
        // The declared extent shrinks the scale until it fits a record. An
        // extent left unset (writers put +-1E20 there) or beyond the range of
        // a position says nothing about the drawing and is passed over.
        auto usable = [](double v) { return std::isfinite(v) && std::fabs(v) <= 2147483647.0; };
        if (haveMin && haveMax && usable(extMin[0]) && usable(extMin[1]) && usable(extMax[0]) &&
            usable(extMax[1])) {
            const int64_t w = std::llabs(static_cast<int64_t>(CLng(extMax[0])) - CLng(extMin[0]));
            const int64_t h = std::llabs(static_cast<int64_t>(CLng(extMax[1])) - CLng(extMin[1]));
            if (w > 32767 || h > 32767) RaiseError(ErrOverflow, "drawing extent beyond a pattern");
            for (int guard = 0; guard < 400; ++guard) {
                const double pw = std::floor(static_cast<double>(w) * scale + 0.5);
                const double ph = std::floor(static_cast<double>(h) * scale + 0.5);
                if (pw <= 32767.0 && ph <= 32767.0) break;
                scale = scale * 0.9f;
            }
        }
        if (PatFormatVersion == 0) PatFormatVersion = 10;
        BoxClear();
    }

    // The box of the points read starts from the first of them: a drawing
    // wholly left of or below the origin is measured by its own extent.
    static void BoxClear() {
        EmbMinX = EmbMinY = std::numeric_limits<int32_t>::max();
        EmbMaxX = EmbMaxY = std::numeric_limits<int32_t>::min();
    }

    void Group0(const std::string& value) {
        if (value == "LINE") {
            state = kDxfLine;
        } else if (value == "POLYLINE") {
            state = kDxfPolyline;
            firstVertex = 1;
        } else if (value == "LWPOLYLINE") {
            state = kDxfLwPolyline;
            firstVertex = 1;
            vertexCount = 0;
        } else if (value == "VERTEX") {
            state = kDxfVertex;
            vertexCount = 1;
        } else if (value == "SEQEND") {
            if (state == kDxfVertex && closing == 1) {
                Append(x0, y0, 0);
                closing = 0;
            }
            state = kDxfEntities;
            vertexCount = 0;
        } else if (value == "LAYER") {
            state = kDxfLayer;
        } else if (value == "SECTION") {
            state = kDxfSection;
        } else if (value == "TABLE") {
            state = kDxfTable;
        } else if (value == "ENDSEC") {
            state = kDxfNothing;
        } else if (state >= kDxfLine && state <= kDxfVertex) {
            // Another kind of entity (text, circle, dimension ...): its points
            // are not those of a line or a polyline.
            state = kDxfEntities;
            vertexCount = 0;
        }
    }

    void Layer(const std::string& value) {
        for (int16_t i = 1; i <= PenCount; ++i) {
            if (Pens[static_cast<size_t>(i)].FlossNo[1] == value) {
                pen = i;
                return;
            }
        }
        if (pen != 0) return;
        // An entity before any known layer gets a black pen of its layer.
        NewPen();
        PalEnt& p = Pens[static_cast<size_t>(PenCount)];
        p.MakerCode[1] = "ACA";
        p.FlossNo[1] = value;
        p.Colors[1] = Color(0);
        pen = PenCount;
    }

    void LayerColour(const std::string& value) {
        if (PenCount < 1) return;
        const double v = DxfNumber(value);
        const int32_t c = (std::isfinite(v) && v >= 1 && v <= 255) ? static_cast<int32_t>(CInt(v)) : 1;
        PalEnt& p = Pens[static_cast<size_t>(PenCount)];
        p.MakerCode[1] = "ACA";
        const std::string& name = p.FlossNo[1];
        const bool black = name == "0" || (c == 7 && !DxfHasMakerPrefix(name));
        p.Colors[1] = black ? Color(0) : Color::FromLong(AcadColors[static_cast<size_t>(std::clamp(c, 1, 255))]);
    }

    // One pair; answers false at the end of the drawing.
    bool Pair(int32_t code, const std::string& value, DxfLines& in) {
        switch (code) {
        case 0:
            if (value == "EOF") return false;
            Group0(value);
            break;
        case 2:
            if (value == "HEADER") ReadHeader(in);
            else if (value == "TABLES") state = kDxfTables;
            else if (value == "ENTITIES") state = kDxfEntities;
            else if (state == kDxfLayer) {
                NewPen();
                Pens[static_cast<size_t>(PenCount)].FlossNo[1] = value;
            }
            break;
        case 8: Layer(value); break;
        case 10:
            if (state == kDxfLine || state == kDxfLwPolyline || state == kDxfVertex) {
                x = DxfScaled(scale, value);
                if (closing == 2) x0 = x;
            }
            break;
        case 11:
            if (state == kDxfLine) x2 = DxfScaled(scale, value);
            break;
        case 20:
            if (state == kDxfLine || state == kDxfLwPolyline || state == kDxfVertex) {
                y = DxfScaled(scale, value);
                if (closing == 2) {
                    y0 = y;
                    closing = 1;
                }
                if (vertexCount >= 1 && (state == kDxfLwPolyline || state == kDxfVertex)) AddVertex();
            }
            break;
        case 21:
            if (state == kDxfLine) {
                y2 = DxfScaled(scale, value);
                AddLine();
            }
            break;
        case 62:
            if (state == kDxfLayer) LayerColour(value);
            break;
        case 70:
            if (state == kDxfPolyline || state == kDxfLwPolyline) {
                const double v = DxfNumber(value);
                if (std::isfinite(v) && std::fabs(v) < 2147483648.0 && (CLng(v) & 1) != 0) closing = 2;
            }
            break;
        case 90:
            if (state == kDxfLwPolyline) {
                const double v = DxfNumber(value);
                vertexCount = std::isfinite(v) ? CLng(v) : 0;
            }
            break;
        case 999:
            if (value == "DXF created by QBOT Designer") scale = 254.0f;
            break;
        default: break;
        }
        return true;
    }

    // The reader's own pen finishing: "ABC-310" layers become maker ABC,
    // floss 310; every pen gets its maker record or the custom maker.
    static void FinishPens() {
        for (int16_t i = 1; i <= PenCount; ++i) {
            PalEnt& p = Pens[static_cast<size_t>(i)];
            if (DxfHasMakerPrefix(p.FlossNo[1])) {
                const size_t dash = p.FlossNo[1].find('-');
                p.MakerCode[1] = p.FlossNo[1].substr(0, dash);
                p.FlossNo[1] = p.FlossNo[1].substr(dash + 1);
            }
            const std::string code = p.MakerCode[1];
            const bool found = FlossKeyCount > 0 && FlossFind(kFindKeyCode, code, 1, FlossKeyCount) > 0;
            EmbPenMakerSet(p, code);
            if (!found) p.MakerCode[1] = "CUS";
            p.SymbolFont = CfgSymbFont;
            p.Symbol = static_cast<int16_t>(std::min(i + 32, 255));
        }
    }

    int16_t Run() {
        PatFormatVariant = 18;
        ImportIsEmb = -1;
        const std::string bytes = EmbImportBytes();
        DxfLines in(bytes);
        BoxClear();
        scale = 10.0f;
        int32_t pairs = 0;
        while (!in.AtEnd()) {
            if (in.OnlyBlanksLeft()) break;
            int32_t code = 0;
            if (!DxfGroupCode(in.Next(), code)) return kReaderFalse;
            const std::string value = in.Next();
            if (!Pair(code, value, in)) break;
            if ((++pairs & 0x3FF) == 0) {
                // The share read so far, for the progress text.
                FileSeek(kImportFileNumber, static_cast<int64_t>(ImportOffset) + static_cast<int64_t>(in.Pos()) + 1);
                ImportProgress(progressText);
            }
        }
        // One pen per layer, in the order of the layer table, its lines
        // together (each run that moves starts with a jump to its own
        // start).
        EmbGroupByPen();
        FinishPens();
        return EmbReaderFinish(false);
    }
};

// --- writing ---

void DxfPut(std::string& out, int code, const std::string& value) {
    out += ' ';
    out += std::to_string(code);
    out += "\r\n";
    out += value;
    out += "\r\n";
}

void DxfPutNumber(std::string& out, int code, double value) {
    DxfPut(out, code, FormatDecimal(static_cast<double>(static_cast<float>(value)), 6, false));
}

// A layer name fit for a line of its own.
std::string DxfLayerName(int16_t pen) {
    const PalEnt& p = Pens[static_cast<size_t>(pen)];
    std::string name = p.MakerCode[1] + "-" + p.FlossNo[1];
    for (char& c : name)
        if (static_cast<unsigned char>(c) < 32) c = '_';
    return name;
}

} // namespace

int16_t EmbReadDxf(int16_t progressText) {
    return EmbReaderRun("DXF", [progressText] {
        DxfReader reader;
        reader.progressText = progressText;
        return reader.Run();
    });
}

int16_t EmbReadDxf() { return EmbReadDxf(0x3A08); }

namespace {

// The drawing colour number nearest to a pen's colour.
int16_t DxfAciOfPen(int16_t pen) {
    if (pen < 0 || pen > kPensMax) RaiseError(ErrSubscript, "no such pen");
    const Color c = Pens[static_cast<size_t>(pen)].Colors[1];
    const int64_t y = ColorComponent(0, c.Red(), c.Green(), c.Blue());
    const int64_t cb = ColorComponent(1, c.Red(), c.Green(), c.Blue());
    const int64_t cr = ColorComponent(2, c.Red(), c.Green(), c.Blue());
    int64_t best = 16777215;
    int16_t bestIndex = 1;
    for (int16_t i = 1; i <= 255; ++i) {
        const Color e = Color::FromLong(AcadColors[static_cast<size_t>(i)]);
        const int64_t dy = ColorComponent(0, e.Red(), e.Green(), e.Blue()) - y;
        const int64_t dcb = ColorComponent(1, e.Red(), e.Green(), e.Blue()) - cb;
        const int64_t dcr = ColorComponent(2, e.Red(), e.Green(), e.Blue()) - cr;
        const int64_t d = dy * dy + dcb * dcb + dcr * dcr;
        if (d < best) {
            best = d;
            bestIndex = i;
        }
    }
    return bestIndex;
}

} // namespace

int16_t DxfAciNearest(int16_t k) {
    if (k < 1 || static_cast<size_t>(k) >= ExportPenOrder.size()) RaiseError(ErrSubscript, "no such layer");
    return DxfAciOfPen(ExportPenOrder[static_cast<size_t>(k)]);
}

bool EmbWriteDxf() {
    return EmbWriterRun("DXF", false, false, [](std::string& out) {
        constexpr double s = 0.1;   // millimetres per stitch unit
        // The drawing is measured from the design's own extent, the points
        // its lines join: the lowest left corner of the lines at the origin,
        // whatever size the pattern has, so that a drawing read and written
        // again is the same drawing. A design without lines is measured over
        // all its records.
        int32_t minX = 65536, maxX = -65536, minY = 65536, maxY = -65536;
        auto take = [&](const PointRecord& r) {
            minX = std::min<int32_t>(minX, r.X);
            maxX = std::max<int32_t>(maxX, r.X);
            minY = std::min<int32_t>(minY, r.Y);
            maxY = std::max<int32_t>(maxY, r.Y);
        };
        for (int32_t i = 2; i <= EmbStitchCount; ++i) {
            if (EmbStitches[static_cast<size_t>(i)].Flag != 0) continue;
            take(EmbStitches[static_cast<size_t>(i - 1)]);
            take(EmbStitches[static_cast<size_t>(i)]);
        }
        if (minX > maxX)
            for (int32_t i = 1; i <= EmbStitchCount; ++i) take(EmbStitches[static_cast<size_t>(i)]);
        auto dx = [&](int32_t x) { return (static_cast<double>(x) - minX) * s; };
        auto dy = [&](int32_t y) { return (static_cast<double>(maxY) - y) * s; };
        out.reserve(static_cast<size_t>(EmbStitchCount) * 64 + 2048);
        // Header: the extent of the stitches, in millimetres.
        DxfPut(out, 0, "SECTION");
        DxfPut(out, 2, "HEADER");
        DxfPut(out, 9, "$ACADVER");
        DxfPut(out, 1, "AC1009");
        DxfPut(out, 9, "$EXTMIN");
        DxfPutNumber(out, 10, dx(minX));
        DxfPutNumber(out, 20, dy(maxY));
        DxfPut(out, 9, "$EXTMAX");
        DxfPutNumber(out, 10, dx(maxX));
        DxfPutNumber(out, 20, dy(minY));
        DxfPut(out, 9, "$PDSIZE");
        DxfPutNumber(out, 40, 0);
        DxfPut(out, 9, "$LUNITS");
        DxfPutNumber(out, 70, 2);
        DxfPut(out, 9, "$MEASUREMENT");
        DxfPutNumber(out, 70, 1);
        DxfPut(out, 9, "$INSUNITS");
        DxfPutNumber(out, 70, 4);
        DxfPut(out, 0, "ENDSEC");
        // Tables: layers, line types, text styles.
        DxfPut(out, 0, "SECTION");
        DxfPut(out, 2, "TABLES");
        // The layers: those of the lines in the order of their first line,
        // then those of the pens without a line; each name once (pens of one
        // thread, such as the runs of a design that comes back to a colour,
        // share their layer). So a drawing read and written again lists its
        // layers as it did.
        std::vector<int16_t> layerPens;
        std::vector<std::string> layerNames;
        auto addLayer = [&](int16_t pen) {
            if (pen < 0 || pen > kPensMax) RaiseError(ErrSubscript, "stitch of a pen beyond the pens");
            const std::string name = DxfLayerName(pen);
            if (name == "0" || std::find(layerNames.begin(), layerNames.end(), name) != layerNames.end()) return;
            layerNames.push_back(name);
            layerPens.push_back(pen);
        };
        std::vector<bool> seen(static_cast<size_t>(kPensMax) + 1, false);
        for (int32_t i = 2; i <= EmbStitchCount; ++i) {
            const PointRecord& r = EmbStitches[static_cast<size_t>(i)];
            if (r.Flag != 0 || r.Pen < 0 || r.Pen > kPensMax || seen[static_cast<size_t>(r.Pen)]) continue;
            seen[static_cast<size_t>(r.Pen)] = true;
            addLayer(r.Pen);
        }
        for (int16_t k = 1; k <= ExportPenCount; ++k) addLayer(ExportPenOrder[static_cast<size_t>(k)]);
        DxfPut(out, 0, "TABLE");
        DxfPut(out, 2, "LAYER");
        DxfPutNumber(out, 70, static_cast<double>(layerNames.size()) + 1);
        DxfPut(out, 0, "LAYER");
        DxfPut(out, 2, "0");
        DxfPutNumber(out, 70, 0);
        DxfPutNumber(out, 62, 7);
        DxfPut(out, 6, "CONTINUOUS");
        for (size_t k = 0; k < layerNames.size(); ++k) {
            DxfPut(out, 0, "LAYER");
            DxfPut(out, 2, layerNames[k]);
            DxfPutNumber(out, 70, 0);
            DxfPutNumber(out, 62, DxfAciOfPen(layerPens[k]));
            DxfPut(out, 6, "CONTINUOUS");
        }
        DxfPut(out, 0, "ENDTAB");
        DxfPut(out, 0, "TABLE");
        DxfPut(out, 2, "LTYPE");
        DxfPutNumber(out, 70, 1);
        DxfPut(out, 0, "LTYPE");
        DxfPut(out, 2, "CONTINUOUS");
        DxfPutNumber(out, 70, 0);
        DxfPut(out, 3, "Solid Line");
        DxfPutNumber(out, 72, 65);
        DxfPutNumber(out, 73, 0);
        DxfPutNumber(out, 40, 0);
        DxfPut(out, 0, "ENDTAB");
        DxfPut(out, 0, "TABLE");
        DxfPut(out, 2, "STYLE");
        DxfPutNumber(out, 70, 1);
        DxfPut(out, 0, "STYLE");
        DxfPut(out, 2, "STANDARD");
        DxfPutNumber(out, 70, 0);
        DxfPutNumber(out, 40, 0);
        DxfPutNumber(out, 41, 0.8);
        DxfPut(out, 50, "0");
        DxfPut(out, 71, "0");
        DxfPutNumber(out, 42, 0.2);
        DxfPut(out, 3, "txt");
        DxfPut(out, 4, "");
        DxfPut(out, 0, "ENDTAB");
        DxfPut(out, 0, "ENDSEC");
        // Entities: one line per stitch, on the layer of the stitch's thread;
        // the lines of a layer together, the layers in the order of their
        // first lines (the reader takes a drawing's layers so, one pen
        // each), so that a drawing read and written again is the same file.
        DxfPut(out, 0, "SECTION");
        DxfPut(out, 2, "ENTITIES");
        std::vector<int32_t> groupOfPen(static_cast<size_t>(kPensMax) + 1, -1);
        std::vector<std::string> groups;
        std::vector<int32_t> groupLines;
        std::vector<int32_t> lineGroup(static_cast<size_t>(std::max(EmbStitchCount, 0)) + 1, -1);
        for (int32_t i = 2; i <= EmbStitchCount; ++i) {
            const PointRecord& b = EmbStitches[static_cast<size_t>(i)];
            if (b.Flag != 0) continue;
            if (b.Pen < 0 || b.Pen > kPensMax) RaiseError(ErrSubscript, "stitch of a pen beyond the pens");
            int32_t& g = groupOfPen[static_cast<size_t>(b.Pen)];
            if (g < 0) {
                const std::string name = DxfLayerName(b.Pen);
                const auto at = std::find(groups.begin(), groups.end(), name);
                g = static_cast<int32_t>(at - groups.begin());
                if (at == groups.end()) {
                    groups.push_back(name);
                    groupLines.push_back(0);
                }
            }
            lineGroup[static_cast<size_t>(i)] = g;
            ++groupLines[static_cast<size_t>(g)];
        }
        std::vector<int32_t> next(groups.size() + 1, 0);
        for (size_t g = 0; g < groups.size(); ++g) next[g + 1] = next[g] + groupLines[g];
        std::vector<int32_t> lines(static_cast<size_t>(next.back()));
        for (int32_t i = 2; i <= EmbStitchCount; ++i) {
            const int32_t g = lineGroup[static_cast<size_t>(i)];
            if (g >= 0) lines[static_cast<size_t>(next[static_cast<size_t>(g)]++)] = i;
        }
        for (const int32_t i : lines) {
            const PointRecord& a = EmbStitches[static_cast<size_t>(i - 1)];
            const PointRecord& b = EmbStitches[static_cast<size_t>(i)];
            DxfPut(out, 0, "LINE");
            DxfPut(out, 8, groups[static_cast<size_t>(lineGroup[static_cast<size_t>(i)])]);
            DxfPutNumber(out, 10, dx(a.X));
            DxfPutNumber(out, 20, dy(a.Y));
            DxfPutNumber(out, 11, dx(b.X));
            DxfPutNumber(out, 21, dy(b.Y));
        }
        // The credit text below the design.
        constexpr double th = 2.0;
        const double tx = CLng(dx(minX));
        const double ty = CLng(dy(maxY));
        DxfPut(out, 0, "TEXT");
        DxfPut(out, 8, "0");
        DxfPutNumber(out, 10, tx);
        DxfPutNumber(out, 20, ty - 1.5 * th);
        DxfPut(out, 30, "0");
        DxfPutNumber(out, 40, th);
        DxfPut(out, 1, LangText(0x6001, Quoted("Threadmoor editor", true)) + " v" + VersionText(14700, 1));
        DxfPut(out, 0, "ENDSEC");
        DxfPut(out, 0, "EOF");
        return true;
    });
}

} // namespace tme
