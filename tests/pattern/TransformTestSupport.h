#pragma once
// Shared pieces of the content-transform tests: a fixture with the English
// texts loaded, objects built stitch by stitch, the object in the JSON form
// of the independent model (tests/tools/transform_check.py) and the saved
// content bytes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "ObjectTestSupport.h"
#include "core/LangSupport.h"
#include "core/c_Config.h"
#include "core/c_Lang.h"
#include "core/b_ProgramState.h"
#include "pattern/b_HandlerWindows.h"
#include "pattern/c_Object.h"

namespace tmtest {

class TransformTest : public ObjectTest {
protected:
    void SetUp() override {
        ObjectTest::SetUp();
        tme::WindowTable.Reset();
        tme::FolderLanguages = std::string(TM_SOURCE_DIR) + "/resources/Languages";
        tme::FolderAppData = work_.path();
        tme::CfgLanguage = "English";
        tme::CfgLngCmpl = 0;
        tme::LangLoad();
    }
    void TearDown() override {
        tme::WindowTable.Reset();
        ObjectTest::TearDown();
    }

    // The bytes ClassContentSave writes for the object.
    std::string Content(tme::c_Object& o) {
        const std::string f = work_.path() + "/content.bin";
        o.ClassContentSave(f, 0, 0);
        return ReadFile(f);
    }

    LangStateGuard lang_;
};

// An empty object of w x h cells with pens 1..pens.
inline void Blank(tme::c_Object& o, int w, int h, int pens = 9) {
    o.Width = static_cast<int16_t>(w);
    o.Height = static_cast<int16_t>(h);
    o.PenCount = static_cast<int16_t>(pens);
    o.Pens.assign(static_cast<size_t>(pens) + 1, tme::PalEnt{});
    for (int i = 1; i <= pens; ++i) o.Pens[static_cast<size_t>(i)] = SamplePen(i);
    o.CellRecords.assign(1, tme::CellRecord{});
    o.CellGrid.Redim(w, h);
    o.BackStitches.assign(1, tme::BSRecord{});
    o.BackStitchCount = 0;
    o.PointRecords.assign(1, tme::PointRecord{});
    o.PointCount = 0;
    o.Beads.assign(1, tme::PointRecord{});
    o.BeadCount = 0;
    o.Repeat = {};
}

// The motif fields of an object that is no repeat, as ClassGetData keeps them.
inline void SyncMotif(tme::c_Object& o) {
    o.Repeat.MotifWidth = o.Width;
    o.Repeat.MotifHeight = o.Height;
    o.Repeat.MotifBackStitches = o.BackStitchCount;
    o.Repeat.MotifKnots = o.PointCount;
    o.Repeat.MotifBeads = o.BeadCount;
}

// Lays a stitch of kind (1 full .. 5 petite) at position 0..3 into cell (x, y).
inline void Lay(tme::c_Object& o, int x, int y, int kind, int pen, int position = 0) {
    const tme::CellRecord now = o.CellRecords[static_cast<size_t>(o.CellGrid(x, y))];
    tme::CellRecordFindAdd(x, y, o.CellGrid, o.CellRecords,
                           tme::CellStitchSet(static_cast<int16_t>(kind), static_cast<int16_t>(pen),
                                              static_cast<int16_t>(position), now));
}

inline void AddStitch(tme::c_Object& o, int x1, int y1, int x2, int y2, int pen, int style) {
    o.BackStitches.push_back(tme::BSRecord{static_cast<int16_t>(x1), static_cast<int16_t>(x2), static_cast<int16_t>(y1),
                                           static_cast<int16_t>(y2), static_cast<int16_t>(pen),
                                           static_cast<uint8_t>(style)});
    o.BackStitchCount = static_cast<int32_t>(o.BackStitches.size()) - 1;
}

inline void AddKnot(tme::c_Object& o, int x, int y, int pen) {
    o.PointRecords.push_back(tme::PointRecord{static_cast<int16_t>(x), static_cast<int16_t>(y), static_cast<int16_t>(pen), 0});
    o.PointCount = static_cast<int32_t>(o.PointRecords.size()) - 1;
}

inline void AddBead(tme::c_Object& o, int x, int y, int pen) {
    o.Beads.push_back(tme::PointRecord{static_cast<int16_t>(x), static_cast<int16_t>(y), static_cast<int16_t>(pen), 0});
    o.BeadCount = static_cast<int32_t>(o.Beads.size()) - 1;
}

// The object in the model's form: size, the non-empty cells (row by row,
// then column), stitches, knots and beads in list order. With numbering also
// the whole cell record list (from index 0) and the grid of record indexes,
// row by row: the numbering that decides the saved bytes.
inline QJsonObject ModelOf(const tme::c_Object& o, bool numbering = false) {
    QJsonArray cells;
    for (int y = 1; y <= o.Height; ++y) {
        for (int x = 1; x <= o.Width; ++x) {
            const tme::CellRecord& r = o.CellRecords.at(static_cast<size_t>(o.CellGrid(x, y)));
            if (r.PenTL == 0 && r.PenTR == 0 && r.PenBL == 0 && r.PenBR == 0 && r.Marks == 0) continue;
            cells.append(QJsonArray{x, y, r.PenTL, r.PenTR, r.PenBL, r.PenBR, r.Marks});
        }
    }
    QJsonArray stitches, knots, beads;
    for (int32_t k = 1; k <= o.BackStitchCount; ++k) {
        const tme::BSRecord& s = o.BackStitches.at(static_cast<size_t>(k));
        stitches.append(QJsonArray{s.X1, s.Y1, s.X2, s.Y2, s.Pen, s.Style});
    }
    for (int32_t k = 1; k <= o.PointCount; ++k) {
        const tme::PointRecord& p = o.PointRecords.at(static_cast<size_t>(k));
        knots.append(QJsonArray{p.X, p.Y, p.Pen});
    }
    for (int32_t k = 1; k <= o.BeadCount; ++k) {
        const tme::PointRecord& p = o.Beads.at(static_cast<size_t>(k));
        beads.append(QJsonArray{p.X, p.Y, p.Pen});
    }
    QJsonObject out{{"width", o.Width}, {"height", o.Height}, {"cells", cells},
                    {"stitches", stitches}, {"knots", knots}, {"beads", beads}};
    if (numbering) {
        QJsonArray records, grid;
        for (const tme::CellRecord& r : o.CellRecords) records.append(QJsonArray{r.PenTL, r.PenTR, r.PenBL, r.PenBR, r.Marks});
        for (int y = 1; y <= o.Height; ++y) {
            QJsonArray row;
            for (int x = 1; x <= o.Width; ++x) row.append(o.CellGrid(x, y));
            grid.append(row);
        }
        out["records"] = records;
        out["grid"] = grid;
    }
    return out;
}

// One case for the model: an operation, its arguments and the object before.
// The mirrors and turns ("flip", "rotate") get the record numbering too and
// answer with the numbering they give.
inline QJsonObject ModelCase(const std::string& op, const std::vector<int>& args, const tme::c_Object& before) {
    QJsonArray a;
    for (int v : args) a.append(v);
    const bool numbering = op == "flip" || op == "rotate";
    return QJsonObject{{"op", QString::fromStdString(op)}, {"args", a}, {"object", ModelOf(before, numbering)}};
}

// Runs the model on all cases at once; the resulting objects in case order.
inline QJsonArray RunModel(const QJsonArray& cases, const std::string& folder) {
    const std::string in = folder + "/model-in.json";
    const std::string out = folder + "/model-out.json";
    WriteFile(in, QJsonDocument(cases).toJson(QJsonDocument::Compact).toStdString());
    std::string log;
    EXPECT_TRUE(RunPython("transform_check.py", {"run", in, out}, &log)) << log;
    return QJsonDocument::fromJson(QByteArray::fromStdString(ReadFile(out))).array();
}

inline std::string Text(const QJsonObject& o) {
    return QJsonDocument(o).toJson(QJsonDocument::Compact).toStdString();
}

} // namespace tmtest
