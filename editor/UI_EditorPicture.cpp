// The picture tools of a pattern window: a pattern made from a picture stays
// tied to its source picture until "Done"; every change of a list or slider
// rebuilds the whole pattern from the kept picture with all settings.
#include "editor/UI_Editor.h"

#include <algorithm>
#include <cmath>

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QVBoxLayout>

#include "core/b_Controls.h"
#include "core/b_Dialogs.h"
#include "core/b_FormDressing.h"
#include "core/b_ProgramState.h"
#include "core/c_Config.h"
#include "core/c_Lang.h"
#include "editor/b_PatternWindow.h"
#include "pattern/b_HandlerObjects.h"
#include "pattern/b_HandlerWindows.h"
#include "pattern/b_PatternDefinition.h"
#include "pattern/c_Object.h"
#include "platform/Ansi.h"
#include "platform/Errors.h"
#include "platform/PictureBox.h"
#include "render/b_GridCommands.h"
#include "render/b_PictureToPattern.h"
#include "render/b_WorkPictures.h"

namespace tme {

namespace {

// The labels: index, text id, the control it stands above.
struct PicLabelRow {
    // Slot in PicLbl and the number in the object name "Lbl<n>", not the row's position in the
    // table.
    int Index;
    int16_t Text;
};
// The rows run in the same order as the controls array in PictureToolsConnect, which pairs them by
// position. The fifth row, index 10, therefore belongs to PicBal, and the slider handlers pass the
// same 10, 6 and 7 to find their labels again. Reordering one list means reordering the other.
constexpr PicLabelRow kPicLabels[] = {{0, TextId(0x400F)}, {1, TextId(0x4011)}, {2, TextId(0x4015)},
                                      {5, TextId(0x4020)}, {10, TextId(0x4039)}, {6, TextId(0x4028)},
                                      {7, TextId(0x4029)}, {8, TextId(0x402C)}, {4, TextId(0x401E)},
                                      {3, TextId(0x4019)}, {9, TextId(0x4059)}};

// Runs a handler of the picture tools; what goes wrong is told in the
// status line, never thrown into the event loop.
template <class F>
void PicGuard(F&& fn) {
    try {
        fn();
    } catch (const std::exception& e) {
        EditorNotice(LangText(TextId(0x2C41), e.what()));
    }
}

// Marks control changes as the program's own for the length of a scope, also when it is left by an
// exception. The destructor clears the flag instead of restoring its earlier value, so scopes must
// not nest: the inner one would end the protection of the outer.
struct PicUpdating {
    PicUpdating() { ControlsUpdating = true; }
    ~PicUpdating() { ControlsUpdating = false; }
};

} // namespace

std::string PictureToolValueLabel(int16_t textId, int16_t value) {
    // A value of 15 gives "<text>: +15%" and -5 gives "<text>: -5%", the minus coming from
    // to_string; 0 shows the text alone.
    std::string s = LangText(textId);
    if (value == 0) return s;
    return s + ": " + (value > 0 ? "+" : "") + std::to_string(value) + "%";
}

void UI_Editor::PictureToolsConnect() {
    // The labels go above their controls, the colour-matching options under
    // the colour count.
    auto* column = qobject_cast<QVBoxLayout*>(Settings->layout());
    // Labels and connections are all made below this point, so without a vertical layout the
    // picture tools stay unconnected.
    if (!column) return;
    const auto place = [&](QWidget* control, int label, int16_t text) {
        auto* l = new QLabel(AnsiToQString(LangText(text)), Settings);
        l->setObjectName(QStringLiteral("Lbl%1").arg(label));
        SetTagId(l, text);
        PicLbl[size_t(label)] = l;
        // The position is looked up for each label because every earlier insertion has shifted the
        // controls below it.
        column->insertWidget(column->indexOf(control), l);
    };
    QWidget* controls[] = {PicSz, PicRot, PicMir, PicClr, PicBal, PicCon, PicBri, PicAlg, PicRed, PicSpk, PicShp};
    for (size_t k = 0; k < std::size(kPicLabels); ++k) place(controls[k], kPicLabels[k].Index, kPicLabels[k].Text);
    // The three buttons share this parent, which is what makes Qt treat them as one exclusive
    // group.
    auto* row = new QWidget(Settings);
    auto* rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    const char* names[3] = {"A", "B", "C"};
    for (int i = 0; i < 3; ++i) {
        PicQnt[size_t(i)] = new QRadioButton(QString::fromLatin1(names[i]), row);
        PicQnt[size_t(i)]->setObjectName(QStringLiteral("PicQnt%1").arg(i));
        rowLayout->addWidget(PicQnt[size_t(i)]);
        QObject::connect(PicQnt[size_t(i)], &QRadioButton::clicked, this,
                         [this] { PicGuard([this] { PicListClick(); }); });
    }
    column->insertWidget(column->indexOf(PicRed) + 1, row);
    // activated comes only from a choice of the user, so setting an index in code starts no
    // rebuild. The sliders below use valueChanged, which setValue also fires, and so depend on the
    // ControlsUpdating check in their handlers.
    for (QComboBox* l : {PicSz, PicRot, PicMir, PicClr, PicSpk, PicShp})
        QObject::connect(l, &QComboBox::activated, this,
                         [this] { PicGuard([this] { PicListClick(); }); });
    QObject::connect(PicRed, &QComboBox::activated, this,
                     [this] { PicGuard([this] { PicRedClick(); }); });
    QObject::connect(PicBal, &QScrollBar::valueChanged, this, [this] {
        PicGuard([this] { PicSliderChange(PicBal, 10, TextId(0x4039)); });
    });
    QObject::connect(PicCon, &QScrollBar::valueChanged, this, [this] {
        PicGuard([this] { PicSliderChange(PicCon, 6, TextId(0x4028)); });
    });
    QObject::connect(PicBri, &QScrollBar::valueChanged, this, [this] {
        PicGuard([this] { PicSliderChange(PicBri, 7, TextId(0x4029)); });
    });
    QObject::connect(PicAlg, &QScrollBar::valueChanged, this,
                     [this] { PicGuard([this] { PicAlgChange(); }); });
    if (auto* done = qobject_cast<QPushButton*>(PicOK))
        QObject::connect(done, &QPushButton::clicked, this,
                         [this] { PicGuard([this] { PicOKClick(); }); });
}

// Entry k - 1 of a list takes the text at the list's base id plus k, so the first PicRot entry
// gets 0x4011 + 1. PicShp differs: its entry 0 has a text of its own and entries 1 to 4 follow
// another base. Lists with fewer entries are filled as far as they go, and the selection is left
// as it is.
void UI_Editor::PictureToolCaptions() {
    const auto set = [](QComboBox* list, int item, int16_t id) {
        if (list && item < list->count()) list->setItemText(item, AnsiToQString(" " + LangText(id)));
    };
    for (int k = 1; k <= 3; ++k) set(PicRot, k - 1, int16_t(TextId(0x4011) + k));
    for (int k = 1; k <= 3; ++k) set(PicMir, k - 1, int16_t(TextId(0x4015) + k));
    for (int k = 1; k <= 7; ++k) set(PicClr, k - 1, int16_t(TextId(0x4020) + k));
    for (int k = 1; k <= 4; ++k) set(PicSpk, k - 1, int16_t(TextId(0x4019) + k));
    set(PicShp, 0, TextId(0x4016));
    for (int k = 1; k <= 4; ++k) set(PicShp, k, int16_t(TextId(0x4059) + k));
}

void UI_Editor::PictureToolsApply() {
    if (ControlsUpdating || !WinObject) return;
    IgnoreErrors([&] { PicOK->setFocus(); });
    // The size is the entry's data, not its index; an entry without data reads as 0 and is raised
    // to 1.
    const int16_t limit = int16_t(std::clamp(PicSz->currentData().toInt(), 1, 999));
    // 0 means no colour count has been set yet. Row 0 of PicRed stands for two colours, hence the
    // + 2 here and the - 2 at the end.
    if (PicColours == 0) PicColours = int16_t(std::max(0, PicRed->currentIndex()) + 2);
    int16_t method = 0;
    for (int16_t i = 0; i < 3; ++i)
        if (PicQnt[size_t(i)] && PicQnt[size_t(i)]->isChecked()) {
            method = i;
            break;
        }
    // Before the first change of the colour grid its levels are the slider's.
    const int16_t levels = PicLevels != 0 ? PicLevels : int16_t(PicAlg->value());
    const int16_t spk = int16_t(std::max(0, PicSpk->currentIndex()));
    // The empty path makes the conversion use the two kept pictures in Src, so settings are
    // applied to the source each time and do not pile up on an earlier result.
    const bool ok = PictureToPattern("", levels, *Src[0], *Src[1], limit, int16_t(std::max(0, PicRot->currentIndex())),
                                     int16_t(std::max(0, PicMir->currentIndex())),
                                     int16_t(std::max(0, PicClr->currentIndex())), int16_t(PicCon->value()),
                                     int16_t(PicBri->value()), int16_t(std::max(0, PicShp->currentIndex())), 0,
                                     PicColours, method, spk, int16_t(PicBal->value()));
    if (!ok) {
        // The window keeps the pattern it showed.
        WinObject->ClassSetData(0, 0);
        EditorNotice(PictureToPatternFailure.empty() ? LangText(TextId(0x2C42))
                                                     : LangText(TextId(0x2C43), PictureToPatternFailure));
        return;
    }
    PatZoom = WinObject->Zoom;
    WinObject->ClassGetData();
    // A rebuild can change the pattern's size, so the window's entry in the object table has to
    // follow it.
    if (const int16_t doc = WindowTable[WinSlot].ObjIndex; doc > 0) {
        ObjectTable[doc].SizeW = PatWidth;
        ObjectTable[doc].SizeH = PatHeight;
    }
    if (spk != 0) WinObject->ColorRemove(-1, 0, 0);
    WinObject->ColorReduce(PicColours);
    DrawGrid(*WinObject, Prv, Prs, Sldh, Sldv, Dsp, Unl, 1);
    if (EditorHost.StripsDraw) EditorHost.StripsDraw();
    PicUpdating updating;
    // The list shows the count really reached, while PicColours keeps the wish: asked for 20 with
    // 12 pens left, row 10 is selected and the next rebuild still aims at 20.
    PicRed->setCurrentIndex(std::max(0, WinObject->PenCount - 2));
}

void UI_Editor::PicListClick() {
    if (ControlsUpdating) return;
    ActivateIfNotCurrent();
    PictureToolsApply();
}

// Serves the three percentage sliders. The label is written after the rounding so that it names
// the value the rebuild will use.
void UI_Editor::PicSliderChange(QScrollBar* slider, int label, int16_t textId) {
    if (ControlsUpdating) return;
    ActivateIfNotCurrent();
    if (slider != PicBal) {
        PicUpdating updating;
        const int v = slider->value();
        // Rounds down to a step of 5: 13 becomes 10 and -3 becomes -5, where integer division
        // would turn -3 into 0. The guard stops the setValue from entering this handler again.
        slider->setValue(int(std::floor(double(v) / 5.0)) * 5);
    }
    if (QLabel* l = PicLbl[size_t(label)]) l->setText(AnsiToQString(PictureToolValueLabel(textId, int16_t(slider->value()))));
    PictureToolsApply();
}

void UI_Editor::PicAlgChange() {
    if (ControlsUpdating) return;
    ActivateIfNotCurrent();
    {
        PicUpdating updating;
        PicLevels = int16_t(PicAlg->value());
        RgbPaletteBuilt = 0;
        // The picture is read again from its file at the new levels; a file
        // that is gone keeps the pictures the window holds.
        const std::string path = WindowTable[WinSlot].FileName;
        PictureBox& t0 = WorkPicture(WorkPictureKind::AnyObjDsp, 0);
        PictureBox& t1 = WorkPicture(WorkPictureKind::AnyObjDsp, 1);
        // The file is read into shared work pictures first, so a failed read leaves Src untouched.
        // Rotation, mirroring and the other settings are neutral here; PictureToolsApply adds them
        // afterwards.
        bool reloaded = PictureToPattern(path, PicLevels, t0, t1, 250, 0, 0, 0, 0, 0, 0, -2, 0, 0, 0, 0);
        if (reloaded) {
            WinObject->ClassGetData();
            for (int i = 0; i < 2; ++i) {
                PictureBox& from = WorkPicture(WorkPictureKind::AnyObjDsp, i);
                Src[size_t(i)]->SetPixelSize(from.PixelWidth(), from.PixelHeight());
                Src[size_t(i)]->SetPicture(from.HasPicture() ? from.Picture() : from.Image());
                PictureClear(from);
            }
        } else {
            // Converted from the kept picture instead.
            reloaded = PictureToPattern("", PicLevels, *Src[0], *Src[1], 250, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
            if (reloaded) WinObject->ClassGetData();
        }
        PicRed->clear();
        // Offers 2 up to the pens found and selects the last: 8 pens give seven rows, row 6
        // selected and PicColours 8.
        for (int16_t n = 2; n <= PenCount; ++n) PicRed->addItem(QStringLiteral(" %1").arg(n));
        PicRed->setCurrentIndex(PicRed->count() - 1);
        PicColours = PenCount;
    }
    // Must stay outside the block above, since PictureToolsApply returns at once while
    // ControlsUpdating is set.
    PictureToolsApply();
    WinObject->ClassUndoReset();
}

void UI_Editor::PicRedClick() {
    if (!ControlsUpdating) PicColours = int16_t(std::max(0, PicRed->currentIndex()) + 2);
    ActivateIfNotCurrent();
    PictureToolsApply();
}

void UI_Editor::PicOKClick() {
    ActivateIfNotCurrent();
    if (AskMe(11, 0) != kAnswerConfirm) return;
    WindowSlot& w = WindowTable[WinSlot];
    w.FromPicture = 0;
    // Only the bare name is kept: "/a.b/photo.1.png" becomes "photo.1". The folder goes first, so
    // a dot in a folder name is not taken for the extension.
    std::string name = w.FileName;
    const size_t slash = name.find_last_of('/');
    if (slash != std::string::npos) name.erase(0, slash + 1);
    const size_t dot = name.find_last_of('.');
    if (dot != std::string::npos) name.erase(dot);
    std::string folder = CfgFolderIN;
    if (!folder.empty() && folder.back() != '/') folder += '/';
    w.FileName = folder + name + ".kxpat";
    WinObject->ClassIsSrc(-1);
    Settings->hide();
    DrawGrid(*WinObject, Prv, Prs, Sldh, Sldv, Dsp, Unl, 1);
    WinObject->ClassUndoReset();
    TellMe(31);
    WindowFlagsSet(WinSlot, 0x1000, false);
}

} // namespace tme
