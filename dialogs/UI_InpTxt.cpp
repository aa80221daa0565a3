/*
 * Runs the modal text prompt, from a plain one-line question to a multi-line box with a panel of
 * insertable codes or a one-line box with font, size, colour and deformation choices. The caller
 * sets DialogKind, DialogParams and DialogTexts[0] first; the constructor reads them, derives a
 * layout, builds both optional parts and shows what the layout asks for. WriteResults passes text
 * and choices back through the same globals. ControlsLoading is the shared switch that keeps
 * control signals from acting while the form is filled, so its order around the filling steps
 * matters.
 */
#include "dialogs/UI_InpTxt.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QEvent>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTextCursor>
#include <QTimer>

#include "core/b_HandlerFonts.h"
#include "core/UI_Input.h"
#include "core/b_Controls.h"
#include "core/b_Dialogs.h"
#include "core/b_ProgramState.h"
#include "core/b_Text.h"
#include "core/c_Config.h"
#include "core/c_Lang.h"
#include "dialogs/b_CharmCodes.h"
#include "pattern/b_HandlerObjects.h"
#include "pattern/b_HandlerWindows.h"
#include "pattern/b_PatternDefinition.h"
#include "core/b_Skins.h"
#include "pattern/c_Object.h"
#include "platform/Ansi.h"
#include "platform/Errors.h"

namespace tme {

namespace {

constexpr int16_t kInpTxtCaption = TextId(0x3600);
constexpr int16_t kInpTxtCancel = TextId(0x360E);
constexpr int16_t kInpTxtAccept = TextId(0x360F);
constexpr int16_t kInpTxtThreads = TextId(0x3680);
constexpr int16_t kInpTxtChoices = TextId(0x3681);
constexpr int16_t kInpTxtInfo = TextId(0x4800);

// The lowest byte is red and the third is blue, so 0x0080FF gives red 255, green 128, blue 0.
QColor QColorOfInpTxt(uint32_t c) { return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)); }

// A deformed rectangle: shape 0..6 at level 0..3 in a w x h box.
QPolygonF DeformShapeInpTxt(int shape, int level, double x, double y, double w, double h) {
    // f is the share of the full side that remains at the deformed edge, and dx and dy are what is
    // cut off at either end. Shape 1 at level 2 in a box 55 wide has f = 0.7 and dx = 8.25, so its
    // top edge is 38.5 wide. Shapes from 3 up use the stronger factors; a level outside 0 to 3 is
    // clamped.
    const double f = (shape < 3 ? std::array<double, 4>{0.9, 0.8, 0.7, 0.6} : std::array<double, 4>{0.7, 0.6, 0.5, 0.4})
        [static_cast<size_t>(std::clamp(level, 0, 3))];
    const double dx = w * (1 - f) / 2, dy = h * (1 - f) / 2;
    QPolygonF p;
    // Shapes 1 and 2 narrow the top or bottom, 3 and 4 shorten the right or left side, 5 has a
    // waist in the middle and 6 a bulge. Any other number gives the plain rectangle, which ignores
    // the level.
    switch (shape) {
    case 1: p << QPointF(x + dx, y) << QPointF(x + w - dx, y) << QPointF(x + w, y + h) << QPointF(x, y + h); break;
    case 2: p << QPointF(x, y) << QPointF(x + w, y) << QPointF(x + w - dx, y + h) << QPointF(x + dx, y + h); break;
    case 3: p << QPointF(x, y) << QPointF(x + w, y + dy) << QPointF(x + w, y + h - dy) << QPointF(x, y + h); break;
    case 4: p << QPointF(x, y + dy) << QPointF(x + w, y) << QPointF(x + w, y + h) << QPointF(x, y + h - dy); break;
    case 5:
        p << QPointF(x, y) << QPointF(x + w / 2, y + dy) << QPointF(x + w, y) << QPointF(x + w, y + h)
          << QPointF(x + w / 2, y + h - dy) << QPointF(x, y + h);
        break;
    case 6:
        p << QPointF(x, y + dy) << QPointF(x + w / 2, y) << QPointF(x + w, y + dy) << QPointF(x + w, y + h - dy)
          << QPointF(x + w / 2, y + h) << QPointF(x, y + h - dy);
        break;
    default: p << QPointF(x, y) << QPointF(x + w, y) << QPointF(x + w, y + h) << QPointF(x, y + h); break;
    }
    return p;
}

// The strip of colours, colour styles and orientations (17 cells of 20
// pixels) and the strip of deformations (12 cells).
QPixmap StripPictureInpTxt(int strip) {
    // The cell positions drawn here must agree with the places table in BuildMyText, which puts
    // the option buttons under them. Cells 8 and 12 of strip 1 and cell 7 of the other strip stay
    // empty as gaps between groups.
    const int cells = strip == 1 ? 17 : 12;
    QPixmap pm(cells * 20, 20);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing, true);
    const auto& colours = MyTextColours();
    if (strip == 1) {
        for (int k = 0; k < 8; ++k) {
            p.fillRect(k * 20 + 3, 3, 14, 14, QColorOfInpTxt(colours[static_cast<size_t>(k)]));
            p.setPen(Qt::black);
            p.drawRect(k * 20 + 3, 3, 13, 13);
        }
        // Colour styles: solid, shaded bands, pale.
        p.fillRect(9 * 20 + 3, 3, 14, 14, QColor(200, 0, 0));
        // The b / 2 term stretches four bands over the 14 pixel square: they start at 3, 6, 10 and
        // 13 and, being 4 high, end at 17 without a gap.
        for (int b = 0; b < 4; ++b) p.fillRect(10 * 20 + 3, 3 + b * 3 + b / 2, 14, 4, QColor(255, 60 * b, 60 * b));
        QLinearGradient g(0, 3, 0, 17);
        g.setColorAt(0, Qt::white);
        g.setColorAt(1, QColor(230, 120, 120));
        p.fillRect(11 * 20 + 3, 3, 14, 14, g);
        // Orientations, as the charm turns: a letter upright, turned
        // counter-clockwise, clockwise, upside down.
        QFont f(QStringLiteral("DejaVu Sans"));
        f.setPixelSize(14);
        f.setBold(true);
        p.setFont(f);
        p.setPen(Qt::black);
        const int angles[4] = {0, -90, 90, 180};   // the painter turns clockwise
        for (int k = 0; k < 4; ++k) {
            // The origin moves to the middle of the cell so the letter turns in place. Without
            // save and restore the shifts and turns would add up from cell to cell.
            p.save();
            p.translate((13 + k) * 20 + 10, 10);
            p.rotate(angles[k]);
            p.drawText(QRectF(-8, -9, 16, 18), Qt::AlignCenter, QStringLiteral("A"));
            p.restore();
        }
    } else {
        p.setPen(Qt::black);
        p.setBrush(QColor(60, 60, 160));
        // The shape icons are drawn at the fixed level 2, strong enough to tell them apart at 14
        // by 12 pixels. The wedges after them stand for the levels and rise by 4.5, 7.5, 10.5 and
        // 13.5 pixels.
        for (int k = 0; k < 7; ++k) p.drawPolygon(DeformShapeInpTxt(k, 2, k * 20 + 3, 4, 14, 12));
        for (int k = 0; k < 4; ++k) {
            QPolygonF ramp;
            ramp << QPointF((8 + k) * 20 + 3, 17) << QPointF((8 + k) * 20 + 17, 17)
                 << QPointF((8 + k) * 20 + 17, 17 - 3 * (k + 1.5));
            p.drawPolygon(ramp);
        }
    }
    return pm;
}

// The preview sheet: 4 columns (level) by 7 rows (shape) of 67 x 40 pixel
// samples.
QPixmap PreviewSheetInpTxt() {
    // The sample size must match the viewing label TxtIco[4], which is 1005 by 600 twips, or 67 by
    // 40 pixels at 15 twips per pixel, so that one sample fills it.
    QPixmap pm(4 * 67, 7 * 40);
    pm.fill(Qt::white);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing, true);
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(18);
    f.setBold(true);
    for (int s = 0; s < 7; ++s)
        for (int l = 0; l < 4; ++l) {
            const QPolygonF shape = DeformShapeInpTxt(s, l, l * 67 + 6, s * 40 + 5, 55, 30);
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(40, 40, 140));
            p.drawPolygon(shape);
            p.setPen(Qt::white);
            p.setFont(f);
            p.drawText(shape.boundingRect(), Qt::AlignCenter, QStringLiteral("Abc"));
        }
    return pm;
}

// Qt ends lines with a single LF, while the rest of the program is handed ANSI text with CR LF.
// SetBoxText does the reverse.
std::string CrLfInpTxt(const QString& text) { return StrReplace("\n", "\r\n", QStringToAnsi(text)); }

} // namespace

UI_InpTxt::UI_InpTxt() : ModalForm(true) {
    // The kind is copied because WriteResults later overwrites DialogKind with the outcome, yet
    // still has to know which mode ran.
    mode_ = DialogKind;
    boxIndex_ = static_cast<int16_t>(DialogParams[0] & 1);
    markup_ = (DialogParams[0] & 2) != 0;
    layout_ = InputTextLayoutFor(mode_, DialogParams[0]);
    // From here on the layout decides which box is live: 1 is the multi-line Txt1, 0 the
    // single-line Txt0. BoxText and SetBoxText follow this index.
    boxIndex_ = layout_.MultiLine ? 1 : 0;

    // Design.
    setWindowTitle(QStringLiteral("Input"));
    QFont formFont(QStringLiteral("Arial"));
    formFont.setPointSizeF(9.0);
    setFont(formFont);
    SetBackColor(this, kDesignBack);

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setScaledContents(true);
    Image1->setPixmap(BuiltInPicture(0));
    MoveTw(Image1, 90, 120, 780, 780);

    Lbl = new QLabel(this);
    Lbl->setObjectName(QStringLiteral("Lbl"));
    Lbl->setWordWrap(true);
    SetForeColor(Lbl, kDesignText);
    MoveTw(Lbl, 1020, 60, 3600, 315);

    Txt0 = new QLineEdit(this);
    Txt0->setObjectName(QStringLiteral("Txt0"));
    MoveTw(Txt0, 1020, 435, 3600, 285);
    Txt0->installEventFilter(this);
    connect(Txt0, &QLineEdit::textChanged, this, [this] { TxtChange(); });

    Txt1 = new QPlainTextEdit(this);
    Txt1->setObjectName(QStringLiteral("Txt1"));
    MoveTw(Txt1, 1020, 435, 3600, 2145);
    Txt1->installEventFilter(this);
    connect(Txt1, &QPlainTextEdit::textChanged, this, [this] { TxtChange(); });

    QFont buttonFont(QStringLiteral("MS Sans Serif"));
    buttonFont.setPointSizeF(8.25);
    const char* const captions[2] = {"Cancel", "Accept"};
    const int16_t tags[2] = {kInpTxtCancel, kInpTxtAccept};
    for (int i = 0; i < 2; ++i) {
        auto* b = new QPushButton(QString::fromLatin1(captions[i]), this);
        b->setObjectName(QStringLiteral("Btn%1").arg(i));
        b->setFont(buttonFont);
        SetTagId(b, tags[i]);
        connect(b, &QPushButton::clicked, this, [this, i] { CloseWith(i); });
        Btn[static_cast<size_t>(i)] = b;
    }
    // Accept becomes the default button just for single-line layouts; in the multi-line box Enter
    // belongs to the text.
    Btn[1]->setDefault(!layout_.MultiLine);

    // Both optional parts are built for every layout, so later code can show, hide or test their
    // widgets without null checks. They are filled only if the layout wants them.
    BuildCodePanel();
    BuildMyText();

    // Load.
    setWindowTitle(AnsiToQString(LangText(kInpTxtCaption)));
    IgnoreErrors([&] { FormSkinApply(this); });
    IgnoreErrors([&] { PictureLoad(Image1, SkinFolder() + "img-ask.png"); });
    // Filling a combo box emits index changes. While this is non-zero the handlers ignore them, so
    // half-filled lists neither refresh previews nor overwrite the saved settings.
    ControlsLoading = -1;
    if (layout_.CodePanel) IgnoreErrors([&] { FillCodePanel(); });
    if (layout_.MyText) {
        IgnoreErrors([&] {
            const QStringList families = ScreenFontFamilies();
            Fnt->clear();
            Fnt->addItems(families);
            Fnt->setVisible(true);
        });
    }
    ControlsLoading = 0;
    if (layout_.MyText) {
        IgnoreErrors([&] {
            if (MyTextFont.empty()) MyTextFont = "Arial";
            int row = Fnt->findText(AnsiToQString(MyTextFont), Qt::MatchExactly);
            // A saved font that is not installed falls back to the first family, and FntClick then
            // stores that name in MyTextFont.
            if (row < 0) row = 0;
            if (Fnt->count() > 0) {
                Fnt->setCurrentIndex(row);
                // Called directly because setCurrentIndex emits nothing if the row is already
                // current, as row 0 is after filling.
                FntClick();
            }
        });
        IgnoreErrors([&] {
            Fsz->setVisible(true);
            // The saved settings are clamped before they index the lists and button arrays.
            // Checking a button emits toggled, so MyTextOption writes the clamped value back into
            // MyTextSettings.
            Fsz->setCurrentIndex(std::clamp<int>(MyTextSettings[0], 0, 18));
            TxtClr[static_cast<size_t>(std::clamp<int>(MyTextSettings[1], 0, 7))]->setChecked(true);
            TxtSty[static_cast<size_t>(std::clamp<int>(MyTextSettings[2], 0, 2))]->setChecked(true);
            TxtAng[static_cast<size_t>(std::clamp<int>(MyTextSettings[3], 0, 3))]->setChecked(true);
            QPixmap sheet;
            // The skin may bring its own sample sheet; if it cannot be loaded, the drawn one takes
            // its place.
            if (!sheet.load(AnsiToQString(SkinFolder() + "txt-sfx.png"))) sheet = PreviewSheetInpTxt();
            TxtIco[5]->setPixmap(sheet);
            TxtIco[5]->resize(sheet.size());
            TxtDfm[static_cast<size_t>(std::clamp<int>(MyTextSettings[4], 0, 6))]->setChecked(true);
            TxtDfl[static_cast<size_t>(std::clamp<int>(MyTextSettings[5], 0, 3))]->setChecked(true);
            MyTextOption(4, MyTextSettings[4]);
            for (int s : {1, 3}) {
                TxtIco[static_cast<size_t>(s)]->setPixmap(StripPictureInpTxt(s));
                TxtIco[static_cast<size_t>(s)]->setVisible(true);
                TxtIco[static_cast<size_t>(s)]->setCursor(Qt::PointingHandCursor);
            }
            TxtIco[4]->setVisible(true);
            MoveTw(Lbl, 1020, 60, 5070, 315);
            MoveTw(Txt0, 1020, 435, 5070, 285);
            for (QWidget* g : TxtGrp) g->setVisible(true);
            Var->setVisible(false);
        });
    }
    // The prompt, in the middle of the top band.
    IgnoreErrors([&] {
        Lbl->setText(AnsiToQString(LangText(layout_.PromptId)));
        Lbl->adjustSize();
        const int32_t w = layout_.MyText ? 5070 : 3600;
        const double hTw = Lbl->height() * TwipsPerPixelY;
        // The band ends at 435 twips, where the text box starts. A prompt 255 high is placed at
        // (435 - 255) / 2 = 90; one taller than the band starts at 0 instead of above the window.
        MoveTw(Lbl, 1020, std::max(0.0, (435 - hTw) / 2), w, hTw);
    });
    if (layout_.MaxLength > 0) Txt0->setMaxLength(layout_.MaxLength);
    // TxtChange is silenced while the initial text goes in, so the state of the accept button is
    // worked out separately below.
    ControlsLoading = -1;
    SetBoxText(DialogTexts[0]);
    ControlsLoading = 0;
    Txt0->setVisible(boxIndex_ == 0);
    Txt1->setVisible(boxIndex_ == 1);
    // The character codes stand beside the box only where the window is
    // wide enough to hold them.
    Var->setVisible(layout_.CodePanel);
    Btn[1]->setEnabled(!InputTextResult(BoxText()).empty());
    // Size and buttons.
    IgnoreErrors([&] {
        // The size must be fixed before the client area is measured, since the buttons are placed
        // from that measurement. They end 150 twips left and start 150 twips right of the middle.
        setFixedSize(PixelsX(layout_.Width - 90), PixelsY(layout_.Height - 405));
        const int32_t cw = ClientWidth(this, true);
        const int32_t ch = ClientHeight(this, true);
        MoveTw(Btn[0], cw / 2 - 1350, ch - 450, 1200, 300);
        MoveTw(Btn[1], cw / 2 + 150, ch - 450, 1200, 300);
    });
    IgnoreErrors([&] { FormBorderDraw(this); });
    IgnoreErrors([&] { PlaceOverMainForm(); });
}

void UI_InpTxt::BuildCodePanel() {
    Var = new QWidget(this);
    Var->setObjectName(QStringLiteral("Var"));
    // The panel stays disabled until FillCodePanel runs. LstClick tests this state and does
    // nothing before then.
    Var->setEnabled(false);
    MoveTw(Var, 4770, 90, 3180, 2550);
    const auto label = [this](int i, int top, int16_t tag, const char* caption) {
        auto* l = new QLabel(QString::fromLatin1(caption), Var);
        l->setObjectName(QStringLiteral("Lgd%1").arg(i));
        if (tag != 0) SetTagId(l, tag);
        SetForeColor(l, kDesignText);
        MoveTw(l, 60, top, 3060, 255);
        Lgd[static_cast<size_t>(i)] = l;
    };
    // The indexes are not consecutive: combos 2, 0 and 3 are created, in that order from top to
    // bottom, and slot 1 gets no widget here. Loops over Lst must allow for that.
    const auto combo = [this](int i, int top, int width) {
        auto* c = new QComboBox(Var);
        c->setObjectName(QStringLiteral("Lst%1").arg(i));
        MoveTw(c, 60, top, width, 315);
        connect(c, &QComboBox::currentIndexChanged, this, [this, i] {
            if (!ControlsLoading) LstClick(i);
        });
        Lst[static_cast<size_t>(i)] = c;
    };
    const auto button = [this](int i, int left, int top, int width, const QString& caption) {
        auto* b = new QPushButton(caption, Var);
        b->setObjectName(QStringLiteral("Cod%1").arg(i));
        // Without focus of their own these buttons leave the keyboard focus where it was when they
        // are clicked.
        b->setFocusPolicy(Qt::NoFocus);
        MoveTw(b, left, top, width, 315);
        connect(b, &QPushButton::clicked, this, [this, i] { CodClick(i); });
        Cod[static_cast<size_t>(i)] = b;
    };
    label(0, 0, kInpTxtThreads, "Thread");
    combo(2, 270, 3060);
    combo(0, 630, 2580);
    button(0, 2700, 630, 420, QString(QChar(0x2190)));
    // Labels 3 and 4 carry no text id because LstClick writes previews into them.
    label(3, 975, 0, "?");
    label(1, 1260, kInpTxtInfo, "Information");
    combo(3, 1530, 2580);
    button(1, 2700, 1530, 420, QString(QChar(0x2190)));
    label(4, 1875, 0, "?");
    const char* const marks[6] = {"B", "I", "U", "AB", "ab", "Ab"};
    for (int i = 2; i <= 7; ++i) button(i, 60 + (i - 2) * 510, 2190, 450, QString::fromLatin1(marks[i - 2]));
    // One font object is reused for the three markup buttons, so each style has to be switched off
    // before the next is set.
    QFont f = Cod[2]->font();
    f.setBold(true);
    Cod[2]->setFont(f);
    f.setBold(false);
    f.setItalic(true);
    Cod[3]->setFont(f);
    f.setItalic(false);
    f.setUnderline(true);
    Cod[4]->setFont(f);
    for (int i : {3, 4}) {
        Lgd[static_cast<size_t>(i)]->setProperty("tag", QStringLiteral("-"));
    }
}

void UI_InpTxt::BuildMyText() {
    Fnt = new QComboBox(this);
    Fnt->setObjectName(QStringLiteral("Fnt"));
    Fnt->setVisible(false);
    MoveTw(Fnt, 1020, 840, 3000, 315);
    connect(Fnt, &QComboBox::currentIndexChanged, this, [this] {
        if (!ControlsLoading) FntClick();
    });
    Fsz = new QComboBox(this);
    Fsz->setObjectName(QStringLiteral("Fsz"));
    Fsz->setVisible(false);
    MoveTw(Fsz, 4110, 840, 1980, 315);
    for (int16_t s : MyTextPointSizes()) Fsz->addItem(QString::number(s));
    connect(Fsz, &QComboBox::currentIndexChanged, this, [this](int row) {
        // The row itself is stored, not the point size; row -1 means no selection and is ignored.
        if (!ControlsLoading && row >= 0) MyTextSettings[0] = static_cast<int16_t>(row);
    });
    for (size_t i = 0; i < TxtIco.size(); ++i) {
        auto* l = new QLabel(i == 5 ? nullptr : this);
        l->setObjectName(QStringLiteral("TxtIco%1").arg(i));
        l->setVisible(false);
        TxtIco[i] = l;
    }
    // The large sheet becomes a child of the small label 4, which clips it to one sample;
    // MyTextOption moves the sheet to choose which. Setting a parent hides a widget, hence the
    // setVisible that follows.
    TxtIco[5]->setParent(TxtIco[4]);
    TxtIco[5]->setVisible(true);
    MoveTw(TxtIco[1], 150, 1290, 5100, 300);
    MoveTw(TxtIco[3], 150, 1920, 3600, 300);
    MoveTw(TxtIco[4], 5070, 1845, 1005, 600);
    for (int s : {1, 3}) TxtIco[static_cast<size_t>(s)]->installEventFilter(this);
    // Rows of option buttons under the strips, each under its icon.
    struct GroupPlace {
        int Strip, FirstCell, Count;
    };
    // Strip, first cell and number of cells for each group. One cell is 300 twips wide, as 5100 /
    // 17 and 3600 / 12 show, so the second group starts at 150 + 9 * 300 = 2850 and is 900 wide.
    const GroupPlace places[5] = {{1, 0, 8}, {1, 9, 3}, {1, 13, 4}, {3, 0, 7}, {3, 8, 4}};
    for (int g = 0; g < 5; ++g) {
        const GroupPlace& gp = places[g];
        auto* box = new QWidget(this);
        box->setObjectName(QStringLiteral("TxtGrp%1").arg(g));
        box->setVisible(false);
        const int top = gp.Strip == 1 ? 1590 : 2220;
        MoveTw(box, 150 + gp.FirstCell * 300, top, gp.Count * 300, 270);
        auto* group = new QButtonGroup(box);
        for (int k = 0; k < gp.Count; ++k) {
            auto* r = new QRadioButton(box);
            r->setObjectName(QStringLiteral("TxtOpt%1_%2").arg(g).arg(k));
            MoveTw(r, k * 300 + 45, 0, 255, 255);
            group->addButton(r, k);
            connect(r, &QRadioButton::toggled, this, [this, g, k](bool on) {
                // toggled also fires for the button being switched off, so only the one switched
                // on is stored. Groups count from 1 because MyTextSettings[0] holds the size row.
                if (on) MyTextOption(g + 1, k);
            });
            switch (g) {
            case 0: TxtClr[static_cast<size_t>(k)] = r; break;
            case 1: TxtSty[static_cast<size_t>(k)] = r; break;
            case 2: TxtAng[static_cast<size_t>(k)] = r; break;
            case 3: TxtDfm[static_cast<size_t>(k)] = r; break;
            default: TxtDfl[static_cast<size_t>(k)] = r; break;
            }
        }
        TxtGrp[static_cast<size_t>(g)] = box;
    }
}

// Fills the lists with signals muted by the constructor, then calls LstClick itself to set both
// previews. It hands ControlsLoading back as -1 because the caller is still loading.
void UI_InpTxt::FillCodePanel() {
    Var->setEnabled(true);
    // Thread choices.
    std::vector<std::string> parts;
    SplitList(LangText(kInpTxtChoices), "|", parts, true);
    Lst[2]->clear();
    // The texts are taken from parts[1] onwards. Seven rows are added even if the language text
    // has fewer, because the row number is later passed on as the choice.
    for (size_t c = 1; c <= 7; ++c) Lst[2]->addItem(AnsiToQString(" " + (c < parts.size() ? parts[c] : "?")));
    // Threads of the pens.
    Lst[0]->clear();
    int select = 0;
    const WindowSlot* win = WindowIfUsed(CurrentWindow);
    const int16_t curPen = win ? win->CurPen : int16_t(0);
    for (const CharmThreadEntry& e : CharmThreadEntries(Pens, PenCount)) {
        // An entry packs pen * 8 + thread, so the first thread of pen 5 is 41, and 41 / 8 = 5 and
        // 41 % 8 = 1 unpack it. If no entry matches the current pen, row 0 is selected.
        if (e.Data == curPen * 8 + 1) select = Lst[0]->count();
        Lst[0]->addItem(AnsiToQString(e.Text), e.Data);
    }
    // Information codes.
    Lst[3]->clear();
    for (int k = 0; k < 20; ++k) {
        const std::string label = LangText(CharmInfoLabelId(k));
        // The first ten rows show the plain label and the last ten the label in quotes. LstClick
        // and this loop must agree on that border at 10.
        Lst[3]->addItem(AnsiToQString(" " + (k < 10 ? label : Quoted(label, true))));
    }
    const Color preview = CfgSkinTyp == 3 ? RGB(255, 192, 0) : RGB(192, 0, 0);
    for (int i : {3, 4}) SetForeColor(Lgd[static_cast<size_t>(i)], preview);
    if (Lst[0]->count() > 0) Lst[0]->setCurrentIndex(select);
    Lst[2]->setCurrentIndex(5);
    Lst[3]->setCurrentIndex(0);
    for (int i : {2, 3, 4}) Cod[static_cast<size_t>(i)]->setVisible(markup_);
    ControlsLoading = 0;
    LstClick(0);
    LstClick(3);
    ControlsLoading = -1;
}

// Refreshes one preview label. Combos 0 and 2 together describe a thread code and share label 3;
// combo 3 feeds label 4.
void UI_InpTxt::LstClick(int index) {
    if (!Var || !Var->isEnabled()) return;
    std::string preview;
    QLabel* target = nullptr;
    if (index == 0 || index == 2) {
        target = Lgd[3];
        const int v = Lst[0]->currentIndex() >= 0 ? Lst[0]->currentData().toInt() : 0;
        const int pen = v / 8, thread = v % 8;
        // An empty list gives v = 0 and so pen 0, which fails this test; the preview then stays
        // empty.
        if (pen >= 1 && pen <= PenCount && pen < static_cast<int>(Pens.size()))
            preview = CharmThreadPreview(Lst[2]->currentIndex(), Pens[static_cast<size_t>(pen)], thread);
    } else if (index == 3) {
        target = Lgd[4];
        const int row = Lst[3]->currentIndex();
        if (row >= 10) {
            // These rows are fixed texts rather than values of the pattern, so the entry itself is
            // the preview, without its leading blank.
            Lgd[4]->setText(Lst[3]->currentText().mid(1));
            return;
        }
        if (auto obj = ObjectOfWindowIfAny(CurrentWindow); obj && row >= 0)
            preview = obj->ClassPtnInfo(static_cast<int16_t>(row + 1));
    }
    if (target) target->setText(AnsiToQString(Quoted(CharmCodePreviewShort(preview), true)));
}

// Inserts a code or applies one of the text buttons to the selection in Txt1. Buttons 0 and 1
// supply a code from the lists; 2 to 7 pass an empty code and CharmCodeApply goes by the index.
void UI_InpTxt::CodClick(int index) {
    if (index < 0 || index > 7) return;
    std::string code;
    if (index == 0) {
        const int v = Lst[0]->currentIndex() >= 0 ? Lst[0]->currentData().toInt() : 0;
        if (v == 0) return;
        code = CharmThreadCodes(Lst[2]->currentIndex(), v / 8, v % 8);
    } else if (index == 1) {
        const int row = Lst[3]->currentIndex();
        if (row < 0) return;
        code = "@" + CharmInfoLetters(row);
    }
    IgnoreErrors([&] { CursorToControl(Txt1); });
    Txt1->setFocus();
    // Positions in the box count a line break as one character; the text
    // handed back counts CR LF.
    const QString plain = Txt1->toPlainText();
    QTextCursor cur = Txt1->textCursor();
    const int qs = cur.selectionStart(), qe = cur.selectionEnd();
    // Adds one for every line break before the position. In "ab\ncd" position 4 becomes 5, because
    // the break takes two characters in the CR LF text.
    const auto ansiPos = [&plain](int q) { return q + static_cast<int>(plain.left(q).count(QLatin1Char('\n'))); };
    const std::string text = CrLfInpTxt(plain);
    const CharmCodeEdit r = CharmCodeApply(index, code, text, ansiPos(qs), ansiPos(qe) - ansiPos(qs));
    if (!r.Changed) return;
    const QString shown = AnsiToQString(StrReplace("\r\n", "\n", r.Text));
    // Replacing the whole text resets the cursor, so the selection is rebuilt below. It also emits
    // textChanged, which updates the accept button.
    Txt1->setPlainText(shown);
    const std::string before = r.Text.substr(0, static_cast<size_t>(r.SelStart));
    const std::string inserted = r.Text.substr(static_cast<size_t>(r.SelStart), static_cast<size_t>(r.SelLength));
    // The way back: the parts before and inside the selection are converted to LF and then
    // measured, so CR LF pairs count once again.
    const int start = static_cast<int>(AnsiToQString(StrReplace("\r\n", "\n", before)).size());
    const int length = static_cast<int>(AnsiToQString(StrReplace("\r\n", "\n", inserted)).size());
    QTextCursor sel(Txt1->document());
    sel.setPosition(start);
    sel.setPosition(start + length, QTextCursor::KeepAnchor);
    Txt1->setTextCursor(sel);
}

void UI_InpTxt::FntClick() {
    if (!Fnt || Fnt->currentIndex() < 0) return;
    MyTextFont = QStringToAnsi(Fnt->currentText());
    QFont f(Fnt->currentText());
    f.setPointSize(8);
    Txt0->setFont(f);
    const bool metric = CfgDspUnits == 0 || CfgDspUnits == 2;
    const std::vector<std::string> entries = MyTextSizeEntries(MyTextFont, PatFabricX, metric, QuoteMark);
    // The entries depend on font and fabric count, so they are rewritten in place. Changing the
    // item text keeps the chosen row, which clearing the list would lose.
    for (int k = 0; k < 19 && k < Fsz->count(); ++k) Fsz->setItemText(k, AnsiToQString(entries[static_cast<size_t>(k)]));
}

// Stores a choice at once in the shared settings, before the dialog is accepted. Shape and level,
// groups 4 and 5, together select the visible sample, so either one moves the sheet.
void UI_InpTxt::MyTextOption(int group, int index) {
    if (group < 1 || group > 5) return;
    MyTextSettings[static_cast<size_t>(group)] = static_cast<int16_t>(index);
    if (group == 4 || group == 5) {
        const auto at = MyTextPreviewOffset(MyTextSettings[4], MyTextSettings[5]);
        MoveTw(TxtIco[5], at[0], at[1]);
    }
}

void UI_InpTxt::StripMouseDown(int strip, double xTwips) {
    const StripPick pick = MyTextStripPick(strip, xTwips);
    // A negative group means the click hit no choice. Otherwise checking the button is enough,
    // since its toggled signal stores the value.
    if (pick.Group < 0) return;
    const auto i = static_cast<size_t>(pick.Index);
    switch (pick.Group) {
    case 1: TxtClr[i]->setChecked(true); break;
    case 2: TxtSty[i]->setChecked(true); break;
    case 3: TxtAng[i]->setChecked(true); break;
    case 4: TxtDfm[i]->setChecked(true); break;
    default: TxtDfl[i]->setChecked(true); break;
    }
}

std::string UI_InpTxt::BoxText() const {
    return boxIndex_ == 1 ? CrLfInpTxt(Txt1->toPlainText()) : QStringToAnsi(Txt0->text());
}

void UI_InpTxt::SetBoxText(const std::string& text) {
    if (boxIndex_ == 1) Txt1->setPlainText(AnsiToQString(StrReplace("\r\n", "\n", text)));
    else Txt0->setText(AnsiToQString(text));
}

void UI_InpTxt::TxtChange() {
    if (ControlsLoading) return;
    Btn[1]->setEnabled(!InputTextResult(BoxText()).empty());
}

// The text is handed back for either choice, so callers must look at DialogKind: -1 means
// accepted, 0 anything else. Only mode 9 returns font and settings, and it remembers the text for
// next time just on accept.
void UI_InpTxt::WriteResults(int choice) {
    DialogTexts[0] = InputTextResult(BoxText());
    if (mode_ == 9) {
        if (choice == kAccept) MyTextLast = DialogTexts[0];
        DialogTexts[1] = MyTextFont;
        for (size_t k = 0; k < 6; ++k) DialogResults[k] = MyTextSettings[k];
    }
    DialogKind = choice == kAccept ? int16_t(-1) : int16_t(0);
}

void UI_InpTxt::FormActivate() {
    IgnoreErrors([&] { CursorToControl(Btn[static_cast<size_t>(DialogButtons == 1 ? 1 : 0)]); });
}

bool UI_InpTxt::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Txt0 || watched == Txt1) {
        if (event->type() == QEvent::FocusIn && mode_ != 7) {
            // Selecting is put off until the event loop runs again, because the mouse press that
            // gave the focus would otherwise set the cursor and drop the selection. Mode 7 keeps
            // its cursor and selection.
            if (watched == Txt0) QTimer::singleShot(0, Txt0, [this] { Txt0->selectAll(); });
            else QTimer::singleShot(0, Txt1, [this] { Txt1->selectAll(); });
        } else if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            int32_t code = -1;
            // Paste and Backspace get the control codes 22 and 8 explicitly, since a paste
            // shortcut such as Shift+Insert brings no text. Keys without any text, such as the
            // arrows, keep -1 and skip the filter.
            if (key->matches(QKeySequence::Paste)) code = 22;
            else if (key->key() == Qt::Key_Backspace) code = 8;
            else if (!key->text().isEmpty()) {
                const std::string a = QStringToAnsi(key->text().left(1));
                if (!a.empty()) code = static_cast<unsigned char>(a[0]);
            }
            // Enter, Escape and Tab are exempt so they still reach the box or the dialog. Any
            // other key that KeyPasses refuses is swallowed by returning true.
            if (code >= 0 && key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter &&
                key->key() != Qt::Key_Escape && key->key() != Qt::Key_Tab && !KeyPasses(code))
                return true;
        }
    } else if (event->type() == QEvent::MouseButtonPress && (watched == TxtIco[1] || watched == TxtIco[3])) {
        const auto* m = static_cast<QMouseEvent*>(event);
        // Mouse positions are in pixels, while the picking functions expect twips.
        StripMouseDown(watched == TxtIco[1] ? 1 : 3, m->position().x() * TwipsPerPixelX);
        return true;
    } else if (event->type() == QEvent::MouseMove && (watched == TxtIco[1] || watched == TxtIco[3])) {
        const auto* m = static_cast<QMouseEvent*>(event);
        auto* strip = static_cast<QWidget*>(watched);
        const StripPick pick = MyTextStripPick(watched == TxtIco[1] ? 1 : 3, m->position().x() * TwipsPerPixelX);
        strip->setCursor(pick.Group >= 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
    }
    return ModalForm::eventFilter(watched, event);
}

// DialogKind, DialogParams and DialogTexts must be set before this call, because the constructor
// reads them; the results are in the same globals once Run returns.
void InputTextDialogShow() {
    UI_InpTxt form;
    form.Run();
}

} // namespace tme
