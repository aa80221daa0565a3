#include "mainwindow/b_TextPanel.h"

#include <cmath>

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTextCursor>

#include "core/b_HandlerFonts.h"
#include "core/b_Controls.h"
#include "core/b_FormDressing.h"
#include "core/b_ProgramState.h"
#include "core/b_Text.h"
#include "core/c_Config.h"
#include "core/c_Lang.h"
#include "core/c_Paths.h"
#include "dialogs/b_TextObjects.h"
#include "core/b_MenuItems.h"
#include "mainwindow/b_PanelControls.h"
#include "mainwindow/b_SkinPictures.h"
#include "mainwindow/b_ToolPalette.h"
#include "pattern/b_HandlerObjects.h"
#include "pattern/b_HandlerWindows.h"
#include "core/b_Skins.h"
#include "pattern/b_StitchedFonts.h"
#include "pattern/c_Object.h"
#include "platform/Ansi.h"
#include "platform/PictureBox.h"
#include "render/b_PatternPicture.h"

namespace tme {

namespace {

constexpr const char* kStitchedFontExtTp = "kxpat";
// The style strip's pointer over its buttons (the panels' pointer table gives
// it the same).
constexpr int16_t kStripCursorTp = 2001;

// The buttons of the style strip: left and right edge in twips.
constexpr float kStripRangesTp[8][2] = {{0, 285},     {300, 585},   {600, 885},   {1125, 1410},
                                        {1425, 1710}, {1925, 2210}, {2400, 2685}, {2700, 2985}};

// The picture of the strip's eight buttons (19 x 19 pixels each, at the
// buttons' left edges).
QImage StripPictureTp(int widthPx, int heightPx) {
    QImage img(std::max(1, widthPx), std::max(1, heightPx), QImage::Format_RGB32);
    const Color back = SkinColors[1];
    img.fill(QColor(back.Red(), back.Green(), back.Blue()));
    QPainter p(&img);
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(13);
    f.setBold(true);
    for (int n = 1; n <= 8; ++n) {
        const int x = PixelsX(kStripRangesTp[n - 1][0]);
        const QRect box(x + 2, 2, 15, 15);
        p.fillRect(box, Qt::white);
        p.setPen(Qt::black);
        if (n <= 3) {
            const int lens[4] = {11, 7, 11, 5};
            for (int k = 0; k < 4; ++k) {
                const int len = lens[k];
                const int left = n == 1 ? x + 4 : n == 2 ? x + 4 + (11 - len) / 2 : x + 15 - len;
                p.drawLine(left, 5 + 3 * k, left + len - 1, 5 + 3 * k);
            }
            continue;
        }
        QFont g = f;
        QColor ink = Qt::black;
        if (n == 5) {
            p.fillRect(box, QColor(40, 40, 40));
            ink = Qt::white;
        }
        if (n == 6) g.setItalic(true);
        if (n == 7) ink = QColor(150, 150, 150);
        if (n == 8) ink = QColor(0, 0, 0);
        if (n == 7) g.setBold(false);
        p.setFont(g);
        p.setPen(ink);
        p.drawText(box, Qt::AlignCenter, QStringLiteral("A"));
    }
    return img;
}

// The buttons of a mouse event as the handlers take them: 1 left, 2 right,
// 4 middle.
int16_t TextButtonsTp(Qt::MouseButtons b) {
    return static_cast<int16_t>(((b & Qt::LeftButton) ? 1 : 0) | ((b & Qt::RightButton) ? 2 : 0) |
                                ((b & Qt::MiddleButton) ? 4 : 0));
}

// No tool mark of the pattern view stays drawn while the pointer is on the
// panel.
void TextHideHoverMarksTp() {
    if (auto obj = ObjectOfWindowIfAny(CurrentWindow)) obj->ClassRequestHidePrev();
}

// The stitched-font list as ListFillDir fills it: rows of the list's row
// height, the folder's number (1 the program's, 2 the user's) as item data.
class StitchedFontListTp final : public ListLike {
public:
    explicit StitchedFontListTp(QListWidget& list) : list_(list) {}
    void Clear() override { list_.clear(); }
    void AddItem(const std::string& text) override {
        auto* item = new QListWidgetItem(AnsiToQString(text), &list_);
        item->setSizeHint(QSize(std::max(1, list_.viewport()->width()), PixelsY(kStitchedFontRowTw)));
    }
    int32_t NewIndex() const override { return list_.count() - 1; }
    void SetItemData(int32_t index, int32_t data) override {
        if (QListWidgetItem* item = list_.item(index)) item->setData(Qt::UserRole, data);
    }

private:
    QListWidget& list_;
};

std::string BoxTextTp(const QPlainTextEdit* box) {
    return StrReplace("\n", "\r\n", QStringToAnsi(box->toPlainText()));
}

// The filter of the panel's text boxes and strip.
class TextPanelFilterTp : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!Panels) return false;
        MainPanels& p = *Panels;
        if (watched == p.tPal) {
            if (event->type() == QEvent::MouseButtonPress) {
                const auto* m = static_cast<QMouseEvent*>(event);
                TextStripMouseDown(static_cast<float>(m->position().x() * TwipsPerPixelX));
                return true;
            }
            if (event->type() == QEvent::MouseMove) {
                const auto* m = static_cast<QMouseEvent*>(event);
                const float x = static_cast<float>(m->position().x() * TwipsPerPixelX);
                const QString hint = AnsiToQString(TextStripHint(x));
                // Over a button the strip's own pointer, between them the default.
                CtlCursorSet(p.tPal, TextStripHitTest(x) > 0 ? kStripCursorTp : int16_t(0), 0);
                if (p.tPal->toolTip() != hint) p.tPal->setToolTip(hint);
            }
            return false;
        }
        if (p.TxStf && watched == p.TxStf->viewport()) {
            if (event->type() == QEvent::MouseMove || event->type() == QEvent::MouseButtonPress) {
                const auto* m = static_cast<QMouseEvent*>(event);
                const int16_t button = TextButtonsTp(m->buttons());
                const float y = static_cast<float>(m->position().y() * TwipsPerPixelY);
                if (event->type() == QEvent::MouseMove) {
                    TxStfMouseMove(button, y);
                    return false;
                }
                TxStfMouseDown(TextButtonsTp(m->button()) | button, y);
                return true;
            }
            return false;
        }
        if (watched == p.TxPanel && event->type() == QEvent::MouseMove) {
            TextHideHoverMarksTp();
            return false;
        }
        if (watched == p.TxCl && event->type() == QEvent::MouseButtonRelease) {
            TxClClick();
            return true;
        }
        for (QPlainTextEdit* box : p.TxInp) {
            if (watched != box) continue;
            if (event->type() == QEvent::FocusIn) {
                box->selectAll();
            } else if (event->type() == QEvent::MouseButtonPress) {
                TextHideHoverMarksTp();
            } else if (event->type() == QEvent::KeyPress && CfgCurTxtMo == 1) {
                auto* key = static_cast<QKeyEvent*>(event);
                // The box's shortcuts (copy, paste, select all) and the keys
                // that type no character (arrows, Delete) pass.
                if ((key->modifiers() & (Qt::ControlModifier | Qt::MetaModifier)) != 0) return false;
                if (key->key() == Qt::Key_Delete || key->text().isEmpty()) return false;
                // Enter and Backspace type their codes 13 and 8.
                const int32_t code = key->key() == Qt::Key_Backspace                                ? 8
                                     : key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter ? 13
                                                                                                    : -1;
                if (code >= 0) return TextStitchedKey(code) < 0;
                const std::string a = QStringToAnsi(key->text().left(1));
                if (a.empty()) return true;
                const int32_t c = static_cast<unsigned char>(a[0]);
                const int32_t typed = TextStitchedKey(c);
                if (typed < 0) return true;
                if (typed != c) {
                    box->insertPlainText(AnsiToQString(std::string(1, static_cast<char>(typed))));
                    return true;
                }
            }
        }
        return false;
    }
};

QPlainTextEdit* VisibleBoxTp() {
    return Panels ? Panels->TxInp[static_cast<size_t>(std::clamp<int16_t>(TextAlign, 0, 2))] : nullptr;
}

// Draws the "FontPrev" object into TxPrv through the view renderer, at the
// preview scale of s pixels per stitch on the skin's second colour.
void FontPreviewDrawTp() {
    if (!Panels || FontPreviewSlot == 0 || !ObjectTable[FontPreviewSlot].Obj) return;
    const std::shared_ptr<c_Object> o = ObjectTable[FontPreviewSlot].Obj;
    const int s = TextPreviewScale(std::max<int32_t>(FontCellWidth, FontCellHeight));
    const QImage img = PatternToPreviewPicture(*o, static_cast<float>(s) * TwipsPerPixelX, SkinColors[1]);
    if (auto cur = ObjectOfWindowIfAny(CurrentWindow)) cur->ClassSetData(0, 0);
    MainPanels& m = *Panels;
    if (img.isNull()) {
        m.TxPrv->hide();
        return;
    }
    const float wTw = std::min(3000.0f, static_cast<float>(img.width() * TwipsPerPixelX));
    const float hTw = static_cast<float>(img.height() * TwipsPerPixelY);
    m.TxPrv->Move(150, m.TxPrv->Top(), wTw, hTw);
    m.TxPrv->SetPicture(img);
    m.TxPrv->show();
}

} // namespace

int32_t TextStitchedKey(int32_t code) {
    if (code == 32 || code == 13 || code == 8) return code;
    if (FontGlyphIndex(code, true) > 0) return code;
    const int32_t f = CharFallback(code);
    if (f != code && FontGlyphIndex(f, true) > 0) return f;
    return -1;
}

int16_t TextSizeRounded(double value) {
    return static_cast<int16_t>(std::clamp(std::nearbyint(value), -32768.0, 32767.0));
}

int16_t TextPreviewScale(int32_t m) {
    if (m <= 0) return 6;
    const int s = static_cast<int>(std::floor(100.0 / m + 0.5));
    return static_cast<int16_t>(std::clamp(s, 1, 6));
}

int16_t TextStripHitTest(float x) {
    for (int n = 0; n < 8; ++n)
        if (x >= kStripRangesTp[n][0] && x <= kStripRangesTp[n][1]) return static_cast<int16_t>(n + 1);
    return 0;
}

std::string TextStripHint(float x) {
    const int16_t n = TextStripHitTest(x);
    if (n == 0) return {};
    return LangText(static_cast<int16_t>(0x1570 + n), {}, {}, {}, {}, false, true);
}

void TextStripDraw() {
    if (!Panels) return;
    PictureBox* strip = Panels->tPal;
    QImage img = StripPictureTp(PixelsX(3000), PixelsY(300));
    QPainter p(&img);
    const auto box = [&](float xTw, float yTw, float wTw, Color c) {
        const QColor q(c.Red(), c.Green(), c.Blue());
        p.setPen(q);
        p.setBrush(Qt::NoBrush);
        p.drawRect(PixelsX(xTw), PixelsY(yTw), PixelsX(wTw) - 1, PixelsY(wTw) - 1);
    };
    for (const auto& r : kStripRangesTp) {
        box(r[0], 0, 285, SkinColors[1]);
        box(r[0] + 15, 15, 255, SkinColors[1]);
    }
    std::vector<float> down{TextAlign * 300.0f, 1125.0f + TextReverse * 300.0f, 2400.0f + TextThreshold * 300.0f};
    if (TextItalic) down.push_back(1925.0f);
    for (float x : down) {
        box(x, 0, 285, SkinColors[9]);
        box(x + 15, 15, 255, SkinColors[10]);
    }
    p.end();
    strip->SetPicture(img);
}

void TextStripMouseDown(float x) {
    const int16_t n = TextStripHitTest(x);
    if (n == 0) return;
    if (n <= 3) {
        TextAlign = static_cast<int16_t>(n - 1);
        if (Panels)
            for (int i = 0; i < 3; ++i) Panels->TxInp[static_cast<size_t>(i)]->setVisible(i == TextAlign);
    } else if (n <= 5) {
        TextReverse = static_cast<int16_t>(n - 4);
    } else if (n == 6) {
        TextItalic = !TextItalic;
    } else {
        TextThreshold = static_cast<int16_t>(n - 7);
    }
    TextStripDraw();
    TxInpChange(TextAlign);
}

std::string TextPanelText() {
    QPlainTextEdit* box = VisibleBoxTp();
    return box ? BoxTextTp(box) : std::string();
}

void TxInpChange(int index) {
    if (TextEventsSuspended || !Panels) return;
    MainPanels& p = *Panels;
    QPlainTextEdit* visible = VisibleBoxTp();
    const QString text = visible->toPlainText();
    TextEventsSuspended = true;
    for (QPlainTextEdit* box : p.TxInp)
        if (box != visible && box->toPlainText() != text) box->setPlainText(text);
    TextEventsSuspended = false;
    const std::string t = BoxTextTp(p.TxInp[static_cast<size_t>(std::clamp(index, 0, 2))]);
    try {
        if (CfgCurTxtMo == 0) {
            const float size = static_cast<float>(p.TxSiz->currentText().toDouble());
            TextObjectBuild(QStringToAnsi(p.TxFnt->currentText()), size > 0 ? size : float(CfgCurTxtSz), t, TextAlign,
                            TextReverse, TextItalic, TextThreshold);
        } else {
            FontPreviewBuild(t, TextAlign, false);
        }
    } catch (const std::exception& e) {
        MainStatusNotice(e.what());
    }
}

void TxFntClick() {
    if (TextEventsSuspended || !Panels) return;
    MainPanels& p = *Panels;
    TextSizeSet();
    TextFontNames[0] = QStringToAnsi(p.TxFnt->currentText());
    QFont f(p.TxFnt->currentText());
    f.setPointSize(12);
    for (QPlainTextEdit* box : p.TxInp) box->setFont(f);
    TxInpChange(TextAlign);
}

void TxSizClick() {
    if (TextEventsSuspended || !Panels) return;
    CfgCurTxtSz = TextSizeRounded(Panels->TxSiz->currentText().toDouble());
    TxInpChange(TextAlign);
}

void TxFntTypClick() {
    if (TextEventsSuspended || !Panels) return;
    MainPanels& p = *Panels;
    CfgCurTxtMo = p.TxFntTyp->isChecked() ? 1 : 0;
    const bool stitched = CfgCurTxtMo == 1;
    p.TxFnt->setVisible(!stitched);
    p.TxLbl->setVisible(!stitched);
    p.TxSiz->setVisible(!stitched);
    p.TxStf->setVisible(stitched);
    p.tPal->Move(p.tPal->Left(), p.tPal->Top(), stitched ? 900.0f : 3000.0f, 300.0f);
    TextStripDraw();
    p.TxPanel->update();
    p.TxPrv->hide();
    if (stitched) TxStfClick();
    else TxFntClick();
}

void TxStfClick() {
    if (!Panels || CfgCurTxtMo == 0) return;
    MainPanels& p = *Panels;
    QListWidgetItem* item = p.TxStf->currentItem();
    if (!item) return;
    ListShowIndex(p.TxStf, 195);
    const std::string name = QStringToAnsi(item->text().mid(1));
    TextFontNames[1] = name;
    const std::string folder = item->data(Qt::UserRole).toInt() == 2 ? FolderUserFonts : FolderFonts;
    const std::string path = ListedFilePath(folder, name, kStitchedFontExtTp);
    if (!StitchedFontLoad(path)) {
        // The sample of the font chosen before does not stand for this one.
        p.TxPrv->hide();
        return;
    }
    try {
        FontPreviewBuild("", 0, true);
        FontPreviewDrawTp();
    } catch (const std::exception& e) {
        MainStatusNotice(e.what());
    }
    QFont f(QStringLiteral("MS Sans Serif"));
    f.setPointSize(12);
    for (QPlainTextEdit* box : p.TxInp) box->setFont(f);
    QPlainTextEdit* visible = VisibleBoxTp();
    const std::string mapped = FontTextMap(BoxTextTp(visible));
    const bool was = TextEventsSuspended;
    TextEventsSuspended = true;
    visible->setPlainText(AnsiToQString(StrReplace("\r\n", "\n", mapped)));
    TextEventsSuspended = was;
    TxInpChange(TextAlign);
}

int16_t TxStfRowAt(float y) {
    if (!Panels || !Panels->TxStf) return -1;
    QListWidget* list = Panels->TxStf;
    if (y < 0) return -1;
    int top = 0;
    if (QListWidgetItem* first = list->itemAt(2, 2)) top = list->row(first);
    const int r = static_cast<int>(y / kStitchedFontRowTw) + top;
    return r >= 0 && r < list->count() ? static_cast<int16_t>(r) : static_cast<int16_t>(-1);
}

void TxStfMouseMove(int16_t button, float y) {
    if (!Panels || !Panels->TxStf || button == 4) return;
    QListWidget* list = Panels->TxStf;
    const int16_t r = TxStfRowAt(y);
    if (r < 0) CtlCursorSet(list->viewport(), 0, 0);
    else CtlCursorSet(list->viewport(), list->item(r)->data(Qt::UserRole).toInt() == 2 ? 2002 : 2001, 0);
    TextHideHoverMarksTp();
    // The wheel scrolls the list under the pointer.
    list->setFocus();
    WheelTarget = 4;
}

void TxStfMouseDown(int16_t button, float y) {
    if (!Panels || !Panels->TxStf || button == 4) return;
    QListWidget* list = Panels->TxStf;
    const int16_t r = TxStfRowAt(y);
    if (r < 0) return;
    list->setCurrentRow(r);
    if ((button & 2) != 0 && list->item(r)->data(Qt::UserRole).toInt() == 2) ToolPopupShow("m_StitchedFontOp");
}

void TxClClick() {
    if (!Panels) return;
    PanelSlideClose(Panels->TxPanel, true);
    // As if the first button of the tool palette were clicked: the
    // selection tool.
    ToolPaletteMouseDown(1, 0, 150.0f, 150.0f);
}

bool TextPanelOpen(bool toggle) {
    if (!Panels) return false;
    MainPanels& p = *Panels;
    if (toggle && !p.TxPanel->isHidden()) {
        PanelSlideClose(p.TxPanel, true);
        return false;
    }
    for (QWidget* w : {static_cast<QWidget*>(p.LbPanel), static_cast<QWidget*>(p.CsPanel),
                       static_cast<QWidget*>(p.AvPanel)})
        if (w) PanelSlideClose(w, true);
    p.TxCl->setToolTip(AnsiToQString(LangText(0x151F, {}, {}, {}, {}, false, true)));
    TextEventsSuspended = true;
    {
        const QSignalBlocker quiet(p.TxFnt);
        QStringList families = ScreenFontFamilies();
        families.sort(Qt::CaseInsensitive);
        p.TxFnt->clear();
        p.TxFnt->addItems(families);
        const int row = p.TxFnt->findText(AnsiToQString(TextFontNames[0]), Qt::MatchExactly);
        p.TxFnt->setCurrentIndex(row >= 0 ? row : 0);
    }
    TextSizeSet();
    {
        const QSignalBlocker quiet(p.TxStf);
        // The program's fonts, then the user's; the extension in any letter case.
        StitchedFontListTp list(*p.TxStf);
        ListFillDir(list, FolderFonts, "*." + std::string(kStitchedFontExtTp), 1 | 4 | 8, 1, " ");
        ListFillDir(list, FolderUserFonts, "*." + std::string(kStitchedFontExtTp), 4 | 8, 2, " ");
        const QList<QListWidgetItem*> found =
            p.TxStf->findItems(AnsiToQString(" " + TextFontNames[1]), Qt::MatchExactly);
        if (!found.isEmpty()) p.TxStf->setCurrentItem(found.first());
        else if (p.TxStf->count() > 0) p.TxStf->setCurrentRow(0);
    }
    for (int i = 0; i < 3; ++i) p.TxInp[static_cast<size_t>(i)]->setVisible(i == TextAlign);
    TextEventsSuspended = false;
    TextStripDraw();
    TextPanelLayout();
    PanelSlideOpen(p.TxPanel, true);
    DialogShow(7);
    {
        const QSignalBlocker quiet(p.TxFntTyp);
        p.TxFntTyp->setChecked(CfgCurTxtMo == 1);
    }
    TxFntTypClick();
    // The pointer goes to the list the user chooses from next.
    if (!PanelRebuildFlag) {
        if (CfgCurTxtMo == 0) CursorToControl(p.TxFnt);
        else CursorToControl(p.TxStf, static_cast<float>(WidthTw(p.TxStf) / 2), 300.0f);
    }
    return true;
}

void TextPanelConnect(MainPanels& p) {
    auto* filter = new TextPanelFilterTp(p.TxPanel);
    p.tPal->installEventFilter(filter);
    p.tPal->setMouseTracking(true);
    p.TxCl->installEventFilter(filter);
    p.TxPanel->installEventFilter(filter);
    p.TxPanel->setMouseTracking(true);
    p.TxStf->viewport()->installEventFilter(filter);
    p.TxStf->viewport()->setMouseTracking(true);
    for (size_t i = 0; i < p.TxInp.size(); ++i) {
        QPlainTextEdit* box = p.TxInp[i];
        box->installEventFilter(filter);
        QObject::connect(box, &QPlainTextEdit::textChanged, box, [i] { TxInpChange(static_cast<int>(i)); });
    }
    QObject::connect(p.TxFnt, &QComboBox::currentIndexChanged, p.TxFnt, [] { TxFntClick(); });
    QObject::connect(p.TxSiz, &QComboBox::currentIndexChanged, p.TxSiz, [] { TxSizClick(); });
    QObject::connect(p.TxFntTyp, &QCheckBox::toggled, p.TxFntTyp, [] { TxFntTypClick(); });
    QObject::connect(p.TxStf, &QListWidget::currentRowChanged, p.TxStf, [] { TxStfClick(); });
}

} // namespace tme
