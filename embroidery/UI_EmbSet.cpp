/*
 * Asks for the settings of a conversion to embroidery and tells the caller whether to go on. The
 * constructor builds the controls, loads them from shared program variables and then selects the
 * starting rows. Each later change is written straight into those variables by the handlers,
 * without waiting for a button. Choosing a shape also loads its points, which the preview then
 * draws. Closing the dialog sets only DialogKind, which EmbSettingsAsk reads after the run.
 */
#include "embroidery/UI_EmbSet.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>

#include <algorithm>

#include "core/b_Colors.h"
#include "core/b_Controls.h"
#include "core/b_Dialogs.h"
#include "core/c_Config.h"
#include "core/c_Lang.h"
#include "core/c_Paths.h"
#include "embroidery/b_EmbConvert.h"
#include "core/b_ProgramState.h"
#include "pattern/b_PatternDefinition.h"
#include "platform/Ansi.h"
#include "platform/Errors.h"

namespace tme {

namespace {

constexpr int16_t kEmbSetTitle = TextId(0x4700);
// The index ties each text to the label of the same number in the constructor's caption and place
// tables, so the three must keep the same order.
constexpr int16_t kEmbSetLabels[8] = {TextId(0x4701), TextId(0x4702), TextId(0x4705), TextId(0x4706),
                                      TextId(0x4707), TextId(0x148F), TextId(0x470A), TextId(0x2C80)};
constexpr int16_t kEmbSetOptions[3] = {TextId(0x4708), TextId(0x4709), TextId(0x470B)};
constexpr int16_t kEmbSetShapes[5] = {TextId(0x4710), TextId(0x4711), TextId(0x4712), TextId(0x4713),
                                      TextId(0x4714)};
// Colour orders: text and sort id.
constexpr int16_t kEmbSetSortTexts[4] = {TextId(0x1529), TextId(0x1523), TextId(0x1528), TextId(0x152A)};
// Runs parallel to the texts above: row 2 of the colour order stands for id 9. The id is what gets
// stored, not the row.
constexpr int16_t kEmbSetSortIds[4] = {0, 4, 9, 10};
constexpr int32_t kEmbSetClientW = 9600;
constexpr int32_t kEmbSetClientH = 6000;

// A list box seen as a list that ListFillDir fills.
class EmbSetListRef final : public ListLike {
public:
    // Only a reference is held, so the list widget must outlive this adapter.
    explicit EmbSetListRef(QListWidget& list) : list_(list) {}
    void Clear() override { list_.clear(); }
    void AddItem(const std::string& text) override { list_.addItem(AnsiToQString(text)); }
    // Items are appended, so the newest one is the last row; an empty list gives -1.
    int32_t NewIndex() const override { return list_.count() - 1; }
    // The number goes into the item's user data, where the constructor and ShapeChosen look for it
    // when they match or store a shape file.
    void SetItemData(int32_t index, int32_t data) override {
        if (QListWidgetItem* item = list_.item(index)) item->setData(Qt::UserRole, data);
    }

private:
    QListWidget& list_;
};

} // namespace

UI_EmbSet::UI_EmbSet() : ModalForm(true) {
    setWindowTitle(QStringLiteral("Convert to embroidery"));
    SetBackColor(this, kDesignBack);
    setFixedSize(PixelsX(kEmbSetClientW), PixelsY(kEmbSetClientH));

    const char* const designLabels[8] = {"Shape for crosses", "Size for crosses", "Strands for cross stitches",
                                         "Strands for backstitches", "Strands for French knots", "Sort palette",
                                         "Segments length for curved backstitches", "Count"};
    // The right half below the size list: the colour order, then the
    // segment length (its long label over two lines), then the two options,
    // each row clear of the next; "From palette" stays beside the strands.
    // The lists and the colour order wide enough for their longest rows.
    const int labelPlaces[8][2] = {{120, 120},  {3240, 120},  {120, 3480}, {120, 3900},
                                   {120, 4320}, {4560, 3900}, {4560, 4290}, {3240, 420}};
    for (size_t i = 0; i < 8; ++i) {
        auto* l = new QLabel(QString::fromLatin1(designLabels[i]), this);
        l->setObjectName(QStringLiteral("Lbl%1").arg(i));
        SetForeColor(l, kDesignText);
        if (kEmbSetLabels[i] != 0) SetTagId(l, kEmbSetLabels[i]);
        // This long caption wraps within 3600 twips. It ends at 4560 + 3600 = 8160, just before
        // the length list at 8280.
        if (i == 6) {
            l->setWordWrap(true);
            MoveTw(l, labelPlaces[i][0], labelPlaces[i][1], 3600, 450);
        } else {
            // Label 5 is narrower because the colour order stands beside it: 4560 + 1560 = 6120,
            // and that list starts at 6180.
            MoveTw(l, labelPlaces[i][0], labelPlaces[i][1], i == 5 ? 1560 : 2400, 300);
        }
        Lbl[i] = l;
    }
    cShp = new QListWidget(this);
    cShp->setObjectName(QStringLiteral("cShp"));
    cShp->installEventFilter(this);
    MoveTw(cShp, 120, 420, 3000, 1560);
    cPrv = new QLabel(this);
    cPrv->setObjectName(QStringLiteral("cPrv"));
    MoveTw(cPrv, 960, 2040, 1320, 1320);
    cSiz = new QListWidget(this);
    cSiz->setObjectName(QStringLiteral("cSiz"));
    cSiz->installEventFilter(this);
    MoveTw(cSiz, 3240, 720, 6240, 2640);
    for (size_t i = 0; i < 3; ++i) {
        auto* c = new QComboBox(this);
        c->setObjectName(QStringLiteral("cStrd%1").arg(i));
        for (const char* row : {" 2", " 4", " 6", " 8", "10"}) c->addItem(QString::fromLatin1(row));
        // The steps of 420 give 3480, 3900 and 4320, level with labels 2 to 4.
        MoveTw(c, 2760, 3480 + 420 * static_cast<int>(i), 900, 315);
        // The signal activated comes only from a choice by the user, so setting the rows during
        // loading writes nothing back. The stored value is half the number shown: row 2 reads 6
        // and stores 3.
        connect(c, QOverload<int>::of(&QComboBox::activated), this,
                [i](int row) { EmbStrands[i] = static_cast<int16_t>(row + 1); });
        cStrd[i] = c;
    }
    cCbs = new QComboBox(this);
    cCbs->setObjectName(QStringLiteral("cCbs"));
    for (const char* row : {" 0.4 mm", " 0.6 mm", " 0.8 mm", " 1 mm", " 1.2 mm", " 1.4 mm", " 1.6 mm", " 1.8 mm",
                            " 2 mm"})
        cCbs->addItem(QString::fromLatin1(row));
    MoveTw(cCbs, 8280, 4365, 1200, 315);
    // The row itself is stored and not the length: " 1 mm" is row 3, so 3 is kept. The order of
    // the rows is therefore part of the setting's meaning.
    connect(cCbs, QOverload<int>::of(&QComboBox::activated), this,
            [](int row) { CfgEmbCBSLg = static_cast<int16_t>(row); });
    cSrt = new QComboBox(this);
    cSrt->setObjectName(QStringLiteral("cSrt"));
    MoveTw(cSrt, 6180, 3900, 3300, 315);
    connect(cSrt, QOverload<int>::of(&QComboBox::activated), this, [](int row) {
        if (row >= 0 && row < 4) EmbSortMode = kEmbSetSortIds[row];
    });
    const char* const designOptions[3] = {"Remove hidden backstitches", "Convert beads", "From palette"};
    const int optionPlaces[3][2] = {{4560, 4830}, {4560, 5190}, {3780, 3480}};
    for (size_t i = 0; i < 3; ++i) {
        auto* box = new QCheckBox(this);
        box->setObjectName(QStringLiteral("Opt%1").arg(i));
        // The box carries no text of its own. Its caption is the separate label below, whose
        // clicks are handled in eventFilter.
        MoveTw(box, optionPlaces[i][0], optionPlaces[i][1], 240, 300);
        connect(box, &QCheckBox::clicked, this, [this, i] { OptionClicked(static_cast<int>(i)); });
        Opt[i] = box;
        auto* l = new QLabel(QString::fromLatin1(designOptions[i]), this);
        l->setObjectName(QStringLiteral("Opl%1").arg(i));
        SetForeColor(l, kDesignText);
        SetTagId(l, kEmbSetOptions[i]);
        l->installEventFilter(this);
        MoveTw(l, optionPlaces[i][0] + 300, optionPlaces[i][1], i == 2 ? 1860 : 3060, 300);
        Opl[i] = l;
    }
    const char* const captions[2] = {"Cancel", "Accept"};
    const int16_t buttonTags[2] = {TextId(0x200E), TextId(0x200F)};
    for (size_t i = 0; i < 2; ++i) {
        auto* b = new QPushButton(QString::fromLatin1(captions[i]), this);
        b->setObjectName(QStringLiteral("cBtn%1").arg(i));
        SetTagId(b, buttonTags[i]);
        MoveTw(b, 6720 + 1440 * static_cast<int>(i), kEmbSetClientH - 480, 1200, 330);
        connect(b, &QPushButton::clicked, this, [this, i] { CloseWith(static_cast<int>(i)); });
        cBtn[i] = b;
    }
    // Unlike activated and clicked, currentRowChanged also fires when the program changes the row.
    // The handlers therefore test loading_ while the lists are filled.
    connect(cShp, &QListWidget::currentRowChanged, this, [this](int row) { ShapeChosen(row); });
    connect(cSiz, &QListWidget::currentRowChanged, this, [this](int row) { SizeChosen(row); });

    // Load.
    loading_ = true;
    setWindowTitle(AnsiToQString(LangText(kEmbSetTitle)));
    FormSkinApply(this);
    EmbSetListRef shapes(*cShp);
    // An error while the folder is read is swallowed, and the dialog still opens with the five
    // fixed shapes.
    IgnoreErrors([&] { ListFillDir(shapes, ShapesFolder(), "*.esh", 1 | 4 | 8, 1, ""); });
    int fileRow = -1;
    // EmbShapeFile has the form ShapeChosen writes: one digit, a colon and the name. "1:star"
    // matches the row with text "star" and data 1. The length test is needed because substr(2)
    // throws on a shorter string.
    if (EmbShapeFile.size() >= 2) {
        for (int r = 0; r < cShp->count(); ++r) {
            const QListWidgetItem* item = cShp->item(r);
            if (QStringToAnsi(item->text()) == EmbShapeFile.substr(2) &&
                std::to_string(item->data(Qt::UserRole).toInt()) == EmbShapeFile.substr(0, 1)) {
                fileRow = r;
                break;
            }
        }
    }
    // Inserting at the top from the last to the first puts shape 0 in row 0. The files move down
    // by five, which is why their row was looked up beforehand and gets 5 added below.
    for (int i = 4; i >= 0; --i) cShp->insertItem(0, AnsiToQString(LangText(kEmbSetShapes[i]) + " "));
    int shapeRow = EmbCrossShape;
    // Shape 5 means one loaded from a file: file row 2 becomes list row 7. If the file is no
    // longer listed, the first fixed shape is taken.
    if (EmbCrossShape == 5) shapeRow = fileRow >= 0 ? fileRow + 5 : 0;
    shapeRow = std::clamp(shapeRow, 0, cShp->count() - 1);
    for (int16_t n = 1; n <= 40; ++n) cSiz->addItem(AnsiToQString(EmbSizeRowText(n)));
    // The size is worked out anew from the fabric each time the dialog opens, so an earlier choice
    // is not kept.
    EmbCrossSize = EmbSizeStepForFabric(PatFabricX);
    cCbs->setCurrentIndex(std::clamp<int>(CfgEmbCBSLg, 0, 8));
    for (size_t r = 0; r < 4; ++r) {
        cSrt->addItem(AnsiToQString(" " + LangText(kEmbSetSortTexts[r])));
        // If no id matches, the list stays on its first row while EmbSortMode keeps its value.
        if (kEmbSetSortIds[r] == EmbSortMode) cSrt->setCurrentIndex(static_cast<int>(r));
    }
    for (size_t i = 0; i < 3; ++i) {
        // Stored strands count from 1 and rows from 0, so 3 selects row 2; other values are held
        // within the five rows.
        cStrd[i]->setCurrentIndex(std::clamp<int>(EmbStrands[i] - 1, 0, 4));
        cStrd[i]->setEnabled(!EmbStrandsFromPens);
    }
    Opt[0]->setChecked(EmbRemoveHidden);
    Opt[1]->setChecked(EmbConvertBeads);
    Opt[2]->setChecked(EmbStrandsFromPens);
    loading_ = false;
    // Going through -1 makes the next call a real change even if the wanted row was already
    // current, so ShapeChosen runs and the first preview is drawn. Both calls must follow the
    // clearing of loading_.
    cShp->setCurrentRow(-1);
    cShp->setCurrentRow(shapeRow);
    const int16_t size = EmbCrossSize;
    cSiz->setCurrentRow(size - 1);
    IgnoreErrors([&] { FormBorderDraw(this); });
    IgnoreErrors([&] { PlaceOverMainForm(); });
}

void UI_EmbSet::ShapeChosen(int row) {
    if (loading_ || row < 0) return;
    // The action may run later than this call, so it holds a QPointer, which turns null if the
    // list is destroyed meanwhile.
    ViewScrollWhenReleased(cShp, [list = QPointer<QListWidget>(cShp)] {
        if (list && list->currentItem()) list->scrollToItem(list->currentItem());
    });
    bool repeat = false;
    if (row >= 5) {
        const QListWidgetItem* item = cShp->item(row);
        // The file's name must be stored before the load, because the call passes only the number
        // 5 and not which file is meant.
        EmbShapeFile = std::to_string(item->data(Qt::UserRole).toInt()) + ":" + QStringToAnsi(item->text());
        EmbShapeLoad(5, repeat);
        EmbCrossShape = 5;
    } else {
        EmbShapeLoad(static_cast<int16_t>(row), repeat);
        EmbCrossShape = static_cast<int16_t>(row);
    }
    PreviewDraw();
}

void UI_EmbSet::SizeChosen(int row) {
    if (loading_ || row < 0) return;
    // Rows count from 0 and sizes from 1, so the first row is size 1.
    EmbCrossSize = static_cast<int16_t>(row + 1);
}

void UI_EmbSet::OptionClicked(int i) {
    const bool on = Opt[static_cast<size_t>(i)]->isChecked();
    if (i == 0) EmbRemoveHidden = on;
    else if (i == 1) EmbConvertBeads = on;
    else {
        EmbStrandsFromPens = on;
        // When the strands come from the palette, the three lists are disabled but keep their
        // values.
        for (QComboBox* c : cStrd) c->setEnabled(!on);
    }
}

// Nine cells of the top-left template, the middle one dark red.
void UI_EmbSet::PreviewDraw() {
    const int side = std::max(cPrv->width(), 30);
    QPixmap pix(side, side);
    const Color back = ColorFromQRgb(palette().color(QPalette::Window).rgb());
    pix.fill(QColor::fromRgb(ColorToQRgb(back)));
    QPainter p(&pix);
    p.setRenderHint(QPainter::Antialiasing);
    // Three cells and a margin of a quarter cell on both sides make 3.5 cells. A side of 88 pixels
    // gives cells of about 25.1 and a margin of about 6.3.
    const double cell = side / 3.5;
    const double origin = cell * 0.25;
    const Color other = ColorBlend(back, ColorFromQRgb(palette().color(QPalette::WindowText).rgb()), 9, 1);
    const auto& points = EmbShapePoints[0];
    // Points count from 1 and entry 0 is skipped, so the last usable index is the array size less
    // one, even if the point count is larger.
    const int32_t n = std::min<int32_t>(EmbShapePointCount, static_cast<int32_t>(points.size()) - 1);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            const Color c = (i == 1 && j == 1) ? RGB(128, 0, 0) : other;
            p.setPen(QPen(QColor::fromRgb(ColorToQRgb(c)), 1.0));
            QPolygonF line;
            // Points are in units of one cell, so the cell number is added before scaling: X = 0.5
            // in column 1 lies 1.5 cells from the origin, the middle of the picture.
            for (int32_t k = 1; k <= n; ++k)
                line << QPointF(origin + (i + points[static_cast<size_t>(k)].X) * cell,
                                origin + (j + points[static_cast<size_t>(k)].Y) * cell);
            if (line.size() > 1) p.drawPolyline(line);
        }
    // Painting has to end before the pixmap is handed to the label.
    p.end();
    cPrv->setPixmap(pix);
}

// Accept gives -1 and any other way of closing gives 0, the value EmbSettingsAsk reports as false.
void UI_EmbSet::WriteResults(int choice) { DialogKind = choice == kAccept ? -1 : 0; }

void UI_EmbSet::FormActivate() {
    IgnoreErrors([&] { CursorToControl(cBtn[0]); });
}

bool UI_EmbSet::eventFilter(QObject* watched, QEvent* event) {
    // The focus follows the pointer into the two lists, so keys work there without a click first.
    if (event->type() == QEvent::Enter && (watched == cShp || watched == cSiz)) {
        static_cast<QWidget*>(watched)->setFocus();
    } else if (event->type() == QEvent::MouseButtonPress) {
        for (size_t i = 0; i < 3; ++i)
            if (watched == Opl[i]) {
                // setChecked does not emit clicked, so OptionClicked is called by hand to store
                // the new state. Returning true ends the handling of the press here.
                Opt[i]->setChecked(!Opt[i]->isChecked());
                OptionClicked(static_cast<int>(i));
                return true;
            }
    }
    return ModalForm::eventFilter(watched, event);
}

bool EmbSettingsAsk() {
    UI_EmbSet form;
    form.Run();
    return DialogKind != 0;
}

} // namespace tme
