/*
 * Restyles one picture by ten sliders, whose positions are what the processing reads. Choosing a
 * style copies its row of StyleTable into the sliders, moving a slider writes back into a row, and
 * both paths end in CharmStyleApply(1), which renews the preview, the labels and the enabled state
 * of the controls. Row 1 is the working copy, rows 15 to 18 are the user's slots, and bit n of
 * CharmStyleSlots tells that slot 15 + n is filled. ControlEventsOff must be set while code moves
 * the sliders, or the moves count as the user's. Closing computes the full-size result and saves
 * it.
 */
#include "dialogs/UI_MyCharmSt.h"

#include <algorithm>

#include <QApplication>
#include <QCursor>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTimer>

#include "core/b_Controls.h"
#include "core/b_Dialogs.h"
#include "core/b_ProgramState.h"
#include "core/c_Config.h"
#include "core/c_Lang.h"
#include "core/c_Paths.h"
#include "dialogs/b_CharmBuild.h"
#include "core/b_Skins.h"
#include "platform/Ansi.h"
#include "platform/Errors.h"
#include "platform/PictureBox.h"
#include "render/FreeImageWrap.h"

namespace tme {

namespace {

constexpr int kPreviewSt = 300;   // pixels (4500 twips)
// Lower limits by slider index. The maximum and page step tables and the columns of a style row
// use the same order, so they must change together; a scroll bar clamps a row value that lies
// outside its range.
constexpr int16_t kMinSt[10] = {-70, -70, 1, -25, -25, -25, -100, 1, -10, 1};
constexpr int16_t kMaxSt[10] = {70, 70, 699, 25, 25, 25, 100, 9, 10, 9};
constexpr int16_t kLargeSt[10] = {5, 5, 5, 5, 5, 5, 10, 1, 1, 1};
constexpr int16_t kNoLabel = -1;
// Slider 7 has no label, and the text of slider 8 is built around its value in CharmStyleApply, so
// neither of the last two entries is looked up.
constexpr int16_t kLabelIdSt[9] = {0x4029, 0x4028, 0x4036, 0x1426, 0x1427, 0x1428, 0x4037, kNoLabel, kNoLabel};
constexpr int16_t kLabelKindSt[9] = {1, 1, 2, 1, 1, 1, 1, 0, 3};

} // namespace

// The order matters: controls first, then the style rows and the picture, then the layout by text
// width, and only then CharmStyleApply, which reads all of these.
UI_MyCharmSt::UI_MyCharmSt() : ModalForm(true) {
    setWindowFlags(FixedDialogFlags());
    SetBackColor(this, kDesignBack);
    Prv[1] = new PictureBox(this);
    Prv[1]->setObjectName(QStringLiteral("Prv1"));
    Prv[1]->Move(210, 210, 4500, 4500);
    for (size_t i = 0; i < 2; ++i) {
        Shl[i] = new ShapeFrame(Prv[1]);
        Shl[i]->SetBorderColor(Color(i == 0 ? 0x0000FF : 0xFFFFFF));
        Shl[i]->SetBorderWidth(i == 0 ? 3 : 1);
        Shl[i]->SetOval(true);
        if (i == 1) {
            Shl[i]->SetBorderStyle(ShapeFrame::kDot);
            Shl[i]->SetXorPen(true);
        }
        Shl[i]->setVisible(false);
    }
    float y = 5160;
    for (int r = 0; r < 10; ++r) {
        auto* s = new QScrollBar(Qt::Horizontal, this);
        s->setObjectName(QStringLiteral("Sld%1").arg(r));
        s->setRange(kMinSt[r], kMaxSt[r]);
        s->setSingleStep(1);
        s->setPageStep(kLargeSt[r]);
        // Set before the signal is connected; a change would otherwise run SldChange while
        // StyleTable is still empty and later controls do not exist.
        s->setValue(CharmStylePreset(0)[static_cast<size_t>(r)]);
        const int col = r < 7 ? 0 : 1;
        const int row = r < 7 ? r : r - 7;
        // Sliders 0 to 6 fill the left column, 7 to 9 the right one. Slider 8 is column 1, row 1:
        // left 210 + 3800 + 1600 = 5610, top 5160 + 390 = 5550.
        MoveTw(s, 210 + col * 3800 + (col == 0 ? 2100 : 1600), y + row * 390, col == 0 ? 1650 : 1800, 255);
        connect(s, &QScrollBar::valueChanged, this, [this, r] { SldChange(static_cast<int16_t>(r)); });
        Sld[static_cast<size_t>(r)] = s;
        // Lbl has nine places, so a label for slider 9 would lie past its end; place 7 stays null
        // and is tested before use.
        if (r == 7 || r == 9) continue;
        auto* l = new QLabel(this);
        l->setObjectName(QStringLiteral("Lbl%1").arg(r));
        SetForeColor(l, kDesignText);
        MoveTw(l, 210 + col * 3800 + 300, y + row * 390, col == 0 ? 1770 : 1270, 255);
        Lbl[static_cast<size_t>(r)] = l;
    }
    // The icons stand left of the labels, one beside each slider's row.
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    MoveTw(Image1, 210, y - 75, 270 * 15, 182 * 15);
    Image1->setAttribute(Qt::WA_TransparentForMouseEvents);
    for (int i = 0; i < kCharmStyleCount; ++i) {
        auto* f = new QRadioButton(this);
        f->setObjectName(QStringLiteral("Flt%1").arg(i));
        const int16_t id = CharmStyleTextId(static_cast<int16_t>(i));
        if (id != 0) f->setText(AnsiToQString(LangText(id)));
        else f->setText(QString::number(i - 14));
        if (i < 15) MoveTw(f, 4950, 210 + i * 285, 2300, 270);
        else MoveTw(f, 4950 + (i - 15) * 600, 210 + 15 * 285 + 285, 560, 270);
        // The clicked signal is not emitted by setChecked, so code can move the mark without
        // running FltClick a second time.
        connect(f, &QRadioButton::clicked, this, [this, i] { FltClick(static_cast<int16_t>(i)); });
        Flt[static_cast<size_t>(i)] = f;
    }
    Flt[0]->setChecked(true);
    // There is no working copy until SldChange makes one from a preset.
    Flt[1]->setEnabled(false);
    for (int i = 15; i <= 18; ++i) Flt[static_cast<size_t>(i)]->setEnabled(false);
    for (int i = 0; i < 6; ++i) {
        auto* b = new QPushButton(this);
        b->setObjectName(QStringLiteral("Btn%1").arg(i));
        Btn[static_cast<size_t>(i)] = b;
    }
    Btn[0]->setText(AnsiToQString(LangText(0x55A0)));
    Btn[0]->setEnabled(false);
    Btn[1]->setText(QStringLiteral("All right"));
    SetTagId(Btn[1], TextId(0x3801));
    // Each store button shares its left edge with the option of the slot it fills: k = 2 stands at
    // 6150, above option 17.
    for (int k = 0; k < 4; ++k) {
        QPushButton* b = Btn[static_cast<size_t>(2 + k)];
        b->setText(QStringLiteral("\u2193"));
        b->setToolTip(AnsiToQString(LangText(0x55A1)));
        b->setEnabled(false);
        MoveTw(b, 4950 + k * 600, 210 + 15 * 285, 450, 270);
        connect(b, &QPushButton::clicked, this, [this, k] { StoreClick(static_cast<int16_t>(k)); });
    }
    connect(Btn[0], &QPushButton::clicked, this, [this] { ResetClick(); });
    connect(Btn[1], &QPushButton::clicked, this, [this] { CloseWith(kAccept); });
    Tim = new QTimer(this);
    Tim->setInterval(125);
    connect(Tim, &QTimer::timeout, this, [this] { TimTick(QApplication::widgetAt(QCursor::pos())); });

    // Load.
    setWindowTitle(AnsiToQString(LangText(0x5590)));
    FormSkinApply(this);
    IgnoreErrors([&] { PictureLoad(Image1, SkinFolder() + "pic-set.png"); });
    Image1->lower();
    for (int c = 0; c < kCharmStyleCount; ++c) StyleTable[static_cast<size_t>(c)] = CharmStylePreset(static_cast<int16_t>(c));
    // Only filled slots replace their preset rows: CharmStyleSlots 5, binary 101, loads rows 15
    // and 17.
    for (size_t n = 0; n < 4; ++n)
        if (CharmStyleSlots & (1 << n)) StyleTable[15 + n] = CharmStyleValues[n];
    CurStyle = 0;
    // A picture that fails to load leaves Source null. The dialog still opens, and WriteResults
    // then reports no change.
    Source = PictureLoadChecked(DialogTexts[0], 100'000'000).convertToFormat(QImage::Format_RGB32);
    if (Source.isNull() && !DialogTexts[0].empty()) TellMe(-100, PictureRefusalText(DialogTexts[0]));
    // Each style option is as wide as its caption plus the option mark; the
    // form is as wide as the widest option column needs.
    int32_t widest = 0;
    for (QRadioButton* f : Flt) {
        const int32_t text = TextWidthTw(f->font(), f->text());
        widest = std::max(widest, text);
        MoveTw(f, LeftTw(f), TopTw(f), text + 360, HeightTw(f));
    }
    // With a widest caption of 2400 and a last slot caption of 100, the options at 4950 and 6750
    // give max(7350, 6850) + 510 = 7860.
    const float cw = static_cast<float>(std::max(LeftTw(Flt[0]) + widest,
                                                 LeftTw(Flt[18]) + TextWidthTw(Flt[18]->font(), Flt[18]->text())) +
                                        510);
    const float ch = 8550;
    setFixedSize(PixelsX(cw), PixelsY(ch));
    // The second column of sliders ends where the form does.
    for (int r = 7; r < 10; ++r) {
        QScrollBar* s = Sld[static_cast<size_t>(r)];
        // For a form 7860 wide and a slider at 5610 the width becomes 7860 - 210 - 5610 = 2040.
        MoveTw(s, LeftTw(s), TopTw(s), std::max(900.0f, cw - 210 - static_cast<float>(LeftTw(s))), HeightTw(s));
    }
    CharmStyleApply(1);
    MoveTw(Btn[0], cw / 2 - 1350, ch - 450, 1200, 300);
    MoveTw(Btn[1], cw / 2 + 150, ch - 450, 1200, 300);
    IgnoreErrors([&] { FormBorderDraw(this); });
    IgnoreErrors([&] { PlaceOverMainForm(); });
    Tim->start();
}

CharmStyleRow UI_MyCharmSt::Values() const {
    CharmStyleRow v{};
    for (size_t r = 0; r < 10; ++r) v[r] = static_cast<int16_t>(Sld[r]->value());
    return v;
}

void UI_MyCharmSt::FltClick(int16_t i) {
    if (ControlEventsOff) return;
    CurStyle = i;
    // A changed slider calls SldChange at once. Without the flag the first change would copy the
    // chosen preset into row 1 and switch to it.
    ControlEventsOff = true;
    Flt[static_cast<size_t>(i)]->setChecked(true);
    for (size_t r = 0; r < 10; ++r) Sld[r]->setValue(StyleTable[static_cast<size_t>(i)][r]);
    ControlEventsOff = false;
    CharmStyleApply(1);
}

void UI_MyCharmSt::SldChange(int16_t r) {
    if (ControlEventsOff) return;
    // Presets stay untouched: moving slider 0 to 12 on style 4 copies row 4 into row 1, switches
    // to style 1 and changes only the copy. A slot from 15 up is edited in place instead.
    if (CurStyle != 1 && CurStyle < 15) {
        StyleTable[1] = StyleTable[static_cast<size_t>(CurStyle)];
        CurStyle = 1;
        ControlEventsOff = true;
        Flt[1]->setEnabled(true);
        Flt[1]->setChecked(true);
        ControlEventsOff = false;
    }
    const int16_t v = static_cast<int16_t>(Sld[static_cast<size_t>(r)]->value());
    StyleTable[1][static_cast<size_t>(r)] = v;
    if (CurStyle >= 15) {
        StyleTable[static_cast<size_t>(CurStyle)][static_cast<size_t>(r)] = v;
        // An edited slot counts as filled: style 17 sets bit 2.
        CharmStyleSlots = static_cast<int16_t>(CharmStyleSlots | (1 << (CurStyle - 15)));
    }
    CharmStyleApply(1);
}

// Empties the working copy or a slot and returns to style 0. CharmStyleApply enables the button
// only for style 1 or a filled slot, which keeps a click from overwriting a preset.
void UI_MyCharmSt::ResetClick() {
    ControlEventsOff = true;
    const CharmStyleRow neutral = CharmStyleNeutralRow();
    StyleTable[static_cast<size_t>(CurStyle)] = neutral;
    for (size_t r = 0; r < 10; ++r) Sld[r]->setValue(neutral[r]);
    if (CurStyle >= 15) CharmStyleSlots = static_cast<int16_t>(CharmStyleSlots & ~(1 << (CurStyle - 15)));
    // Must be cleared before FltClick, which returns at once while the flag is set.
    ControlEventsOff = false;
    if (CurStyle == 1) Flt[1]->setEnabled(false);
    FltClick(0);
}

// Copies the working row into slot 15 + k, replacing what was there, and selects that slot. The
// bit is set before FltClick so that CharmStyleApply finds the slot filled and enables its option.
void UI_MyCharmSt::StoreClick(int16_t k) {
    ControlEventsOff = true;
    StyleTable[static_cast<size_t>(15 + k)] = StyleTable[1];
    for (size_t r = 0; r < 10; ++r) Sld[r]->setValue(StyleTable[1][r]);
    ControlEventsOff = false;
    CharmStyleSlots = static_cast<int16_t>(CharmStyleSlots | (1 << k));
    FltClick(static_cast<int16_t>(15 + k));
}

void UI_MyCharmSt::TimTick(QWidget* under) {
    // The pointer may be over no widget of the program, in which case under is null and the
    // markers are hidden.
    const bool spot = under && (under == Sld[7] || under == Sld[8] || under == Sld[9]);
    if (!spot) {
        for (ShapeFrame* s : Shl) s->setVisible(false);
        return;
    }
    for (ShapeFrame* s : Shl) s->setVisible(Sld[8]->value() != 0);
    IgnoreErrors([&] { CursorFrameMove(*Shl[0], *Shl[1], 2, 0, 0, 0, 0); });
}

void UI_MyCharmSt::CharmStyleApply(int16_t mode) {
    const CharmStyleRow v = Values();
    // The markers stay hidden until the next tick of Tim, which shows them again if the pointer is
    // still over a spot slider.
    for (ShapeFrame* s : Shl) s->setVisible(false);
    if (mode == 0) {
        FullPicture = CharmStyleProcess(Source, v, false, 0, 0);
        return;
    }
    const QImage preview =
        CharmStyleProcess(Source, v, true, kPreviewSt, palette().window().color().rgb(), &SpotRect);
    if (!preview.isNull()) {
        // The box takes the size of the returned picture; a null result leaves the former preview
        // standing.
        Prv[1]->SetPixelSize(preview.width(), preview.height());
        Prv[1]->resize(preview.width(), preview.height());
        Prv[1]->SetPicture(preview);
    }
    if (!SpotRect.isNull())
        for (ShapeFrame* s : Shl) s->setGeometry(SpotRect.toRect());
    // Style 16 with CharmStyleSlots 2 can be reset, since bit 1 is set; with CharmStyleSlots 1 it
    // cannot.
    Btn[0]->setEnabled(CurStyle == 1 || (CurStyle >= 15 && (CharmStyleSlots & (1 << (CurStyle - 15)))));
    for (int k = 2; k <= 5; ++k) Btn[static_cast<size_t>(k)]->setEnabled(CurStyle == 1);
    for (int n = 0; n < 4; ++n) Flt[static_cast<size_t>(15 + n)]->setEnabled((CharmStyleSlots & (1 << n)) != 0);
    Sld[7]->setEnabled(v[8] != 0);
    Sld[9]->setEnabled(v[8] != 0);
    // The setting is shared by the program, so it is kept here and put back after the loop. It is
    // 0 from label 3 onwards while the texts are made.
    const int16_t keys = CfgShwHKeys;
    for (size_t i = 0; i < 9; ++i) {
        if (!Lbl[i]) continue;
        if (i == 3) CfgShwHKeys = 0;
        const std::string value = StyleValueText(v[i], kLabelKindSt[i]);
        Lbl[i]->setText(AnsiToQString(i == 8 ? LangText(TextId(0x2C83), value) : LangText(kLabelIdSt[i]) + ": " + value));
    }
    CfgShwHKeys = keys;
    update();
}

// Ignores the choice, because closing by any route accepts. The slots are stored first, so they
// survive even when the picture is unchanged or cannot be saved.
void UI_MyCharmSt::WriteResults(int) {
    Tim->stop();
    for (size_t n = 0; n < 4; ++n) CharmStyleValues[n] = StyleTable[15 + n];
    DialogKind = 0;
    if (CharmStyleNeutral(Values()) || Source.isNull()) return;
    CharmStyleApply(0);
    // Counter 7 gives TmpCha7.bmp. The counter moves on only after a successful save, so a failed
    // name is tried again next time.
    const std::string path = AddBackslash(FolderTemp) + "TmpCha" + std::to_string(CharmPictureCounter) + ".bmp";
    try {
        PictureSaveAny(FullPicture, path);
    } catch (const RuntimeError& e) {
        TellMe(-100, e.what());
        // DialogKind is still 0 and DialogTexts[0] still names the picture that came in.
        return;
    }
    DialogTexts[0] = path;
    ++CharmPictureCounter;
    DialogKind = 1;
}

void UI_MyCharmSt::FormActivate() {
    IgnoreErrors([&] { CursorToControl(Btn[1]); });
}

void CharmStyleDialogShow() {
    // Cleared before the form is built, so that a constructor that throws also leaves no change
    // reported.
    DialogKind = 0;
    UI_MyCharmSt form;
    form.Run();
}

} // namespace tme
