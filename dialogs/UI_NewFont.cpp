/*
 * Builds and runs two modal forms: one picks the character width, height and base line depth of a
 * stitched font, the other picks a system font, size, attributes and one of 15 creation styles.
 * Both take their input while constructed and hand their answer back through the shared Dialog
 * globals in WriteResults, with DialogKind -1 for accepted and 0 for cancelled. In the first form
 * a change of height rebuilds the base line list, so height has to be settled before depth. In the
 * second a change of font rebuilds the size list and redraws the sample, while a press on the
 * style picture moves two blinking frames.
 */
#include "dialogs/UI_NewFont.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFontDatabase>
#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QTimer>

#include "core/b_HandlerFonts.h"
#include "core/b_Controls.h"
#include "core/b_Dialogs.h"
#include "core/b_ProgramState.h"
#include "core/c_Lang.h"
#include "dialogs/b_FontCreate.h"
#include "pattern/b_HandlerWindows.h"
#include "core/b_Skins.h"
#include "platform/Ansi.h"
#include "platform/Errors.h"

namespace tme {

namespace {

constexpr int16_t kNfTxtCaption = TextId(0x2200);
constexpr int16_t kNfTxtCancel = TextId(0x200E);
constexpr int16_t kNfTxtAccept = TextId(0x200F);
constexpr int16_t kFtTxtCaption = TextId(0x5100);
constexpr int16_t kFtTxtCreate = TextId(0x5107);

QPushButton* DialogButtonNf(QWidget* form, int i, const char* caption, int16_t tag) {
    auto* b = new QPushButton(QString::fromLatin1(caption), form);
    b->setObjectName(QStringLiteral("Btn%1").arg(i));
    QFont f(QStringLiteral("MS Sans Serif"));
    f.setPointSizeF(8.25);
    b->setFont(f);
    SetTagId(b, tag);
    return b;
}

// Places the pair symmetrically about the middle with a 300 twip gap, 150 twips above the bottom
// edge. With a client width of 5400, Cancel starts at 1350 and ends at 2550, and the other button
// starts at 2850. It reads the client size, so it has to run after the form has its fixed size.
void ButtonsPlaceNf(QWidget* form, const std::array<QPushButton*, 2>& btn) {
    const int32_t cw = ClientWidth(form, true);
    const int32_t ch = ClientHeight(form, true);
    MoveTw(btn[0], cw / 2 - 1350, ch - 450, 1200, 300);
    MoveTw(btn[1], cw / 2 + 150, ch - 450, 1200, 300);
}

} // namespace

// ---------------------------------------------------------------------------
// UI_NewFont

UI_NewFont::UI_NewFont() : ModalForm(true) {
    ActivateEveryTime();   // the pointer goes onto Cancel whenever the form is activated
    // DialogKind carries the request in and the answer out, so it is read here before WriteResults
    // overwrites it. Any value other than 1 means a new font.
    mode_ = DialogKind == 1 ? 1 : 0;
    setWindowTitle(QStringLiteral("New stitched font"));
    QFont formFont(QStringLiteral("Arial"));
    formFont.setPointSizeF(9.0);
    setFont(formFont);
    SetBackColor(this, kDesignBack);
    setFixedSize(PixelsX(5400), PixelsY(2400));
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setScaledContents(true);
    Image1->setPixmap(BuiltInPicture(0));
    MoveTw(Image1, 120, 120, 780, 780);
    const char* captions[3] = {"Characters width in stitches", "Characters height in stitches",
                               "Stitches below base line"};
    for (int i = 0; i < 3; ++i) {
        auto* l = new QLabel(QString::fromLatin1(captions[i]), this);
        l->setObjectName(QStringLiteral("Lbl%1").arg(i));
        // The three text ids run consecutively from 0x2201, so the order of the captions array
        // must match the order of the texts.
        SetTagId(l, static_cast<int16_t>(0x2201 + i));
        SetForeColor(l, kDesignText);
        MoveTw(l, 1080, 180 + 450 * i, 3000, 315);
        Lbl[static_cast<size_t>(i)] = l;
    }
    Wid = new QComboBox(this);
    Wid->setObjectName(QStringLiteral("Wid"));
    Hig = new QComboBox(this);
    Hig->setObjectName(QStringLiteral("Hig"));
    Sbl = new QComboBox(this);
    Sbl->setObjectName(QStringLiteral("Sbl"));
    MoveTw(Wid, 4140, 150, 960, 315);
    MoveTw(Hig, 4140, 600, 960, 315);
    MoveTw(Sbl, 4140, 1050, 960, 315);
    // Connected before the lists are filled, so HigClick can already run during the fill; Sbl
    // therefore has to exist by this point.
    connect(Hig, &QComboBox::currentIndexChanged, this, [this] { HigClick(); });
    Btn[0] = DialogButtonNf(this, 0, "Cancel", kNfTxtCancel);
    Btn[1] = DialogButtonNf(this, 1, "Accept", kNfTxtAccept);
    // The button index doubles as the choice: 0 cancels and 1 accepts, which is what WriteResults
    // tests.
    for (int i = 0; i < 2; ++i) connect(Btn[static_cast<size_t>(i)], &QPushButton::clicked, this, [this, i] { CloseWith(i); });
    Btn[1]->setDefault(true);

    // Load.
    setWindowTitle(AnsiToQString(LangText(kNfTxtCaption)));
    IgnoreErrors([&] { FormSkinApply(this); });
    IgnoreErrors([&] { PictureLoad(Image1, SkinFolder() + "img-new.png"); });
    const WindowSlot* win = WindowIfUsed(CurrentWindow);
    // Width starts at 1 and height at 2, so an index converts to its value by adding 1 or 2.
    // WriteResults relies on these offsets.
    for (int v = 1; v <= 75; ++v) Wid->addItem(QString::number(v));
    for (int v = 2; v <= 75; ++v) Hig->addItem(QString::number(v));
    IgnoreErrors([&] {
        if (mode_ == 1 && win) {
            if (win->FontWidth >= 1 && win->FontWidth <= 75) Wid->setCurrentIndex(win->FontWidth - 1);
            else Wid->setCurrentIndex(-1);
        } else {
            // Index 9 is a width of 10, the starting value for a new font.
            Wid->setCurrentIndex(9);
        }
    });
    IgnoreErrors([&] {
        if (mode_ == 1 && win) {
            if (win->FontHeight >= 2 && win->FontHeight <= 75) Hig->setCurrentIndex(win->FontHeight - 2);
            else {
                // A font made larger than the lists reach: its real height
                // bounds the base line.
                Hig->setCurrentIndex(-1);
                // The rows are filled here by hand because HigClick returns at once when no height
                // is selected. That early return also keeps the call below from wiping them.
                Sbl->clear();
                for (int v = 0; v <= FontBelowMax(win->FontHeight); ++v) Sbl->addItem(QString::number(v));
            }
        } else {
            // Index 8 is a height of 10, which gives base line choices 0 to 5.
            Hig->setCurrentIndex(8);
        }
        HigClick();
    });
    IgnoreErrors([&] {
        // The list starts at 0, so index and value are equal. A stored depth beyond the list falls
        // back to its last row: 7 in a list of 0 to 5 selects 5. This must follow the height step,
        // which refills the list.
        if (mode_ == 1 && win) Sbl->setCurrentIndex(std::min<int>(win->FontBelow, Sbl->count() - 1));
    });
    // An existing font shows its cell size but cannot change it here; the base line depth stays
    // editable.
    Wid->setEnabled(mode_ == 0);
    Hig->setEnabled(mode_ == 0);
    IgnoreErrors([&] { ButtonsPlaceNf(this, Btn); });
    IgnoreErrors([&] { FormBorderDraw(this); });
    IgnoreErrors([&] { PlaceOverMainForm(); });
}

// Rebuilds the base line choices as 0 up to half the selected height, keeping the previous choice
// where it still fits. With no height selected the present list is left untouched.
void UI_NewFont::HigClick() {
    if (Hig->currentIndex() < 0) return;
    // Index plus 2 is the height, and the division rounds down: heights 10 and 11 both give 5.
    const int n = (Hig->currentIndex() + 2) / 2;
    // Read before clear() loses the selection. Going from height 10 with depth 5 to height 6 gives
    // n = 3, so the depth drops to 3.
    const int keep = std::clamp(Sbl->currentIndex() < 0 ? 0 : Sbl->currentIndex(), 0, n);
    Sbl->clear();
    for (int v = 0; v <= n; ++v) Sbl->addItem(QString::number(v));
    Sbl->setCurrentIndex(keep);
}

// Turns list indexes back into stitch counts. The values are written on Cancel too, so DialogKind
// tells whether they count. A list without a selection yields 0 for the width or 1 for the height,
// values those lists never offer.
void UI_NewFont::WriteResults(int choice) {
    DialogResults[0] = static_cast<int16_t>(Wid->currentIndex() + 1);
    DialogResults[1] = static_cast<int16_t>(Hig->currentIndex() + 2);
    DialogResults[2] = static_cast<int16_t>(std::max(0, Sbl->currentIndex()));
    DialogKind = choice == 1 ? int16_t(-1) : int16_t(0);
}

void UI_NewFont::FormActivate() {
    IgnoreErrors([&] { CursorToControl(Btn[0]); });
}

// ---------------------------------------------------------------------------
// UI_Fonter

QImage FontStylesPicture() {
    // Paints the 15 creation styles as a 5 by 3 grid of 60 by 35 pixel cells. The cell order must
    // agree with the column and row arithmetic in StyMouseDown, or the frames would mark the wrong
    // sample.
    QImage img(300, 105, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(24);
    f.setBold(true);
    // Indexed by the result of FontStylePen, which must therefore stay within 0 to 3. Pen 0 is
    // skipped below and leaves the white background.
    const QColor pens[4] = {Qt::white, QColor(0, 0, 0), QColor(199, 43, 59), QColor(19, 71, 125)};
    for (int16_t style = 1; style <= 15; ++style) {
        // Styles count from 1, hence the subtraction: style 7 lands in column 1, row 1.
        const int col = (style - 1) % 5, row = (style - 1) / 5;
        // The sample drawn small, then stitched by the style's rule.
        QImage glyph(60, 35, QImage::Format_RGB32);
        glyph.fill(Qt::white);
        {
            // The inner scope ends this painter before the glyph's pixels are read.
            QPainter g(&glyph);
            g.setFont(f);
            g.setPen(Qt::black);
            g.drawText(QRect(0, 0, 60, 35), Qt::AlignCenter, QStringLiteral("Aa"));
        }
        // The bounds start inverted, so the first ink pixel sets all four. If nothing was drawn,
        // maxX stays -1 and the cell is left blank.
        int minX = 60, maxX = -1, minY = 35, maxY = -1;
        for (int y = 0; y < 35; ++y)
            for (int x = 0; x < 60; ++x)
                if (qGray(glyph.pixel(x, y)) < 128) {
                    minX = std::min(minX, x);
                    maxX = std::max(maxX, x);
                    minY = std::min(minY, y);
                    maxY = std::max(maxY, y);
                }
        if (maxX < 0) continue;
        const int w = maxX - minX + 1, h = maxY - minY + 1;
        // Runs one pixel beyond the ink box on each side, giving framed styles room for an outline
        // around the letters.
        for (int y = -1; y <= h; ++y)
            for (int x = -1; x <= w; ++x) {
                // The range tests come first so that pixel() is not asked for a position in the
                // surrounding ring.
                const bool ink = x >= 0 && y >= 0 && x < w && y < h && qGray(glyph.pixel(minX + x, minY + y)) < 128;
                const bool inFrame = x < 0 || y < 0 || x >= w || y >= h;
                const bool framed = style == 6 || style >= 11;
                // Only style 6 and styles 11 to 15 may draw in the ring outside the letters.
                if (inFrame && !framed) continue;
                const int16_t pen = FontStylePen(style, x, y, w, h, ink);
                if (pen == 0) continue;
                img.setPixel(col * 60 + minX + x, row * 35 + minY + y, pens[pen].rgb());
            }
    }
    // The separators are drawn last so that they lie over the samples.
    p.setPen(QColor(200, 200, 200));
    for (int c = 1; c < 5; ++c) p.drawLine(c * 60, 0, c * 60, 104);
    for (int r = 1; r < 3; ++r) p.drawLine(0, r * 35, 299, r * 35);
    return img;
}

UI_Fonter::UI_Fonter() : ModalForm(true) {
    ActivateEveryTime();   // the pointer goes onto Cancel whenever the form is activated
    setWindowTitle(QStringLiteral("Font creation tool"));
    QFont formFont(QStringLiteral("Arial"));
    formFont.setPointSizeF(9.0);
    setFont(formFont);
    SetBackColor(this, kDesignBack);
    setFixedSize(PixelsX(4860), PixelsY(5100));
    const char* captions[4] = {"Font size", "System font", "Creation style", ""};
    // The last label is the font sample: it has no text id, gets the tag "-" instead, and is
    // filled and placed by SampleUpdate.
    const int16_t tags[4] = {0x5102, 0x5101, 0x5106, 0};
    const int tops[4] = {60, 60, 2280, 1140};
    const int lefts[4] = {3300, 150, 150, 150};
    for (int i = 0; i < 4; ++i) {
        auto* l = new QLabel(QString::fromLatin1(captions[i]), this);
        l->setObjectName(QStringLiteral("Lbl%1").arg(i));
        if (tags[i] != 0) SetTagId(l, tags[i]);
        else SetTag(l, "-");
        SetForeColor(l, kDesignText);
        MoveTw(l, lefts[i], tops[i], i == 3 ? 4560 : i == 0 ? 1410 : 3000, 255);
        Lbl[static_cast<size_t>(i)] = l;
    }
    Fnt = new QComboBox(this);
    Fnt->setObjectName(QStringLiteral("Fnt"));
    MoveTw(Fnt, 150, 330, 3000, 315);
    Siz = new QComboBox(this);
    Siz->setObjectName(QStringLiteral("Siz"));
    MoveTw(Siz, 3300, 330, 1300, 315);
    const char* optCaptions[3] = {"&Bold", "&Italic", "&Underline"};
    for (int i = 0; i < 3; ++i) {
        auto* c = new QCheckBox(QString::fromLatin1(optCaptions[i]), this);
        c->setObjectName(QStringLiteral("Opt%1").arg(i));
        // Text ids and boxes share the order bold, italic, underline, which SampleUpdate and the
        // bit values in WriteResults also depend on.
        SetTagId(c, static_cast<int16_t>(0x5103 + i));
        MoveTw(c, 150 + i * 1500, 750, 1400, 300);
        connect(c, &QCheckBox::toggled, this, [this] { SampleUpdate(); });
        Opt[static_cast<size_t>(i)] = c;
    }
    Sty = new QLabel(this);
    Sty->setObjectName(QStringLiteral("Sty"));
    Sty->setScaledContents(true);
    Sty->setPixmap(QPixmap::fromImage(FontStylesPicture()));
    // Five columns of 900 twips and three rows of 525, the cell size StyMouseDown uses to place
    // the frames.
    MoveTw(Sty, 150, 2550, 4500, 1575);
    Sty->installEventFilter(this);
    // The program's pointer over the styles.
    IgnoreErrors([&] { CtlCursorSet(Sty, 2001, 0); });
    for (int i = 0; i < 2; ++i) {
        // The frames are children of the picture, so their positions are relative to it. They
        // ignore the mouse, which lets a press on the marked style still reach the picture and its
        // event filter.
        auto* f = new QFrame(Sty);
        f->setObjectName(QStringLiteral("Csr%1").arg(i));
        f->setFrameShape(QFrame::Box);
        f->setLineWidth(i + 1);
        f->setAttribute(Qt::WA_TransparentForMouseEvents);
        Csr[static_cast<size_t>(i)] = f;
    }
    Btn[0] = DialogButtonNf(this, 0, "Cancel", kNfTxtCancel);
    Btn[1] = DialogButtonNf(this, 1, "Create", kFtTxtCreate);
    for (int i = 0; i < 2; ++i) connect(Btn[static_cast<size_t>(i)], &QPushButton::clicked, this, [this, i] { CloseWith(i); });
    Tim = new QTimer(this);
    Tim->setInterval(250);
    // Every 250 ms one frame switches colour and the other its thickness, so the marked style
    // blinks with a period of half a second.
    connect(Tim, &QTimer::timeout, this, [this] {
        pulse_ = !pulse_;
        Csr[0]->setStyleSheet(pulse_ ? QStringLiteral("color: #C00000") : QStringLiteral("color: #000000"));
        Csr[1]->setLineWidth(pulse_ ? 1 : 2);
    });

    // Load.
    setWindowTitle(AnsiToQString(LangText(kFtTxtCaption)));
    IgnoreErrors([&] { FormSkinApply(this); });
    ControlsLoading = -1;
    const FontCreationList fonts = FontCreationFonts(ScreenFontFamilies());
    Fnt->addItems(fonts.Rows);
    const int row = fonts.Selected;
    ControlsLoading = 0;
    // Connected after the rows are added, so filling the list does not run FntClick for a row that
    // is about to be replaced.
    connect(Fnt, &QComboBox::currentIndexChanged, this, [this] {
        if (!ControlsLoading) FntClick();
    });
    if (Fnt->count() > 0) {
        Fnt->setCurrentIndex(row);
        if (row == 0) FntClick();   // the list already stood on row 0: no change to report
    }
    // Chooses the style at the top left corner and places the frames, so a style is set even if
    // the user never clicks the picture.
    StyMouseDown(0, 0);
    IgnoreErrors([&] { ButtonsPlaceNf(this, Btn); });
    IgnoreErrors([&] { FormBorderDraw(this); });
    IgnoreErrors([&] { PlaceOverMainForm(); });
    Tim->start();
}

// Refills the sizes for the chosen font and selects 12 when it is offered, otherwise the first
// row. The sample is refreshed at the end because its typeface has changed.
void UI_Fonter::FntClick() {
    Siz->clear();
    for (int s : FontCreationSizes(QStringToAnsi(Fnt->currentText()))) Siz->addItem(QString::number(s));
    const int twelve = Siz->findText(QStringLiteral("12"), Qt::MatchExactly);
    Siz->setCurrentIndex(twelve >= 0 ? twelve : 0);
    SampleUpdate();
}

void UI_Fonter::SampleUpdate() {
    QLabel* sample = Lbl[3];
    QFont f(Fnt->currentText());
    // The sample keeps a fixed 36 points, so choosing another creation size does not alter it.
    f.setPointSize(36);
    f.setBold(Opt[0]->isChecked());
    f.setItalic(Opt[1]->isChecked());
    f.setUnderline(Opt[2]->isChecked());
    sample->setFont(f);
    sample->setText(QStringLiteral("AaBb123"));
    // The label must take its new size before it is measured for centring.
    sample->adjustSize();
    const double w = sample->width() * TwipsPerPixelX, h = sample->height() * TwipsPerPixelY;
    // Centres the text in a box of 4560 by 1050 twips at 150, 1140. A sample of 3000 by 600 goes
    // to 930, 1365.
    MoveTw(sample, (4560 - w) / 2 + 150, (1050 - h) / 2 + 1140, w, h);
}

// Takes a position in twips relative to the picture, stores the style there and moves both frames
// onto its cell. Style 8 gives column 2, row 1, so the frames go to 1800, 525.
void UI_Fonter::StyMouseDown(float x, float y) {
    style_ = FontStyleAt(x, y);
    const int col = (style_ - 1) % 5, row = (style_ - 1) / 5;
    for (QFrame* f : Csr) MoveTw(f, col * 900, row * 525, 900, 525);
}

// Stops the blinking, then stores the font name as text, the size as a single and the rest as
// integers. An empty size list gives size 0.
void UI_Fonter::WriteResults(int choice) {
    Tim->stop();
    DialogKind = choice == 1 ? int16_t(-1) : int16_t(0);
    DialogResultText = QStringToAnsi(Fnt->currentText());
    DialogSingles[0] = Siz->currentText().toFloat();
    // The attributes are packed as bits: bold 1, italic 2, underline 4, so bold with underline
    // gives 5.
    DialogResults[1] = static_cast<int16_t>((Opt[0]->isChecked() ? 1 : 0) + (Opt[1]->isChecked() ? 2 : 0) +
                                            (Opt[2]->isChecked() ? 4 : 0));
    DialogResults[2] = style_;
}

void UI_Fonter::FormActivate() {
    IgnoreErrors([&] { CursorToControl(Btn[0]); });
}

// Catches presses of any mouse button on the style picture and converts pixels to the twips
// StyMouseDown expects. At 15 twips per pixel, a press at 130, 40 becomes 1950, 600. Handled
// presses stop here; other events go on to the base form.
bool UI_Fonter::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Sty && event->type() == QEvent::MouseButtonPress) {
        const auto* m = static_cast<QMouseEvent*>(event);
        StyMouseDown(static_cast<float>(m->position().x() * TwipsPerPixelX),
                     static_cast<float>(m->position().y() * TwipsPerPixelY));
        return true;
    }
    return ModalForm::eventFilter(watched, event);
}

} // namespace tme
