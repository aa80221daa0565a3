#pragma once
// The main window's pages and ornaments: the welcome, help, about and "More"
// pages (rich text assembled from the templates of the Languages folder and
// shown in a page viewer), the web-sites strip at the bottom with its banner
// links, the clock, and the switching of the skin.
#include <array>
#include <cstdint>
#include <string>

#include "platform/Color.h"

namespace tme {

// ---------------------------------------------------------------------------
// Pages

// The four page kinds: 1 welcome, 2 help contents, 3 about, 4 "More".
struct HelpPageKind {
    int16_t CaptionId;
    const char* Template;
    int16_t Slot;
    int16_t ViewCode;
};
// The kind's row; null for a kind outside 1..4.
const HelpPageKind* HelpPageKindOf(int16_t kind);

// The viewer kind of the help file (no page kind uses it).
constexpr int16_t kHelpFileViewKind = 8;

// The copyright notice of the about page.
extern const char kCopyrightNotice[];
constexpr int32_t kProgramVersion = 14700;

// The facts the about page shows (filled from the program by
// HelpPageFactsCurrent; tests give their own).
struct HelpPageFacts {
    std::string DateText;      // text 0F00
    std::string CdVersion;     // "Version-CD" of the registry store; "" leaves its line out
    std::string InstallTime;   // the install date; "" leaves its line out
    std::string LibraryVersion;   // the picture library's (HelpPageBuild gives it to the about page)
    int32_t LaunchCount = 0;
    std::string UsageTime;
    std::string Separator;     // thousands separator ("" the language's)
};
HelpPageFacts HelpPageFactsCurrent();

// The page text of a kind: the template of the current language (or of the
// fallback language) from the languages folder with its placeholders filled
// and its four fixed colours turned into skin colours. A missing template or
// piece reads as empty.
std::string HelpPageText(int16_t kind, const std::string& languagesFolder, const HelpPageFacts& facts,
                         const std::array<Color, 11>& skin);

// Replaces the four fixed colour-table entries by skin colours 2, 2, 7 and 8.
std::string HelpPageColours(const std::string& text, const std::array<Color, 11>& skin);

// The page kind of a Help menu command: -1 welcome (1), 0 contents (2),
// 99 about (3), 4 "More" (4); 0 for any other command.
int16_t HelpPageKindOfCommand(int16_t index);

// Builds page kind 1..4, writes it to FolderTemp/Temp.rtf and opens it in a
// new viewer in the kind's slot. False (nothing opened) for another kind or
// when the page cannot be written.
bool HelpPageBuild(int16_t kind);
// Builds again, in the current language and skin, every page that is open
// (its old viewer is closed).
void HelpPagesRebuild();

// Help > Full help: the help file of the current language (of the fallback
// language when there is none) in a viewer of its own, brought to the front
// when it is open already. A missing file is said in a message. False when
// nothing was shown.
bool HelpFileShow();

// ---------------------------------------------------------------------------
// Web sites

struct SiteEntry {
    const char* Stem;     // banner file stem
    const char* Title;    // tooltip title
    const char* Address;  // host name alone
};
extern const SiteEntry kSites[6];

// Where the banners and the information label go for a client width (twips).
struct SitesLayoutResult {
    std::array<std::pair<int32_t, int32_t>, 6> Banner{};  // left, top
    int32_t InfoLeft = 0, InfoTop = 0;
    int32_t Bottom = 0;  // the panel's height
};
SitesLayoutResult SitesLayout(int32_t clientWidth);

// Builds and places the banners and the information label and sizes the
// web-sites panel (errors skip their step).
void SitesListBuild();

// The web address a banner opens: its tag with "http://" in front when it
// has no scheme; "" when the result is not a valid http or https address.
std::string SiteAddress(const std::string& tag);
// A click on banner i (0..9), or -1 for the information label.
void SiteClick(int16_t index);
// The close label of the web-sites panel.
void SitesPanelClose();
// The information message is on screen.
inline bool SiteInfoBusy = false;
// The text colour the information label gets once the message was seen.
constexpr Color kSiteInfoSeen = RGB(128, 64, 0);

// ---------------------------------------------------------------------------
// Clock

// The hands' angles in degrees (0 pointing right, clockwise) for a time.
struct ClockAngles {
    double Hour, Minute, Second;
};
ClockAngles ClockHandAngles(int hour, int minute, int second);
// Draws the hands on the clock for the present time.
void ClockDraw();
// The clock's tooltip: " hh:nn ".
std::string ClockTipText(int hour, int minute);
// Mouse over the clock: sets its tooltip when it changed; true when it did.
bool ClockTipUpdate();
// A click on the clock: the alarm menu as a pop-up at the pointer.
void ClockClick();
// The alarm menu's items 0..4: warn in 1 s, 5, 10, 15 or 30 minutes.
void ClockOpClick(int16_t index);

// The Help menu's web-sites panel switched on (banners built, panel slid
// open, pointer on the first banner) or off, the other panels laid out again.
void SitesPanelSwitch(bool shown);

// ---------------------------------------------------------------------------
// Skin switching

// The View menu's Skin item: sets the scheme and dresses everything again.
void SkinSwitch(int16_t scheme);

} // namespace tme
