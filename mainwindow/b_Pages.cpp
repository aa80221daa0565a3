#include "mainwindow/b_Pages.h"
#include "mainwindow/b_AvailColours.h"
#include "mainwindow/b_ColourProps.h"
#include "mainwindow/b_PaletteCommands.h"

#include <cmath>
#include <cstring>
#include <ctime>
#include <filesystem>

#include <FreeImage.h>

#include <QCursor>
#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QPalette>
#include <QPointer>
#include <QStatusBar>

#include "core/UI_RichText.h"
#include "core/b_Controls.h"
#include "core/b_Dialogs.h"
#include "core/b_FormDressing.h"
#include "core/b_Text.h"
#include "core/c_Config.h"
#include "core/c_Files.h"
#include "core/c_Lang.h"
#include "core/c_Paths.h"
#include "core/c_Registry.h"
#include "core/c_Shifts.h"
#include "mainwindow/UI_Main.h"
#include "mainwindow/b_MainClock.h"
#include "mainwindow/b_Menus.h"
#include "mainwindow/b_Panels.h"
#include "mainwindow/b_ToolPalette.h"
#include "mainwindow/b_SkinPictures.h"
#include "mainwindow/b_Startup.h"
#include "pattern/b_HandlerWindows.h"
#include "core/b_Skins.h"
#include "platform/Ansi.h"
#include "platform/PictureBox.h"
#include "render/FreeImageWrap.h"

namespace tme {

namespace {

const HelpPageKind kPageKinds[4] = {
    {TextId(0x1380), "Welcome", 0, 1},
    {TextId(0x1002), "Help", 1, 2},
    {TextId(0x1381), "About", 2, 3},
    {TextId(0x1382), "More", 3, 7},
};

std::string PageRead(const std::string& path) {
    std::string bytes;
    return FileReadWhole(path, bytes) ? bytes : std::string();
}

std::string PageColourEntry(Color c) {
    return "\\red" + std::to_string(c.value & 0xFF) + "\\green" + std::to_string((c.value >> 8) & 0xFF) + "\\blue" +
           std::to_string((c.value >> 16) & 0xFF);
}

void PageNotice(const std::string& text) { MainStatusNotice(text); }

// Where a page stands inside the main window: this far from its right edge,
// and below the menu bar by the top strip's height and a little more.
constexpr int kPageClearancePx = 24;
constexpr int kPageClearanceTopPx = 48;

// The text without the line of a page that holds the marker: from after the
// paragraph or line break before it up to and with the line break after it.
// Without such a line around it, only the marker goes.
std::string PageLineDrop(const std::string& text, const std::string& marker) {
    const size_t at = text.find(marker);
    if (at == std::string::npos) return text;
    size_t start = std::string::npos;
    for (const char* before : {"\\par ", "\\line "}) {
        const size_t b = text.rfind(before, at);
        if (b != std::string::npos && (start == std::string::npos || b + std::strlen(before) > start))
            start = b + std::strlen(before);
    }
    const size_t end = text.find("\\line ", at);
    const size_t par = text.find("\\par", at);
    if (start == std::string::npos || end == std::string::npos || (par != std::string::npos && par < end)) return StrReplace(marker, "", text);
    return text.substr(0, start) + text.substr(end + std::strlen("\\line "));
}

} // namespace

const char kCopyrightNotice[] = "Copyright (C) the Threadmoor editor developers. All rights reserved.";

const HelpPageKind* HelpPageKindOf(int16_t kind) {
    return kind >= 1 && kind <= 4 ? &kPageKinds[kind - 1] : nullptr;
}

int16_t HelpPageKindOfCommand(int16_t index) {
    switch (index) {
    case -1: return 1;
    case 0: return 2;
    case 99: return 3;
    case 4: return 4;
    default: return 0;
    }
}

std::string HelpPageColours(const std::string& text, const std::array<Color, 11>& skin) {
    std::string t = text;
    t = StrReplace("\\red0\\green0\\blue128", "$1$", t);
    t = StrReplace("\\red0\\green128\\blue128", "$2$", t);
    t = StrReplace("\\red128\\green0\\blue0", "$3$", t);
    t = StrReplace("\\red255\\green0\\blue0", "$4$", t);
    t = StrReplace("$1$", PageColourEntry(skin[2]), t);
    t = StrReplace("$2$", PageColourEntry(skin[2]), t);
    t = StrReplace("$3$", PageColourEntry(skin[7]), t);
    t = StrReplace("$4$", PageColourEntry(skin[8]), t);
    return t;
}

HelpPageFacts HelpPageFactsCurrent() {
    HelpPageFacts f;
    f.DateText = LangText(0x0F00);
    SettingValue v(std::string{});
    SettingGet("HKLM", "Software\\ThreadmoorEdt", "Version-CD", "S", SettingValue(std::string()), v);
    f.CdVersion = v.Text();
    // The install date: the uninstaller's, else the program file's own (the
    // date it was built or copied in place).
    QFileInfo installed(AnsiToQString(AddBackslash(FolderProgram) + "UnThreadmoorEdt.exe"));
    if (!installed.exists() && QCoreApplication::instance())
        installed = QFileInfo(QCoreApplication::applicationFilePath());
    if (installed.exists()) {
        const QDateTime t = installed.lastModified();
        f.InstallTime = QStringToAnsi(QLocale().toString(t.date(), QLocale::ShortFormat)) + "  (" +
                        std::to_string(t.time().hour()) + ":" +
                        QStringToAnsi(QStringLiteral("%1").arg(t.time().minute(), 2, 10, QLatin1Char('0'))) + ")";
    }
    f.LaunchCount = LaunchCount;
    f.UsageTime = UsageTimeGet(false);
    return f;
}

std::string HelpPageText(int16_t kind, const std::string& languagesFolder, const HelpPageFacts& facts,
                         const std::array<Color, 11>& skin) {
    const HelpPageKind* k = HelpPageKindOf(kind);
    if (!k) return {};
    const std::string folder = AddBackslash(languagesFolder);
    std::string text = PageRead(LangFileName(folder + k->Template + "-?.rtf"));
    if (kind == 2) {
        text = StrReplace("$FP$", PageRead(folder + "Help-fp.rt$"), text);
        text = StrReplace("$CP$", PageRead(folder + "Help-cp.rt$"), text);
        static const char kHex[] = "0123456789ABCDEF";
        for (int n = 1; n <= 15; ++n) {
            const std::string digit(1, kHex[n]);
            text = StrReplace("$P" + digit + "$", PageRead(folder + "Help-p" + digit + ".rt$"), text);
        }
    } else if (kind == 3) {
        text = StrReplace("$LGO$", PageRead(folder + "About-logo.rt$"), text);
        text = StrReplace("$CPY$", kCopyrightNotice, text);
        text = StrReplace("$DAT$", facts.DateText, text);
        text = StrReplace("$VER$", VersionText(kProgramVersion, -1), text);
        // A fact the program does not know leaves its line out.
        if (facts.CdVersion.empty()) text = PageLineDrop(text, "$CDV$");
        if (facts.InstallTime.empty()) text = PageLineDrop(text, "$INS$");
        text = StrReplace("$CDV$", facts.CdVersion, text);
        text = StrReplace("$INS$", facts.InstallTime, text);
        text = StrReplace("$FIV$", facts.LibraryVersion, text);
        text = StrReplace("$CNT$", NumberWithSeparators(facts.LaunchCount, facts.Separator), text);
        text = StrReplace("$TIM$", facts.UsageTime, text);
    }
    return HelpPageColours(text, skin);
}

bool HelpPageBuild(int16_t kind) {
    const HelpPageKind* k = HelpPageKindOf(kind);
    if (!k) return false;
    HelpPageFacts facts = HelpPageFactsCurrent();
    // The picture library's version on the about page alone: asking it
    // opens the library, which no other page needs.
    if (kind == 3) facts.LibraryVersion = FreeImage_GetVersion();
    const std::string text = HelpPageText(kind, FolderLanguages, facts, SkinColors);
    const std::string out = AddBackslash(FolderTemp) + "Temp.rtf";
    try {
        FileWriteAll(text, out);
    } catch (const std::exception&) {
        PageNotice(LangText(TextId(0x2C67)));
        return false;
    }
    std::string caption = LangText(k->CaptionId);
    if (kind == 2) caption = StrReplace("&", "", caption);
    DialogKind = k->ViewCode;
    DialogValues[0] = k->Slot;
    DialogValues[1] = 0;
    auto* viewer = new UI_RichText(MainForm);
    ViewerSlots[static_cast<size_t>(k->Slot)] = viewer;
    viewer->setWindowTitle(AnsiToQString(caption));
    viewer->SetFileName(out);
    // The page stands inside the main window's area, at its right below the
    // menus and the top strip, so that it hides neither.
    if (auto* form = qobject_cast<QMainWindow*>(MainForm)) {
        const QRect main = form->geometry();
        const int top = (form->menuBar() ? form->menuBar()->sizeHint().height() : 0) + kPageClearanceTopPx;
        const int x = std::max(main.left(), main.right() - viewer->width() - kPageClearancePx);
        viewer->move(x, main.top() + top);
    }
    viewer->show();
    return true;
}

bool HelpFileShow() {
    static QPointer<UI_RichText> shown;
    const std::string path = HelpFileName();
    if (path.empty() || !FileExists(path)) {
        TellMe(-100, LangText(TextId(0x14C8), path.empty() ? AddBackslash(FolderHelp) : path));
        return false;
    }
    if (shown) {
        shown->show();
        shown->raise();
        shown->activateWindow();
        return true;
    }
    // A viewer of its own kind, in no page slot: the pages stay as they are.
    DialogKind = kHelpFileViewKind;
    DialogValues[0] = -1;
    DialogValues[1] = 0;
    auto* viewer = new UI_RichText(MainForm);
    viewer->setWindowTitle(AnsiToQString(StrReplace("&", "", LangText(TextId(0x1301)))));
    if (!viewer->SetFileName(path)) {
        viewer->close();
        TellMe(-100, LangText(TextId(0x14C8), path));
        return false;
    }
    if (auto* form = qobject_cast<QMainWindow*>(MainForm)) {
        const QRect main = form->geometry();
        const int top = (form->menuBar() ? form->menuBar()->sizeHint().height() : 0) + kPageClearanceTopPx;
        const int x = std::max(main.left(), main.right() - viewer->width() - kPageClearancePx);
        viewer->move(x, main.top() + top);
    }
    viewer->show();
    shown = viewer;
    return true;
}

void HelpPagesRebuild() {
    static const int16_t kViewCodes[4] = {1, 2, 3, 7};
    for (int16_t slot = 0; slot < 4; ++slot) {
        if (ViewerOpen[static_cast<size_t>(kViewCodes[slot])] == 0) continue;
        if (UI_RichText* old = ViewerSlots[static_cast<size_t>(slot)]) old->close();
        HelpPageBuild(static_cast<int16_t>(slot + 1));
    }
}

// ---------------------------------------------------------------------------
// Web sites

const SiteEntry kSites[6] = {
    {"threadmoor", "Threadmoor", "www.threadmoor.example"},
    {"vorudedudazove", "VorudEdudazove", "www.vorudedudazove.example"},
    {"PMcharts", "Pattern Maker Charts...", "patternmakercharts.example"},
    {"EMScsb", "EMS Cross Stitch Board", "board.emscrossstitch.example"},
    {"pointcompte", "Forum du point compt\xE9", "forum.pointcompte.example"},
    {"OWEmb", "Olde Worlde Embroidery", "www.oldeworldeembroidery.example"},
};

SitesLayoutResult SitesLayout(int32_t clientWidth) {
    SitesLayoutResult r;
    int32_t x = 450, y = 90, bottom = 630;
    for (size_t i = 0; i < 6; ++i) {
        r.Banner[i] = {x, y};
        x += 2220;
        if (x + 2100 > clientWidth - 60) {
            x = 450;
            y += 540;
            bottom += 540;
        }
    }
    r.InfoLeft = x;
    r.InfoTop = y;
    r.Bottom = bottom;
    return r;
}

std::string SiteAddress(const std::string& tag) {
    std::string address = tag;
    const std::string lower = QStringToAnsi(AnsiToQString(tag).toLower());
    if (lower.rfind("http://", 0) != 0 && lower.rfind("https://", 0) != 0) address = "http://" + tag;
    return WebAddressAllowed(address) ? address : std::string();
}

void SitesListBuild() {
    if (!Panels || !Panels->DnPanel) return;
    MainPanels& p = *Panels;
    const SitesLayoutResult l = SitesLayout(MainClientWidthTw());
    for (size_t i = 0; i < 6; ++i) {
        try {
            if (!p.DnSite[i]) {
                p.DnSite[i] = new PictureBox(p.DnPanel);
                p.DnSite[i]->setObjectName(QStringLiteral("DnSite"));
                p.DnSite[i]->Move(0, 0, p.DnSite[0]->Width(), p.DnSite[0]->Height());
            }
            PictureBox* site = p.DnSite[i];
            site->Move(static_cast<float>(l.Banner[i].first), static_cast<float>(l.Banner[i].second));
            const QImage banner = PictureLoadAny(AddBackslash(FolderBanners) + kSites[i].Stem + ".jpg");
            if (!banner.isNull()) site->SetPicture(banner);
            SetTag(site, kSites[i].Address);
            // Only a valid web address is a link.
            if (!SiteAddress(kSites[i].Address).empty()) CtlCursorSet(site, 2001, 0);
            if (site->cursor().shape() == Qt::ArrowCursor && !SiteAddress(kSites[i].Address).empty())
                site->setCursor(Qt::PointingHandCursor);
            site->setToolTip(AnsiToQString(std::string(" ") + kSites[i].Title + " "));
            if (!site->property("SiteLinked").toBool()) {
                site->setProperty("SiteLinked", true);
                const int16_t index = static_cast<int16_t>(i);
                QObject::connect(site, &PictureBox::Click, site, [index] { SiteClick(index); });
                QObject::connect(site, &PictureBox::MouseDown, site, [site](int16_t, int16_t, float, float) {
                    site->setStyleSheet(QStringLiteral("border: 1px solid black;"));
                });
                QObject::connect(site, &PictureBox::MouseUp, site,
                                 [site](int16_t, int16_t, float, float) { site->setStyleSheet(QString()); });
            }
            site->show();
        } catch (...) {
            // A banner that cannot be made or loaded is left out.
        }
    }
    MoveTw(p.DnInfo, l.InfoLeft, l.InfoTop);
    p.DnInfo->adjustSize();
    p.DnInfo->show();
    if (HeightTw(p.DnPanel) != l.Bottom) {
        p.DnPanel->SetHeight(static_cast<float>(l.Bottom));
        PanelsPlace();
    }
}

void SiteClick(int16_t index) {
    if (!Panels) return;
    if (index == -1) {
        SiteInfoBusy = true;
        TellMe(-9, "", 0);
        SiteInfoBusy = false;
        QPalette pal = Panels->DnInfo->palette();
        pal.setColor(QPalette::WindowText, QColor(ColorToQRgb(kSiteInfoSeen)));
        Panels->DnInfo->setPalette(pal);
        SetForeColor(Panels->DnInfo, kSiteInfoSeen);
        return;
    }
    if (index < 0 || index > 9 || static_cast<size_t>(index) >= Panels->DnSite.size()) return;
    PictureBox* site = Panels->DnSite[static_cast<size_t>(index)];
    if (!site) return;
    const std::string address = SiteAddress(TagOf(site));
    if (address.empty()) return;  // not a link
    WebPageOpen(address);
}

void SitesPanelClose() {
    if (!Panels) return;
    CfgDownPanl = 0;
    PanelSlideClose(Panels->DnPanel, false);
    AvailPanelArrange();
    SpecialtyPanelLayout();
    LibraryPanelLayout();
    TextPanelLayout();
    SymbolsPanelLayout();
    StripTop[0] = -1;
}

// ---------------------------------------------------------------------------
// Clock

ClockAngles ClockHandAngles(int hour, int minute, int second) {
    int h = hour;
    if (h > 12) h -= 12;
    return {h * 30 + minute / 2.0 - 90, minute * 6.0 - 90, second * 6.0 - 90};
}

void ClockDraw() {
    if (!Panels || !Panels->Clock) return;
    PictureBox& c = *Panels->Clock;
    const QTime now = QTime::currentTime();
    const ClockAngles a = ClockHandAngles(now.hour(), now.minute(), now.second());
    c.Cls();
    const auto hand = [&](double degrees, double length, Color colour) {
        const double r = degrees * M_PI / 180.0;
        c.Line(225, 225, static_cast<float>(225 + std::cos(r) * length), static_cast<float>(225 + std::sin(r) * length),
               colour);
    };
    hand(a.Hour, 135, RGB(0, 0, 0));
    hand(a.Minute, 195, RGB(0, 0, 192));
    hand(a.Second, 210, RGB(255, 0, 0));
    c.Refresh();
}

std::string ClockTipText(int hour, int minute) {
    char buf[16];
    std::snprintf(buf, sizeof buf, " %02d:%02d ", hour, minute);
    return buf;
}

bool ClockTipUpdate() {
    if (!Panels || !Panels->Clock) return false;
    const QTime now = QTime::currentTime();
    const QString tip = AnsiToQString(ClockTipText(now.hour(), now.minute()));
    if (Panels->Clock->toolTip() == tip) return false;
    Panels->Clock->setToolTip(tip);
    return true;
}

void ClockClick() {
    if (!MenuList("m_ClockOp")) {
        PageNotice(LangText(TextId(0x2C68)));
        return;
    }
    MenuPopup("m_ClockOp", QCursor::pos());
}

void ClockOpClick(int16_t index) {
    static const double kAhead[5] = {1, 300, 600, 900, 1800};
    if (index < 0 || index > 4) return;
    AlarmTime = MainClockNow() + kAhead[index];
}

void SitesPanelSwitch(bool shown) {
    if (!Panels || !Panels->DnPanel) return;
    if (shown) {
        SitesListBuild();
        PanelSlideOpen(Panels->DnPanel, false);
    } else {
        PanelSlideClose(Panels->DnPanel, false);
    }
    AvailPanelArrange();
    SpecialtyPanelLayout();
    LibraryPanelLayout();
    TextPanelLayout();
    SymbolsPanelLayout();
    PanelsPlace();
    if (shown && Panels->DnSite[0]) CursorToControl(Panels->DnSite[0], -1.0f, -1.0f);
}

// ---------------------------------------------------------------------------
// Skin switching

void SkinSwitch(int16_t scheme) {
    CfgSkinTyp = scheme;
    if (Panels) SkinPicturesLoad(*Panels);
    SkinShadesMake();
    if (MainForm) FormSkinApply(MainForm);
    PanelsSkinColours();
    StartLogoShow();
    // The open pages are built again in the new colours.
    HelpPagesRebuild();
    if (WindowCount() == 0) return;
    WindowFlagsSet(CurrentWindow, 16, false);
    const int16_t tool = CurrentViewKind();
    if (Panels && !Panels->LbPanel->isHidden() && tool == 11) ToolReselect(11);
    if (Panels && !Panels->TxPanel->isHidden() && tool == 12) ToolReselect(12);
    if (Panels && !Panels->CpPanel->isHidden()) PaletteOpClick(1);
    if (Panels && !Panels->SmPanel->isHidden()) {
        Panels->SmPanel->hide();
        SymbolSwatchClick(0);
    }
    SymbolsPanelRefresh(true);
    for (int16_t s = 1; s <= WindowSlotCount; ++s)
        if (s != CurrentWindow && WindowTable[s].InUse != 0) WindowFlagsSet(s, 16, false);
    ToolPaletteDraw();
    ColourPaletteDraw(0);
    if (Panels && !Panels->AvPanel->isHidden()) {
        StripTop[0] = -1;
        PaletteOpClick(0);
        AvailPalMenuFill();
    }
}

} // namespace tme
