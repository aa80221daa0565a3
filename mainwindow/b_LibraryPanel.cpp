// The library panel for the motif tool.
#include "mainwindow/b_LibraryPanel.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include <QComboBox>
#include <QCursor>
#include <QMouseEvent>
#include <QPainter>

#include "core/UI_Input.h"
#include "core/b_Dialogs.h"
#include "core/b_MenuItems.h"
#include "core/b_ProgramState.h"
#include "core/c_Lang.h"
#include "core/c_Paths.h"
#include "mainwindow/b_Panels.h"
#include "pattern/b_Compress.h"
#include "pattern/b_HandlerObjects.h"
#include "pattern/b_HandlerWindows.h"
#include "pattern/b_PatternDefinition.h"
#include "pattern/b_PatternLibrary.h"
#include "pattern/c_Object.h"
#include "platform/Ansi.h"
#include "platform/PictureBox.h"
#include "render/b_PatternPicture.h"

namespace tme {

namespace {

int16_t LpanKind() {
    auto obj = ObjectOfWindowIfAny(CurrentWindow);
    if (!obj) return 0;
    const int16_t k = obj->ClassIsTyp(-1);
    return k >= 0 && k <= 3 ? k : int16_t(0);
}

std::vector<std::string> LpanList(const std::string& folder, const std::string& prefix) {
    std::vector<std::string> names;
    if (folder.empty()) return names;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(SysFsPath(folder), ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code e2;
        if (!it->is_regular_file(e2)) continue;
        const std::string n = PathFromSys(it->path().filename());
        if (n.size() > 6 && n.compare(n.size() - 6, 6, ".kxplb") == 0 && n.rfind(prefix, 0) == 0)
            names.push_back(n.substr(0, n.size() - 6));
    }
    std::sort(names.begin(), names.end());
    return names;
}

// The chooser of the panel: the combo box of the library panel.
QComboBox* LpanChooser() { return Panels ? Panels->LbFunSel : nullptr; }

std::string LpanCurrentPath() {
    QComboBox* c = LpanChooser();
    if (!c || c->currentIndex() < 0) return {};
    return LibraryPathOf(LibMotifName, LibMotifFolderKind, LpanKind());
}

bool LpanConnected = false;

void LpanConnect() {
    if (LpanConnected || !Panels) return;
    LpanConnected = true;
    QObject::connect(Panels->LbFunSel, qOverload<int>(&QComboBox::activated), Panels->LbFunSel,
                     [](int) { LibraryMotifsDraw(); });
    // Presses on the strip pick a motif; the right button on a user library
    // opens its menu.
    struct StripFilter : QObject {
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() != QEvent::MouseButtonPress) return false;
            auto* m = static_cast<QMouseEvent*>(e);
            if (m->button() == Qt::MiddleButton) return true;
            const int16_t row = LibraryRowAt(static_cast<float>(m->position().y() * TwipsPerPixelY), LibraryCount);
            if (row >= 1) LibraryMotifPick(row, m->button() == Qt::RightButton);
            return true;
        }
    };
    Panels->LbLst->installEventFilter(new StripFilter());
    MenuHandlerSet("m_LibPnlOp", [](int16_t index) { LibPnlOpClick(index); });
}

} // namespace

std::vector<std::pair<std::string, int16_t>> LibraryChoices(int16_t kind) {
    std::vector<std::pair<std::string, int16_t>> out;
    if (kind < 0 || kind > 3) return out;
    for (const std::string& n : LpanList(FolderLibraries[static_cast<size_t>(kind)], std::string())) out.emplace_back(n, 1);
    for (const std::string& n : LpanList(FolderUserLibraries[static_cast<size_t>(kind)], LangText(TextId(0x141F))))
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

QImage LibraryContentPicture(const std::string& content, int width, int height) {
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

QImage LibraryStripPicture(const std::string& library, int16_t picked) {
    const int w = static_cast<int>(kLibMotifWidth / TwipsPerPixelX);
    const int rowH = static_cast<int>(kLibRowTwips / TwipsPerPixelY);
    const int rows = std::max<int>(1, LibraryCount);
    QImage strip(w, rows * rowH, QImage::Format_RGB32);
    strip.fill(Qt::white);
    QPainter g(&strip);
    for (int16_t i = 1; i <= LibraryCount; ++i) {
        const int top = (i - 1) * rowH;
        const std::string content = LibraryMotifContent(library, i);
        const QImage pic = content.empty() ? QImage() : LibraryContentPicture(content, w - 4, rowH - 4);
        if (pic.isNull()) {
            g.setPen(QColor(255, 0, 0));
            QFont f("Arial", 18, QFont::Bold);
            g.setFont(f);
            g.drawText(QRect(0, top, w, rowH), Qt::AlignCenter, "ERROR");
            LibraryEntries[static_cast<size_t>(i)].Length = 0;
        } else {
            g.drawImage(QPoint((w - pic.width()) / 2, top + (rowH - pic.height()) / 2), pic);
        }
    }
    if (picked >= 1 && picked <= LibraryCount) {
        const int top = (picked - 1) * rowH;
        g.setBrush(Qt::NoBrush);
        g.setPen(QPen(QColor(255, 0, 0), 1));
        g.drawRect(1, top, w - 3, rowH - 1);
        g.setPen(QPen(Qt::white, 1));
        g.drawRect(2, top + 1, w - 5, rowH - 3);
    }
    return strip;
}

bool LibraryPanelOpen(int16_t tool, bool toggle) {
    if (!Panels || tool != 10) return false;
    LpanConnect();
    if (toggle && !Panels->LbPanel->isHidden()) {
        PanelSlideClose(Panels->LbPanel, true);
        return false;
    }
    for (QWidget* w : {static_cast<QWidget*>(Panels->TxPanel), static_cast<QWidget*>(Panels->CsPanel),
                       static_cast<QWidget*>(Panels->AvPanel)})
        if (w) PanelSlideClose(w, true);
    QComboBox* c = LpanChooser();
    c->blockSignals(true);
    c->clear();
    int pick = 0;
    for (const auto& [name, kindOfFolder] : LibraryChoices(LpanKind())) {
        c->addItem(AnsiToQString(" " + name), static_cast<int>(kindOfFolder));
        if (name == LibMotifName && pick == 0) pick = c->count() - 1;
    }
    c->setCurrentIndex(c->count() > 0 ? pick : -1);
    c->setToolTip(AnsiToQString(" " + LangText(TextId(0x1550)) + " "));
    c->blockSignals(false);
    LibraryMotifsDraw();
    PanelSlideOpen(Panels->LbPanel, true);
    LibraryPanelLayout();
    return true;
}

void LibraryMotifsDraw() {
    if (!Panels) return;
    QComboBox* c = LpanChooser();
    std::string name;
    int16_t d = 0;
    if (c && c->currentIndex() >= 0) {
        name = QStringToAnsi(c->currentText());
        while (!name.empty() && name.front() == ' ') name.erase(0, 1);
        d = static_cast<int16_t>(c->currentData().toInt());
    }
    if (name != LibMotifName) {
        LibMotifName = name;
        LibMotifSel = 1;
        Panels->LbLst->SetTop(0);
    }
    LibMotifFolderKind = d;
    LibraryCount = 0;
    LibraryEntries.assign(1, LibraryEntry{});
    const std::string path = LpanCurrentPath();
    if (!path.empty()) LibraryListRead(path);
    const QImage strip = LibraryStripPicture(path, LibMotifSel);
    Panels->LbLst->SetPixelSize(strip.width(), strip.height());
    Panels->LbLst->SetPicture(strip);
    Panels->LbLst->setCursor(d == 2 ? Qt::PointingHandCursor : Qt::ArrowCursor);
    if (LibraryCount > 0) LibraryMotifPick(std::clamp<int16_t>(LibMotifSel, 1, LibraryCount), false);
    LibraryPanelLayout();
}

void LibraryMotifPick(int16_t row, bool rightButton) {
    if (row < 1 || row > LibraryCount || !Panels) return;
    const bool moved = row != LibMotifSel;
    LibMotifSel = row;
    if (moved) {
        // The frame moves: the strip is drawn again from its previews.
        LibraryReadIndex(LpanCurrentPath(), true, std::string());
        const QImage strip = LibraryStripPicture(LpanCurrentPath(), LibMotifSel);
        Panels->LbLst->SetPicture(strip);
        LibraryListRead(LpanCurrentPath());
    }
    const LibraryEntry& e = LibraryEntries[static_cast<size_t>(row)];
    const std::string title = e.Title;
    auto win = ObjectOfWindowIfAny(CurrentWindow);
    if (e.Length > 0 && win && CurrentWindow >= 1 && CurrentWindow <= 64) {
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
            ObjectTable[static_cast<size_t>(item)].Name = title;
            // The motif tool places it: its size and the window's waiting
            // motif.
            ObjectTable[static_cast<size_t>(item)].SizeW = obj->ClassSize(1);
            ObjectTable[static_cast<size_t>(item)].SizeH = obj->ClassSize(2);
            InsertObjectTables[1][static_cast<size_t>(CurrentWindow)] = item;
        } catch (const std::exception&) {
            ObjectNoSnapshot = 0;
        }
        win->ClassSetData(0, 0);
    }
    Panels->LbLst->setToolTip(AnsiToQString(" " + title + " "));
    if (rightButton && LibMotifFolderKind == 2) MenuPopup("m_LibPnlOp", QCursor::pos());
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
        std::filesystem::remove(SysFsPath(path), ec);
        LibMotifName.clear();
        LibMotifSel = 1;
        LibraryPanelOpen(10, false);
        break;
    }
    default: break;
    }
}

} // namespace tme
