// The library panel for the motif and charm tools.
#include "mainwindow/b_LibraryPanel.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <tuple>

#include <QComboBox>
#include <QCursor>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>

#include "core/UI_Input.h"
#include "core/b_Controls.h"
#include "core/b_Dialogs.h"
#include "core/b_MenuItems.h"
#include "core/b_ProgramState.h"
#include "core/b_Text.h"
#include "core/c_Config.h"
#include "core/c_Lang.h"
#include "core/c_Paths.h"
#include "mainwindow/b_Download.h"
#include "mainwindow/b_Panels.h"
#include "mainwindow/b_SkinPictures.h"
#include "pattern/b_Compress.h"
#include "mainwindow/b_PaletteStrip.h"
#include "mainwindow/b_TickRequests.h"
#include "mainwindow/b_ToolPalette.h"
#include "pattern/b_CharmLibrary.h"
#include "pattern/b_HandlerObjects.h"
#include "mainwindow/b_PaletteMenus.h"
#include "pattern/b_HandlerWindows.h"
#include "pattern/b_PaletteMatch.h"
#include "pattern/b_PatternDefinition.h"
#include "pattern/b_PatternLibrary.h"
#include "core/b_Skins.h"
#include "pattern/c_Object.h"
#include "platform/Ansi.h"
#include "platform/Errors.h"
#include "platform/PictureBox.h"
#include "render/b_PatternPicture.h"

namespace tme {

namespace {

namespace fs = std::filesystem;

int16_t LpanKind() {
    auto obj = ObjectOfWindowIfAny(CurrentWindow);
    if (!obj) return 0;
    const int16_t k = obj->ClassIsTyp(-1);
    return k >= 0 && k <= 3 ? k : int16_t(0);
}

// The end of a list drawing the user asked for: the floating message goes,
// and the pointer and the focus go to the chooser of libraries.
void LpanDrawnTell() {
    FloatMsgShow(0, std::string());
    IgnoreErrors([] { CursorToControl(Panels->LbFil); });
}

bool LpanEndsWith(const std::string& n, const std::string& end) {
    return n.size() > end.size() && n.compare(n.size() - end.size(), end.size(), end) == 0;
}

// The names of the files of a folder that begin with prefix and end with
// extension (".kxplb"), without the extension, in name order.
std::vector<std::string> LpanList(const std::string& folder, const std::string& prefix, const std::string& ext) {
    std::vector<std::string> names;
    if (folder.empty()) return names;
    std::error_code ec;
    for (fs::directory_iterator it(SysFsPath(folder), ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code e2;
        if (!it->is_regular_file(e2)) continue;
        const std::string n = PathFromSys(it->path().filename());
        if (LpanEndsWith(n, ext) && n.rfind(prefix, 0) == 0) names.push_back(n.substr(0, n.size() - ext.size()));
    }
    std::sort(names.begin(), names.end());
    return names;
}

// The chooser of the panel.
QComboBox* LpanChooser() { return Panels ? Panels->LbFil : nullptr; }

// The tool of the current window (0 without one).
int16_t LpanTool() {
    const WindowSlot* w = WindowIfUsed(CurrentWindow);
    return w ? w->Tool : int16_t(0);
}

std::string LpanCurrentPath() {
    QComboBox* c = LpanChooser();
    if (!c || c->currentIndex() < 0) return {};
    return LibraryPathOf(LibMotifName, LibMotifFolderKind, LpanKind());
}

// The chosen entry's name (leading blanks removed) and item data.
std::pair<std::string, int16_t> LpanChosen() {
    QComboBox* c = LpanChooser();
    if (!c || c->currentIndex() < 0) return {std::string(), int16_t(0)};
    std::string name = QStringToAnsi(c->currentText());
    while (!name.empty() && name.front() == ' ') name.erase(0, 1);
    return {name, static_cast<int16_t>(c->currentData().toInt())};
}

// The strip of the last drawing without the frames of the picked row.
QImage LpanStrip;
// The size in cells of each motif of the last drawing (1-based).
std::vector<std::pair<int16_t, int16_t>> LpanMotifSizes;

int LpanRowPixels() { return static_cast<int>(kLibRowTwips / TwipsPerPixelY); }

// The strip with the picked row framed red outside and white inside.
void LpanShowStrip(int16_t picked, int32_t count) {
    if (!Panels || LpanStrip.isNull()) return;
    QImage shown = LpanStrip.copy();
    const int rowH = LpanRowPixels();
    if (picked >= 1 && picked <= count) {
        QPainter g(&shown);
        const int top = (picked - 1) * rowH;
        const int w = shown.width();
        g.setBrush(Qt::NoBrush);
        g.setPen(QPen(QColor(255, 0, 0), 1));
        g.drawRect(1, top, w - 3, rowH - 1);
        g.setPen(QPen(Qt::white, 1));
        g.drawRect(2, top + 1, w - 5, rowH - 3);
    }
    Panels->LbLst->SetPicture(shown);
}

// The list background: white with black symbols, else the given colour.
QColor LpanBackground(Color preview) {
    if (CfgDispStyl == 3) return QColor(Qt::white);
    return QColor(preview.Red(), preview.Green(), preview.Blue());
}

// The list's background on the list and on its frame: the rows the frame
// has room for below the last item show it too.
void LpanBackSet(QColor back) {
    const Color c(static_cast<uint32_t>(back.blue() << 16 | back.green() << 8 | back.red()));
    Panels->LbFrm->SetBackColor(c);
    Panels->LbLst->SetBackColor(c);
}

// The strip with a message in place of items, word-wrapped on the list's
// background in black or white, whichever stands out; three rows high, so
// that it reads whole in the panel.
void LpanMessageShow(const std::string& text, int width, QColor back) {
    LibraryPanelMessage = text;
    LpanBackSet(back);
    const int rowH = LpanRowPixels();
    LpanStrip = QImage(std::max(1, width), 3 * rowH, QImage::Format_RGB32);
    LpanStrip.fill(back);
    {
        QPainter g(&LpanStrip);
        g.setPen(qGray(back.rgb()) < 128 ? QColor(Qt::white) : QColor(Qt::black));
        QFont f = g.font();
        f.setPointSizeF(8.0);
        g.setFont(f);
        g.drawText(QRect(4, 4, width - 8, 3 * rowH - 8), Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop,
                   AnsiToQString(text));
    }
    Panels->LbLst->SetPixelSize(LpanStrip.width(), LpanStrip.height());
    Panels->LbLst->SetPicture(LpanStrip);
    Panels->LbLst->setToolTip(QString());
}

// A preview centred in its row, leaving 2 pixels at the top and left.
void LpanPlace(QPainter& g, const QImage& pic, int row, int cellW, int cellH) {
    if (pic.isNull()) return;
    const double s = std::min(static_cast<double>(cellW) / pic.width(), static_cast<double>(cellH) / pic.height());
    const int w = std::max(1, static_cast<int>(std::lround(pic.width() * s)));
    const int h = std::max(1, static_cast<int>(std::lround(pic.height() * s)));
    const int x = (cellW - w) / 2 + 2;
    const int y = (row - 1) * LpanRowPixels() + (cellH - h) / 2 + 2;
    g.setRenderHint(QPainter::SmoothPixmapTransform, true);
    g.drawImage(QRect(x, y, w, h), pic);
}

// A pattern object drawn full size (the preview zoom in twips per cell).
QImage LpanObjectPicture(c_Object& obj, float zoom) {
    float w = std::max(1.0f, static_cast<float>(obj.Width) * zoom);
    float h = std::max(1.0f, static_cast<float>(obj.Height) * zoom);
    if (!PatternToPictureOf(obj, 0, std::string(), w, h, Color(0xFFFFFF), 0, 0, 0, 0, 0, 0)) return {};
    const QImage& all = AnyObjDsp(0).Image();
    const PatternPictureArea a = PatternPictureDrawn;
    return a.Width > 0 && a.Height > 0 ? all.copy(a.X, a.Y, a.Width, a.Height) : all.copy();
}

// Copies pen q onto pen j of the motif: its threads, colours, symbol and
// stitch kinds; what the motif's stitches use of it stays the motif's.
void LpanPenCopy(c_Object& motif, int16_t j, const PalEnt& q) {
    if (j < 1 || j > motif.PenCount) return;
    PalEnt& p = motif.Pens[static_cast<size_t>(j)];
    const uint8_t used = p.UsedBy;
    p = q;
    p.UsedBy = used;
}

// The match palette of the motifs of a pattern kind (from the live pens for
// choice 1); false when it holds no pen.
bool LpanMatchBuild(int16_t kind) {
    try {
        PaletteNearestPen(-1, LibPaletteFile[static_cast<size_t>(kind)]);
    } catch (const std::exception&) {
        return false;
    }
    return MatchPens.size() > 1;
}

// Hands the warning sign over row r (1-based) or hides it.
void LpanWarning(int16_t row, bool show) {
    if (!Panels || !Panels->LbWrn) return;
    QLabel* sign = Panels->LbWrn;
    if (!show) {
        sign->hide();
        return;
    }
    if (sign->pixmap().isNull()) {
        QImage pic(16, 16, QImage::Format_ARGB32);
        pic.fill(Qt::transparent);
        QPainter g(&pic);
        g.setRenderHint(QPainter::Antialiasing, true);
        g.setBrush(QColor(255, 204, 0));
        g.setPen(QPen(Qt::black, 1));
        const QPointF tri[3] = {QPointF(8, 1), QPointF(15, 15), QPointF(1, 15)};
        g.drawPolygon(tri, 3);
        g.drawLine(QPointF(8, 6), QPointF(8, 10));
        g.drawPoint(QPointF(8, 13));
        g.end();
        sign->setPixmap(QPixmap::fromImage(pic));
        sign->resize(16, 16);
    }
    const QPoint at = Panels->LbLst->mapTo(Panels->LbPanel, QPoint(0, 0));
    const int y = static_cast<int>(((row - 1) * kLibRowTwips + 450) / TwipsPerPixelY);
    sign->move(at.x() + static_cast<int>(60 / TwipsPerPixelX), at.y() + y);
    sign->show();
    sign->raise();
}

// The palette pop-up m_LbOp: items 0 and 1, run-time items 2..97, the
// closing items 98 and 99.
QMenu* LpanPaletteMenu() {
    if (QMenu* m = MenuList("m_LbOp")) return m;
    if (!Panels) return nullptr;
    auto* m = new QMenu(Panels->LbPanel);
    m->setObjectName(QStringLiteral("m_LbMotifs"));
    MenuListFile("m_LbOp", m);
    const auto item = [&](int16_t index, int16_t id) {
        QAction* a = m->addAction(AnsiToQString(LangText(id)));
        MenuRegister("m_LbOp", index, a, id);
    };
    item(0, TextId(0x1470));
    item(1, TextId(0x1471));
    QAction* sep = m->addSeparator();
    MenuRegister("m_LbOp", 98, sep, 0);
    item(99, TextId(0x140B));
    MenuPopupItemsShow("m_LbOp", false);
    return m;
}

// Connects the handlers to the controls of the main window's panels, once
// for each set of panels.
void LpanConnect() {
    if (!Panels || Panels->LbPanel->property("tmLibraryConnected").toBool()) return;
    Panels->LbPanel->setProperty("tmLibraryConnected", true);
    QObject::connect(Panels->LbFil, qOverload<int>(&QComboBox::activated), Panels->LbFil,
                     [](int) { LibraryChoose(); });
    QObject::connect(Panels->LbFunSel, &QPushButton::clicked, Panels->LbFunSel, [] { LibraryPaletteMenu(); });
    QObject::connect(Panels->LbLst, &PictureBox::MouseDown, Panels->LbLst,
                     [](int16_t button, int16_t, float, float y) { LibraryListMouseDown(button, y); });
    QObject::connect(Panels->LbLst, &PictureBox::MouseMove, Panels->LbLst,
                     [](int16_t button, int16_t, float, float y) { LibraryListMouseMove(button, y); });
    QObject::connect(Panels->LbInf, &PictureBox::MouseDown, Panels->LbInf,
                     [](int16_t, int16_t, float, float) { LibraryWebOpen(); });
    // The close label.
    struct CloseFilter : QObject {
        using QObject::QObject;
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() != QEvent::MouseButtonPress) return false;
            LibraryClose();
            return true;
        }
    };
    Panels->LbCl->installEventFilter(new CloseFilter(Panels->LbCl));
    // The items of the user library's menu, before its closing items.
    if (QMenu* m = MenuList("m_LibPnlOp"); m && !MenuItem("m_LibPnlOp", 0)) {
        QAction* before = MenuItem("m_LibPnlOp", 98);
        const auto item = [&](int16_t index, int16_t id) {
            QAction* a = id == 0 ? new QAction(m) : new QAction(AnsiToQString(LangText(id)), m);
            if (id == 0) a->setSeparator(true);
            m->insertAction(before, a);
            MenuRegister("m_LibPnlOp", index, a, id);
        };
        item(0, TextId(0x1430));
        item(1, TextId(0x1431));
        item(50, 0);
        item(51, TextId(0x1432));
    }
    MenuHandlerSet("m_LibPnlOp", [](int16_t index) { LibPnlOpClick(index); });
    MenuHandlerSet("m_LbOp", [](int16_t index) { LbOpClick(index); });
    LpanPaletteMenu();
}

// Widths of the panel's parts by tool.
void LpanWidths(int16_t tool) {
    const float w = tool == kToolCharm ? static_cast<float>(kLibCharmWidth) : static_cast<float>(kLibMotifWidth);
    Panels->LbFil->resize(static_cast<int>(w / TwipsPerPixelX), Panels->LbFil->height());
    Panels->LbFrm->SetWidth(w);
    Panels->LbLst->SetWidth(w);
    Panels->LbFunSel->setVisible(tool == kToolMotif);
    Panels->LbFunSel->move(static_cast<int>(2250 / TwipsPerPixelX), Panels->LbFunSel->y());
    Panels->LbInf->SetLeft(2910);
    Panels->LbInf->hide();
    LpanWarning(0, false);
}

} // namespace

std::vector<std::pair<std::string, int16_t>> LibraryChoices(int16_t kind) {
    std::vector<std::pair<std::string, int16_t>> out;
    if (kind < 0 || kind > 3) return out;
    for (const std::string& n : LpanList(FolderLibraries[static_cast<size_t>(kind)], std::string(), ".kxplb"))
        out.emplace_back(n, 1);
    for (const std::string& n :
         LpanList(FolderUserLibraries[static_cast<size_t>(kind)], LangText(TextId(0x141F)), ".kxplb"))
        out.emplace_back(n, 2);
    return out;
}

std::string LibraryPathOf(const std::string& name, int16_t folderKind, int16_t kind) {
    if (kind < 0 || kind > 3) return {};
    const std::string& folder =
        (folderKind == 2 ? FolderUserLibraries : FolderLibraries)[static_cast<size_t>(kind)];
    if (folder.empty() || name.empty()) return {};
    return AddBackslash(folder) + name + ".kxplb";
}

std::vector<std::pair<std::string, int16_t>> CharmLibraryChoices() {
    std::vector<std::pair<std::string, int16_t>> out;
    std::vector<std::string> own = LpanList(FolderCharms, LangText(TextId(0x0FFF)) + ".", ".kxclb");
    if (own.empty()) own = LpanList(FolderCharms, LangText(TextId(0x0FFC)) + ".", ".kxclb");
    for (const std::string& n : own)
        if (n.size() > 3) out.emplace_back(n.substr(3), 1);
    for (const std::string& n : LpanList(FolderUserCharms, std::string(), ".kxclb")) out.emplace_back(n, 2);
    return out;
}

std::string CharmLibraryPathOf(const std::string& name, int16_t folderKind) {
    if (name.empty()) return {};
    if (folderKind == 2) return FolderUserCharms.empty() ? std::string() : AddBackslash(FolderUserCharms) + name + ".kxclb";
    if (FolderCharms.empty()) return {};
    return LangFileName(AddBackslash(FolderCharms) + "?." + name + ".kxclb");
}

std::vector<std::string> LibraryPaletteNames(int16_t kind) {
    std::vector<std::string> out;
    if (FolderUser.empty()) return out;
    std::error_code ec;
    for (fs::directory_iterator it(SysFsPath(FolderUser), ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code e2;
        if (!it->is_regular_file(e2) || it->file_size(e2) == 0 || e2) continue;
        const std::string n = PathFromSys(it->path().filename());
        if (!LpanEndsWith(n, ".kxpal")) continue;
        std::string base = n.substr(0, n.size() - 6);
        // A three-character part before the extension marks another kind.
        const bool marked = base.size() > 4 && base[base.size() - 4] == '.';
        if (kind == 2 || kind == 3) {
            const std::string part = kind == 2 ? ".knt" : ".lhk";
            if (!LpanEndsWith(base, part)) continue;
            base.resize(base.size() - 4);
        } else if (marked) {
            continue;
        }
        if (out.size() >= 96) break;
        out.push_back(base);
    }
    return out;
}

std::string LibraryPalettePath(const std::string& name, int16_t kind) {
    const std::string part = kind == 2 ? ".knt" : kind == 3 ? ".lhk" : "";
    return AddBackslash(FolderUser) + name + part + ".kxpal";
}

QImage LibraryContentPicture(const std::string& content, int width, int height,
                             const std::function<void(c_Object&)>& prepare) {
    int16_t doc = 0;
    QImage out;
    try {
        PatternReset(false);
        ObjectNoSnapshot = -1;
        doc = ObjectCreate(0, "LibItem", -1, 0, 0, 0, 0, 0, 0);
        ObjectNoSnapshot = 0;
        std::shared_ptr<c_Object> obj = ObjectTable[static_cast<size_t>(doc)].Obj;
        obj->ClassContentLoadData(content, 0, 0, 0, 0, 0, std::string());
        ContentTmpKill();
        if (!ContentLoadFailed) {
            obj->ClassSetData(0, 0);
            if (prepare) {
                prepare(*obj);
                obj->ClassSetData(0, 0);
            }
            float h = static_cast<float>(height) * TwipsPerPixelY;
            if (PatternToPictureOf(*obj, 0, std::string(), static_cast<float>(width) * TwipsPerPixelX, h,
                                   Color(0xFFFFFF), 0, 0, 0, 0, 0, 0)) {
                const QImage& all = AnyObjDsp(0).Image();
                const PatternPictureArea a = PatternPictureDrawn;
                out = a.Width > 0 && a.Height > 0 ? all.copy(a.X, a.Y, a.Width, a.Height) : all.copy();
            }
        }
    } catch (const std::exception&) {
        out = QImage();
    }
    ObjectNoSnapshot = 0;
    if (doc > 0) ObjectFree(doc, true);
    PatternReset(false);
    if (auto cur = ObjectOfWindowIfAny(CurrentWindow)) cur->ClassSetData(0, 0);
    return out;
}

int16_t LibraryRowAt(float y, int32_t count) {
    const auto r = static_cast<int32_t>(std::floor(y / kLibRowTwips)) + 1;
    return r >= 1 && r <= count ? static_cast<int16_t>(r) : int16_t(0);
}

bool LibraryMotifRecolour(c_Object& motif, const PalEnt& current, int16_t choice) {
    if (motif.PenCount == 1) {
        if (motif.Pens[1].Kind[1] == 0) LpanPenCopy(motif, 1, current);
        return true;
    }
    if (motif.PenCount > 1 && choice >= 1 && MatchPens.size() > 1) {
        for (int16_t j = 1; j <= motif.PenCount; ++j) {
            const PalEnt& pen = motif.Pens[static_cast<size_t>(j)];
            if (pen.Kind[1] != 0) continue;
            const PalEnt q = PaletteNearestPen(static_cast<int32_t>(pen.Colors[0].value), std::string());
            if (!TrimBlanks(q.MakerCode[1]).empty()) LpanPenCopy(motif, j, q);
        }
    }
    return false;
}

void LibraryMotifSymbolsAlign(c_Object& motif, c_Object& pattern) {
    bool first = true;
    for (int16_t j = 1; j <= motif.PenCount; ++j) {
        PalEnt& pen = motif.Pens[static_cast<size_t>(j)];
        int16_t same = 0;
        for (int16_t q = 1; q <= pattern.PenCount && same == 0; ++q)
            if (PenSame(pen, pattern.Pens[static_cast<size_t>(q)])) same = q;
        if (same != 0) {
            pen.SymbolFont = pattern.Pens[static_cast<size_t>(same)].SymbolFont;
            pen.Symbol = pattern.Pens[static_cast<size_t>(same)].Symbol;
        } else if (pen.MakerCode[1] == "ROS") {
            pen.SymbolFont = "Arial";
            pen.Symbol = FlossSymbolGet(pen.FlossNo[1]);
        } else {
            pen.SymbolFont = CfgSymbFont;
            pen.Symbol = SymbolUnused(first ? int16_t(-1) : int16_t(0));
            first = false;
        }
    }
}

bool LibraryPanelOpen(int16_t tool, bool toggle) {
    if (!Panels || (tool != kToolMotif && tool != kToolCharm)) return false;
    LpanConnect();
    // A legend object being placed with the charm tool: a re-selection by
    // the program goes on with it, made again with the current choices,
    // instead of opening the charm library over it.
    if (tool == kToolCharm && PressByCode != 0) {
        WindowSlot* win = WindowIfUsed(CurrentWindow);
        // Only a legend still waiting to be placed goes on: a placing whose
        // object is gone is over, and the program starts no legend of its own.
        if (win && win->PickOnce > 0 && WindowCharmObject[static_cast<size_t>(CurrentWindow)] == 0) win->PickOnce = 0;
        if (win && win->PickOnce > 0) {
            PanelSlideClose(Panels->LbPanel, true);
            LegendOpClick(12);
            return false;
        }
    }
    // A second press of the same tool closes the panel; the other library
    // tool builds it again with its own list.
    if (toggle && !Panels->LbPanel->isHidden() && LibPanelTool == tool) {
        PanelSlideClose(Panels->LbPanel, true);
        return false;
    }
    for (QWidget* w : {static_cast<QWidget*>(Panels->TxPanel), static_cast<QWidget*>(Panels->CsPanel)})
        if (w) PanelSlideClose(w, true);
    if (PressByCode == 0) PanelSlideClose(Panels->LbPanel, true);
    if (Panels->AvPanel) PanelSlideClose(Panels->AvPanel, true);
    LibPanelTool = tool;
    Panels->LbCl->setToolTip(AnsiToQString(LangText(TextId(0x151F), {}, {}, {}, {}, false, true)));
    PanelTipSet(Panels->LbFunSel, LangText(TextId(0x1550), {}, {}, {}, {}, false, true));
    QComboBox* c = LpanChooser();
    c->blockSignals(true);
    c->clear();
    const auto choices = tool == kToolCharm ? CharmLibraryChoices() : LibraryChoices(LpanKind());
    const std::string& remembered = tool == kToolCharm ? LibCharmName : LibMotifName;
    int pick = -1;
    for (const auto& [name, kindOfFolder] : choices) {
        c->addItem(AnsiToQString(" " + name), static_cast<int>(kindOfFolder));
        if (name == remembered && pick < 0) pick = c->count() - 1;
    }
    c->setCurrentIndex(c->count() > 0 ? std::max(pick, 0) : -1);
    c->blockSignals(false);
    LpanWidths(tool);
    LibraryChoose();
    // The panel slides open to its width for the tool (the widget itself: a
    // closing slide leaves the widget narrower than its drawing surface).
    Panels->LbPanel->SetWidth(tool == kToolCharm ? 3255.0f : 2655.0f);
    Panels->LbPanel->resize(static_cast<int>((tool == kToolCharm ? 3255.0f : 2655.0f) / TwipsPerPixelX),
                            std::max(1, Panels->LbPanel->height()));
    PanelSlideOpen(Panels->LbPanel, true);
    LibraryPanelLayout();
    // The pointer goes to the chooser of libraries, unless the panel is
    // rebuilt by the program.
    if (!PanelRebuildFlag) IgnoreErrors([] { CursorToControl(Panels->LbFil); });
    // The instant-help hint of the motif (5) or charm (6) library.
    DialogShow(static_cast<int16_t>(tool - kToolMotif + 5));
    return true;
}

void LibraryChoose() {
    if (!Panels) return;
    LpanWarning(0, false);
    const int16_t tool = LpanTool();
    if (tool == kToolMotif) LibraryMotifsDraw();
    else if (tool == kToolCharm) LibraryCharmsDraw();
}

void LibraryClose() {
    if (!Panels) return;
    PanelSlideClose(Panels->LbPanel, true);
    PressNoToggle = -1;
    ToolPaletteMouseDown(1, 0, 150.0f, 150.0f);
}

void LibraryMotifsDraw() {
    if (!Panels) return;
    LibDrawing = true;
    // A drawing the program asks for (a re-selection) shows no message.
    const bool quiet = PressByCode != 0;
    if (!quiet) FloatMsgShow(1, LangText(TextId(0x3A02)));
    const auto [name, d] = LpanChosen();
    if (name != LibMotifName) {
        LibMotifName = name;
        LibMotifSel = 1;
        Panels->LbLst->SetTop(0);
    }
    LibMotifFolderKind = d;
    LibraryCount = 0;
    LibraryEntries.assign(1, LibraryEntry{});
    LibraryPanelMessage.clear();
    LibraryDamagedNotice.clear();
    const std::string path = LpanCurrentPath();
    const bool readable = !path.empty() && LibraryFileReadable(path);
    if (readable) LibraryListRead(path);
    const int16_t k = LpanKind();
    auto win = ObjectOfWindowIfAny(CurrentWindow);
    const WindowSlot* slot = WindowIfUsed(CurrentWindow);
    PalEnt current;
    Color fabric(0xFFFFFF);
    if (win) {
        fabric = win->ClassGetFabCol();
        if (slot && slot->CurPen >= 0 && slot->CurPen <= win->PenCount)
            current = win->Pens[static_cast<size_t>(slot->CurPen)];
        win->ClassSetData(0, 0);
    }
    const int16_t choice = LibPaletteChoice[static_cast<size_t>(k)];
    const bool match = choice != 0 && LpanMatchBuild(k);
    const int w = static_cast<int>(kLibMotifWidth / TwipsPerPixelX);
    const int rowH = LpanRowPixels();
    const int cellW = w - 4, cellH = rowH - 4;
    // No list to show: the strip says why and what to do.
    std::string why;
    const auto kk = static_cast<size_t>(k);
    if (FolderLibraries[kk].empty() && FolderUserLibraries[kk].empty()) why = LangText(TextId(0x14C5));
    else if (name.empty())
        why = LangText(TextId(0x14C0), FolderLibraries[kk], FolderUserLibraries[kk], LangText(TextId(0x140D)));
    else if (!readable) why = LangText(TextId(0x14C1), name, path);
    else if (LibraryCount <= 0) why = LangText(TextId(0x14C2), name, LangText(TextId(0x140D)));
    if (!why.empty()) {
        LibraryCount = 0;
        LpanMotifSizes.assign(1, {int16_t(0), int16_t(0)});
        LpanMessageShow(why, w, LpanBackground(fabric));
        if (win) win->ClassSetData(0, 0);
        if (!quiet) LpanDrawnTell();
        LibraryPanelLayout();
        LibDrawing = false;
        return;
    }
    LpanStrip = QImage(w, std::max<int>(1, LibraryCount) * rowH, QImage::Format_RGB32);
    LpanStrip.fill(LpanBackground(fabric));
    LpanBackSet(LpanBackground(fabric));
    LibSingleColour = false;
    LpanMotifSizes.assign(static_cast<size_t>(std::max<int16_t>(LibraryCount, 0)) + 1, {int16_t(0), int16_t(0)});
    {
        QPainter g(&LpanStrip);
        for (int16_t i = 1; i <= LibraryCount; ++i) {
            std::string content = LibraryMotifContent(path, i);
            // An entry is checked as the library's header is; a damaged one
            // is left out (no title, no content: its row says ERROR).
            if (!LibraryEntryValid(LibraryEntries[static_cast<size_t>(i)], content)) {
                content.clear();
                LibraryEntries[static_cast<size_t>(i)].Title.clear();
            }
            bool single = false;
            const QImage pic = content.empty()
                                   ? QImage()
                                   : LibraryContentPicture(content, cellW * 4, cellH * 4, [&](c_Object& m) {
                                         LpanMotifSizes[static_cast<size_t>(i)] = {m.Width, m.Height};
                                         // The preview shows the motif on the pattern's fabric.
                                         if (!m.Pens.empty()) m.Pens[0].Colors[1] = fabric;
                                         single = LibraryMotifRecolour(m, current, match ? choice : int16_t(0));
                                     });
            if (pic.isNull()) {
                g.setPen(QColor(255, 0, 0));
                g.setFont(QFont("Arial", 18, QFont::Bold));
                g.drawText(QPoint(static_cast<int>(360 / TwipsPerPixelX),
                                  (i - 1) * rowH + static_cast<int>(330 / TwipsPerPixelY) + g.fontMetrics().ascent()),
                           "ERROR");
                LibraryEntries[static_cast<size_t>(i)].Length = 0;
            } else {
                if (single) LibSingleColour = true;
                LpanPlace(g, pic, i, cellW, cellH);
            }
        }
    }
    Panels->LbLst->SetPixelSize(LpanStrip.width(), LpanStrip.height());
    LpanShowStrip(LibMotifSel, LibraryCount);
    if (win) win->ClassSetData(0, 0);
    if (!quiet) LpanDrawnTell();
    // The damaged motifs (their entries, or contents that cannot be read)
    // are told, by count and library.
    int damaged = 0;
    for (int16_t i = 1; i <= LibraryCount; ++i) damaged += LibraryEntries[static_cast<size_t>(i)].Length <= 0 ? 1 : 0;
    if (damaged > 0) {
        LibraryDamagedNotice = LangText(TextId(0x14CA), std::to_string(damaged), Quoted(name, true));
        MainStatusNotice(LibraryDamagedNotice);
    }
    IgnoreErrors([&] { CtlCursorSet(Panels->LbLst, d == 2 ? 2002 : 2001, 0); });
    LibraryListMouseDown(1, static_cast<float>(std::max<int>(LibMotifSel - 1, 0) * kLibRowTwips + 570));
    LibraryPanelLayout();
    LibDrawing = false;
}

void LibraryCharmsDraw() {
    if (!Panels) return;
    LibDrawing = true;
    const auto [name, d] = LpanChosen();
    if (name != LibCharmName) {
        LibCharmName = name;
        LibCharmSel = 1;
        Panels->LbLst->SetTop(0);
    }
    LibCharmFolderKind = d;
    LibraryPanelMessage.clear();
    CharmLibCount = 0;
    CharmLib.assign(1, CharmLibEntry{});
    CharmLibSite.clear();
    const bool quiet = PressByCode != 0;
    if (!quiet) FloatMsgShow(1, LangText(TextId(0x3A05)));
    try {
        if (!name.empty()) ShapeTextParse(CharmLibraryPathOf(name, d));
    } catch (const std::exception& e) {
        // The charms read until the fault stay in the list.
        MainStatusNotice(LangText(TextId(0x2C29), e.what()));
    }
    LibCharmWebAddress = CharmLibSite.empty() ? std::string() : UrlHttpPrefix(CharmLibSite, true);
    Panels->LbInf->setVisible(!LibCharmWebAddress.empty());
    Panels->LbInf->setToolTip(AnsiToQString(" " + LibCharmWebAddress + " "));
    const int w = static_cast<int>(kLibCharmWidth / TwipsPerPixelX);
    const int rowH = LpanRowPixels();
    const int cellW = w - 4, cellH = rowH - 4;
    const Color back = SkinColors[1];
    if (CharmLibCount <= 0) {
        // No charm to show: the strip says why and what to do.
        const std::string why = name.empty()
                                    ? LangText(TextId(0x14C3), FolderCharms, FolderUserCharms)
                                    : LangText(TextId(0x14C4), name, CharmLibraryPathOf(name, d));
        CharmLibCount = 0;
        LpanMessageShow(why, w, LpanBackground(back));
        if (!quiet) LpanDrawnTell();
        LibraryPanelLayout();
        LibDrawing = false;
        return;
    }
    LpanStrip = QImage(w, std::max<int>(1, CharmLibCount) * rowH, QImage::Format_RGB32);
    LpanStrip.fill(LpanBackground(back));
    LpanBackSet(LpanBackground(back));
    const int16_t window = CurrentWindow;
    auto last = std::chrono::steady_clock::now();
    {
        QPainter g(&LpanStrip);
        QFont small("Small Fonts", 7);
        g.setFont(small);
        PatternReset(false);
        for (int16_t i = 1; i <= CharmLibCount; ++i) {
            CharmLibEntry& e = CharmLib[static_cast<size_t>(i)];
            QImage pic;
            int16_t made = 0;
            try {
                PendingCharmText = e.EntryDesc;
                CharmFolderKind = d == 2 ? int16_t(2) : int16_t(1);
                ObjectNoSnapshot = -1;
                made = ObjectCreate(0, e.EntryName, -1, 0, 0, 0, 0, 0, 0);
                ObjectNoSnapshot = 0;
                c_Object& obj = *ObjectTable[made].Obj;
                e.TileX = obj.Width;
                e.TileY = obj.Height;
                // The charm is drawn on the panel's colour, not on a fabric.
                if (!obj.Pens.empty()) obj.Pens[0].Colors[1] = back;
                obj.ClassSetData(0, 0);
                pic = LpanObjectPicture(obj, 450.0f);
            } catch (const std::exception&) {
                pic = QImage();
            }
            PendingCharmText.clear();
            ObjectNoSnapshot = 0;
            if (made > 0) ObjectFree(made, true);
            LpanPlace(g, pic, i, cellW, cellH);
            if (!e.EntryRef.empty()) {
                const Color ink = SkinColors[2];
                g.setPen(QColor(ink.Red(), ink.Green(), ink.Blue()));
                const QString ref = AnsiToQString(e.EntryRef);
                const int tw = g.fontMetrics().horizontalAdvance(ref);
                const int x = w - tw - static_cast<int>(90 / TwipsPerPixelX);
                const int y = i * rowH - static_cast<int>(30 / TwipsPerPixelY) - g.fontMetrics().descent();
                g.drawText(QPoint(x, y), ref);
            }
            const auto now = std::chrono::steady_clock::now();
            if (!quiet && now - last >= std::chrono::seconds(1)) {
                FloatMsgShow(2, LangText(TextId(0x3A05)) +
                                    std::to_string((i * 100 + std::max<int>(1, CharmLibCount) / 2) /
                                                   std::max<int>(1, CharmLibCount)) +
                                    "%");
                last = now;
            }
        }
    }
    PatternReset(false);
    if (auto win = ObjectOfWindowIfAny(window)) win->ClassSetData(0, 0);
    Panels->LbLst->SetPixelSize(LpanStrip.width(), LpanStrip.height());
    LpanShowStrip(LibCharmSel, CharmLibCount);
    if (!quiet) LpanDrawnTell();
    IgnoreErrors([&] { CtlCursorSet(Panels->LbLst, 2001, 0); });
    LibraryListMouseDown(1, static_cast<float>(std::max<int>(LibCharmSel - 1, 0) * kLibRowTwips + 570));
    LibraryPanelLayout();
    LibDrawing = false;
}

int16_t LibraryCharmCount() { return CharmLibCount; }

void LibraryListMouseDown(int16_t button, float y) {
    if (button == 4) return;
    const int16_t tool = LpanTool();
    if (tool == kToolCharm) {
        const int16_t r = LibraryRowAt(y, CharmLibCount);
        if (r >= 1) LibraryCharmPick(r);
    } else if (tool == kToolMotif) {
        const int16_t r = LibraryRowAt(y, LibraryCount);
        if (r >= 1) LibraryMotifPick(r, button == 2);
    }
}

void LibraryListMouseMove(int16_t button, float y) {
    if (button == 4 || !Panels) return;
    const int16_t tool = LpanTool();
    int16_t w = 0, h = 0;
    const int16_t r = static_cast<int16_t>(std::clamp<double>(std::floor(y / kLibRowTwips) + 1, -1, 32000));
    if (tool == kToolMotif || tool == kToolCharm) {
        std::string title;
        const bool in = tool == kToolMotif ? (r >= 1 && r <= LibraryCount) : (r >= 1 && r <= CharmLibCount);
        if (in && tool == kToolMotif) {
            title = LibraryEntries[static_cast<size_t>(r)].Title;
            if (static_cast<size_t>(r) < LpanMotifSizes.size()) std::tie(w, h) = LpanMotifSizes[static_cast<size_t>(r)];
        } else if (in) {
            title = CharmLib[static_cast<size_t>(r)].EntryName;
            w = CharmLib[static_cast<size_t>(r)].TileX;
            h = CharmLib[static_cast<size_t>(r)].TileY;
        }
        Panels->LbLst->setToolTip(
            in ? AnsiToQString(" " + title + "  (" +
                               LangText(TextId(0x5041), " " + std::to_string(w), " " + std::to_string(h)) + ") ")
               : QString());
        if (auto obj = ObjectOfWindowIfAny(CurrentWindow)) obj->ClassRequestHidePrev();
    }
    auto obj = ObjectOfWindowIfAny(CurrentWindow);
    LpanWarning(r, obj && (w > obj->Width || h > obj->Height));
    WheelTarget = 2;
}

void LibraryMotifPick(int16_t row, bool rightButton) {
    if (row < 1 || row > LibraryCount || !Panels) return;
    LibMotifSel = row;
    LpanShowStrip(LibMotifSel, LibraryCount);
    const LibraryEntry& e = LibraryEntries[static_cast<size_t>(row)];
    const std::string title = e.Title;
    auto win = ObjectOfWindowIfAny(CurrentWindow);
    const WindowSlot* slot = WindowIfUsed(CurrentWindow);
    if (e.Length > 0 && win && slot && CurrentWindow >= 1 && CurrentWindow <= 64) {
        win->LeaveAnySelected(0);
        win->ClassSetData(0, 0);
        const PalEnt current = slot->CurPen >= 0 && slot->CurPen <= win->PenCount
                                   ? win->Pens[static_cast<size_t>(slot->CurPen)]
                                   : PalEnt{};
        const int16_t k = LpanKind();
        const int16_t choice = LibPaletteChoice[static_cast<size_t>(k)];
        const bool match = choice != 0 && LpanMatchBuild(k);
        const std::string content = LibraryMotifContent(LpanCurrentPath(), row);
        int16_t& item = WindowLibItem[static_cast<size_t>(CurrentWindow)];
        try {
            if (item <= 0 || !ObjectTable[static_cast<size_t>(item)].Obj) {
                ObjectNoSnapshot = -1;
                item = ObjectCreate(0, "LibItem", -1, 0, 0, 0, 0, 0, 0);
                ObjectNoSnapshot = 0;
            }
            std::shared_ptr<c_Object> obj = ObjectTable[static_cast<size_t>(item)].Obj;
            obj->ClassContentLoadData(content, 0, 0, 0, 0, 0, std::string());
            ContentTmpKill();
            if (!ContentLoadFailed) {
                obj->ClassSetData(0, 0);
                const bool single = LibraryMotifRecolour(*obj, current, match ? choice : int16_t(0));
                if (!single && choice == 0) {
                    win->ClassSetData(0, 0);
                    LibraryMotifSymbolsAlign(*obj, *win);
                }
                ObjectTable[static_cast<size_t>(item)].Name = title;
                ObjectTable[static_cast<size_t>(item)].SizeW = obj->Width;
                ObjectTable[static_cast<size_t>(item)].SizeH = obj->Height;
            }
        } catch (const std::exception&) {
            ObjectNoSnapshot = 0;
        }
        win->ClassSetData(0, 0);
    }
    if (rightButton && LibMotifFolderKind == 2) MenuPopup("m_LibPnlOp", QCursor::pos());
}

void LibraryCharmPick(int16_t row) {
    if (row < 1 || row > CharmLibCount || !Panels) return;
    LibCharmSel = row;
    LpanShowStrip(LibCharmSel, CharmLibCount);
    auto win = ObjectOfWindowIfAny(CurrentWindow);
    if (!win || CurrentWindow < 1 || CurrentWindow > 64) return;
    win->LeaveAnySelected(0);
    const CharmLibEntry& e = CharmLib[static_cast<size_t>(row)];
    int16_t& placing = WindowCharmObject[static_cast<size_t>(CurrentWindow)];
    try {
        PatternReset(false);
        PendingCharmText = e.EntryDesc;
        CharmFolderKind = LibCharmFolderKind == 2 ? int16_t(2) : int16_t(1);
        if (placing != 0) ObjectFree(placing, true);
        placing = 0;
        ObjectNoSnapshot = -1;
        const int16_t made = ObjectCreate(0, e.EntryName, -1, 0, 0, 0, 0, 0, 0);
        ObjectNoSnapshot = 0;
        placing = made;
        ObjectSlot& rec = ObjectTable[made];
        rec.Obj->ClassSetData(0, 0);
        rec.SizeW = PatWidth;
        rec.SizeH = PatHeight;
        rec.Name = e.EntryName;
        rec.Texts = {e.EntryRef, e.EntryAs, e.EntryBy};
        rec.FloatKind = 1;
    } catch (const std::exception& ex) {
        ObjectNoSnapshot = 0;
        MainStatusNotice(LangText(TextId(0x2C2A), ex.what()));
    }
    PendingCharmText.clear();
    win->ClassSetData(0, 0);
}

void LibraryPaletteMenuFill() {
    QMenu* m = LpanPaletteMenu();
    if (!m) return;
    const int16_t k = LpanKind();
    int16_t n = 2;
    QAction* before = MenuItem("m_LbOp", 98);
    for (const std::string& name : LibraryPaletteNames(k)) {
        if (n >= 98) break;
        const std::string caption = LangText(TextId(0x1472), MenuCaptionEscape(name, 2).substr(1));
        QAction* a = MenuItem("m_LbOp", n);
        if (!a) {
            a = new QAction(m);
            m->insertAction(before, a);
            MenuRegister("m_LbOp", n, a, 0);
        }
        a->setText(AnsiToQString(caption));
        a->setData(AnsiToQString(name));
        ++n;
    }
    for (int16_t i = n; i <= 97; ++i)
        if (MenuItem("m_LbOp", i)) MenuRemove("m_LbOp", i);
    for (int16_t i = 0; i <= 97; ++i)
        if (MenuItem("m_LbOp", i)) MenuChecked("m_LbOp", i, LibPaletteChoice[static_cast<size_t>(k)] == i);
}

void LibraryPaletteMenu() {
    if (!Panels) return;
    LibraryPaletteMenuFill();
    MenuPopup("m_LbOp", QCursor::pos());
}

void LbOpClick(int16_t index) {
    if (index < 0 || index > 97) return;
    const int16_t k = LpanKind();
    const auto kk = static_cast<size_t>(k);
    if (index >= 2) {
        QAction* a = MenuItem("m_LbOp", index);
        if (!a) return;
        LibPaletteFile[kk] = LibraryPalettePath(QStringToAnsi(a->data().toString()), k);
    } else {
        LibPaletteFile[kk].clear();
    }
    LibPaletteChoice[kk] = index;
    LibraryChoose();
}

void LibraryWebOpen() {
    if (LibCharmWebAddress.empty()) return;
    WebPageOpen(UrlHttpPrefix(LibCharmWebAddress, true));
}

void LibPnlOpClick(int16_t index) {
    const std::string path = LpanCurrentPath();
    if (path.empty() || LibMotifFolderKind != 2) return;
    const int16_t sel = LibMotifSel;
    if (sel < 1 || sel > LibraryCount) return;
    const std::string old = LibraryEntries[static_cast<size_t>(sel)].Title;
    switch (index) {
    case 0: {
        const std::string now = InputText(5, 0, old, false);
        if (now.empty() || now == old) return;
        for (int16_t i = 1; i <= LibraryCount; ++i)
            if (i != sel && LibraryEntries[static_cast<size_t>(i)].Title == now) {
                TellMe(34, now);
                return;
            }
        if (!LibraryMotifRename(path, old, now)) return;
        LibraryMotifsDraw();
        break;
    }
    case 1:
        if (AskMe(13, 0, old) != kAnswerConfirm) return;
        if (LibraryMotifRemove(path, old)) {
            LibMotifSel = static_cast<int16_t>(std::max(1, sel - 1));
            LibraryMotifsDraw();
        }
        break;
    case 51: {
        if (AskMe(14, 0, LibMotifName) != kAnswerConfirm) return;
        std::error_code ec;
        fs::remove(SysFsPath(path), ec);
        LibMotifName.clear();
        LibMotifSel = 1;
        LibraryPanelOpen(kToolMotif, false);
        break;
    }
    default: break;
    }
}

} // namespace tme
