// The available-colours panel: loading a palette list, the swatch strips,
// the selected floss and the pointer, find box and sort strip handlers.
#include "mainwindow/b_AvailColours.h"
#include "editor/b_PatternWindow.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>

#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyledItemDelegate>

#include "core/SortedList.h"
#include "core/b_Colors.h"
#include "core/b_Controls.h"
#include "core/b_PaletteKeys.h"
#include "core/b_ProgramState.h"
#include "core/b_Text.h"
#include "core/c_Config.h"
#include "core/c_Floss.h"
#include "core/b_FormDressing.h"
#include "core/c_Lang.h"
#include "core/c_Paths.h"
#include "core/c_ToolTip.h"
#include "mainwindow/b_MenuState.h"
#include "mainwindow/b_Menus.h"
#include "mainwindow/b_PaletteCommands.h"
#include "mainwindow/b_PanelControls.h"
#include "mainwindow/b_SkinPictures.h"
#include "mainwindow/b_ToolPalette.h"
#include "pattern/b_HandlerObjects.h"
#include "pattern/b_HandlerWindows.h"
#include "pattern/b_ListFiles.h"
#include "pattern/b_PaletteLists.h"
#include "pattern/c_Object.h"
#include "platform/Ansi.h"
#include "platform/PictureBox.h"
#include "render/b_StitchTextures.h"

namespace tme {

namespace {

namespace fs = std::filesystem;

// Loads the thread stock when it is not loaded; false when its file is
// damaged (the status line says so once, and the panel shows no marks).
bool AvStockReadable() {
    if (StockLoaded != 0) return true;
    try {
        StockLoad();
        return true;
    } catch (const std::exception& e) {
        // Keeps the last message told. This function runs at each selection of a row, and the same
        // error would otherwise fill the status line again and again; a different error is told
        // anew.
        static std::string toldAvail;
        if (toldAvail != e.what()) {
            toldAvail = e.what();
            MainStatusNotice(LangText(TextId(0x730A), e.what()));
        }
        return false;
    }
}

// The row height shared by the list and the swatch strip beside it; both have to use it or the
// swatches drift away from their names. At 15 twips to a pixel it is 13 pixels.
constexpr float kRowTwips = 195.0f;

// Asks whether the widget itself was hidden, so it also holds while a parent window is not on the
// screen.
bool AvShown(const QWidget* w) { return w && !w->isHidden(); }

// Goes through QString so that accented letters change case too.
std::string AvUpper(const std::string& s) { return QStringToAnsi(AnsiToQString(s).toUpper()); }
std::string AvLower(const std::string& s) { return QStringToAnsi(AnsiToQString(s).toLower()); }

void AvTip(QWidget* control, const std::string& text) {
    if (!Panels || !control) return;
    // The text is set just when it differs, since the mouse-move handlers call this for every
    // movement.
    if (Panels->MainToolTip && Panels->MainToolTip->ToolText(control) != text) {
        Panels->MainToolTip->SetToolText(control, text);
        return;
    }
    if (!Panels->MainToolTip) control->setToolTip(AnsiToQString(text));
}

// The list's rows draw the number and, at the list's tab stop, the name.
class AvRowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Pixels from the row's left inset to the name. AvailRangeLoad sets it anew for each list it
    // loads; 60 holds until then.
    int TabPixels = 60;

    // Lets the style draw the background and selection with an empty text, then draws number and
    // name itself in two columns.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QStyleOptionViewItem o(option);
        initStyleOption(&o, index);
        const QString text = o.text;
        // The text must be copied out before this, and cleared before the style draws, or it would
        // appear twice.
        o.text.clear();
        o.widget->style()->drawControl(QStyle::CE_ItemViewItem, &o, painter, o.widget);
        const int tab = text.indexOf(QLatin1Char('\t'));
        const QRect r = o.rect.adjusted(2, 0, -2, 0);
        painter->save();
        painter->setPen(o.palette.color((o.state & QStyle::State_Selected) ? QPalette::HighlightedText
                                                                           : QPalette::Text));
        painter->setFont(o.font);
        const int flags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine;
        painter->drawText(r, flags, tab < 0 ? text : text.left(tab));
        // A name the list is too narrow for (the panel dragged narrower)
        // ends in an ellipsis: it shows that the name goes on.
        const QRect nameRect = r.adjusted(TabPixels, 0, 0, 0);
        if (tab >= 0)
            painter->drawText(nameRect, flags,
                              QFontMetrics(o.font).elidedText(text.mid(tab + 1), Qt::ElideRight, std::max(nameRect.width(), 0)));
        painter->restore();
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QSize s = QStyledItemDelegate::sizeHint(option, index);
        // Fixes the height whatever the font asks for, so that list rows and strip rows stay
        // level.
        s.setHeight(static_cast<int>(kRowTwips / TwipsPerPixelY));
        return s;
    }
};

// The width of the list (pixels) at which every row shows whole: its
// number, the tab stop and its name, inside the list's frame and beside its
// scroll bar.
int AvListWidthForRows(const QListWidget& list, int tabPixels, const std::vector<AvailRow>& rows) {
    // Measures the names alone, as the numbers lie before the tab stop and need no width of their
    // own.
    const QFontMetrics fm(list.font());
    int widest = 0;
    for (const AvailRow& row : rows) {
        const size_t tab = row.Text.find('\t');
        const std::string name = tab == std::string::npos ? std::string() : row.Text.substr(tab + 1);
        widest = std::max(widest, fm.horizontalAdvance(AnsiToQString(name)));
    }
    const int bar = list.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &list);
    // Adds the insets that paint leaves, both frame sides, the scroll bar and 2 spare pixels. A
    // tab stop of 60, a name of 100, a frame of 1 and a bar of 17 give 2 + 60 + 100 + 2 + 2 + 17 +
    // 2 = 185.
    return 2 + tabPixels + widest + 2 + 2 * list.frameWidth() + bar + 2;
}

// The panel's width (twips) at which every row of the loaded list shows
// whole; 0 before a list is loaded.
double AvRowsWidth = 0.0;

AvRowDelegate* AvDelegate() {
    if (!Panels || !Panels->AvLst) return nullptr;
    // Null when the list still has a delegate of another type; callers test for it.
    return dynamic_cast<AvRowDelegate*>(Panels->AvLst->itemDelegate());
}

// The panel's current pen and its pattern object, or nothing.
struct AvCurrent {
    WindowSlot* Win = nullptr;
    std::shared_ptr<c_Object> Obj;
    // Points into the vector of Obj, so it holds just as long as Obj is kept and its pens are not
    // added to or removed.
    const PalEnt* Pen = nullptr;
};
// Fills the fields step by step and stops at the first one missing, so a set Pen implies that Win
// and Obj are set too.
AvCurrent AvCurrentPen() {
    AvCurrent c;
    c.Win = WindowIfUsed(CurrentWindow);
    if (!c.Win) return c;
    c.Obj = ObjectOfWindowIfAny(CurrentWindow);
    if (!c.Obj) return c;
    const int16_t p = c.Win->CurPen;
    // Pen 0 is accepted here, while the convert commands start at pen 1.
    if (p >= 0 && p <= c.Obj->PenCount && static_cast<size_t>(p) < c.Obj->Pens.size())
        c.Pen = &c.Obj->Pens[static_cast<size_t>(p)];
    return c;
}

// The shown pop-up list at the pointer (its items 98 and 99 as they are).
void AvPopup(const std::string& list) {
    // When a link is set it shows the pop-up in place of the plain menu.
    if (ToolPopupShowLink) {
        ToolPopupShowLink(list);
        return;
    }
    if (QMenu* m = MenuList(list)) m->exec(QCursor::pos());
}

// ---------------------------------------------------------------------------
// Swatch strips

void StripMark(PictureBox& p, float y, int16_t mark) {
    // Draws a small white square with a black outline near the left edge of the swatch; 0 means
    // not in stock and draws nothing.
    if (mark == 0) return;
    p.Box(60, y + 30, 120, y + 90, Color(0xFFFFFF), true);
    p.Box(60, y + 30, 120, y + 90, Color(0), false);
}

// Draws one swatch. y is the row's top plus 30, so the first row (y = 30) covers 0 to 164 and
// leaves a gap before the next at 195. Negative values are markers and not colours: -3 prints "1",
// -2 leaves the row blank and -1 prints "?".
void StripRow(PictureBox& p, float y, int32_t v, uint8_t kind, int16_t mark) {
    const Color back = p.BackColor();
    const auto clear = [&] { p.Box(0, y - 30, 389, y + 134, back, true); };
    // Copies the left part of a texture picture into the row, cut to what the texture holds. False
    // for an empty texture, which makes the caller draw a flat swatch.
    const auto copyTexture = [&](int box) {
        DrawSurface& t = RealThrBox(box);
        const int w = std::min(static_cast<int>(390 / TwipsPerPixelX), t.Image().width());
        const int h = std::min(static_cast<int>(195 / TwipsPerPixelY), t.Image().height());
        if (w <= 0 || h <= 0) return false;
        QPainter painter(&p.ImageRef());
        painter.drawImage(QPoint(0, static_cast<int>((y - 30) / TwipsPerPixelY)), t.Image(), QRect(0, 0, w, h));
        return true;
    };
    if (v == -3) {
        clear();
        p.SetCurrentX((450 - p.TextWidth("1")) / 2);
        p.SetCurrentY(y - 45);
        p.Print("1");
        return;
    }
    if (v == -2) {
        clear();
        return;
    }
    // A floss without a known colour can still be in stock, so it gets its mark.
    if (v == -1) {
        clear();
        p.SetCurrentX(165);
        p.SetCurrentY(y - 30);
        p.Print("?");
        StripMark(p, y, mark);
        return;
    }
    const Color c = Color::FromLong(v);
    switch (kind) {
    case 0:
    case 3:
    case 4:
    case 5:
        // CfgRealThrd is tested again after the load because the load may have switched it off. In
        // that case, or with an empty texture, the flat colour is drawn.
        if (!(CfgRealThrd != 0 && (TextureLoadThread(c), CfgRealThrd != 0) && copyTexture(1)))
            p.Box(0, y - 30, 389, y + 134, c, true);
        StripMark(p, y, mark);
        break;
    case 1:
        // The same test with the bead texture; the fallback draws a bead from lines.
        if (!(CfgRealThrd != 0 && (TextureLoadBead(c), CfgRealThrd != 0) && copyTexture(3))) {
            clear();
            const int w = static_cast<int>(std::nearbyint(195.0f / TwipsPerPixelY));
            p.SetDrawWidth(static_cast<int16_t>(std::max(1, w)));
            // The line is as thick as a row, so it starts half its thickness in. At 15 twips to a
            // pixel w is 13, the line starts at 97 and ends at 97 + 450 - 195 - 60 = 292.
            const float x0 = static_cast<float>(w * static_cast<int>(TwipsPerPixelX) / 2);
            p.Line(x0, y + 67, x0 + 450 - w * TwipsPerPixelX - 60, y + 67, c);
            // Back to a width of 1 for the three shading lines, and for whatever is drawn on the
            // picture next.
            p.SetDrawWidth(1);
            const Color s = ColorShade(c, 1);
            p.Line(45, y + 30, 75, y, s);
            p.Line(75, y, 300, y, s);
            p.Line(300, y, 345, y + 45, s);
        }
        StripMark(p, y, mark);
        break;
    case 2:
        // Kind 2 draws no stock mark.
        if (!(CfgRealThrd != 0 && (TextureLoadFabric(c), CfgRealThrd != 0) && copyTexture(5)))
            p.Box(0, y - 30, 389, y + 134, c, true);
        break;
    default: break;
    }
}

int AvListTop(QListWidget* list) {
    // With no item at that point the scroll bar's value serves, which is a row number because the
    // list scrolls by items.
    const QModelIndex i = list->indexAt(QPoint(1, 1));
    return i.isValid() ? i.row() : list->verticalScrollBar()->value();
}

} // namespace

// ---------------------------------------------------------------------------
// Plain functions

bool AvailListFileRead(const std::string& path, AvailListFile& out) {
    // Reads into a local object first, so out is untouched when the file cannot be read.
    ListFile list;
    if (ListFileRead(path, list) != ListFileStatus::Ok) return false;
    AvailListFile f;
    f.Title = std::move(list.Title);
    // A maker's address is one word; a text of several (an attribution)
    // is not offered as a web page.
    if (list.Url.find(' ') == std::string::npos) f.Url = std::move(list.Url);
    f.Entries.reserve(list.Entries.size());
    for (ListFileEntry& e : list.Entries) f.Entries.push_back({std::move(e.Number), std::move(e.Name), e.Colour});
    f.Trailer = list.HasTrailer;
    f.KindRaw = list.ListKind;
    f.Extra = list.Bits;
    out = std::move(f);
    return true;
}

std::vector<AvailRow> AvailRowsSorted(const std::vector<AvailListEntry>& entries, int16_t order) {
    // PalOrderKey works by the configured order, so the wanted order is put there for the sort and
    // the old one restored below. A return added in between would leave the setting changed.
    const int16_t saved = CfgPalOrder;
    CfgPalOrder = order;
    PalOrderCounter = 0;
    SortedList sorter;
    for (size_t i = 0; i < entries.size(); ++i) {
        const AvailListEntry& e = entries[i];
        // The key carries the number and the name is added after a tab. The position i + 1 counts
        // entries from 1, and the colour travels along as item data.
        sorter.AddItem(PalOrderKey(e.Number, e.Name, Color::FromLong(e.Colour), static_cast<float>(i + 1)) + "\t" +
                           e.Name,
                       e.Colour);
    }
    CfgPalOrder = saved;
    std::vector<AvailRow> rows;
    rows.reserve(static_cast<size_t>(sorter.ListCount()));
    for (int32_t j = 0; j < sorter.ListCount(); ++j) {
        std::string t = sorter.List(j);
        // What stands before the caret served the sort alone. A text "x^12!\tBlue" becomes
        // "12!\tBlue" here, and the exclamation mark is then removed from the number, giving
        // "12\tBlue".
        if (const size_t caret = t.find('^'); caret != std::string::npos) t = t.substr(caret + 1);
        const size_t q = t.find('\t');
        std::string number = t.substr(0, q);
        // Just the number is cleared of these marks; the name may hold one of its own.
        number.erase(std::remove(number.begin(), number.end(), '!'), number.end());
        rows.push_back({number + (q == std::string::npos ? std::string() : t.substr(q)), sorter.ItemData(j)});
    }
    return rows;
}

// Turns a colour into the luma and chroma values that AvailNearestRow compares. The value -1, no
// colour, returns the default key, which that function knows by its Y of -1.
AvailColourKey AvailKeyOf(int32_t colour) {
    AvailColourKey k;
    if (colour == -1) return k;
    // Leaves the parts in ColorR, ColorG and ColorB, which the three calls below read.
    ColorSplit(Color::FromLong(colour));
    k.Y = ColorComponent(0, ColorR, ColorG, ColorB);
    k.Cb = ColorComponent(1, ColorR, ColorG, ColorB);
    k.Cr = ColorComponent(2, ColorR, ColorG, ColorB);
    return k;
}

// Returns the row with the smallest squared distance, or -1 when the list is empty or none of its
// rows has a colour. The keys must be in the order of the list rows.
int32_t AvailNearestRow(const std::vector<AvailColourKey>& keys, Color colour) {
    // The mask keeps the three colour bytes, so the sought colour cannot be mistaken for the -1 of
    // a missing one.
    const AvailColourKey t = AvailKeyOf(colour.ToLong() & 0xFFFFFF);
    double best = 2147483647.0;
    int32_t found = -1;
    for (size_t i = 0; i < keys.size(); ++i) {
        const AvailColourKey& k = keys[i];
        if (k.Y == -1) continue;
        const double dy = k.Y - t.Y, db = k.Cb - t.Cb, dr = k.Cr - t.Cr;
        // No root is taken, since just the order of the distances counts. Differences of 2, 3 and
        // 6 give 4 + 9 + 36 = 49.
        const double d = std::min(dy * dy + db * db + dr * dr, 2147483647.0);
        // Strictly smaller, so the first of several equally near rows wins.
        if (d < best) {
            best = d;
            found = static_cast<int32_t>(i);
        }
    }
    return found;
}

// Tries spellings in turn, each over all the rows: as typed, in proper case, upper and lower,
// first as a whole and then as a beginning. An earlier spelling therefore wins even when a later
// one would match a row higher up. The typed text is itself a pattern, so a typed * stands for any
// characters.
int32_t AvailFindRow(const std::vector<std::string>& rows, const std::string& typed) {
    if (typed.empty()) return -1;
    // Proper case makes no difference to a number, so those candidates are left out.
    const bool numeric = TextIsNumber(typed);
    std::vector<std::string> candidates{typed};
    if (!numeric) candidates.push_back(TextProperCase(typed));
    candidates.push_back(typed + "*");
    if (!numeric) candidates.push_back(TextProperCase(typed) + "*");
    candidates.push_back(AvUpper(typed));
    candidates.push_back(AvUpper(typed) + "*");
    candidates.push_back(AvLower(typed));
    candidates.push_back(AvLower(typed) + "*");
    for (const std::string& c : candidates)
        for (size_t r = 0; r < rows.size(); ++r)
            if (Like(rows[r], c)) return static_cast<int32_t>(r);
    return -1;
}

// ---------------------------------------------------------------------------
// Filling and loading

void AvailPalFill() {
    if (!Panels) return;
    MainPanels& p = *Panels;
    const std::vector<PaletteListOffer> lists = PaletteListsShown(FolderPalettes, FolderUserPalettes);
    // While this is set AvailRangeLoad returns at once; it has to be cleared again before the load
    // at the end.
    EventsSuspended = true;
    const QSignalBlocker quiet(p.AvPal);
    p.AvPal->clear();
    PaletteListFiles.clear();
    PaletteListFileCount = 0;
    AvailMissingCodes.clear();
    for (const PaletteListOffer& e : lists) {
        PaletteListFiles.push_back(e.File);
        ++PaletteListFileCount;
        // The item data is the 1-based place in PaletteListFiles. Sorting moves the items, so a
        // list is found by this number and not by its index in the box.
        p.AvPal->addItem(AnsiToQString(" " + e.Title), static_cast<int>(PaletteListFileCount));
    }
    // The makers the program knows without a palette list: offered with
    // their code and name, so that the user sees why their colours are not.
    for (int16_t k = 1; k <= FlossKeyCount && static_cast<size_t>(k) < FlossKeys.size(); ++k) {
        const FlossKey& key = FlossKeys[static_cast<size_t>(k)];
        if (key.Code.empty()) continue;
        // A maker whose list the user hid is not offered either.
        std::error_code ec;
        // A maker counts as listed if one of the offered files is his, with or without plus signs,
        // or if his file exists without being offered.
        const bool listed = std::any_of(PaletteListFiles.begin(), PaletteListFiles.end(),
                                        [&](const std::string& f) { return PlusSignsRemove(f) == key.Code; }) ||
                            fs::exists(SysFsPath(PaletteFilePath(key.Code)), ec);
        // The second test keeps a code that occurs twice among the keys from being offered twice.
        if (listed || std::find(AvailMissingCodes.begin(), AvailMissingCodes.end(), key.Code) != AvailMissingCodes.end())
            continue;
        // Pushed first, so that the size already counts it: with 40 files the first missing code
        // gets the number 41.
        AvailMissingCodes.push_back(key.Code);
        p.AvPal->addItem(AnsiToQString(" " + key.Name + " (" + key.Code + ")"),
                         static_cast<int>(PaletteListFileCount + static_cast<int>(AvailMissingCodes.size())));
    }
    p.AvPal->model()->sort(0);
    EventsSuspended = false;
    // The first item is chosen when the configured list is no longer offered.
    int chosen = 0;
    for (int i = 0; i < p.AvPal->count(); ++i) {
        const int d = p.AvPal->itemData(i).toInt();
        const std::string name = d >= 1 && d <= PaletteListFileCount ? PaletteListFiles[static_cast<size_t>(d - 1)]
                                 : d > PaletteListFileCount &&
                                         d - PaletteListFileCount <= static_cast<int>(AvailMissingCodes.size())
                                     ? AvailMissingCodes[static_cast<size_t>(d - PaletteListFileCount - 1)]
                                     : std::string();
        if (name == CfgPalDeflt) {
            chosen = i;
            break;
        }
    }
    if (p.AvPal->count() > 0) p.AvPal->setCurrentIndex(chosen);
    // Setting the index raises nothing: the load is called as the user's
    // choice would.
    if (p.AvPal->count() > 0) AvailRangeLoad();
}

namespace {

// The list shows nothing and the panel says why.
void AvNothing(const std::string& why) {
    // The caller has to make sure that Panels exists.
    MainPanels& p = *Panels;
    p.AvLst->clear();
    // The row tables go together with the list; left filled, they would describe rows that are
    // gone.
    AvailRowStock.clear();
    AvailRowKind.clear();
    AvailRowYCbCr.clear();
    // Cleared as well, or the convert commands and the menu would go on treating the range as one
    // of blends.
    AvailRangeHasPlus = false;
    AvailRangeUrl.clear();
    p.AvNote->setText(AnsiToQString(why));
    p.AvNote->show();
    p.AvNote->raise();
    p.AvInf[0]->hide();
    p.AvInf[1]->hide();
    MenuEnabled("m_AvailPalOp", 63, false);
    MenuEnabled("m_AvailPalOp", 64, false);
    for (QPushButton* b : p.AvColCmd) b->setEnabled(false);
    p.AvPrv->Cls();
    // Marks the strip for a full drawing once the list has rows again.
    StripTop[0] = -1;
}

} // namespace

// Loads the list chosen in the box: reads and sorts it, fills the list widget and the tables
// parallel to it, and sets captions and buttons to match. When the list is missing or unreadable
// AvNothing empties the panel and shows the reason.
void AvailRangeLoad() {
    if (EventsSuspended || !Panels) return;
    MainPanels& p = *Panels;
    const int d = p.AvPal->currentData().toInt();
    {
        // Clearing the box would otherwise run FindBoxChange and search the rows of the old list.
        const QSignalBlocker quiet(p.sFnd);
        p.sFnd->clear();
    }
    // A maker without a list still becomes the configured choice, so that a refill of the box
    // finds it again.
    if (d > PaletteListFileCount && d - PaletteListFileCount <= static_cast<int>(AvailMissingCodes.size())) {
        const std::string code = AvailMissingCodes[static_cast<size_t>(d - PaletteListFileCount - 1)];
        CfgPalDeflt = code;
        AvailRangeMissing = true;
        AvailRangeTitle = QStringToAnsi(p.AvPal->currentText().trimmed());
        AvNothing(LangText(TextId(0x2C34), AvailRangeTitle));
        return;
    }
    // An empty box gives 0 here and leaves everything as it was.
    if (d < 1 || d > PaletteListFileCount) return;
    CfgPalDeflt = PaletteListFiles[static_cast<size_t>(d - 1)];
    const std::string path = PaletteFilePath(CfgPalDeflt);
    AvailListFile list;
    if (!AvailListFileRead(path, list)) {
        AvailRangeMissing = true;
        AvailRangeTitle = CfgPalDeflt;
        AvNothing(LangText(TextId(0x2C2D), CfgPalDeflt));
        return;
    }
    AvailRangeMissing = false;
    p.AvNote->hide();
    AvailRangeTitle = list.Title;
    AvailRangeUrl = list.Url;
    AvailRangeHasPlus = false;
    const QFontMetrics fm(p.AvLst->font());
    int widest = 0;
    for (const AvailListEntry& e : list.Entries) {
        // One blended number is enough to make the whole range count as one of blends.
        if (e.Number.find('+') != std::string::npos) AvailRangeHasPlus = true;
        widest = std::max(widest, fm.horizontalAdvance(AnsiToQString(e.Number)));
    }
    const std::vector<AvailRow> rows = AvailRowsSorted(list.Entries, CfgPalOrder);
    // The tab stop after the widest number, in dialog units of a quarter of
    // the average character width.
    const int space = std::max(1, fm.horizontalAdvance(QLatin1Char(' ')));
    const int m = static_cast<int>(std::floor(widest / static_cast<double>(space) + 0.5));
    // Rounds up to a tab stop beyond the widest number. With a widest number of 30 and a space of
    // 4 pixels, m is 8 and stop is 8 * 3 = 24; an average character of 6 pixels then gives 24 * 6
    // / 4 = 36 pixels.
    const int stop = 8 * static_cast<int>(std::floor(m / 4.0 + 1.5));
    if (AvRowDelegate* dlg = AvDelegate()) dlg->TabPixels = stop * std::max(1, fm.averageCharWidth()) / 4;
    const std::string brand = PlusSignsRemove(CfgPalDeflt);
    // A file without a trailer, or with a kind above 1, counts as kind 0.
    const int16_t kind = list.Trailer ? (list.KindRaw > 1 ? int16_t{0} : list.KindRaw) : int16_t{0};
    AvailRangeKind = kind;
    if (list.Trailer) AvailRangeKindRaw = list.KindRaw;
    AvailRangeExtra = list.Trailer ? list.Extra : int16_t{1};
    // The stock marks of the rows: the stock is loaded for them and stays
    // loaded while the panel is open. A damaged stock file shows no marks.
    const bool stockReadable = AvStockReadable();
    {
        // Keeps clear and addItem from raising currentRowChanged while the tables are half filled.
        const QSignalBlocker quiet(p.AvLst);
        p.AvLst->clear();
        // The tables run parallel to the list rows, with one spare entry at the end.
        AvailRowStock.assign(rows.size() + 1, 0);
        AvailRowKind.assign(rows.size() + 1, static_cast<uint8_t>(kind));
        AvailRowYCbCr.clear();
        AvailRowYCbCr.reserve(rows.size());
        const int rowPx = static_cast<int>(kRowTwips / TwipsPerPixelY);
        for (size_t j = 0; j < rows.size(); ++j) {
            auto* item = new QListWidgetItem(AnsiToQString(rows[j].Text));
            // The colour stays with the item as a plain number, -1 for none; the strip and the
            // commands read it from there.
            item->setData(Qt::UserRole, rows[j].Colour);
            item->setSizeHint(QSize(-1, rowPx));
            p.AvLst->addItem(item);
            const std::string number = rows[j].Text.substr(0, rows[j].Text.find('\t'));
            if (stockReadable) AvailRowStock[j] = StockFind(brand, number);
            // Added for rows without a colour too, so that an index found by AvailNearestRow is
            // also the row in the list.
            AvailRowYCbCr.push_back(AvailKeyOf(rows[j].Colour));
        }
    }
    // The panel wide enough for the longest name of the list.
    AvRowsWidth = 0.0;
    if (AvRowDelegate* dlg = AvDelegate())
        AvRowsWidth = AvListWidthForRows(*p.AvLst, dlg->TabPixels, rows) * TwipsPerPixelX + 780.0;
    // A closed panel is left alone; the width is kept in AvRowsWidth for a later call.
    if (!p.AvPanel->isHidden()) AvailPanelFitRows();
    // Lists named with three characters and a plus sign can be neither saved from the range nor
    // edited.
    const bool plusList = Like(CfgPalDeflt, "???+");
    MenuEnabled("m_AvailPalOp", 63, AvailRangeKind == 0 && !plusList);
    MenuEnabled("m_AvailPalOp", 64, !plusList);
    p.AvInf[0]->setVisible(!AvailRangeUrl.empty());
    std::string url = AvailRangeUrl;
    // Shortens the address for the tip alone; AvailInfoClick works from AvailRangeUrl.
    for (const char* prefix : {"http://", "https://"})
        if (url.rfind(prefix, 0) == 0) url = url.substr(std::string(prefix).size());
    AvTip(p.AvInf[0], " " + url + " ");
    const std::string userFolder = FolderUserPalettes.empty() ? std::string() : AddBackslash(FolderUserPalettes);
    // The second icon shows that the list was read from the user's own folder, which is the case
    // when the path begins with it.
    p.AvInf[1]->setVisible(!userFolder.empty() && path.rfind(userFolder, 0) == 0);
    AvTip(p.AvInf[1], LangText(0x101D));
    // Fills the captions with "1" for kind 0 and "2" for kind 1, so that one text serves both
    // kinds.
    const std::string k = std::to_string(AvailRangeKind + 1);
    MenuCaption("m_AvailColOp", 0, LangText(0x1481, k));
    MenuCaption("m_AvailColOp", 3, LangText(0x1484, k));
    MenuCaption("m_AvailColOp", 51, LangText(0x1486, k) + MenuCaptionEscape(AvailRangeTitle, 2));
    MenuCaption("m_AvailColOp", 52, LangText(0x1487, k) + MenuCaptionEscape(AvailRangeTitle, 2));
    MenuCaption("m_AvailColOp", 53, LangText(0x1489, k));
    MenuCaption("m_AvailColOp", 91, LangText(0x1493, k));
    MenuCaption("m_AvailColOp", 92, LangText(0x1494, k));
    // AvailCloseClick leaves the strip disabled, so a load has to enable it again.
    p.AvPrv->setEnabled(true);
    p.AvPrv->Cls();
    StripTop[0] = -1;
    for (QPushButton* b : p.AvColCmd) b->setEnabled(false);
    AvailPanelMode = 0;
}

// ---------------------------------------------------------------------------
// Width handle, close label, icons and buttons

void AvailPanelResize(float x, float y) {
    // Sets the panel's width and moves its controls to fit. A drag passes y other than 0; y = 0
    // marks a final or computed width, whose limits lie 15 twips higher.
    if (!Panels) return;
    MainPanels& p = *Panels;
    double w = 0;
    if (y != 0.0f) {
        PanelResizing = PatternWindowMaximized(CurrentWindow);
        // A drag to 5000 stops at 4500 and one to 2000 at 2670.
        w = std::clamp<double>(x, 2670, 4500);
    } else {
        w = std::clamp<double>(x, 2685, 4515);
    }
    p.AvPanel->SetWidth(static_cast<float>(w));
    MoveTw(p.AvPal, LeftTw(p.AvPal), TopTw(p.AvPal), w - 680, HeightTw(p.AvPal));
    p.AvPalSel->SetLeft(static_cast<float>(LeftTw(p.AvPal) + WidthTw(p.AvPal) + 60));
    p.AvPrv->SetWidth(static_cast<float>(w - 300));
    // The list is 780 twips narrower than the panel; AvailRangeLoad adds the same 780 when it
    // works out AvRowsWidth, so the two have to be changed together.
    MoveTw(p.AvLst, LeftTw(p.AvLst), TopTw(p.AvLst), w - 780, HeightTw(p.AvLst));
    MoveTw(p.AvNote, LeftTw(p.AvNote), TopTw(p.AvNote), w - 960, HeightTw(p.AvNote));
    MoveTw(p.AvCl, w - 180, 0);
    // Comes last, when the new width is in place, so that the panels are laid out by it.
    PanelsPlace();
}

void AvailPanelFitRows() {
    if (!Panels || !Panels->AvPanel) return;
    // As far as the width handle reaches; a wider panel stays as it is.
    if (AvRowsWidth > Panels->AvPanel->Width())
        AvailPanelResize(static_cast<float>(std::min(AvRowsWidth, 4500.0)), 0.0f);
}

void AvailCloseClick() {
    if (!Panels) return;
    MainPanels& p = *Panels;
    PanelSlideClose(p.AvPanel, true);
    // The box is disabled just while it is emptied and enabled again below; the strip stays
    // disabled until the next load.
    p.AvPal->setEnabled(false);
    p.AvPrv->setEnabled(false);
    {
        // Emptying the box must not pass for a change of choice.
        const QSignalBlocker quiet(p.AvPal);
        p.AvPal->clear();
    }
    p.AvLst->clear();
    p.AvPal->setEnabled(true);
}

void AvailInfoClick(int16_t index) {
    if (index != 0 || AvailRangeUrl.empty()) return;
    std::string url = AvailRangeUrl;
    // An address without a scheme gets one; http and https addresses stay as they are.
    if (url.rfind("http://", 0) != 0 && url.rfind("https://", 0) != 0) url = "http://" + url;
    // A second click while the page is being opened finds the icon disabled.
    if (Panels) Panels->AvInf[0]->setEnabled(false);
    WebPageOpen(url);
    if (Panels) Panels->AvInf[0]->setEnabled(true);
}

void AvailCommandClick(int16_t index) {
    if (!Panels || index < 0 || index > 1) return;
    QPushButton* b = Panels->AvColCmd[static_cast<size_t>(index)];
    // The two buttons stand for the menu commands 0, add, and 3, replace.
    AvailColOpClick(index == 0 ? int16_t{0} : int16_t{3});
    CursorToControl(b, -1.0f, -1.0f);
}

// ---------------------------------------------------------------------------
// The selected floss

void AvailListSelectPen() {
    if (!Panels) return;
    MainPanels& p = *Panels;
    // Without bit 16 of CfgBehavior the selection stays where it is, and just the two buttons are
    // brought in line with it.
    if ((CfgBehavior & 16) != 0) {
        const AvCurrent c = AvCurrentPen();
        if (c.Pen && c.Pen->MakerCode[1] == CfgPalDeflt) {
            const std::string pattern = "*\t" + c.Pen->FlossNo[1];
            for (int i = 0; i < p.AvLst->count(); ++i) {
                if (Like(QStringToAnsi(p.AvLst->item(i)->text()), pattern)) {
                    p.AvLst->setCurrentRow(i);
                    AvailColMenuEnable();
                    break;
                }
            }
        }
    }
    const bool sel = p.AvLst->currentRow() >= 0;
    for (QPushButton* b : p.AvColCmd) b->setEnabled(sel);
}

// Brings the pop-up and the two buttons in line with the selected row, the current pen and the
// stock. It also copies the row into AvailStockRecord, so it has to run before command 91 or 92.
void AvailColMenuEnable() {
    if (!Panels) return;
    MainPanels& p = *Panels;
    const int row = p.AvLst->currentRow();
    const bool sel = row >= 0 && !AvailRangeMissing;
    bool np = false;
    if (sel) {
        const std::string t = QStringToAnsi(p.AvLst->item(row)->text());
        const size_t tab = t.find('\t');
        StockEntry r;
        r.Kind = static_cast<uint8_t>(AvailRangeKindRaw);
        r.ListValue = AvailRangeExtra;
        r.Brand = PlusSignsRemove(CfgPalDeflt);
        r.Number = t.substr(0, tab);
        r.Name = tab == std::string::npos ? std::string() : t.substr(tab + 1);
        const int32_t colour = p.AvLst->item(row)->data(Qt::UserRole).toInt();
        // The stock record has no mark for a missing colour, so -1 is stored as 0.
        r.Colour = colour == -1 ? 0 : colour;
        r.State = 6;
        AvailStockRecord = r;
        // True for a single floss. Blends are kept out of the stock items and out of adding a
        // thread.
        np = r.Number.find('+') == std::string::npos;
    }
    const AvCurrent c = AvCurrentPen();
    const int16_t k = c.Obj ? c.Obj->ClassIsTyp(-1) : int16_t{0};
    // The kind of the pen's first thread decides which items fit; without a pen it counts as 0.
    const int pk = c.Pen ? c.Pen->Kind[1] : 0;
    QPushButton* add = p.AvColCmd[0];
    QPushButton* replace = p.AvColCmd[1];
    if (AvailPanelMode == 1) {
        add->setEnabled(k == 0 && sel);
        MenuEnabled("m_AvailColOp", 0, k == 0 && sel);
        MenuVisible("m_AvailColOp", 0, sel);
        for (int16_t i : {1, 2, 4}) MenuVisible("m_AvailColOp", i, false);
        MenuVisible("m_AvailColOp", 3, pk == 1 && sel);
        replace->setEnabled(pk == 1 && sel);
        MenuVisible("m_AvailColOp", 50, sel);
        MenuVisible("m_AvailColOp", 53, sel);
    } else if (AvailPanelMode == 0) {
        MenuVisible("m_AvailColOp", 0, sel);
        MenuEnabled("m_AvailColOp", 0, k != 1 && sel);
        add->setEnabled(k != 1 && sel);
        // For a pen of kind 0 the row can replace it or, as a single floss, join it as a further
        // thread.
        if (pk == 0) {
            MenuVisible("m_AvailColOp", 1, k == 0 && sel && np);
            MenuVisible("m_AvailColOp", 2, false);
            MenuVisible("m_AvailColOp", 3, sel);
            replace->setEnabled(sel);
            MenuVisible("m_AvailColOp", 4, false);
            MenuVisible("m_AvailColOp", 50, sel);
        } else if (pk == 1) {
            MenuVisible("m_AvailColOp", 1, false);
            MenuVisible("m_AvailColOp", 2, np);
            MenuVisible("m_AvailColOp", 3, false);
            replace->setEnabled(false);
            MenuVisible("m_AvailColOp", 4, true);
            MenuVisible("m_AvailColOp", 50, true);
        }
        MenuVisible("m_AvailColOp", 53, !AvailRangeHasPlus && sel);
    }
    // The tests run from left to right, so the stock is not loaded before a single floss is
    // selected.
    const int16_t s = sel && np && AvStockReadable() ? StockFind(AvailStockRecord.Brand, AvailStockRecord.Number) : 0;
    MenuVisible("m_AvailColOp", 90, sel && np);
    // Adding and removing exclude each other: 91 shows for a floss not in stock, 92 for one that
    // is. The strip's click handler goes by this visibility too.
    MenuVisible("m_AvailColOp", 91, s == 0 && sel && np);
    MenuVisible("m_AvailColOp", 92, s >= 1 && sel && np);
}

void AvailPalMenuFill() {
    const AvCurrent c = AvCurrentPen();
    // Without a pen the menu keeps what it last showed.
    if (!c.Win || !c.Pen) return;
    const PalEnt& pen = *c.Pen;
    const auto exists = [&](int t) { return !TrimChar(pen.MakerCode[t], true).empty(); };
    if (pen.Kind[1] == 0) {
        MenuCaption("m_AvailPalOp", 0, LangText(0x14A1, "1") + MenuCaptionEscape(pen.MakerName[1], 2));
        for (int t = 2; t <= 4; ++t) {
            // Item i leads to thread i + 1, so thread 3 is item 2; AvailPalOpClick counts the same
            // way.
            const auto i = static_cast<int16_t>(t - 1);
            if (exists(t)) MenuCaption("m_AvailPalOp", i, LangText(0x14A2, "1") + MenuCaptionEscape(pen.MakerName[t], 2));
            MenuVisible("m_AvailPalOp", i, exists(t));
        }
    } else if (pen.Kind[1] == 1) {
        MenuCaption("m_AvailPalOp", 0, LangText(0x14A1, "2") + MenuCaptionEscape(pen.MakerName[1], 2));
        if (exists(2)) MenuCaption("m_AvailPalOp", 1, LangText(0x14A3) + MenuCaptionEscape(pen.MakerName[2], 2));
        // A pen of kind 1 offers at most two threads, so the items 2 and 3 are hidden below.
        MenuVisible("m_AvailPalOp", 1, exists(2));
        MenuVisible("m_AvailPalOp", 2, false);
        MenuVisible("m_AvailPalOp", 3, false);
    }
    // AvStockReadable comes first because it loads the stock, without which StockCount would mean
    // nothing.
    MenuEnabled("m_AvailPalOp", 62, AvStockReadable() && StockCount >= 1);
}

void AvailPalSelClick() {
    // Items 98 and 99 are shown when the menu is opened from here; AvailPreviewMouseDown opens its
    // pop-up without touching them.
    MenuVisible("m_AvailPalOp", 98, true);
    MenuVisible("m_AvailPalOp", 99, true);
    AvPopup("m_AvailPalOp");
}

// ---------------------------------------------------------------------------
// Pointer

namespace {

int32_t AvRowAt(float y) {
    if (!Panels) return -1;
    QListWidget* l = Panels->AvLst;
    // Whole rows down from the first visible one: y = 400 is row 2 of the view, and with row 10 on
    // top that is row 12. Below the last row the result is -1.
    const int32_t row = static_cast<int32_t>(std::floor(y / kRowTwips)) + AvListTop(l);
    return row >= 0 && row <= l->count() - 1 ? row : -1;
}

// A quantity as the user typed it: no trailing zeros.
std::string AvNumber(float v) {
    // Seven digits are what a float holds, so 0.1 shows as 0.1 and not with the digits that
    // widening to double adds.
    return QStringToAnsi(QString::number(static_cast<double>(v), 'g', 7));
}

// Takes the access-key marks out of a menu caption, so that it can be quoted in a hint.
std::string AvNoAmp(const std::string& s) {
    std::string o;
    for (char c : s)
        if (c != '&') o += c;
    return o;
}

} // namespace

void AvailPreviewMouseDown(int16_t button, int16_t shift, float x, float y) {
    (void)x;
    if (!Panels) return;
    const int32_t row = AvRowAt(y);
    if (row < 0) return;
    Panels->AvLst->setCurrentRow(row);
    // Called even though the selection may already have done so: a click on the row that is
    // selected raises no signal, and the stock record must belong to this row.
    AvailColMenuEnable();
    if (shift == 0 && button == 2) {
        AvPopup("m_AvailColOp");
    } else if (shift == 2 && button == 1) {
        // The menu's visibility serves as the permission, so a floss already in stock is not added
        // twice and a blend not at all.
        if (MenuIsVisible("m_AvailColOp", 91)) AvailColOpClick(91);
    } else if (shift == 2 && button == 2) {
        if (MenuIsVisible("m_AvailColOp", 92)) AvailColOpClick(92);
    }
}

std::string AvailPreviewHint(int32_t row) {
    if (!Panels || row < 0 || row >= Panels->AvLst->count()) return {};
    const int16_t s = static_cast<size_t>(row) < AvailRowStock.size() ? AvailRowStock[static_cast<size_t>(row)] : 0;
    // Stock entries count from 1. A mark beyond the stock's present size is treated as no mark.
    if (s > 0 && s <= StockCount && static_cast<size_t>(s) < StockEntries.size()) {
        const StockEntry& e = StockEntries[static_cast<size_t>(s)];
        // Blends get no hint in either branch, as the stock items are not offered for them.
        if (e.Number.find('+') != std::string::npos) return {};
        std::string h = LangText(0x7300) + ": " + e.Brand + " " + e.Number + " - " + e.Name;
        // The state and, further down, the unit are added to a base number to pick their text.
        h += "\r\n" + LangText(0x7303) + ": " + AvLower(LangText(static_cast<int16_t>(0x7310 + e.State)));
        if (e.Quantity != 0.0f) {
            const std::string q = AvNumber(e.Quantity);
            // A positive quantity is set off by a space, a negative one is joined on directly; 0
            // is left out.
            h += e.Quantity > 0 ? " " + q : q;
        }
        if (e.Unit != 0) h += " " + AvLower(LangText(static_cast<int16_t>(0x7320 + e.Unit), AvNumber(e.Quantity)));
        if (!e.Remark.empty()) h += "\r\n" + e.Remark;
        h += "\r\n" + LangText(0x1042, AvLower(AvNoAmp(MenuCaptionOf("m_AvailColOp", 92))));
        return h;
    }
    const std::string t = QStringToAnsi(Panels->AvLst->item(row)->text());
    if (t.substr(0, t.find('\t')).find('+') != std::string::npos) return {};
    // A floss not in stock gets the hint for adding it, one in stock the hint for removing it.
    return LangText(0x1041, AvLower(AvNoAmp(MenuCaptionOf("m_AvailColOp", 91))));
}

void AvailPreviewMouseMove(int16_t, int16_t, float, float y) {
    if (!Panels) return;
    AvTip(Panels->AvPrv, AvailPreviewHint(AvRowAt(y)));
}

void AvailListMouseDown(int16_t button, int16_t, float, float y) {
    if (!Panels) return;
    if (button == 1) {
        // For the left button the list has already selected the row, so the position is not
        // needed.
        AvailColMenuEnable();
    } else if (button == 2) {
        QListWidget* l = Panels->AvLst;
        const int32_t row = static_cast<int32_t>(std::floor(y / kRowTwips)) + AvListTop(l);
        // A right click below the last row opens no menu.
        if (row < 0 || row > l->count() - 1) return;
        l->setCurrentRow(row);
        // The row is selected first, then the menu set up for it, then shown; in another order the
        // items would belong to the former row.
        AvailColMenuEnable();
        MenuVisible("m_AvailColOp", 98, true);
        MenuVisible("m_AvailColOp", 99, true);
        AvPopup("m_AvailColOp");
    }
}

void AvailListMouseMove(int16_t button, int16_t, float, float) {
    if (!Panels) return;
    QListWidget* l = Panels->AvLst;
    Panels->AvPanel->unsetCursor();
    // Button 4 is the middle one; while it is held the focus and the wheel's target stay where
    // they are.
    if (button != 4) {
        l->setFocus();
        WheelTarget = 3;
    }
    AvTip(l, LangText(0x152D, std::to_string(l->count())) + "\r\n" + LangText(0x1040));
}

// ---------------------------------------------------------------------------
// Find box and sort strip

void FindBoxChange() {
    // Runs at each change of the text, so the selection follows the typing. When nothing matches,
    // the last match stays selected.
    if (!Panels) return;
    MainPanels& p = *Panels;
    std::vector<std::string> rows;
    rows.reserve(static_cast<size_t>(p.AvLst->count()));
    for (int i = 0; i < p.AvLst->count(); ++i) rows.push_back(QStringToAnsi(p.AvLst->item(i)->text()));
    const int32_t r = AvailFindRow(rows, QStringToAnsi(p.sFnd->text()));
    if (r < 0) return;
    p.AvLst->setCurrentRow(r);
    p.AvLst->scrollToItem(p.AvLst->item(r));
    AvailColMenuEnable();
}

void FindBoxGotFocus() {
    if (Panels) Panels->sFnd->selectAll();
}

void FindIconGotFocus() {
    if (!Panels) return;
    QLineEdit* f = Panels->sFnd;
    const float x = static_cast<float>(QFontMetrics(f->font()).horizontalAdvance(f->text()) * TwipsPerPixelX + 60);
    // Puts the pointer just behind the typed text, or one pixel inside the right edge if the text
    // is longer than the box.
    CursorToControl(f, std::min(x, static_cast<float>(WidthTw(f)) - TwipsPerPixelX), -1.0f);
    f->setFocus();
}

// Divides the strip into eight equal cells: x = 250 of a width of 800 lies in cell 2. At x = width
// the plain result is 8, which the limited form brings back to 7. A strip without a width gives 0.
int16_t SortStripCell(float x, float width, bool limited) {
    if (width <= 0) return 0;
    const int32_t cell = static_cast<int32_t>(std::floor(x * 8.0f / width));
    if (!limited) return static_cast<int16_t>(cell);
    return static_cast<int16_t>(std::clamp<int32_t>(cell, 0, 7));
}

void SortStripMouseDown(float x) {
    if (!Panels) return;
    // The order is stored before the reload, which sorts by it.
    CfgPalOrder = SortStripCell(x, Panels->sPal->Width(), true);
    ShadeStripDraw();
    AvailRangeLoad();
}

void SortStripMouseMove(float x) {
    if (!Panels) return;
    const int16_t cell = SortStripCell(x, Panels->sPal->Width(), false);
    // Cell 0 has a text number of its own, the others follow on from a base: cell 3 gives 0x1522.
    const int16_t id = cell == 0 ? TextId(0x1529) : static_cast<int16_t>(0x151F + cell);
    const std::string text = LangText(id);
    if (QStringToAnsi(Panels->sPal->toolTip()) != text) Panels->sPal->setToolTip(AnsiToQString(text));
}

// ---------------------------------------------------------------------------
// Swatch strips

void ListStripSync(int n, QListWidget* list, PictureBox* picture, const std::function<uint8_t(int row)>& kind,
                   const std::function<int16_t(int row)>& mark) {
    // Brings a swatch strip in line with its list after scrolling. StripTop remembers the row last
    // drawn on top: -1 asks for a full drawing and -2 stops the strip from being drawn.
    if (!list || !picture || n < 0 || n >= static_cast<int>(StripTop.size())) return;
    int32_t& remembered = StripTop[static_cast<size_t>(n)];
    const int top = AvListTop(list);
    const int count = list->count();
    const int rows = static_cast<int>(HeightTw(list) / kRowTwips);
    // Nothing has moved, there are no rows, or the strip is stopped. This makes the frequent call
    // from the tick cheap.
    if (remembered == top || count == 0 || remembered == -2) return;
    const int d = remembered - top;
    int first = 0, last = 0;
    float y = 30;
    // A jump of more than one row, or a strip marked as out of date, is drawn whole.
    if (remembered <= -1 || (d != 1 && d != -1)) {
        picture->ClearPicture();
        picture->Cls();
        first = 0;
        // Ends at the last row of the list or of the view, whichever comes first: 100 rows, 95 on
        // top and room for 10 give min(4, 9), so five swatches.
        last = std::min(count - top - 1, rows - 1);
    } else {
        QImage& img = picture->ImageRef();
        const int rowPx = static_cast<int>(kRowTwips / TwipsPerPixelY);
        const int w = std::min(img.width(), static_cast<int>(450 / TwipsPerPixelX));
        // A copy is needed because source and target overlap when the image is moved within
        // itself.
        const QImage copy = img.copy();
        // This painter ends with the block, before StripRow may open its own on the same image; Qt
        // allows one at a time.
        QPainter painter(&img);
        if (d == -1) {
            // Scrolled down by one, as from 4 to 5: the picture moves up a row and just the lowest
            // swatch is drawn.
            painter.drawImage(QPoint(0, 0), copy, QRect(0, rowPx, w, img.height() - rowPx));
            first = last = std::min(count - top - 1, rows - 1);
            y = 30 + kRowTwips * static_cast<float>(last);
        } else {
            // Scrolled up by one: the picture moves down a row and just the top swatch is drawn.
            painter.drawImage(QPoint(0, rowPx), copy, QRect(0, 0, w, img.height() - rowPx));
            first = last = 0;
        }
    }
    for (int j = first; j <= last; ++j) {
        const int row = top + j;
        const int32_t v = list->item(row)->data(Qt::UserRole).toInt();
        // A strip without these functions draws kind 0 and no marks.
        StripRow(*picture, y, v, kind ? kind(row) : uint8_t{0}, mark ? mark(row) : int16_t{0});
        y += kRowTwips;
    }
    picture->PictureFromImage();
    picture->Refresh();
    // Remembered after the drawing, so that the next tick finds the strip up to date.
    remembered = top;
}

void ListStripsTick() {
    // A dialog's strip is served while its list is on the screen.
    for (int n = 1; n <= 9; ++n) {
        // Strips 1 to 9 belong to lists registered elsewhere; number 0 is this panel's own and is
        // served below.
        const ListStripOwner& o = ListStripOwnerOf(n);
        if (o.List && o.Picture && o.List->isVisible()) ListStripSync(n, o.List, o.Picture, o.Kind, o.Mark);
    }
    if (!Panels || !AvShown(Panels->AvPanel)) return;
    ListStripSync(
        0, Panels->AvLst, Panels->AvPrv,
        [](int row) { return static_cast<size_t>(row) < AvailRowKind.size() ? AvailRowKind[static_cast<size_t>(row)] : uint8_t{0}; },
        [](int row) { return static_cast<size_t>(row) < AvailRowStock.size() ? AvailRowStock[static_cast<size_t>(row)] : int16_t{0}; });
}

// ---------------------------------------------------------------------------
// Events

namespace {

// Handles the mouse on the list, on the close label, on the find box and on its icons. It swallows
// just the right press on the list and the release on the close label; other events go on to their
// widgets.
class AvEventFilter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!Panels) return false;
        MainPanels& p = *Panels;
        if (watched == p.AvLst->viewport()) {
            if (event->type() == QEvent::MouseButtonPress) {
                auto* m = static_cast<QMouseEvent*>(event);
                const int16_t b = m->button() == Qt::LeftButton ? 1 : m->button() == Qt::RightButton ? 2 : 4;
                if (b == 1) return false;  // the list selects the row first; the release runs the handler
                AvailListMouseDown(b, 0, static_cast<float>(m->position().x() * TwipsPerPixelX),
                                   static_cast<float>(m->position().y() * TwipsPerPixelY));
                // The right press stops here, since the handler has selected the row and shown the
                // menu; a middle press goes on to the list.
                return b == 2;
            }
            if (event->type() == QEvent::MouseButtonRelease &&
                static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
                // The position is passed as zeros, as the handler does not read it for the left
                // button.
                AvailListMouseDown(1, 0, 0, 0);
                return false;
            }
            if (event->type() == QEvent::MouseMove) {
                auto* m = static_cast<QMouseEvent*>(event);
                AvailListMouseMove((m->buttons() & Qt::MiddleButton) ? 4 : 0, 0, 0, 0);
            }
            return false;
        }
        if (watched == p.AvCl && event->type() == QEvent::MouseButtonRelease) {
            AvailCloseClick();
            return true;
        }
        if (watched == p.sFnd && event->type() == QEvent::FocusIn) {
            // Queued so that it runs after the mouse press that gave the focus, which would
            // otherwise put the cursor in place and drop the selection.
            QMetaObject::invokeMethod(p.sFnd, [] { FindBoxGotFocus(); }, Qt::QueuedConnection);
            return false;
        }
        if (watched == p.sFnd && event->type() == QEvent::Enter) {
            p.sFnd->setToolTip(AnsiToQString(LangText(0x152E)));
            return false;
        }
        if ((watched == p.sPic[0] || watched == p.sPic[1]) && event->type() == QEvent::Enter) {
            AvTip(p.sPic[1], LangText(0x152E));
            return false;
        }
        return false;
    }
};

} // namespace

// Wires the panel's controls to the functions above. It is meant to run once for each set of
// panels, as a second run would connect the handlers twice.
void AvailPanelConnect(MainPanels& p) {
    if (!p.AvLst) return;
    auto* dlg = new AvRowDelegate(p.AvLst);
    p.AvLst->setItemDelegate(dlg);
    p.AvLst->setUniformItemSizes(true);
    // Scrolling by items makes the scroll bar's value a row number, which AvListTop and the strip
    // depend on.
    p.AvLst->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    p.AvLst->setSelectionMode(QAbstractItemView::SingleSelection);
    // Without tracking, mouse moves arrive just while a button is held, and the tips would not
    // follow the pointer.
    p.AvLst->setMouseTracking(true);
    p.AvLst->viewport()->setMouseTracking(true);
    p.AvPrv->setMouseTracking(true);
    p.sPal->setMouseTracking(true);
    // Owned by the panel, so it is deleted along with it.
    auto* filter = new AvEventFilter(p.AvPanel);
    p.AvLst->viewport()->installEventFilter(filter);
    p.sFnd->installEventFilter(filter);
    for (PictureBox* b : p.sPic) b->installEventFilter(filter);
    // The activated signal comes from the user's choice alone; code that sets the index calls
    // AvailRangeLoad itself.
    QObject::connect(p.AvPal, &QComboBox::activated, p.AvPal, [](int) { AvailRangeLoad(); });
    QObject::connect(p.AvPalSel, &PictureBox::Click, p.AvPalSel, [] { AvailPalSelClick(); });
    QObject::connect(p.AvLst, &QListWidget::currentRowChanged, p.AvLst, [](int) {
        // The keyboard moves the selection too.
        if (!EventsSuspended) AvailColMenuEnable();
    });
    QObject::connect(p.AvPrv, &PictureBox::MouseDown, p.AvPrv,
                     [](int16_t b, int16_t s, float x, float y) { AvailPreviewMouseDown(b, s, x, y); });
    QObject::connect(p.AvPrv, &PictureBox::MouseMove, p.AvPrv,
                     [](int16_t b, int16_t s, float x, float y) { AvailPreviewMouseMove(b, s, x, y); });
    QObject::connect(p.AvPanel, &PictureBox::MouseDown, p.AvPanel,
                     [](int16_t, int16_t, float x, float y) { AvailPanelResize(x, y); });
    QObject::connect(p.AvPanel, &PictureBox::MouseMove, p.AvPanel, [](int16_t b, int16_t, float x, float y) {
        if (!Panels) return;
        // The last 90 twips at the right edge are the width handle, shown by the cursor.
        if (x >= Panels->AvPanel->Width() - 90) Panels->AvPanel->setCursor(Qt::SizeHorCursor);
        else Panels->AvPanel->unsetCursor();
        if (b == 1) AvailPanelResize(x, y);
    });
    QObject::connect(p.AvPanel, &PictureBox::MouseUp, p.AvPanel, [](int16_t, int16_t, float, float) {
        if (!Panels) return;
        // Set during a drag when the pattern window was maximized. The closing call passes y = 0
        // and 15 twips more, which fits the higher limits there: 4500 becomes 4515.
        if (PanelResizing) {
            PanelResizing = false;
            AvailPanelResize(Panels->AvPanel->Width() + 15, 0);
        }
        Panels->AvPanel->unsetCursor();
    });
    for (int i = 0; i < 2; ++i) {
        QObject::connect(p.AvColCmd[static_cast<size_t>(i)], &QPushButton::clicked, p.AvColCmd[static_cast<size_t>(i)],
                         [i] { AvailCommandClick(static_cast<int16_t>(i)); });
        QObject::connect(p.AvInf[static_cast<size_t>(i)], &PictureBox::Click, p.AvInf[static_cast<size_t>(i)],
                         [i] { AvailInfoClick(static_cast<int16_t>(i)); });
    }
    // This signal comes from changes made in code as well, which is why AvailRangeLoad blocks it
    // before clearing the box.
    QObject::connect(p.sFnd, &QLineEdit::textChanged, p.sFnd, [] { FindBoxChange(); });
    QObject::connect(p.sPal, &PictureBox::MouseDown, p.sPal, [](int16_t, int16_t, float x, float) { SortStripMouseDown(x); });
    QObject::connect(p.sPal, &PictureBox::MouseMove, p.sPal, [](int16_t, int16_t, float x, float) { SortStripMouseMove(x); });
    QObject::connect(p.sPic[1], &PictureBox::MouseDown, p.sPic[1], [](int16_t, int16_t, float, float) { FindIconGotFocus(); });
    p.AvCl->installEventFilter(filter);
}

} // namespace tme
