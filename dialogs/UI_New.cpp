/*
 * Runs one dialog for two jobs: setting up a new pattern, and changing the size, cloth, frame and
 * mount of the pattern in the current window. Mode, taken from DialogKind, picks the job;
 * BuildControls makes the controls of both and the constructor hides those not needed. The cloth
 * choice ends in ClothPen, and AcceptClick hands it with the sizes to PatternNewSetup. Frame and
 * mount edits are written to the window slot at once as a live preview, and WriteResults puts back
 * the saved slot unless the dialog was accepted. Callers read the outcome from DialogKind and
 * DialogResults.
 */
#include "dialogs/UI_New.h"

#include <algorithm>
#include <cmath>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFocusEvent>
#include <QFrame>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTimer>
#include <QToolTip>

#include "core/b_Colors.h"
#include "core/b_Controls.h"
#include "core/b_Dialogs.h"
#include "core/b_FormDressing.h"
#include "core/b_ListTabs.h"
#include "core/b_ProgramState.h"
#include "core/b_Text.h"
#include "core/c_Config.h"
#include "core/c_Lang.h"
#include "core/c_Paths.h"
#include "dialogs/UI_SelShp.h"
#include "dialogs/b_ShapeLibrary.h"
#include "pattern/b_ListFiles.h"
#include "editor/UI_Info.h"
#include "core/b_ListStrips.h"
#include "editor/b_PatternWindow.h"
#include "pattern/b_PatternLibrary.h"
#include "pattern/b_HandlerObjects.h"
#include "pattern/b_PatternDefinition.h"
#include "core/b_Skins.h"
#include "pattern/c_Object.h"
#include "platform/Ansi.h"
#include "platform/Errors.h"
#include "platform/Numeric.h"
#include "platform/PictureBox.h"
#include "render/b_Redraw.h"
#include "render/b_StitchTextures.h"

namespace tme {

namespace {

constexpr int16_t kTxtCaptionNew = TextId(0x2000);
// The caption of the dialog when it changes the current pattern.
constexpr int16_t kTxtCaptionProperties = TextId(0x2C00);
constexpr int16_t kTxtWidthNew = TextId(0x2001);
constexpr int16_t kTxtHeightNew = TextId(0x2002);
constexpr int16_t kTxtSquareNew = TextId(0x2003);
constexpr int16_t kTxtCountXNew = TextId(0x2004);
constexpr int16_t kTxtCountYNew = TextId(0x2005);
constexpr int16_t kTxtClothNew = TextId(0x2006);
constexpr int16_t kTxtMaxSideNew = TextId(0x2007);
constexpr int16_t kTxtCropNew = TextId(0x2009);
constexpr int16_t kTxtMarginNew = TextId(0x200A);
constexpr int16_t kTxtPaletteNew = TextId(0x200C);
constexpr int16_t kTxtInfoNew = TextId(0x200D);
constexpr int16_t kTxtCancelNew = TextId(0x200E);
constexpr int16_t kTxtAcceptNew = TextId(0x200F);
constexpr int16_t kTxtDeletePaletteNew = TextId(0x2010);
constexpr int16_t kTxtFromPatternNew = TextId(0x2013);
constexpr int16_t kTxtMountNew = TextId(0x2014);
constexpr int16_t kTxtNoneNew = TextId(0x2015);
constexpr int16_t kTxtKeepRatioNew = TextId(0x2016);
constexpr int16_t kTxtMirror0New = TextId(0x2017);
constexpr int16_t kTxtMirror1New = TextId(0x2018);
constexpr int16_t kTxtMirror2New = TextId(0x2019);
constexpr int16_t kTxtMirror3New = TextId(0x201A);
constexpr int16_t kTxtBorderNew = TextId(0x201B);
constexpr int16_t kTxtFrameNew = TextId(0x201D);
constexpr int16_t kTxtTextureNew = TextId(0x2022);
constexpr int16_t kTxtPaletteUnreadableNew = TextId(0x2040);
constexpr int16_t kTxtSizeTooLargeNew = TextId(0x2042);
constexpr int16_t kTxtColourNameNew = TextId(0x2043);
// In the order of the pattern types 0 to 3, since the type number is the index.
constexpr int16_t kTxtTypeTips[4] = {TextId(0x1F02), TextId(0x1F05), TextId(0x1F0C), TextId(0x1F07)};
constexpr int16_t kTxtLangCodeNew = TextId(0x0FFF);
constexpr int16_t kTxtLangFallbackNew = TextId(0x0FFC);

// Design sizes (twips).
constexpr int32_t kNewClientW = 3720;
// The form for a new pattern is taller because it has the thread palette from 5460 down. Change
// mode hides that part, and its buttons move up to the shorter form's edge.
constexpr int32_t kNewClientH = 7320;
constexpr int32_t kChangeClientW = 7320;
constexpr int32_t kChangeClientH = 6060;
// Left edge of the change mode controls. It lies beyond the width of 3720 for a new pattern, where
// these controls are hidden as well.
constexpr int32_t kRightColumn = 3750;

// Keeps the change handlers quiet while code sets controls. It restores the value it found, so a
// scope inside another one does not end the outer one's silence.
struct SuppressNew {
    int16_t saved;
    SuppressNew() : saved(ControlsLoading) { ControlsLoading = -1; }
    ~SuppressNew() { ControlsLoading = saved; }
};

std::string TextOf(const QLineEdit* box) { return QStringToAnsi(box->text()); }
void SetText(QLineEdit* box, const std::string& s) { box->setText(AnsiToQString(s)); }
void SetText(QLabel* label, const std::string& s) { label->setText(AnsiToQString(s)); }

QLabel* MakeLabel(QWidget* parent, const char* name, const char* design, int16_t tag, double l, double t,
                  double w, double h) {
    auto* lbl = new QLabel(QString::fromLatin1(design), parent);
    lbl->setObjectName(QString::fromLatin1(name));
    SetForeColor(lbl, kDesignText);
    if (tag) SetTagId(lbl, tag);
    MoveTw(lbl, l, t, w, h);
    return lbl;
}

QLineEdit* MakeBox(QWidget* parent, const char* name, int maxLen, double l, double t, double w, double h) {
    auto* box = new QLineEdit(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setMaxLength(maxLen);
    box->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    MoveTw(box, l, t, w, h);
    return box;
}

// Colours of the mount colour field: 22 columns by 4 rows.
Color MountCellColour(int col, int row) {
    // Column 0 is a grey scale in steps of 60: 255, 195, 135 and 75 from top to bottom.
    if (col == 0) {
        const uint8_t g = static_cast<uint8_t>(255 - row * 60);
        return RGB(g, g, g);
    }
    if (col == 1) {
        static const Color kBoards[4] = {RGB(250, 246, 232), RGB(238, 226, 200), RGB(90, 60, 40), RGB(20, 20, 20)};
        return kBoards[row];
    }
    // The other 20 columns go round a hue circle of 6 in steps of 0.3, so column 12 has hue 3.0.
    // The row sets the lightness, from 0.85 down to 0.25.
    const float hue = static_cast<float>(col - 2) * 6.0f / 20.0f;
    static const float kLight[4] = {0.85f, 0.65f, 0.45f, 0.25f};
    return ColorFromHsl(hue, 0.6f, kLight[row]);
}

bool Suppressed() { return ControlsLoading != 0; }

} // namespace

UI_New::UI_New() : ModalForm(true) {
    Instance = this;
    // DialogKind is the callers' input: 0 for a new pattern, otherwise the object index of the
    // window to change. It is copied because WriteResults later uses the same variable for the
    // answer.
    Mode = DialogKind;
    BuildControls();

    // Load.
    setWindowTitle(AnsiToQString(LangText(Mode != 0 ? kTxtCaptionProperties : kTxtCaptionNew)));
    FormSkinApply(this);
    IgnoreErrors([&] { PictureLoad(Image1, SkinFolder() + "img-new.png"); });
    IgnoreErrors([&] {
        QImage types(AnsiToQString(SkinFolder() + "img-typ.png"));
        if (!types.isNull()) {
            Image2->SetPicture(types.convertToFormat(QImage::Format_RGB32));
        }
    });
    if (Mode != 0) {
        // The slot as it was before any preview. AcceptClick lends it to PatternNewSetup and
        // WriteResults restores it when the dialog is cancelled.
        if (WindowSlot* w = Window()) SavedWindow = *w;
    }
    setFixedSize(PixelsX(Mode != 0 ? kChangeClientW : kNewClientW), PixelsY(Mode != 0 ? kChangeClientH : kNewClientH));
    Btn[4]->setToolTip(AnsiToQString(LangText(kTxtFromPatternNew)));
    // Taking the cloth colour from the pattern needs an existing pattern, so the button is off for
    // a new one.
    Btn[4]->setEnabled(Mode != 0);

    {
        SuppressNew s;
        if (Mode != 0) {
            SetText(Wid, std::to_string(PatWidth));
            SetText(Hig, std::to_string(PatHeight));
            SetText(Hrs, std::to_string(PatFabricX));
            SetText(Vrs, std::to_string(PatFabricY));
            // The pattern's size at opening. SizeConfirm compares with it to see whether the
            // pattern grows, and CrpClick goes back to it. It is not changed while the dialog is
            // open.
            Reference = {RoundNum(TextOf(Wid)), RoundNum(TextOf(Hig))};
            Image2->hide();
            for (auto* t : cTyp) t->hide();
        } else {
            // Checking the option may or may not run TypeClick, which returns early if type 0 is
            // already set while handlers are muted. The layout is therefore applied here in any
            // case.
            cTyp[0]->setChecked(true);
            TypeLayoutApply();
            Reference = {1, 1};
        }
        // Equal counts mean a square weave. The box is set while the handlers are muted, so
        // SqwClick does not copy one count over the other.
        Sqw->setChecked(Hrs->text() == Vrs->text());
        Vrs->setEnabled(!Sqw->isChecked() && PatternType != 3);
        IgnoreErrors([&] {
            // The hue-lightness field: 52 hues by 18 lightnesses, stepped in
            // single precision as the field was first drawn.
            HSL->Cls();
            float x = 0.0f;
            for (float h = 0.0f; h <= 5.1f; h += 0.1f) {
                float y = 0.0f;
                for (float l = 0.9f; l >= 0.0f; l -= 0.05f) {
                    // The cells of 30 by 60 twips fill the field exactly: 52 times 30 is 1560 and
                    // 18 times 60 is 1080. HslPick reads its colour from this picture, so what is
                    // drawn here is also the data.
                    HSL->Box(x, y, x + 29.0f, y + 59.0f, ColorFromHsl(h, 1.0f, l), true);
                    y += 60.0f;
                }
                x += 30.0f;
            }
            HSL->PictureFromImage();
        });
        IgnoreErrors([&] { ClothListFill(0); });
    }
    // Called after the muted block has ended, because AvPalClick returns at once while the
    // handlers are muted. It fills the cloth list or opens the custom colour panel for the entry
    // just selected.
    IgnoreErrors([&] { AvPalClick(); });
    if (Mode != 0) {
        // Without this, filling the frame and mount boxes would run their handlers and overwrite
        // the window's own settings with the first entries.
        SuppressNew s;
        IgnoreErrors([&] { FramesLoad(); });
    }
    if (Mode == 0) IgnoreErrors([&] { PaletteListFill(); });
    SizeLabelsUpdate();

    // Two groups of controls are shown in turn, the thread palette for a new pattern and the crop,
    // frame and mount part for a change. The crop label has no member, so it is looked up by name
    // and tested for null.
    const bool isNew = Mode == 0;
    for (QWidget* w : {static_cast<QWidget*>(Lbl[7]), static_cast<QWidget*>(AvPl2), static_cast<QWidget*>(Btn[3]),
                       static_cast<QWidget*>(AvFls), static_cast<QWidget*>(Btn[2])})
        w->setVisible(isNew);
    for (QWidget* w : {static_cast<QWidget*>(Lbl[6]), static_cast<QWidget*>(Crp), static_cast<QWidget*>(Mrg),
                       static_cast<QWidget*>(Lbl[11]), static_cast<QWidget*>(Frames), static_cast<QWidget*>(Lbl[9]),
                       static_cast<QWidget*>(Cutouts), static_cast<QWidget*>(Btn[5]), static_cast<QWidget*>(Btn[6]),
                       static_cast<QWidget*>(Lbl[10]), static_cast<QWidget*>(Brd), static_cast<QWidget*>(Kar),
                       static_cast<QWidget*>(Kat), static_cast<QWidget*>(Shc), static_cast<QWidget*>(Btn[7]),
                       static_cast<QWidget*>(Choice), findChild<QWidget*>(QStringLiteral("LblCrp"))})
        if (w) w->setVisible(!isNew);
    // The preset size menus belong to a new pattern; the count menu, button 10, stays usable in
    // both modes.
    Btn[8]->setEnabled(isNew);
    Btn[9]->setEnabled(isNew);

    IgnoreErrors([&] {
        const int32_t cw = ClientWidth(this, true);
        const int32_t ch = ClientHeight(this, true);
        // Cancel and Accept stand 150 to each side of the middle. With a width of 3720 they run
        // from 510 to 1710 and from 2010 to 3210, so both margins are 510.
        MoveTw(Btn[0], cw / 2 - 1350, ch - 450, 1200, 300);
        MoveTw(Btn[1], cw / 2 + 150, ch - 450, 1200, 300);
        MoveTw(Btn[2], cw / 2 - 1350, ch - 900, 2700, 300);
    });
    IgnoreErrors([&] { FormBorderDraw(this); });
    IgnoreErrors([&] { PlaceOverMainForm(); });
    // The swatch strip beside the list, drawn by the main timer while the
    // dialog is open.
    ListStripRegister(1, {AvLst, AvPrv, StripKindsOf(ClothRowKind), {}});
}

// The strip is given up here too, in case the form is destroyed without WriteResults. It refers to
// AvLst and AvPrv, which Qt deletes after this body.
UI_New::~UI_New() {
    DialogOpen[0] = 0;
    ListStripRegister(1, {});
    if (Instance == this) Instance = nullptr;
}

// Null for a new pattern. The frame and mount handlers test it first, so in that mode they cannot
// touch whatever window is current.
WindowSlot* UI_New::Window() { return Mode != 0 ? WindowIfUsed(CurrentWindow) : nullptr; }

// Makes the controls of both modes at their design places in twips. Start values are mostly set
// before the signal is connected or while no handler listens, and no size, cloth or frame data is
// read here; that is left to the constructor.
void UI_New::BuildControls() {
    setWindowTitle(QStringLiteral("New pattern"));
    QFont formFont(QStringLiteral("Arial"));
    formFont.setPointSizeF(8.25);
    setFont(formFont);
    SetBackColor(this, kDesignBack);

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setScaledContents(true);
    MoveTw(Image1, 3120, 90, 480, 480);

    // The type picture with its four options under the icons.
    Image2 = new PictureBox(this);
    Image2->setObjectName(QStringLiteral("Image2"));
    Image2->SetBackColor(kDesignBack);
    Image2->Move(150, 90, 2820, 240);
    Image2->setMouseTracking(true);
    connect(Image2, &PictureBox::MouseDown, this, [this](int16_t, int16_t, float x, float) {
        // The picture gives positions in twips while TypeAtPixel wants pixels. A negative answer
        // means that the click fell between the icons.
        const int16_t t = TypeAtPixel(static_cast<int32_t>(x / TwipsPerPixelX));
        if (t >= 0) cTyp[static_cast<size_t>(t)]->setChecked(true);
    });
    connect(Image2, &PictureBox::MouseMove, this, [this](int16_t, int16_t, float x, float) {
        const int16_t t = TypeAtPixel(static_cast<int32_t>(x / TwipsPerPixelX));
        Image2->setToolTip(t >= 0 ? AnsiToQString(LangText(kTxtTypeTips[t])) : QString());
        Image2->setCursor(t >= 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
    });
    for (int t = 0; t < 4; ++t) {
        auto* r = new QRadioButton(this);
        r->setObjectName(QStringLiteral("cTyp%1").arg(t));
        // The options stand under icons that are 57 pixels of 15 twips apart: option 2 is at 150 +
        // 1710 - 15 = 1845. The constant 15 is the design scale, not the screen's.
        MoveTw(r, 150 + 57 * 15 * t - 15, 345, 300, 240);
        r->setToolTip(AnsiToQString(LangText(kTxtTypeTips[t])));
        // Changing the option gives two signals, one for the button going off and one for the
        // button going on; just the second one counts.
        connect(r, &QRadioButton::toggled, this, [this, t](bool on) {
            if (on) TypeClick(static_cast<int16_t>(t));
        });
        cTyp[static_cast<size_t>(t)] = r;
    }

    // Size and counts.
    Lbl[0] = MakeLabel(this, "Lbl0", "Width", kTxtWidthNew, 150, 690, 1650, 285);
    Wid = MakeBox(this, "Wid", 5, 1800, 660, 720, 300);
    Lbl[1] = MakeLabel(this, "Lbl1", "Height", kTxtHeightNew, 150, 1050, 1650, 285);
    Hig = MakeBox(this, "Hig", 5, 1800, 1020, 720, 300);
    Lbl[2] = MakeLabel(this, "Lbl2", "Count", kTxtCountXNew, 150, 1410, 1650, 285);
    Hrs = MakeBox(this, "Hrs", 2, 1800, 1380, 720, 300);
    Lbl[3] = MakeLabel(this, "Lbl3", "Count", kTxtCountYNew, 150, 1770, 1650, 285);
    Vrs = MakeBox(this, "Vrs", 2, 1800, 1740, 720, 300);
    Hrs->setToolTip(QStringLiteral(" 3 ~ 40 "));
    Vrs->setToolTip(QStringLiteral(" 3 ~ 40 "));
    Wid->setText(QStringLiteral("50"));
    Hig->setText(QStringLiteral("50"));
    Hrs->setText(QStringLiteral("14"));
    Vrs->setText(QStringLiteral("14"));
    for (QLineEdit* box : {Wid, Hig, Hrs, Vrs}) {
        box->installEventFilter(this);
        // Enter confirms a box by the same methods that eventFilter calls when the focus leaves
        // it, so the limits are the same either way.
        connect(box, &QLineEdit::returnPressed, this, [this, box] {
            if (box == Wid || box == Hig) SizeConfirm(box);
            else CountConfirm(box);
        });
    }
    Sqw = new QCheckBox(this);
    Sqw->setObjectName(QStringLiteral("Sqw"));
    MoveTw(Sqw, 2820, 1770, 240, 240);
    connect(Sqw, &QCheckBox::toggled, this, [this] { SqwClick(); });
    Lbl[5] = MakeLabel(this, "Lbl5", "Square weave", kTxtSquareNew, 2820, 1380, 780, 390);
    Lbl[5]->setWordWrap(true);
    Lbl[5]->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
    // Labels send no click signal of their own, so eventFilter watches this one and lets a click
    // on it work the check box.
    Lbl[5]->installEventFilter(this);
    Lbl[12] = MakeLabel(this, "Lbl12", "", 0, 150, 2100, 3420, 255);
    Lbl[13] = MakeLabel(this, "Lbl13", "", 0, 150, 2325, 3420, 255);
    SetTag(Lbl[12], "-");
    SetTag(Lbl[13], "-");

    // The menu buttons: preset sizes (8, 9) and counts (10).
    const double menuLeft[3] = {2550, 2550, 2550};
    const double menuTop[3] = {660, 1020, 1380};
    for (int k = 0; k < 3; ++k) {
        auto* b = new QPushButton(QStringLiteral("\u25BE"), this);
        b->setObjectName(QStringLiteral("Btn%1").arg(8 + k));
        SetTag(b, "-");
        MoveTw(b, menuLeft[k], menuTop[k], 210, 300);
        Btn[static_cast<size_t>(8 + k)] = b;
    }
    // One menu serves both the width and the height. BtnClick notes in SizeMenuHeight which button
    // opened it, and SizeMenuClick reads that.
    m_Sizes = new QMenu(this);
    m_Sizes->setObjectName(QStringLiteral("m_Sizes"));
    for (const auto& [index, caption] : PresetSizeItems()) {
        QAction* a = caption == "-" ? m_Sizes->addSeparator() : m_Sizes->addAction(AnsiToQString(caption));
        a->setObjectName(QStringLiteral("m_Size%1").arg(index));
        // A plain copy for the lambda, since C++ before C++20 does not let a lambda capture a
        // structured binding.
        const int16_t i = index;
        connect(a, &QAction::triggered, this, [this, i] { SizeMenuClick(i); });
        m_Size[index] = a;
    }
    m_Counts = new QMenu(this);
    m_Counts->setObjectName(QStringLiteral("m_Counts"));

    // Cloth colour.
    Lbl[4] = MakeLabel(this, "Lbl4", "Cloth colour", kTxtClothNew, 150, 2640, 3420, 255);
    AvPal = new QComboBox(this);
    AvPal->setObjectName(QStringLiteral("AvPal"));
    MoveTw(AvPal, 150, 2880, 3420, 330);
    connect(AvPal, qOverload<int>(&QComboBox::currentIndexChanged), this, [this] { AvPalClick(); });
    AvPrv = new PictureBox(this);
    AvPrv->setObjectName(QStringLiteral("AvPrv"));
    AvPrv->SetBackColor(RGB(255, 255, 255));
    AvPrv->Move(150, 3270, 3420, 2010);
    connect(AvPrv, &PictureBox::MouseDown, this, [this](int16_t, int16_t, float, float y) { AvPrvMouseDown(y); });
    AvLst = new QListWidget(AvPrv);
    AvLst->setObjectName(QStringLiteral("AvLst"));
    AvLst->setFrameShape(QFrame::NoFrame);
    AvLst->setMouseTracking(true);
    AvLst->installEventFilter(this);
    MoveTw(AvLst, 450, 0, 2970, 2010);
    connect(AvLst, &QListWidget::currentRowChanged, this, [this] {
        if (!Suppressed()) AvLstClick();
    });

    // The custom colour panel lies on the same spot as the cloth list. AvPalClick shows one and
    // hides the other, so the two are not visible together.
    AvUsr = new QWidget(this);
    AvUsr->setObjectName(QStringLiteral("AvUsr"));
    MoveTw(AvUsr, 150, 3270, 3435, 2010);
    HSL = new PictureBox(AvUsr);
    HSL->setObjectName(QStringLiteral("HSL"));
    HSL->Move(0, 0, 1560, 1080);
    connect(HSL, &PictureBox::MouseDown, this, [this](int16_t, int16_t, float x, float y) { HslPick(x, y); });
    connect(HSL, &PictureBox::MouseMove, this, [this](int16_t button, int16_t, float x, float y) {
        // Moving with a button held goes on picking, so the user can drag through the field and
        // watch the swatch.
        if (button != 0) HslPick(x, y);
    });
    cClr[0] = new PictureBox(AvUsr);
    cClr[0]->setObjectName(QStringLiteral("cClr0"));
    cClr[0]->Move(1650, 0, 840, 540);
    Btn[4] = new QPushButton(QStringLiteral("\u2190"), AvUsr);
    Btn[4]->setObjectName(QStringLiteral("Btn4"));
    SetTag(Btn[4], "-");
    MoveTw(Btn[4], 2580, 120, 420, 300);
    cTxt[0] = new QLineEdit(AvUsr);
    cTxt[0]->setObjectName(QStringLiteral("cTxt0"));
    cTxt[0]->setMaxLength(50);
    cTxt[0]->setToolTip(AnsiToQString(LangText(kTxtColourNameNew)));
    MoveTw(cTxt[0], 1650, 630, 1770, 300);
    // The typed name is part of the custom cloth, so each change builds ClothPen again through
    // AvLstClick.
    connect(cTxt[0], &QLineEdit::textChanged, this, [this] {
        if (!Suppressed()) AvLstClick();
    });
    cClr[1] = new PictureBox(AvUsr);
    cClr[1]->setObjectName(QStringLiteral("cClr1"));
    cClr[1]->Move(0, 1125, 3420, 150);
    const Color tints[3] = {RGB(255, 210, 210), RGB(210, 255, 210), RGB(210, 210, 255)};
    // Sliders 0 to 2 are red, green and blue; slider 3 is the luma, which changes all three at
    // once.
    for (int i = 0; i < 4; ++i) {
        auto* s = new QScrollBar(Qt::Horizontal, AvUsr);
        s->setObjectName(QStringLiteral("cSld%1").arg(i));
        s->setRange(0, 255);
        s->setPageStep(16);
        cSld[static_cast<size_t>(i)] = s;
        connect(s, &QScrollBar::valueChanged, this, [this, i] { SliderChange(static_cast<int16_t>(i)); });
    }
    MoveTw(cSld[3], 0, 1290, 3420, 180);
    // The boxes for red, green and blue are cTxt 5 to 7 and go with sliders 0 to 2. RgbTextChange
    // gets the box number, SliderChange the slider number, so the two indexes are 5 apart.
    for (int i = 0; i < 3; ++i) {
        auto* t = new QLineEdit(AvUsr);
        t->setObjectName(QStringLiteral("cTxt%1").arg(5 + i));
        t->setMaxLength(3);
        t->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        SetBackColor(t, tints[i]);
        SetTag(t, "-");
        t->installEventFilter(this);
        MoveTw(t, 0, 1500 + 170 * i, 480, 165);
        connect(t, &QLineEdit::textChanged, this, [this, i] { RgbTextChange(static_cast<int16_t>(5 + i)); });
        cTxt[static_cast<size_t>(5 + i)] = t;
        MoveTw(cSld[static_cast<size_t>(i)], 540, 1500 + 170 * i, 2880, 165);
    }
    AvUsr->hide();

    // Thread palette.
    Lbl[7] = MakeLabel(this, "Lbl7", "Colour palette", kTxtPaletteNew, 150, 5460, 3000, 255);
    AvPl2 = new QComboBox(this);
    AvPl2->setObjectName(QStringLiteral("AvPl2"));
    MoveTw(AvPl2, 150, 5700, 3045, 315);
    connect(AvPl2, qOverload<int>(&QComboBox::currentIndexChanged), this, [this] {
        if (!Suppressed()) AvPl2Click();
    });
    AvFls = new PictureBox(this);
    AvFls->setObjectName(QStringLiteral("AvFls"));
    AvFls->Move(150, 6030, 3420, 175);
    AvFls->setMouseTracking(true);
    connect(AvFls, &PictureBox::MouseMove, this, [this](int16_t, int16_t, float x, float) {
        if (PreviewPens.empty() || AvFls->ScaleWidth() <= 0) return;
        const int64_t n = static_cast<int64_t>(PreviewPens.size());
        // Finds the stripe under the pointer, counted from 1. With 10 threads and a width of 3420,
        // x 1710 gives floor(5) + 1 = 6, the sixth thread. The clamp keeps a position on or past
        // an edge inside the list.
        const int64_t i = std::clamp<int64_t>(static_cast<int64_t>(std::floor(n * x / AvFls->ScaleWidth())) + 1, 1, n);
        const PalEnt& p = PreviewPens[static_cast<size_t>(i - 1)];
        const QString tip =
            AnsiToQString(" " + p.MakerName[1] + " " + p.FlossNo[1] + " " + p.FlossName[1] + " ");
        if (AvFls->toolTip() != tip) AvFls->setToolTip(tip);
    });

    // Crop and margin (change mode).
    Crp = new QCheckBox(this);
    Crp->setObjectName(QStringLiteral("Crp"));
    MoveTw(Crp, kRightColumn, 150, 240, 240);
    connect(Crp, &QCheckBox::toggled, this, [this] { CrpClick(); });
    auto* crpLabel = MakeLabel(this, "LblCrp", "Crop to actually used area", kTxtCropNew, kRightColumn + 270, 135, 3150, 285);
    crpLabel->installEventFilter(this);
    Mrg = MakeBox(this, "Mrg", 3, kRightColumn + 270, 450, 480, 300);
    Mrg->setText(QStringLiteral("0"));
    Mrg->installEventFilter(this);
    connect(Mrg, &QLineEdit::returnPressed, this, [this] { MrgConfirm(); });
    connect(Mrg, &QLineEdit::textChanged, this, [this] {
        // A margin has a meaning just together with the crop, so typing one other than 0 ticks the
        // box, and CrpClick then locks the sizes.
        if (!Suppressed() && RoundNum(TextOf(Mrg)) != 0) Crp->setChecked(true);
    });
    Lbl[6] = MakeLabel(this, "Lbl6", "stitches margin", kTxtMarginNew, kRightColumn + 810, 465, 2400, 285);
    Lbl[6]->installEventFilter(this);

    // Frame, mount and mirror.
    Lbl[11] = MakeLabel(this, "Lbl11", "Frame", kTxtFrameNew, kRightColumn, 870, 3000, 255);
    Frames = new QComboBox(this);
    Frames->setObjectName(QStringLiteral("Frames"));
    MoveTw(Frames, kRightColumn, 1110, 3045, 315);
    connect(Frames, qOverload<int>(&QComboBox::currentIndexChanged), this, [this] { FramesClick(); });
    Lbl[9] = MakeLabel(this, "Lbl9", "Mount", kTxtMountNew, kRightColumn, 1500, 3000, 255);
    Cutouts = new QComboBox(this);
    Cutouts->setObjectName(QStringLiteral("Cutouts"));
    MoveTw(Cutouts, kRightColumn, 1740, 3045, 315);
    connect(Cutouts, qOverload<int>(&QComboBox::currentIndexChanged), this, [this] { CutoutsClick(); });
    for (int k = 5; k <= 7; ++k) {
        auto* b = new QPushButton(QStringLiteral("..."), this);
        b->setObjectName(QStringLiteral("Btn%1").arg(k));
        SetTag(b, "-");
        Btn[static_cast<size_t>(k)] = b;
    }
    MoveTw(Btn[6], kRightColumn + 3105, 1110, 315, 315);
    MoveTw(Btn[5], kRightColumn + 3105, 1740, 315, 315);
    Lbl[10] = MakeLabel(this, "Lbl10", "Border", kTxtBorderNew, kRightColumn, 2160, 1200, 285);
    Lbl[10]->installEventFilter(this);
    Brd = new QComboBox(this);
    Brd->setObjectName(QStringLiteral("Brd"));
    // The entries rise by 2.5 percent, and the window stores half percents: entry 3, "10%", is
    // kept as 20. BrdClick and FramesLoad convert between the two, so the list must keep its even
    // steps.
    for (const char* b : {" 2.5%", " 5%", " 7.5%", "10%", "12.5%", "15%", "17.5%", "20%"})
        Brd->addItem(QString::fromLatin1(b));
    MoveTw(Brd, kRightColumn + 1260, 2130, 1200, 315);
    connect(Brd, qOverload<int>(&QComboBox::currentIndexChanged), this, [this] { BrdClick(); });
    Kar = new QCheckBox(QStringLiteral("Keep aspect ratio"), this);
    Kar->setObjectName(QStringLiteral("Kar"));
    SetForeColor(Kar, kDesignText);
    SetTagId(Kar, kTxtKeepRatioNew);
    MoveTw(Kar, kRightColumn, 2550, 3420, 285);
    connect(Kar, &QCheckBox::toggled, this, [this] { KarClick(); });
    Kat = new QCheckBox(QStringLiteral("Texture"), this);
    Kat->setObjectName(QStringLiteral("Kat"));
    SetForeColor(Kat, kDesignText);
    SetTagId(Kat, kTxtTextureNew);
    MoveTw(Kat, kRightColumn, 2880, 2400, 285);
    connect(Kat, &QCheckBox::toggled, this, [this] { KatClick(); });
    MoveTw(Btn[7], kRightColumn + 2460, 2865, 315, 315);
    Shc = new PictureBox(this);
    Shc->setObjectName(QStringLiteral("Shc"));
    Shc->Move(kRightColumn, 3270, 2640, 600);
    // 22 columns of 120 and 4 rows of 150 twips fill the field of 2640 by 600. ShcPick and
    // FramesLoad use the same cell size, and the colour of a cell is read back from this picture.
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 22; ++col)
            Shc->Box(col * 120.0f, row * 150.0f, col * 120.0f + 119.0f, row * 150.0f + 149.0f, MountCellColour(col, row),
                     true);
    Shc->PictureFromImage();
    connect(Shc, &PictureBox::MouseDown, this, [this](int16_t, int16_t, float x, float y) { ShcPick(x, y); });
    Shcc = new QFrame(Shc);
    Shcc->setObjectName(QStringLiteral("Shcc"));
    Shcc->setFrameShape(QFrame::Box);
    Shcc->setLineWidth(2);
    Shcc->setStyleSheet(QStringLiteral("QFrame { border: 2px solid red; background: transparent; }"));
    MoveTw(Shcc, 0, 0, 120, 150);
    Choice = new QGroupBox(this);
    Choice->setObjectName(QStringLiteral("Choice"));
    MoveTw(Choice, kRightColumn, 3990, 3420, 960);
    const int16_t mirTags[4] = {kTxtMirror0New, kTxtMirror1New, kTxtMirror2New, kTxtMirror3New};
    const char* const mirDesign[4] = {"None", "Horizontal", "Vertical", "Both"};
    for (int i = 0; i < 4; ++i) {
        // The parent is the group box and not the form. Qt lets one radio button be on per parent,
        // so these four do not switch off the type options.
        auto* r = new QRadioButton(QString::fromLatin1(mirDesign[i]), Choice);
        r->setObjectName(QStringLiteral("Mir%1").arg(i));
        SetForeColor(r, kDesignText);
        SetTagId(r, mirTags[i]);
        // Two by two: option 3 goes to the second column and second row, at 120 + 1650 = 1770 and
        // 120 + 390 = 510.
        MoveTw(r, 120 + 1650 * (i % 2), 120 + 390 * (i / 2), 1560, 300);
        connect(r, &QRadioButton::toggled, this, [this, i](bool on) {
            if (on) MirClick(static_cast<int16_t>(i));
        });
        Mir[static_cast<size_t>(i)] = r;
    }

    // Command buttons.
    const char* const captions[4] = {"Cancel", "Accept", "Pattern information...", "\u00D7"};
    const int16_t tags[4] = {kTxtCancelNew, kTxtAcceptNew, kTxtInfoNew, 0};
    for (int k = 0; k < 4; ++k) {
        auto* b = new QPushButton(QString::fromUtf8(captions[k]), this);
        b->setObjectName(QStringLiteral("Btn%1").arg(k));
        if (tags[k]) SetTagId(b, tags[k]);
        else SetTag(b, "-");
        Btn[static_cast<size_t>(k)] = b;
    }
    MoveTw(Btn[3], 3255, 5700, 315, 315);
    Btn[1]->setDefault(true);
    // Connected last, because buttons 0 to 10 are made in four different places above and all must
    // exist by now.
    for (int k = 0; k <= 10; ++k)
        connect(Btn[static_cast<size_t>(k)], &QPushButton::clicked, this, [this, k] { BtnClick(static_cast<int16_t>(k)); });
}

// ---------------------------------------------------------------------------
// Sizes, counts and type

void UI_New::SizeLabelsUpdate() {
    const Color fore = CfgSkinTyp == 3 ? RGB(255, 192, 0) : RGB(192, 0, 0);
    for (int i : {12, 13}) SetForeColor(Lbl[static_cast<size_t>(i)], fore);
    SetText(Lbl[12], SizeLabelText(PatternType, TextOf(Wid), TextOf(Hig), TextOf(Hrs), TextOf(Vrs)));
    SetText(Lbl[13], CountLabelText(PatternType, TextOf(Hrs), TextOf(Vrs)));
}

// Sets the size and counts to the defaults of the current type and drops what was typed before.
// PatternType must already be set. For type 3 the counts are fixed, so their boxes, the count menu
// and the square weave box are switched off.
void UI_New::TypeLayoutApply() {
    const TypeDefaults d = TypeDefaultsFor(PatternType);
    const bool quilt = PatternType == 3;
    SetText(Wid, std::to_string(d.Width));
    SetText(Lbl[0], SizeCaption(kTxtWidthNew, PatternType));
    SetText(Hig, std::to_string(d.Height));
    SetText(Lbl[1], SizeCaption(kTxtHeightNew, PatternType));
    // The length limit comes before the text: a line edit cuts a text to its limit, and type 3 may
    // need three digits where the others have two.
    Hrs->setMaxLength(quilt ? 3 : 2);
    SetText(Hrs, std::to_string(d.CountX));
    Hrs->setEnabled(!quilt);
    Btn[10]->setEnabled(!quilt);
    Vrs->setMaxLength(quilt ? 3 : 2);
    SetText(Vrs, std::to_string(d.CountY));
    Vrs->setEnabled(!quilt && !Sqw->isChecked());
    Sqw->setEnabled(!quilt);
}

// Brings a side within the limit that the other side leaves, tells the user if it was lowered, and
// refreshes the size lines. It is used for Enter, for leaving the box, for the preset menu and
// once more by AcceptClick.
void UI_New::SizeConfirm(QLineEdit* box) {
    if (Suppressed()) return;
    QLineEdit* other = box == Wid ? Hig : Wid;
    const int32_t ref = Reference[box == Wid ? 0 : 1];
    const int32_t limited = SizeBoxLimited(TextOf(box), TextOf(other), ref);
    // A negative answer means that the text can stay as it is. Otherwise the box gets the number,
    // and the tip appears if the typed one was higher, so raising a number that is too small stays
    // silent.
    if (limited >= 0) {
        const bool tooLarge = NumOf(TextOf(box)) > limited;
        {
            SuppressNew s;
            SetText(box, std::to_string(limited));
        }
        box->selectAll();
        if (tooLarge) {
            // The dialog says why the number changed.
            QToolTip::showText(box->mapToGlobal(QPoint(0, box->height())),
                               AnsiToQString(LangText(kTxtSizeTooLargeNew, NumberWithSeparators(limited, {}))), box);
        }
    }
    // A pattern made larger than it was cannot at the same time be cropped to its used area, so
    // the crop is switched off and both sides are free again. The muting keeps CrpClick out of it.
    if (Mode != 0 && RoundNum(TextOf(box)) > ref) {
        SuppressNew s;
        Crp->setChecked(false);
        Wid->setEnabled(true);
        Hig->setEnabled(true);
    }
    SizeLabelsUpdate();
}

// The count's partner of SizeConfirm. Type 3 has fixed counts and is left alone.
void UI_New::CountConfirm(QLineEdit* box) {
    if (Suppressed() || PatternType == 3) return;
    const int32_t limited = CountBoxLimited(TextOf(box));
    if (limited >= 0) {
        SuppressNew s;
        SetText(box, std::to_string(limited));
        box->selectAll();
    }
    // With a square weave the second count follows the first. Its box is disabled then, so this
    // copy is how it changes.
    if (box == Hrs && Sqw->isChecked()) {
        SuppressNew s;
        Vrs->setText(Hrs->text());
    }
    SizeLabelsUpdate();
}

void UI_New::SqwClick() {
    if (Suppressed()) return;
    // The second count can be edited just when it is independent, which means neither a square
    // weave nor type 3. Unticking keeps the number that was copied before.
    Vrs->setEnabled(!Sqw->isChecked() && PatternType != 3);
    if (Sqw->isChecked()) {
        SuppressNew s;
        Vrs->setText(Hrs->text());
    }
    SizeLabelsUpdate();
}

void UI_New::TypeClick(int16_t type) {
    // Just a repeated setting of the same type during loading is skipped; a new type goes through
    // even while the handlers are muted.
    if (Suppressed() && PatternType == type) return;
    PatternType = type;
    // The lists and defaults are filled in silence, then the flag goes to 0 because AvPalClick
    // would return at once otherwise. The end of the scope puts back the value from before the
    // call.
    SuppressNew s;
    IgnoreErrors([&] { ClothListFill(type); });
    TypeLayoutApply();
    ControlsLoading = 0;
    IgnoreErrors([&] { AvPalClick(); });
    IgnoreErrors([&] { PaletteListFill(); });
    SizeLabelsUpdate();
}

void UI_New::SizeMenuClick(int16_t index) {
    QLineEdit* box = SizeMenuHeight ? Hig : Wid;
    // The preset may depend on the count of the same direction, so the height takes the vertical
    // count and the width the horizontal one.
    const double count = NumOf(TextOf(SizeMenuHeight ? Vrs : Hrs));
    const int32_t v = PresetSizeValue(index, PatternType, count);
    if (v < 0) return;
    {
        SuppressNew s;
        SetText(box, std::to_string(v));
    }
    // The preset goes through the same limits as a typed number, so it too can be lowered to fit
    // the other side.
    SizeConfirm(box);
}

void UI_New::CountMenuClick(int16_t index) {
    const int16_t v = CountMenuValue(index);
    // A value of 0 or less is no count and leaves the box as it was.
    if (v <= 0) return;
    {
        SuppressNew s;
        SetText(Hrs, std::to_string(v));
    }
    // Sets the second count as well if the weave is square.
    CountConfirm(Hrs);
}

// ---------------------------------------------------------------------------
// Thread palette

void UI_New::PaletteListFill() {
    {
        // Filling the box would call AvPl2Click for half a list. It is called once at the end
        // instead, which also covers a selection that did not change.
        SuppressNew s;
        AvPl2->clear();
        Palettes = PaletteChoiceFill(PatternType, FolderAppData, CfgThreadDf[static_cast<size_t>(PatternType)]);
        for (const auto& e : Palettes.Entries) AvPl2->addItem(AnsiToQString(e.Text), e.ItemData);
        Btn[3]->setToolTip(AnsiToQString(LangText(kTxtDeletePaletteNew)));
        AvPl2->setCurrentIndex(Palettes.Selected);
    }
    AvPl2Click();
}

// Draws the chosen palette as stripes of equal width, one per thread, and sets the delete button.
// PreviewPens stays behind for the tips that the mouse shows over the stripes.
void UI_New::AvPl2Click() {
    const int32_t row = AvPl2->currentIndex();
    PreviewPens = PaletteChoicePens(Palettes, row, PatternType, FolderAppData, FolderPalettes);
    AvFls->ClearPicture();
    AvFls->Cls();
    if (!PreviewPens.empty()) {
        const float w = AvFls->ScaleWidth() / static_cast<float>(PreviewPens.size());
        for (size_t i = 0; i < PreviewPens.size(); ++i) {
            const float x = static_cast<float>(i) * w;
            AvFls->Box(x, 0.0f, x + w, AvFls->ScaleHeight(), PreviewPens[i].Colors[1], true);
        }
    }
    AvFls->PictureFromImage();
    AvFls->Refresh();
    const int32_t data = row >= 0 && row < static_cast<int32_t>(Palettes.Entries.size())
                             ? Palettes.Entries[static_cast<size_t>(row)].ItemData
                             : 0;
    // Item data from 1 up marks a palette that can be deleted and is its key in Palettes.Codes.
    // PaletteDelete tests the same limit again.
    Btn[3]->setEnabled(data >= 1);
}

std::string UI_New::ChosenPaletteCode() const { return PaletteChoiceCode(Palettes, AvPl2->currentIndex()); }

void UI_New::PaletteDelete() {
    const int32_t row = AvPl2->currentIndex();
    if (row < 0 || row >= static_cast<int32_t>(Palettes.Entries.size())) return;
    const int32_t data = Palettes.Entries[static_cast<size_t>(row)].ItemData;
    if (data < 1) return;
    const std::string name = Palettes.Codes[data];
    // Nothing is touched before the user has confirmed. The name shown is also the one from which
    // the file name is made.
    if (AskMe(8, 0, Quoted(name, true)) != kAnswerConfirm) return;
    const std::string file = UserPaletteFile(FolderAppData, name, PatternType);
    if (FileExists(file)) {
        QFile::remove(AnsiToQString(file));
        // The library panel recolours this type's motifs into that file: it
        // goes back to the motifs' own colours.
        const int16_t kind = PatternType == 1 ? 2 : PatternType == 2 ? 3 : PatternType == 0 ? 0 : -1;
        // The library counts its kinds differently: types 0, 1 and 2 are kinds 0, 2 and 3, and
        // type 3 has none. Both paths are cleaned before they are compared, so that a doubled or
        // different slash does not hide a match.
        if (kind >= 0) {
            const auto k = static_cast<size_t>(kind);
            if (!LibPaletteFile[k].empty() && QDir::cleanPath(AnsiToQString(LibPaletteFile[k])) == QDir::cleanPath(AnsiToQString(file))) {
                LibPaletteFile[k].clear();
                LibPaletteChoice[k] = 0;
            }
        }
    }
    // The list is built again even if the file was already gone, so that an entry without a file
    // disappears.
    PaletteListFill();
}

// ---------------------------------------------------------------------------
// Cloth lists and the custom colour

void UI_New::ClothListFill(int16_t type) {
    SuppressNew s;
    AvPal->clear();
    std::string code;
    Color colour(0xFFFFFF);
    std::string description;
    if (Mode != 0) {
        colour = FabricColor();
        description = Pens[0].FlossName[1];
        code = Pens[0].MakerCode[1];
        // Kept aside so that AvPalClick can find the cloth's row again after it has read the
        // maker's list.
        ClothNumber = Pens[0].FlossNo[1];
    } else {
        colour = Color::FromLong(CfgFabDefCo);
        description = CfgFabDefDs;
        code = CfgFabDeflt;
        ClothNumber = CfgFabDefRf;
    }
    Cloths = ClothChoiceFill(type, FolderFabrics, code);
    for (const auto& e : Cloths.Entries) AvPal->addItem(AnsiToQString(e.Text), e.ItemData);
    ClothSwatchShow(colour);
    cTxt[0]->setText(AnsiToQString(description));
    AvPal->setCurrentIndex(Cloths.Selected);
}

void UI_New::AvPalClick() {
    if (Suppressed()) return;
    const int32_t row = AvPal->currentIndex();
    const int32_t data = row >= 0 ? AvPal->itemData(row).toInt() : -1;
    // An empty code leads to the custom colour panel at the end; any other code names the list
    // file to read. Type 3 has its own fixed code, whatever entry is selected.
    std::string code = PatternType == 3 ? "EMB" : (row >= 0 ? Cloths.Codes[data] : std::string());
    if (PatternType == 3 && row < 0) code.clear();
    if (!code.empty()) {
        const std::vector<ClothRow> rows = ClothRowsRead(AddBackslash(FolderFabrics) + code + ".plx");
        {
            SuppressNew s;
            AvLst->clear();
            // The tab stop is placed behind the widest number, the part of a row before its tab,
            // so that the names line up for each maker.
            double widest = 0;
            const QFontMetrics fm(AvLst->font());
            for (const ClothRow& r : rows) {
                const std::string number = r.Text.substr(0, r.Text.find('\t'));
                widest = std::max(widest, static_cast<double>(fm.horizontalAdvance(AnsiToQString(number))) * TwipsPerPixelX);
            }
            ListTabStopsSet(AvLst, {});
            ListTabStopsSet(AvLst, {ListTabStopFor(widest, fm.horizontalAdvance(QLatin1Char(' ')) * TwipsPerPixelX)});
            ClothRowKind.assign(rows.size() + 1, 2);
            for (const ClothRow& r : rows) ListAddItem(AvLst, r.Text, r.Colour);
            // Done together with the new rows, since the strip still stands for the list that was
            // shown before.
            StripTop[1] = -1;
        }
        int32_t sel = 0;
        if (PatternType == 3) sel = EmbBackRow(CfgDspEmbBH, CfgDspEmbBB);
        else sel = ClothRowOfNumber(rows, ClothNumber);
        AvUsr->hide();
        AvPrv->show();
        if (AvLst->count() > 0) {
            sel = std::clamp<int32_t>(sel, 0, AvLst->count() - 1);
            // Selecting a row that is already current gives no signal, so AvLstClick is then
            // called directly. Without this ClothPen could keep the cloth of the maker chosen
            // before.
            if (AvLst->currentRow() == sel) AvLstClick();
            else AvLst->setCurrentRow(sel);
        } else {
            AvLstClick();
        }
        return;
    }
    AvLstClick();
    AvPrv->hide();
    const Color start = Mode != 0 ? FabricColor() : Color::FromLong(CfgFabDefCo);
    // ColorSplit leaves its result in ColorR, ColorG and ColorB, which other colour calls can
    // overwrite, so the parts are copied at once.
    ColorSplit(start);
    R = ColorR;
    G = ColorG;
    B = ColorB;
    ClothColorRefresh();
    AvUsr->show();
}

// Builds ClothPen, the cloth that AcceptClick passes on, from what is selected now. It starts from
// an empty pen, so nothing of an earlier choice is left, and it has three cases: a custom colour,
// the background of type 3 and a row of a maker's list.
void UI_New::AvLstClick() {
    if (AvLst->currentRow() >= 0) ListShowIndex(AvLst, 195.0f);
    ClothPen = PalEnt{};
    const int32_t palRow = AvPal->currentIndex();
    const int32_t data = palRow >= 0 ? AvPal->itemData(palRow).toInt() : -1;
    // The custom colour has no maker and no number; it is just the typed name and the swatch's
    // back colour. Clearing ClothNumber keeps a later list from selecting an old cloth.
    if (palRow < 0 || data == -1) {
        if (PatternType == 3) return;
        ClothNumber.clear();
        ClothPen.FlossName[1] = TrimBlanks(QStringToAnsi(cTxt[0]->text()));
        ClothPen.Colors[1] = cClr[0]->BackColor();
        return;
    }
    const int32_t row = AvLst->currentRow();
    if (PatternType == 3) {
        ClothPen.MakerCode[1] = "CUS";
        if (row < 0) return;
        int16_t hue = 0, bright = 0;
        // For type 3 a row stands for a pair of hue and brightness, which go straight into the
        // configuration. AvPalClick turns them back into the row with EmbBackRow.
        EmbBackOfRow(row, hue, bright);
        CfgDspEmbBH = hue;
        CfgDspEmbBB = bright;
        ClothPen.Colors[1] = EmbBackColor(1000, 1000);
        // The embroidery background changes for the whole program at once.
        IgnoreErrors([] {
            if (EditorParts.EmbBackgroundRefresh) EditorParts.EmbBackgroundRefresh();
        });
        IgnoreErrors([] { WindowsFlagIf(2, 0, 0x4000000); });
        return;
    }
    if (row < 0) return;
    const std::string t = ListText(AvLst, row);
    // A row is the number, a tab and the name: "100", tab, "White" gives FlossNo "100" and
    // FlossName "White". Without a tab the whole text is the number and the name stays empty.
    const size_t p = t.find('\t');
    ClothPen.MakerCode[1] = Cloths.Codes[data];
    ClothPen.MakerName[1] = TrimBlanks(QStringToAnsi(AvPal->itemText(palRow)));
    ClothPen.FlossNo[1] = p == std::string::npos ? t : t.substr(0, p);
    ClothNumber = ClothPen.FlossNo[1];
    ClothPen.FlossName[1] = p == std::string::npos ? std::string() : t.substr(p + 1);
    // Just the lower 24 bits of the item data are taken, the red, green and blue of the colour.
    ClothPen.Colors[1] = Color(static_cast<uint32_t>(ListItemData(AvLst, row)) & 0xFFFFFFu);
}

void UI_New::AvPrvMouseDown(float y) {
    const int32_t row = ListRowAt(AvLst, y - 0.0, 195.0);
    if (row >= 0) AvLst->setCurrentRow(row);
}

// Shows the cloth colour, with the fabric texture over it if real threads are switched on. The
// back colour is set in both cases because AvLstClick reads it from the swatch. A texture that
// fails to load leaves the plain colour.
void UI_New::ClothSwatchShow(Color colour) {
    cClr[0]->SetBackColor(colour);
    cClr[0]->ClearPicture();
    if (CfgRealThrd != 0) {
        IgnoreErrors([&] {
            TextureLoadFabric(colour);
            const QImage& tex = RealThrBox(5).Image();
            if (!tex.isNull()) {
                QImage tile = tex.copy(0, 0, 26, 13);
                cClr[0]->SetPicture(tile.scaled(cClr[0]->PixelWidth(), cClr[0]->PixelHeight()));
            }
        });
    }
    cClr[0]->Refresh();
}

// The one place that brings boxes, sliders, swatch and luma bar in line with R, G and B. A caller
// sets the three and then calls this. The handlers are muted, as each box and slider would
// otherwise call back into it.
void UI_New::ClothColorRefresh() {
    SuppressNew s;
    // The clamp is here so that callers may pass on what was typed: 999 in a box becomes 255, and
    // the box then shows 255.
    R = std::clamp<int16_t>(R, 0, 255);
    G = std::clamp<int16_t>(G, 0, 255);
    B = std::clamp<int16_t>(B, 0, 255);
    const int16_t rgb[3] = {R, G, B};
    for (int i = 0; i < 3; ++i) {
        const QString t = QString::number(rgb[i]);
        // A text that is already right is not set again, since setText would move the cursor to
        // the end while the user types.
        if (cTxt[static_cast<size_t>(5 + i)]->text() != t) cTxt[static_cast<size_t>(5 + i)]->setText(t);
        cSld[static_cast<size_t>(i)]->setValue(rgb[i]);
    }
    ClothSwatchShow(RGB(static_cast<uint8_t>(R), static_cast<uint8_t>(G), static_cast<uint8_t>(B)));
    // The luma parts are always worked out from the clamped R, G and B, also when the change came
    // from the luma slider.
    Y = ColorComponent(0, R, G, B);
    Cb = ColorComponent(1, R, G, B);
    Cr = ColorComponent(2, R, G, B);
    cSld[3]->setValue(Y);
    const float w = cClr[1]->ScaleWidth() / 100.0f;
    for (int i = 0; i < 100; ++i) {
        // Spreads the 100 stripes over the luma range: stripe 0 is 0, stripe 50 is 128.79 and so
        // 129, and stripe 99 is 255. The bar shows what the slider above the colour boxes would
        // give with the present Cb and Cr.
        const int16_t luma = static_cast<int16_t>(RoundHalfEven(i * 2.5758));
        const float x = static_cast<float>(i) * w;
        cClr[1]->Box(x, 0.0f, x + w, cClr[1]->ScaleHeight(), ColorFromYCbCr(luma, Cb, Cr, 0), true);
    }
    cClr[1]->PictureFromImage();
    cClr[1]->Refresh();
}

void UI_New::HslPick(float x, float y) {
    // While a button is held, the mouse sends positions outside the field as well; there is no
    // colour to read there.
    if (x < 0 || y < 0 || x >= HSL->ScaleWidth() || y >= HSL->ScaleHeight()) return;
    ColorSplit(HSL->Point(x, y));
    R = ColorR;
    G = ColorG;
    B = ColorB;
    ClothColorRefresh();
    AvLstClick();
}

void UI_New::RgbTextChange(int16_t index) {
    if (Suppressed()) return;
    const std::string t = QStringToAnsi(cTxt[static_cast<size_t>(index)]->text());
    // A text that is no number counts as 0. The first clamp just makes the cast to 16 bits hold;
    // the range of 0 to 255 is kept by ClothColorRefresh.
    const int32_t v = TextIsNumber(t) ? std::clamp<int32_t>(RoundNum(t), -32768, 32767) : 0;
    (index == 5 ? R : index == 6 ? G : B) = static_cast<int16_t>(v);
    ClothColorRefresh();
    AvLstClick();
}

void UI_New::SliderChange(int16_t index) {
    if (Suppressed()) return;
    const int v = cSld[static_cast<size_t>(index)]->value();
    if (index == 3) {
        // The luma slider keeps Cb and Cr and changes the brightness alone. The call is made for
        // the parts it leaves in ColorR, ColorG and ColorB, and its return value is not used.
        ColorFromYCbCr(static_cast<int16_t>(v), Cb, Cr, -1);
        R = ColorR;
        G = ColorG;
        B = ColorB;
    } else {
        (index == 0 ? R : index == 1 ? G : B) = static_cast<int16_t>(v);
    }
    ClothColorRefresh();
    AvLstClick();
}

// Takes the background colour that the pattern object proposes and makes it the custom cloth. The
// typed name is cleared because it belonged to the colour before; the muting saves a rebuild of
// ClothPen halfway, as AvLstClick does it at the end.
void UI_New::ColourFromPattern() {
    auto object = ObjectOfWindowIfAny(CurrentWindow);
    if (!object) return;
    const Color c = object->ColorBestBack();
    ClothSwatchShow(c);
    {
        SuppressNew s;
        cTxt[0]->clear();
    }
    ColorSplit(c);
    R = ColorR;
    G = ColorG;
    B = ColorB;
    ClothColorRefresh();
    AvLstClick();
}

// ---------------------------------------------------------------------------
// Crop and margin

void UI_New::CrpClick() {
    if (Suppressed()) return;
    if (Crp->isChecked()) {
        SuppressNew s;
        SetText(Wid, std::to_string(Reference[0]));
        SetText(Hig, std::to_string(Reference[1]));
        Wid->setEnabled(false);
        Hig->setEnabled(false);
        SizeLabelsUpdate();
    } else {
        Wid->setEnabled(true);
        Hig->setEnabled(true);
    }
}

void UI_New::MrgConfirm() {
    const double v = NumOf(TextOf(Mrg));
    // The margin is held between 0 and 100, so 250 becomes 100. WriteResults applies the same
    // limits again, as the dialog can be closed without this check.
    if (v < 0 || v > 100) {
        SuppressNew s;
        SetText(Mrg, std::to_string(v < 0 ? 0 : 100));
        Mrg->selectAll();
    }
}

// ---------------------------------------------------------------------------
// Frame, mount and mirror

void UI_New::FramesLoad() {
    WindowSlot* w = Window();
    if (!w) return;
    const std::string code1 = LangText(kTxtLangCodeNew) + ":";
    const std::string code2 = LangText(kTxtLangFallbackNew) + ":";
    FrameShapeList.clear();
    for (const std::string& name : FolderFilesWithExtension(ShapesFolder(), ".fsh")) {
        std::string display;
        QFile f(AnsiToQString(AddBackslash(ShapesFolder()) + name));
        if (f.open(QIODevice::ReadOnly)) {
            // The first line of a shape file holds its labels, parted by bars, each with a
            // language code in front. With the code "EN:", the line "DE:Oval|EN:Ellipse" gives
            // "Ellipse". The label is cut at position 3, which fits codes of two letters and a
            // colon.
            const std::string first = TrimNewlines(f.readLine(4096).toStdString(), false);
            std::vector<std::string> items;
            size_t start = 0;
            while (start <= first.size()) {
                const size_t bar = first.find('|', start);
                items.push_back(first.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
                if (bar == std::string::npos) break;
                start = bar + 1;
            }
            // The program's language is tried on all labels first and the fallback language after
            // it. If neither is there, the file's name in brackets is shown.
            for (const std::string& code : {code1, code2}) {
                for (const std::string& it : items) {
                    if (it.compare(0, code.size(), code) == 0 && it.size() >= 3) {
                        display = it.substr(3);
                        break;
                    }
                }
                if (!display.empty()) break;
            }
        }
        const std::string base = FileStem(name);
        if (display.empty()) display = "(" + base + ")";
        // The first part is the name stored in the window, the second the text on the list.
        // Comparing is done with the first, so a change of language does not lose the frame.
        FrameShapeList.emplace_back(base, display);
    }
    Frames->clear();
    Frames->addItem(AnsiToQString(" " + LangText(kTxtNoneNew)), 0);
    for (size_t i = 0; i < FrameShapeList.size(); ++i)
        Frames->addItem(AnsiToQString(" " + FrameShapeList[i].second), static_cast<int>(i + 1));
    // A frame whose file is gone leaves row 0, "none", selected. The slot still has the old name
    // until the user picks something.
    int frameRow = 0;
    for (int r = 1; r < Frames->count(); ++r)
        if (FrameShapeList[static_cast<size_t>(Frames->itemData(r).toInt() - 1)].first == w->FrameShape) frameRow = r;
    Frames->setCurrentIndex(frameRow);

    // The mount shapes: the cut-out shapes of the shape library (the item
    // data of an entry is its number in the library's list); the entry of
    // the window's mount is selected. A mount that is no longer in the
    // library stays on the list so that it can be kept.
    MountShapeList.clear();
    IgnoreErrors([&] { ShapeListFill(1); });
    // ShapeList counts from 1. The names are copied because the chooser fills that list anew while
    // this dialog is open.
    for (int32_t k = 1; k <= ShapeListCount(); ++k)
        MountShapeList.emplace_back(ShapeList[static_cast<size_t>(k)].Name, ShapeList[static_cast<size_t>(k)].Label);
    int mountRow = 0;
    for (size_t i = 0; i < MountShapeList.size(); ++i)
        if (!w->MountShape.empty() && MountShapeList[i].first == w->MountShape) mountRow = static_cast<int>(i) + 1;
    if (mountRow == 0 && !w->MountShape.empty()) {
        MountShapeList.emplace_back(w->MountShape, w->MountShape);
        mountRow = static_cast<int>(MountShapeList.size());
    }
    Cutouts->clear();
    Cutouts->addItem(AnsiToQString(" " + LangText(kTxtNoneNew)), 0);
    for (size_t i = 0; i < MountShapeList.size(); ++i)
        Cutouts->addItem(AnsiToQString(" " + MountShapeList[i].second), static_cast<int>(i + 1));
    Cutouts->setCurrentIndex(mountRow);

    // MountFlags packs three settings: bit 1 for the aspect ratio, bits 2 and 4 for the mirror and
    // bit 16 for the texture. A value of 21 is 16 + 4 + 1: ratio and texture on, and mirror (21 >>
    // 1) & 3 = 2.
    Kar->setChecked((w->MountFlags & 1) != 0);
    Kat->setChecked((w->MountFlags & 16) != 0);
    Btn[7]->setEnabled((w->MountFlags & 16) != 0);
    // Looks for the cell with exactly the mount's colour and puts the marker there. For a colour
    // that is not in the field the marker stays where it is.
    bool placed = false;
    for (int row = 0; row < 4 && !placed; ++row)
        for (int col = 0; col < 22 && !placed; ++col)
            if (Shc->Point(col * 120.0f, row * 150.0f) == Color(w->MountColor.value & 0xFFFFFFu)) {
                MoveTw(Shcc, col * 120, row * 150, 120, 150);
                placed = true;
            }
    // The reverse of BrdClick: 20 gives entry 3. A margin of 0 gives -1, which leaves the box
    // without a selection.
    Brd->setCurrentIndex(w->MountMargin / 5 - 1);
    Mir[static_cast<size_t>((w->MountFlags >> 1) & 3)]->setChecked(true);
}

// Shows a changed slot in the pattern window behind the dialog. A drawing error is ignored, so a
// failed preview does not stop the edit.
void UI_New::WindowRedraw() {
    if (auto o = ObjectOfWindowIfAny(CurrentWindow)) IgnoreErrors([&] { Redraw(*o, 0, 0); });
}

void UI_New::FramesClick() {
    WindowSlot* w = Window();
    // The same test opens each of the handlers below: nothing is written while controls are being
    // loaded or without a window.
    if (Suppressed() || !w) return;
    const int data = Frames->currentData().toInt();
    w->FrameShape = data <= 0 ? std::string() : FrameShapeList[static_cast<size_t>(data - 1)].first;
    WindowRedraw();
}

void UI_New::CutoutsClick() {
    WindowSlot* w = Window();
    if (Suppressed() || !w) return;
    const int data = Cutouts->currentData().toInt();
    w->MountShape = data <= 0 ? std::string() : MountShapeList[static_cast<size_t>(data - 1)].first;
    // A new cut-out starts without a mirror, so bits 2 and 4 are cleared. The option is set while
    // muted, as MirClick would otherwise draw the window an extra time.
    w->MountFlags = static_cast<uint8_t>(w->MountFlags & ~6);
    {
        SuppressNew s;
        Mir[0]->setChecked(true);
    }
    WindowRedraw();
}

void UI_New::BrdClick() {
    WindowSlot* w = Window();
    if (Suppressed() || !w) return;
    // Stores half percents: entry 0, "2.5%", becomes 5, and entry 7, "20%", becomes 40.
    w->MountMargin = static_cast<uint8_t>((Brd->currentIndex() + 1) * 5);
    WindowRedraw();
}

void UI_New::KarClick() {
    WindowSlot* w = Window();
    if (Suppressed() || !w) return;
    w->MountFlags = static_cast<uint8_t>((w->MountFlags & ~1) | (Kar->isChecked() ? 1 : 0));
    WindowRedraw();
}

void UI_New::KatClick() {
    WindowSlot* w = Window();
    if (Suppressed() || !w) return;
    w->MountFlags = static_cast<uint8_t>((w->MountFlags & ~16) | (Kat->isChecked() ? 16 : 0));
    // The texture chooser is of use just while the texture is on.
    Btn[7]->setEnabled(Kat->isChecked());
    WindowRedraw();
}

void UI_New::MirClick(int16_t index) {
    WindowSlot* w = Window();
    if (Suppressed() || !w) return;
    // The option number goes into bits 2 and 4 and the other flags are kept: option 3 adds 6,
    // option 1 adds 2.
    w->MountFlags = static_cast<uint8_t>((w->MountFlags & ~6) | ((index & 3) << 1));
    WindowRedraw();
}

void UI_New::ShcPick(float x, float y) {
    WindowSlot* w = Window();
    if (Suppressed() || !w || x < 0 || y < 0 || x >= Shc->ScaleWidth() || y >= Shc->ScaleHeight()) return;
    w->MountColor = Shc->Point(x, y);
    // The shade is worked out from the colour and stored beside it, so both have to be set
    // together.
    w->MountShade = ColorShade(w->MountColor, 2);
    // Whole cells: x 1300 and y 320 give column 10 and row 2, and the marker moves to 1200, 300.
    const int col = static_cast<int>(x) / 120, row = static_cast<int>(y) / 150;
    MoveTw(Shcc, col * 120, row * 150, 120, 150);
    WindowRedraw();
}

// The chooser for the cut-out (button 5, chooser mode 1), the frame (6,
// mode 2) or the mount texture (7, mode 14). Each pick is applied at once; the
// chooser comes back after every pick while "close after selection" is off.
void UI_New::ShapeButton(int16_t index) {
    WindowSlot* w = Window();
    if (!w || index < 5 || index > 7) return;
    const int16_t mode = index == 5 ? 1 : index == 6 ? 2 : 14;
    for (;;) {
        // The state is filled anew for each round, so the chooser opens with the entry picked in
        // the round before.
        ChooserNewPattern = ChooserNewPatternState{};
        ChooserNewPattern.CutoutEntries = Cutouts->count();
        ChooserNewPattern.FrameEntries = Frames->count();
        const int cut = Cutouts->currentData().toInt(), frame = Frames->currentData().toInt();
        if (cut > 0 && static_cast<size_t>(cut) <= MountShapeList.size())
            ChooserNewPattern.CutoutName = MountShapeList[static_cast<size_t>(cut - 1)].first;
        if (frame > 0 && static_cast<size_t>(frame) <= FrameShapeList.size())
            ChooserNewPattern.FrameName = FrameShapeList[static_cast<size_t>(frame - 1)].first;
        if (mode == 1) ShapeListFill(1);
        if (mode == 2) FrameListFill();
        const int16_t k = ShapeChooserShow(mode);
        // Picks count from 1; a lower answer means that the user closed the chooser without one.
        if (k < 1) break;
        if (mode == 14) {
            // Textures are stored from 0, picks come from 1. There is no box for them in the
            // dialog, so the slot is written and redrawn here.
            w->MountPicture = static_cast<uint8_t>(k - 1);
            WindowRedraw();
        } else {
            // The list entry of the picked name (the chooser's lists and the
            // dialog's are read from the same folder, so the names agree).
            const std::string name = mode == 1 ? (k <= ShapeListCount() ? ShapeList[static_cast<size_t>(k)].Name : "")
                                               : (k <= FrameListCount() ? FrameList[static_cast<size_t>(k)].Name : "");
            const auto& list = mode == 1 ? MountShapeList : FrameShapeList;
            QComboBox* combo = mode == 1 ? Cutouts : Frames;
            for (int r = 1; r < combo->count(); ++r) {
                const int data = combo->itemData(r).toInt();
                if (data > 0 && static_cast<size_t>(data) <= list.size() &&
                    list[static_cast<size_t>(data - 1)].first == name) {
                    combo->setCurrentIndex(r);   // its handler applies it
                    break;
                }
            }
        }
        if (CfgShpAutoC != 0) break;
    }
    ChooserNewPattern = ChooserNewPatternState{};
    IgnoreErrors([&] { CursorToControl(Btn[static_cast<size_t>(index)]); });
}

// ---------------------------------------------------------------------------
// Buttons and closing

void UI_New::PatternInfo() {
    IgnoreErrors([&] { InfoDialogShow(0); });
    IgnoreErrors([&] { CursorToControl(Btn[2]); });
}

void UI_New::BtnClick(int16_t index) {
    switch (index) {
    case 0: CloseWith(kCancel); break;
    case 1: AcceptClick(); break;
    case 2: PatternInfo(); break;
    case 3: PaletteDelete(); break;
    case 4: ColourFromPattern(); break;
    case 5:
    case 6:
    case 7: ShapeButton(index); break;
    case 8:
    case 9: {
        // Noted before the menu opens: popup returns at once, and the choice arrives later in
        // SizeMenuClick.
        SizeMenuHeight = index == 9;
        const QPoint at = QCursor::pos();
        // The menu is opened to the left of the pointer by its own width.
        m_Sizes->popup(QPoint(at.x() - m_Sizes->sizeHint().width(), at.y()));
        break;
    }
    case 10: {
        // The count menu is made again at each opening, so it shows the items as they are now.
        // Clearing it deletes the old actions along with their connections, and m_Count gets the
        // new ones.
        m_Counts->clear();
        for (const auto& [i, caption] : CountMenuItems()) {
            QAction* a = caption == "-" ? m_Counts->addSeparator() : m_Counts->addAction(AnsiToQString(caption));
            a->setObjectName(QStringLiteral("m_Count%1").arg(i));
            const int16_t k = i;
            connect(a, &QAction::triggered, this, [this, k] { CountMenuClick(k); });
            m_Count[i] = a;
        }
        const QPoint at = QCursor::pos();
        m_Counts->popup(QPoint(at.x() - m_Counts->sizeHint().width(), at.y()));
        break;
    }
    default: break;
    }
}

void UI_New::AcceptClick() {
    // A second click while the dialog is already closing must not set up the pattern twice.
    if (Closed()) return;
    // The boxes are confirmed as losing the focus would.
    SizeConfirm(Wid);
    SizeConfirm(Hig);
    CountConfirm(Hrs);
    CountConfirm(Vrs);
    const int32_t w = RoundNum(TextOf(Wid)), h = RoundNum(TextOf(Hig));
    // Type 3 does not take its counts from the boxes but always uses 254, the highest count that
    // the test below lets through.
    const int32_t hc = PatternType == 3 ? 254 : RoundNum(TextOf(Hrs));
    const int32_t vc = PatternType == 3 ? 254 : RoundNum(TextOf(Vrs));
    // Nothing is allocated for a size beyond the grid.
    if (w < 1 || h < 1 || w > GridSideFor(h) || h > GridSideFor(w) || hc < 1 || vc < 1 || hc > 254 || vc > 254) {
        TellMe(-100, LangText(kTxtSizeTooLargeNew, NumberWithSeparators(GridSideFor(std::max(1, std::min(w, h))), {})));
        return;
    }
    // The pen of a custom cloth is built once more, so that it has the colour the swatch shows
    // now; AvPalClick calls AvLstClick before it sets the starting colour.
    if (AvPal->currentIndex() >= 0 && AvPal->currentData().toInt() == -1) AvLstClick();
    std::string palette;
    if (Mode == 0) {
        palette = ChosenPaletteCode();
        // The cloth number becomes the default for the next new pattern. Type 3 has no such number
        // and leaves the default alone.
        if (PatternType != 3) CfgFabDefRf = ClothNumber;
    }
    WindowSlot* win = Window();
    // The edited slot is put aside and the setup runs on the slot as it was at opening, without
    // the preview's changes. On success and on failure the edited slot comes back.
    if (win) {
        SecondWindow = *win;
        *win = SavedWindow;
    }
    try {
        PatternNewSetup(static_cast<int16_t>(w), static_cast<int16_t>(h), static_cast<int16_t>(hc),
                        static_cast<int16_t>(vc), ClothPen, palette, Mode, true, PatternType);
    } catch (const std::exception& e) {
        // After a failure the dialog stays open with the preview intact, so the user can pick
        // another palette and try again.
        if (win) *win = SecondWindow;
        TellMe(-100, LangText(kTxtPaletteUnreadableNew, TrimBlanks(QStringToAnsi(AvPl2->currentText())), e.what()));
        return;
    }
    if (win) {
        // The setup may have set update flags in the slot. They are carried over, since copying
        // the edited slot back would wipe them out.
        const int32_t flags = win->UpdateFlags;
        *win = SecondWindow;
        win->UpdateFlags = flags;
    }
    // WriteResults treats the closing as accepted just when this is set, so it must come before
    // CloseWith.
    accepted_ = true;
    CloseWith(kAccept);
}

// Hands the outcome to the callers through globals, because the form is gone when they read it.
// Accepted, DialogKind is -1 and the results are the crop as -1 or 0, the margin and the type.
// Otherwise DialogKind is 0.
void UI_New::WriteResults(int choice) {
    DialogOpen[0] = 0;
    ListStripRegister(1, {});
    if (choice == kAccept && accepted_) {
        DialogKind = -1;
        DialogResults[0] = Mode >= 1 && Crp->isChecked() ? int16_t(-1) : int16_t(0);
        DialogResults[1] = static_cast<int16_t>(std::clamp<int32_t>(RoundNum(TextOf(Mrg)), 0, 100));
        DialogResults[2] = PatternType;
        return;
    }
    DialogKind = 0;
    if (Mode != 0) {
        // Cancelling takes the preview back: the slot of the opening returns and the window is
        // drawn with it.
        if (WindowSlot* w = Window()) *w = SavedWindow;
        WindowRedraw();
    }
}

void UI_New::FormActivate() {
    DialogOpen[0] = -1;
    // The pointer is put on Accept for a new pattern but on Cancel for a change.
    IgnoreErrors([&] { CursorToControl(Btn[Mode == 0 ? 1 : 0]); });
}

bool UI_New::eventFilter(QObject* watched, QEvent* event) {
    auto* box = qobject_cast<QLineEdit*>(watched);
    // These boxes take whole numbers. The name box cTxt[0] is not among them and accepts any text.
    const bool numeric = box && (box == Wid || box == Hig || box == Hrs || box == Vrs || box == Mrg || box == cTxt[5] ||
                                 box == cTxt[6] || box == cTxt[7]);
    if (numeric) {
        if (event->type() == QEvent::FocusIn) {
            // Selecting is put off until the mouse press that brought the focus has been handled,
            // as the press would clear the selection.
            QTimer::singleShot(0, box, [box] { box->selectAll(); });
        } else if (event->type() == QEvent::FocusOut && box != cTxt[5] && box != cTxt[6] && box != cTxt[7]) {
            // Losing the focus is Enter.
            if (box == Wid || box == Hig) SizeConfirm(box);
            else if (box == Mrg) MrgConfirm();
            else CountConfirm(box);
        } else if (event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            const QString text = key->text();
            const int k = key->key();
            // Typed characters: only digits and Backspace; keys with Ctrl
            // (select all, copy, paste) are not characters and pass.
            const bool passes = k == Qt::Key_Return || k == Qt::Key_Enter || k == Qt::Key_Escape ||
                                k == Qt::Key_Tab || k == Qt::Key_Backtab || k == Qt::Key_Backspace ||
                                (key->modifiers() & Qt::ControlModifier) != 0;
            // Keys without text, such as the arrows, are let through. Returning true eats a
            // character before the box sees it.
            if (!passes && !text.isEmpty()) {
                const QChar c = text.at(0);
                if (!(c >= QLatin1Char('0') && c <= QLatin1Char('9'))) return true;
            }
        }
    }
    if (event->type() == QEvent::MouseButtonPress) {
        if (watched == Lbl[5]) Sqw->toggle();
        else if (watched == Lbl[6] || watched->objectName() == QStringLiteral("LblCrp")) Crp->toggle();
        else if (watched == Lbl[10]) Kar->toggle();
    }
    if (watched == AvLst && event->type() == QEvent::MouseMove) AvLst->setFocus();
    if ((watched == Wid || watched == Hig) && event->type() == QEvent::Enter) {
        QLineEdit* other = watched == Wid ? Hig : Wid;
        // The tip gives the largest side that goes with the other box's number. It is worked out
        // when the pointer enters, as the other number may have changed. The cap of 1e12 keeps the
        // cast to an integer in range.
        const double v = NumOf(TextOf(other));
        const int64_t whole = v > 0 ? static_cast<int64_t>(std::floor(std::min(v, 1e12))) : 0;
        static_cast<QWidget*>(watched)->setToolTip(
            AnsiToQString(LangText(kTxtMaxSideNew, NumberWithSeparators(GridSideFor(whole), {}))));
    }
    return ModalForm::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------
// The callers

bool NewPatternDialogShow(int16_t& kind) {
    // Selects the mode for a new pattern; the constructor reads it. The same variable then carries
    // the answer.
    DialogKind = 0;
    {
        UI_New form;
        form.Run();
    }
    // Just -1 means accepted. In all other cases the caller's kind is left as it was.
    if (DialogKind != -1) return false;
    kind = DialogResults[2];
    return true;
}

// Changes the pattern of a window and brings the window in line with the result. It returns -1
// when accepted and 0 when cancelled, and raises an error if the slot is not in use or has no
// pattern.
int16_t PatternPropertiesShow(int16_t slot) {
    WindowSlot* w = WindowIfUsed(slot);
    if (!w) RaiseError(ErrSubscript, "the window does not exist");
    const auto object = ObjectOfWindow(slot);
    if (!object) RaiseError(ErrSubscript, "the window has no pattern");
    // The form finds its window by CurrentWindow and its mode by DialogKind, and fills its boxes
    // from the shared pattern data. All of this has to be set before the form is created.
    CurrentWindow = slot;
    object->ClassSetData(0, 0);
    DialogKind = w->ObjIndex;
    {
        UI_New form;
        form.Run();
    }
    // Copied at once, because the drawing and cropping below could run code that uses the same
    // variable.
    const int16_t answer = DialogKind;
    if (answer == -1) {
        object->ClassGetData();
        // The crop works on the changed pattern, so it follows ClassGetData. The sizes stored
        // below are read after it and include its effect.
        if (DialogResults[0] != 0) {
            object->ClassSetUsedArea(DialogResults[1], false);
        }
        if (ObjectTable.Allocated() && w->ObjIndex > 0 && w->ObjIndex <= ObjectTableCount) {
            ObjectTable[w->ObjIndex].SizeW = object->ClassSize(1);
            ObjectTable[w->ObjIndex].SizeH = object->ClassSize(2);
        }
        // The symmetry axes go back to the middle, counted from 1: a width of 50 gives 25.5,
        // between stitches 25 and 26, and a width of 51 gives 26, the middle stitch.
        w->SymAxisX = static_cast<float>(object->ClassSize(1) + 1) * 0.5f;
        w->SymAxisY = static_cast<float>(object->ClassSize(2) + 1) * 0.5f;
        Redraw(*object, 0, 0);
        WindowFlagsSet(slot, 0x80, false);
    }
    return answer;
}

} // namespace tme
