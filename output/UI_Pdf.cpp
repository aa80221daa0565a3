// The dialog "Create PDF sheet" (see UI_Pdf.h).
#include "output/UI_Pdf.h"

#include <algorithm>

#include <QButtonGroup>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRadioButton>
#include <QRegion>
#include <QTimer>

#include "core/b_Controls.h"
#include "core/b_Dialogs.h"
#include "core/c_Lang.h"
#include "core/c_Paths.h"
#include "output/b_MissingSymbols.h"
#include "output/rw_PDF.h"
#include "pattern/b_HandlerObjects.h"
#include "pattern/b_HandlerWindows.h"
#include "pattern/c_Object.h"
#include "pattern/b_SaveExport.h"
#include "core/b_ProgramState.h"
#include "core/b_Skins.h"
#include "platform/Errors.h"

namespace tme {

namespace {

// Twips to pixels of the screen: the dialog grows with the screen's scale
// as its fonts do.
QRect PdfDlgPx(int l, int t, int w, int h) { return QRect(PixelsX(l), PixelsY(t), PixelsX(w), PixelsY(h)); }

// Each byte of the language text becomes one character, read as Latin-1.
QString PdfDlgText(int16_t id, const std::string& a1 = {}) {
    return QString::fromLatin1(LangText(id, a1).c_str());
}

// Red sits in the lowest byte of the colour and blue in the third, the reverse of CSS order:
// 0x80C0FF becomes "#ffc080".
QString PdfDlgCss(int32_t colour) {
    return QString("#%1%2%3")
        .arg(colour & 0xFF, 2, 16, QChar('0'))
        .arg((colour >> 8) & 0xFF, 2, 16, QChar('0'))
        .arg((colour >> 16) & 0xFF, 2, 16, QChar('0'));
}

} // namespace

// Stored numbers outside the dialog's range are pulled to the nearest valid one, since they later
// index the paper buttons and place the ring: a stored style of 12 becomes 8.
PdfDialogChoices PdfDialogChoices::FromStored(bool plainPattern) {
    PdfDialogChoices c;
    c.Paper = std::clamp<int16_t>(PdfPaperIndex, 0, 3);
    c.Style = std::clamp<int16_t>(PdfStyle, 0, 8);
    c.Coloured = (PdfOptions & kPdfOptColoured) != 0;
    c.AllCharms = (PdfOptions & kPdfOptAllCharms) != 0;
    c.OpenDocument = (PdfOptions & kPdfOptOpen) != 0;
    c.PlainPattern = plainPattern;
    return c;
}

// The reverse of the bit tests in FromStored. The word is built from these three choices alone, so
// any other bit held in PdfOptions is dropped on Store.
int16_t PdfDialogChoices::OptionBits() const {
    return int16_t((Coloured ? kPdfOptColoured : 0) | (OpenDocument ? kPdfOptOpen : 0) |
                   (AllCharms ? kPdfOptAllCharms : 0));
}

void PdfDialogChoices::Store() const {
    PdfStyle = Style;
    PdfPaperIndex = Paper;
    PdfOptions = OptionBits();
}

// Measured in twips, to be converted by the caller. The step of 405 less the height of 345 leaves
// a gap of 60; the last swatch (i = 8) runs from 3390 to 3735, above the chart options at 3900.
QRect PdfDialogChoices::SwatchRect(int16_t i) { return QRect(3300, 150 + 405 * i, 1800, 345); }

// The ring stands 30 twips outside the swatch on each side. For style 0 that gives left 3270, top
// 120, width 1860 and height 405, which still clears the next swatch at 555.
QRect PdfDialogChoices::RingRect() const {
    const QRect s = SwatchRect(Style);
    return QRect(s.left() - 30, s.top() - 30, s.width() + 60, s.height() + 60);
}

UI_Pdf::UI_Pdf(bool plainPattern) : ModalForm(true) {
    setWindowFlags(FixedDialogFlags());
    setFixedSize(PixelsX(5265), PixelsY(5970));
    setWindowTitle(PdfDlgText(0x1D00));
    // Must precede the widgets, which take their checked and enabled states from Choices.
    Choices = PdfDialogChoices::FromStored(plainPattern);

    auto* frame = new QLabel(this);
    frame->setGeometry(PdfDlgPx(150, 150, 3000, 4230));
    frame->setStyleSheet("background: white");
    // The strip is a child of the frame, so the frame clips it and shows only the part that
    // ChooseStyle slides into view.
    Prv = new QLabel(frame);
    Prv->setGeometry(PdfDlgPx(0, 15, 14940, 4230));
    PictureLoad(Prv, AddBackslash(FolderGUI) + "MyPdf.png");
    // The strip's box takes the size of its picture, whose pixels are those
    // of a screen of 15 twips to the pixel (3000 twips a style).
    if (!Prv->pixmap().isNull()) {
        // The size is taken without the picture's own pixel ratio, then counted as 15 twips a
        // pixel: 200 picture pixels make one style of 3000 twips.
        const QSize size = Prv->pixmap().deviceIndependentSize().toSize();
        Prv->setScaledContents(true);
        Prv->resize(PixelsX(size.width() * 15.0), PixelsY(size.height() * 15.0));
    }
    Csr[0] = new ShapeFrame(this);
    Csr[0]->SetBorderColor(Color(0x0000FF));
    Csr[0]->SetBorderWidth(3);
    Csr[0]->SetBorderStyle(ShapeFrame::kSolid);
    Csr[1] = new ShapeFrame(this);
    Csr[1]->SetBorderColor(Color(0xFFFFFF));
    Csr[1]->SetBorderStyle(ShapeFrame::kDot);
    Csr[1]->SetXorPen(true);
    for (int16_t i = 0; i < 9; ++i) {
        const auto c = PdfStyleColours(i);
        auto* b = new QPushButton(PdfDlgText(0x1D01, std::to_string(i + 1)), this);
        const QRect r = PdfDialogChoices::SwatchRect(i);
        const QRect px = PdfDlgPx(r.left(), r.top(), r.width(), r.height());
        b->setGeometry(px);
        b->setStyleSheet(QString("background: %1; color: %2; border: 1px solid %3; border-radius: 3px; font-weight: bold")
                             .arg(PdfDlgCss(c[0]), PdfDlgCss(c[1]), PdfDlgCss(c[2])));
        // The swatch keeps a rounded shape (corner ellipse of 8 x 8 pixels).
        QPainterPath round;
        round.addRoundedRect(QRectF(0, 0, px.width(), px.height()), 4, 4);
        b->setMask(QRegion(round.toFillPolygon().toPolygon()));
        // The swatch has to accept the focus from Tab as well as from a click, because eventFilter
        // chooses the style when the focus arrives.
        b->setFocusPolicy(Qt::StrongFocus);
        b->installEventFilter(this);
        connect(b, &QPushButton::clicked, this, [this, i] { ChooseStyle(i); });
        Col[size_t(i)] = b;
    }
    // All the radio buttons share one parent, and Qt would let only one of them be checked. The
    // two groups keep the chart option and the paper independent.
    auto* smbGroup = new QButtonGroup(this);
    Smb[0] = new QRadioButton(PdfDlgText(0x1D03), this);
    Smb[1] = new QRadioButton(PdfDlgText(0x1D04), this);
    Smb[0]->setGeometry(PdfDlgPx(3300, 3900, 1935, 255));
    Smb[1]->setGeometry(PdfDlgPx(3300, 4170, 1935, 255));
    smbGroup->addButton(Smb[0]);
    smbGroup->addButton(Smb[1]);
    Smb[Choices.Coloured ? 1 : 0]->setChecked(true);
    // One link is enough for the pair: checking Smb[0] unchecks Smb[1], which then reports false.
    connect(Smb[1], &QRadioButton::toggled, this, [this](bool on) { Choices.Coloured = on; });
    auto* sizGroup = new QButtonGroup(this);
    const char* papers[4] = {"A4", "A3", "Letter", "Legal"};
    const int lefts[4] = {0, 720, 1500, 2370}, widths[4] = {600, 600, 810, 840};
    // Each paper at its design place, or further right where the words of
    // the one before need more room in the screen's font.
    int nextFree = 0;
    for (int16_t i = 0; i < 4; ++i) {
        Siz[size_t(i)] = new QRadioButton(papers[i], this);
        const QRect design = PdfDlgPx(120 + lefts[i], 4440, widths[i] + 200, 255);
        const int left = std::max(design.x(), nextFree);
        Siz[size_t(i)]->setGeometry(left, design.y(), design.width(), design.height());
        // Counted in pixels, from the width the words really need plus a gap of 6, not from the
        // design width.
        nextFree = left + Siz[size_t(i)]->sizeHint().width() + 6;
        sizGroup->addButton(Siz[size_t(i)]);
        connect(Siz[size_t(i)], &QRadioButton::toggled, this, [this, i](bool on) {
            // A change of paper also signals the button that is being unchecked; only the newly
            // checked one may set the choice.
            if (on) Choices.Paper = i;
        });
    }
    Siz[size_t(Choices.Paper)]->setChecked(true);
    Opt[0] = new QCheckBox(PdfDlgText(0x1D05), this);
    Opt[1] = new QCheckBox(PdfDlgText(0x1D02), this);
    Opt[0]->setGeometry(PdfDlgPx(150, 4800, 4905, 255));
    Opt[1]->setGeometry(PdfDlgPx(150, 5100, 4905, 255));
    Opt[0]->setChecked(Choices.AllCharms);
    Opt[1]->setChecked(Choices.OpenDocument);
    connect(Opt[0], &QCheckBox::toggled, this, [this](bool on) { Choices.AllCharms = on; });
    connect(Opt[1], &QCheckBox::toggled, this, [this](bool on) { Choices.OpenDocument = on; });
    // Without a plain pattern these three choices can't be changed, but they keep their stored
    // values, and Store writes them back unchanged.
    for (QWidget* w : {static_cast<QWidget*>(Smb[0]), static_cast<QWidget*>(Smb[1]), static_cast<QWidget*>(Opt[0])})
        w->setEnabled(Choices.PlainPattern);
    Btn[0] = new QPushButton(PdfDlgText(0x200E), this);
    Btn[1] = new QPushButton(PdfDlgText(0x200F), this);
    // The two buttons lie evenly about the middle: 5265 / 2 is 2632, so the left one spans 1282 to
    // 2482 and the right one begins at 2782.
    Btn[0]->setGeometry(PdfDlgPx(5265 / 2 - 1350, 5970 - 480, 1200, 345));
    Btn[1]->setGeometry(PdfDlgPx(5265 / 2 + 150, 5970 - 480, 1200, 345));
    // The codes are those that WriteResults tells apart: -1 accepts, 0 cancels.
    connect(Btn[0], &QPushButton::clicked, this, [this] { CloseWith(0); });
    connect(Btn[1], &QPushButton::clicked, this, [this] { CloseWith(-1); });
    // Tab order: Accept, the swatches, the two chart options, the papers,
    // the two check boxes, Cancel.
    QWidget* order[] = {Btn[1], Col[0], Col[1], Col[2], Col[3], Col[4], Col[5], Col[6], Col[7], Col[8],
                        Smb[0], Smb[1], Siz[0], Siz[1], Siz[2], Siz[3], Opt[0], Opt[1], Btn[0]};
    // setTabOrder links only two widgets at a time, so the chain is built pair by pair.
    for (size_t k = 1; k < std::size(order); ++k) setTabOrder(order[k - 1], order[k]);
    // The design colours that the skin replaces: background and text of the
    // window and its choices (the command buttons and swatches keep theirs).
    SetBackColor(this, Color(0x80C0FF));
    for (QWidget* w : {static_cast<QWidget*>(Smb[0]), static_cast<QWidget*>(Smb[1]), static_cast<QWidget*>(Siz[0]),
                       static_cast<QWidget*>(Siz[1]), static_cast<QWidget*>(Siz[2]), static_cast<QWidget*>(Siz[3]),
                       static_cast<QWidget*>(Opt[0]), static_cast<QWidget*>(Opt[1])}) {
        SetBackColor(w, Color(0x80C0FF));
        SetForeColor(w, Color(0x000080));
    }
    FormSkinApply(this);
    // Needs the rings, the strip and the swatches to exist already; it puts the ring and the
    // preview at the stored style before the dialog is shown.
    ChooseStyle(Choices.Style);
    // The border and the placing are extras: an error in either must not keep the dialog from
    // opening.
    IgnoreErrors([&] { FormBorderDraw(this); });
    IgnoreErrors([&] { PlaceOverMainForm(); });
    Tim = new QTimer(this);
    Tim->setInterval(250);
    connect(Tim, &QTimer::timeout, this, [this] { RingsTick(); });
    Tim->start();
}

// The event is only observed and still goes on to the base class, so the swatch handles its focus
// as usual. A mouse click may thus choose the same style twice, which changes nothing.
bool UI_Pdf::eventFilter(QObject* watched, QEvent* event) {
    // A swatch that takes the focus is chosen as a click would.
    if (event->type() == QEvent::FocusIn)
        for (int16_t i = 0; i < 9; ++i)
            if (watched == Col[size_t(i)]) ChooseStyle(i);
    return ModalForm::eventFilter(watched, event);
}

void UI_Pdf::FormActivate() {
    IgnoreErrors([&] { CursorToControl(Btn[0]); });
}

void UI_Pdf::RingsTick() { CursorFrameMove(*Csr[0], *Csr[1], 2, 0, 0, 0, 0); }

// Keeps three things in step: the choice itself, the ring around its swatch and the preview strip.
// Clicks, focus changes and the constructor all come through here, so a style must not be set by
// writing Choices.Style alone.
void UI_Pdf::ChooseStyle(int16_t i) {
    Choices.Style = std::clamp<int16_t>(i, 0, 8);
    const QRect r = Choices.RingRect();
    CursorFrameMove(*Csr[0], *Csr[1], 1, float(r.left()), float(r.top()), float(r.width()), float(r.height()));
    // The swatches were created after the rings and would cover them. Raising in array order also
    // leaves the second, dotted ring above the solid one.
    for (ShapeFrame* ring : Csr) ring->raise();
    Prv->move(PixelsX(Choices.PreviewLeft()), 1);
}

// Only -1 stores the choices. Any other way of closing sets DialogKind to 0 and leaves the stored
// paper, style and options as they were.
void UI_Pdf::WriteResults(int choice) {
    DialogKind = int16_t(choice == -1 ? -1 : 0);
    if (choice == -1) Choices.Store();
}

// The form's answer comes back through the program's stored state, not through the form:
// WriteResults sets DialogKind and the Pdf settings, which are read here after the inner block has
// destroyed the dialog.
void PdfSheetCommand(bool plainPattern) {
    {
        UI_Pdf form(plainPattern);
        form.Run();
    }
    if (DialogKind == 0) return;
    // A black-and-white chart of pens without symbols is written only when
    // the user, told so, still wants it.
    if ((PdfOptions & kPdfOptColoured) == 0)
        if (const std::shared_ptr<c_Object> doc = ObjectOfWindowIfAny(CurrentWindow); doc && !MissingSymbolsGoOn(*doc))
            return;
    // These are the values that Store has just written, so this call must stay behind the check
    // for a cancelled dialog. It is also reached when the current window has no object, as the
    // question about symbols is then skipped.
    PdfSave(PdfPaperIndex, PdfStyle, PdfOptions, true);
}

} // namespace tme
