/*
 * Keeps the program's settings in global variables and in a text file of key=value lines. One
 * table, built on first use, ties each key to its variable, its encoding, its limits and its
 * default; setting defaults, reading and writing all work from it. Reading looks up the key of
 * each line and converts the value by its encoding, while writing walks the table in order and
 * replaces the whole file at once. A key absent from the file leaves its variable as it was, so
 * the defaults have to be set before the file is read. The repair step comes after reading, since
 * it replaces folders that do not exist and settles values that depend on others.
 */
#include "core/c_Config.h"
#include "core/c_NetHosts.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <exception>
#include <limits>
#include <unordered_map>
#include <utility>
#include <vector>

#include <QGuiApplication>
#include <QRect>
#include <QScreen>

#include "core/b_Controls.h"
#include "core/b_PaletteKeys.h"
#include "core/b_Text.h"
#include "core/c_FileDialogs.h"
#include "core/c_Files.h"
#include "core/c_Paths.h"
#include "core/c_Recent.h"
#include "core/c_Shifts.h"
#include "core/b_ProgramState.h"
#include "platform/Ansi.h"
#include "platform/SafeFile.h"
#include "platform/FileLayer.h"
#include "platform/Numeric.h"

namespace tme {

namespace {

// The built-in cipher settings, as they stand before anything changes them.
const std::string kCryptKeyDefault = CfgCryptKey;
const int16_t kCryptOffsetDefault = CfgCryptOffset;
const std::string kArchivePasswordDefault = CfgArchivePassword;

// Goes into the $Version line through VersionText; Apply ignores that line on reading.
constexpr int32_t kProgramVersion = 14700;
constexpr int16_t kPrintScaleCodes = 15;   // print-scale codes of the print dialog
// In twips, like the screen sizes it is compared with in ReadWindowSz.
constexpr int32_t kMinWindowWidth = 12000;
constexpr int32_t kMinWindowHeight = 9000;
// The line reader takes at most this many bytes a call; a longer line comes
// back in pieces. Every line written stays within it, line break included.
constexpr size_t kLineLimit = 2048;

// Has no "=", so ReadLine passes over it.
const char* const kSection = "[Threadmoor Editor]";
const char* const kEndLine = "'-=- End -=-";

// Apply and WriteKey each choose their conversion by this value. A new encoding needs a case in
// both, and one in ConfigDefaults too unless its target is the 16-bit pointer i, because the
// default branch there writes through i.
enum class Enc {
    Group,       // a group line
    Version,     // $Version: written only
    Flag,        // YES / NO
    Int,         // 16-bit, limited to lo..hi
    Long,        // 32-bit
    Text,        // quoted text, quotes removed on reading
    Raw,         // text as it stands
    Tenths,      // float written as tenths, read as 0..10 tenths
    Index,       // position in a value table
    WindowSz,    // left;top;width;height of the main window
    Maximize,    // flag, written from the main window's state
    GridDefault, // 1..4, read and written only while the gate setting is 0
    Height,      // 1..(16,000,000 / width of the same pattern kind)
    EmbBB,       // tens, -70..30
    TxtSz,       // number limited to 8..72, then rounded
    StcRuler,    // flag that excludes OriRuler 1
    FillPat,     // fill pattern n
    PicFltr,     // charm style set n
    RecFld,      // recent folders
    Recent,      // recent files
    CryptKey,    // cipher key: only when set apart from its default
    Secret,      // a text kept enciphered, only when set apart from its default
    CryptOfs,    // cipher offset: likewise
};

// One line of the table. At most one of i, l, t and r points to the variable; the encoding decides
// which one is used, and keys without a pointer (WindowSz, Maximize, the patterns and the recent
// lists) have code of their own. The pointers lead to global variables, so the table may outlive
// any caller.
struct Key {
    Key(std::string keyName, Enc encoding) : name(std::move(keyName)), enc(encoding) {}
    std::string name;   // key, or the group line for Enc::Group
    Enc enc = Enc::Int;
    int16_t* i = nullptr;
    int32_t* l = nullptr;
    std::string* t = nullptr;
    float* r = nullptr;
    // Without limits of its own a number may take the whole 16-bit range.
    int32_t lo = std::numeric_limits<int16_t>::min();
    int32_t hi = std::numeric_limits<int16_t>::max();
    // In the form of the encoding: -1 or 0 for a flag, tenths for Enc::Tenths, the value and not
    // its position for Enc::Index.
    int32_t def = 0;            // default of a number or flag
    std::string defText;        // default of a text
    int n = 0;                  // pattern kind, fill pattern or style set
    // Points to the live setting, so its value is looked at when a line is read or written, not
    // when the table is built.
    const int16_t* gate = nullptr;
    std::vector<int16_t> table; // Enc::Index values
};

// Number of entries of the main open dialog's full filter list.
int16_t OpenFilterCount();

// The order here is the order of the lines in the file. It matters where reading one key uses the
// value of an earlier one: the grid defaults, the pattern heights, StcRuler and $ArcPass.
std::vector<Key> BuildKeys() {
    std::vector<Key> k;
    auto group = [&](const char* line) { k.push_back(Key{line, Enc::Group}); };
    auto flag = [&](const char* name, int16_t& v, bool def) {
        Key e{name, Enc::Flag};
        e.i = &v;
        // -1 for true, the same value Apply stores for YES.
        e.def = def ? -1 : 0;
        k.push_back(e);
    };
    auto num = [&](const char* name, int16_t& v, int32_t lo, int32_t hi, int32_t def) {
        Key e{name, Enc::Int};
        e.i = &v;
        e.lo = lo;
        e.hi = hi;
        e.def = def;
        k.push_back(e);
    };
    auto any = [&](const char* name, int16_t& v, int32_t def) {
        num(name, v, std::numeric_limits<int16_t>::min(), std::numeric_limits<int16_t>::max(), def);
    };
    // The encoding can be changed by the caller, as the DefInfo keys do to keep their quotes.
    auto text = [&](const char* name, std::string& v, const char* def, Enc enc = Enc::Text) {
        Key e{name, enc};
        e.t = &v;
        e.defText = def;
        k.push_back(e);
    };
    auto special = [&](const char* name, Enc enc, int n = 0) {
        Key e{name, enc};
        e.n = n;
        k.push_back(e);
    };
    auto index = [&](const char* name, int16_t& v, std::vector<int16_t> table, int32_t def) {
        Key e{name, Enc::Index};
        e.i = &v;
        e.table = std::move(table);
        e.def = def;
        k.push_back(e);
    };
    // The gate comes by reference and only its address is kept, so it has to be a global setting.
    auto gridDefault = [&](const char* name, int16_t& v, const int16_t& gate) {
        Key e{name, Enc::GridDefault};
        e.i = &v;
        e.lo = 1;
        e.hi = 4;
        e.def = 3;
        e.gate = &gate;
        k.push_back(e);
    };
    // The new-pattern defaults of one pattern kind.
    struct KindDefaults {
        int16_t width, height, count;
        const char* palette;
    };
    // Builds the keys of one pattern kind by joining prefix and suffix: "KntDef" gives KntDefWd,
    // KntDefHg, KntDefHc, KntDefVc and KntDefCP. n is the place of the kind in the CfgPatDef
    // arrays. threadKey is null for kind 0, whose thread key ThreadDf is entered apart, and counts
    // is false for a kind without the two count keys.
    auto kind = [&](const char* prefix, const char* threadKey, int n, KindDefaults d, bool counts) {
        const std::string p = prefix;
        auto name = [&](const char* suffix) { return p + suffix; };
        {
            Key e{name("Wd"), Enc::Int};
            e.i = &CfgPatDefWd[n];
            e.lo = 1;
            e.hi = 16000;
            e.def = d.width;
            k.push_back(e);
        }
        {
            // Has to follow the width, because its upper limit is worked out from the width in
            // force when this line is read.
            Key e{name("Hg"), Enc::Height};
            e.i = &CfgPatDefHg[n];
            e.def = d.height;
            e.n = n;
            k.push_back(e);
        }
        if (counts) {
            for (const char* suffix : {"Hc", "Vc"}) {
                Key e{name(suffix), Enc::Int};
                // The first letter of the suffix picks the array: "Hc" goes to CfgPatDefHc, "Vc"
                // to CfgPatDefVc.
                e.i = suffix[0] == 'H' ? &CfgPatDefHc[n] : &CfgPatDefVc[n];
                e.lo = 3;
                e.hi = 40;
                e.def = d.count;
                k.push_back(e);
            }
        }
        {
            Key e{name("CP"), Enc::Text};
            e.t = &CfgPatDefCP[n];
            e.defText = d.palette;
            k.push_back(e);
        }
        if (threadKey) {
            Key e{threadKey, Enc::Text};
            e.t = &CfgThreadDf[n];
            k.push_back(e);
        }
    };

    // Leading group.
    special("$Version", Enc::Version);
    flag("$AutoChk", CfgAutoChk, true);
    flag("$DebugON", CfgDebugON, false);
    flag("$PopHelp", CfgPopHelp, true);
    num("$FromZip", CfgFromZip, 0, 1, 0);
    flag("$Encrypt", CfgEncrypt, false);
    num("$SkinTyp", CfgSkinTyp, 0, 4, 4);
    flag("$StandPal", CfgStandPal, false);
    num("$StartDlg", CfgStartDlg, 0, 9, 1);
    num("$CursrSet", CfgCursrSet, 0, 1, 0);
    flag("$EmbdFnt", CfgEmbdFnt, false);
    flag("$LngCmpl", CfgLngCmpl, false);
    flag("$TinyGUI", CfgTinyGUI, false);
    flag("$TxtEdit", CfgTxtEdit, false);
    {
        // Key and offset stand before $ArcPass, because reading $ArcPass deciphers it with the key
        // and offset in force at that moment.
        Key e{"$CryptKey", Enc::CryptKey};
        e.t = &CfgCryptKey;
        e.defText = kCryptKeyDefault;
        k.push_back(e);
        Key o{"$CryptOfs", Enc::CryptOfs};
        o.i = &CfgCryptOffset;
        o.lo = 0;
        o.hi = 255;
        o.def = kCryptOffsetDefault;
        k.push_back(o);
        Key a{"$ArcPass", Enc::Secret};
        a.t = &CfgArchivePassword;
        a.defText = kArchivePasswordDefault;
        k.push_back(a);
    }
    // These two names are only the start of a key: the lines in the file carry a number after the
    // "#", as in "RecFld#1".
    special("RecFld#", Enc::RecFld);
    special("Recent#", Enc::Recent);

    group("'-=- Interface -=-");
    any("Bufferiz", CfgBufferiz, 0);
    text("Language", CfgLanguage, "English");
    special("Maximize", Enc::Maximize);
    special("WindowSz", Enc::WindowSz);
    flag("CtlFocus", CfgCtlFocus, false);
    flag("ShwHKeys", CfgShwHKeys, false);
    flag("PlaySnds", CfgPlaySnds, true);
    flag("WinFadit", CfgWinFadit, false);
    flag("WelcomeW", CfgWelcomeW, true);
    any("Behavior", CfgBehavior, 303);
    flag("MkBackup", CfgMkBackup, true);
    flag("ShpAutoC", CfgShpAutoC, false);
    flag("DownPanl", CfgDownPanl, true);
    flag("DspClock", CfgDspClock, true);
    flag("RealThrd", CfgRealThrd, true);
    num("RealThID", CfgRealThID, 0, 13, 0);
    {
        Key e{"RealThCo", Enc::Tenths};
        e.r = &CfgRealThCo;
        // Ten tenths, so the variable gets 1.0.
        e.def = 10;
        k.push_back(e);
    }
    num("RealBdID", CfgRealBdID, 0, 2, 0);
    num("Sparkles", CfgSparkles, 0, 7, 4);
    num("DspUnits", CfgDspUnits, 0, 4, -1);
    flag("DispReFp", CfgDispReFp, false);
    // The file holds the position, the variable the value: the default 90 is written as 1, and 4
    // is read as 600.
    index("AuSv2Rec", CfgAuSv2Rec, {0, 90, 180, 300, 600}, 90);
    index("AutoSave", CfgAutoSave, {0, 300, 600, 900, 1800, 2700, 3600}, 0);

    group("'-=- Options -=-");
    num("PalOrder", CfgPalOrder, 0, 7, 1);
    flag("DispBack", CfgDispBack, true);
    num("DispGrdC", CfgDispGrdC, 0, 4, 3);
    // Stands after DispGrdC, its gate, so that the gate already has the value from the file when
    // this line is read.
    gridDefault("DfltGrdC", CfgDfltGrdC, CfgDispGrdC);
    num("DispTexC", CfgDispTexC, 1, 42, 23);
    num("DispTexK", CfgDispTexK, 1, 2, 1);
    num("DispTexL", CfgDispTexL, 1, 5, 1);
    num("DispConC", CfgDispConC, 1, 5, 3);
    flag("DispCenC", CfgDispCenC, false);
    flag("DspEmbTx", CfgDspEmbTx, true);
    num("DispGrdE", CfgDispGrdE, 0, 4, 3);
    gridDefault("DfltGrdE", CfgDfltGrdE, CfgDispGrdE);
    flag("DspEmbCe", CfgDspEmbCe, false);
    flag("DspEmbGa", CfgDspEmbGa, false);
    num("DispStyl", CfgDispStyl, 0, 4, 0);
    flag("DspByCol", CfgDspByCol, false);
    num("DispTsxC", CfgDispTsxC, 0, 39, 0);
    num("DispTsxK", CfgDispTsxK, 0, 4, 0);
    num("DispTsxL", CfgDispTsxL, 0, 5, 0);
    num("DspBck3D", CfgDspBck3D, 0, 2, 0);
    num("DspBckWd", CfgDspBckWd, 0, 3, 1);
    flag("DspBScap", CfgDspBScap, false);
    any("DispObOl", CfgDispObOl, 12);
    num("DispChOl", CfgDispChOl, 0, 15, 0);
    flag("DispBdOl", CfgDispBdOl, false);
    num("DspEmbBH", CfgDspEmbBH, 0, 6, 0);
    {
        // No limits here: Apply has the fixed range of this encoding.
        Key e{"DspEmbBB", Enc::EmbBB};
        e.i = &CfgDspEmbBB;
        k.push_back(e);
    }
    num("DspEmb3D", CfgDspEmb3D, 0, 3, 0);
    num("DspEmbWd", CfgDspEmbWd, 0, 3, 1);
    flag("DspEmbJs", CfgDspEmbJs, true);
    flag("DspEmbCm", CfgDspEmbCm, false);
    flag("DspEmbSp", CfgDspEmbSp, false);
    num("DspRuler", CfgDspRuler, 0, 3, 3);
    num("OriRuler", CfgOriRuler, 0, 4, 1);
    {
        // After OriRuler, since reading this flag may set OriRuler back to 0.
        Key e{"StcRuler", Enc::StcRuler};
        e.i = &CfgStcRuler;
        k.push_back(e);
    }
    num("Qualty3D", CfgQualty3D, 0, 2, 1);
    any("FullVwOp", CfgFullVwOp, 0);

    text("PalDeflt", CfgPalDeflt, "DMC");
    kind("PatDef", nullptr, 0, {50, 50, 14, "DMC"}, true);
    text("FabDeflt", CfgFabDeflt, "CUS");
    text("FabDefRf", CfgFabDefRf, "1");
    {
        Key e{"FabDefCo", Enc::Long};
        e.l = &CfgFabDefCo;
        e.def = 16777215;
        k.push_back(e);
    }
    text("FabDefDs", CfgFabDefDs, "Aida");
    text("ThreadDf", CfgThreadDf[0], "");
    // Keys count from 1, the arrays behind them from 0: FillPat1 is pattern 0.
    for (int n = 1; n <= 4; ++n) special(("FillPat" + std::to_string(n)).c_str(), Enc::FillPat, n - 1);
    for (int n = 1; n <= 7; ++n)
        text(("DefInfo" + std::to_string(n)).c_str(), CfgDefInfo[n - 1], "", Enc::Raw);
    text("SymbFont", CfgSymbFont, "Arial");
    text("CurLibFi", CfgCurLibFi, "");
    text("CurChaFi", CfgCurChaFi, "");
    text("CurTxtFi", CfgCurTxtFi[0], "Arial");
    {
        Key e{"CurTxtSz", Enc::TxtSz};
        e.i = &CfgCurTxtSz;
        e.def = 12;
        k.push_back(e);
    }
    text("CurTxtSt", CfgCurTxtFi[1], "Default");
    num("CurTxtMo", CfgCurTxtMo, 0, 1, 0);
    text("FolderIN", CfgFolderIN, "");
    // The upper limit is asked once, when the table is built, and stays for the run of the
    // program.
    num("FilterIN", CfgFilterIN, 1, OpenFilterCount(), 1);
    num("FiltrOUT", CfgFiltrOUT[0], 1, 11, 1);
    num("FiltOUT2", CfgFiltrOUT[1], 1, 8, 1);
    num("FiltOUT3", CfgFiltrOUT[2], 1, 3, 1);
    num("FiltOUT4", CfgFiltrOUT[3], 1, 1, 1);
    num("FiltOUT5", CfgFiltrOUT[4], 1, 7, 0);
    text("FolderPI", CfgFolderPI, "");
    text("FolderPC", CfgFolderPC, "");
    text("FolderPT", CfgFolderPT, "");
    text("FolderXP", CfgFolderXP, "");
    for (int n = 1; n <= 4; ++n) special(("PicFltr" + std::to_string(n)).c_str(), Enc::PicFltr, n - 1);

    group("'-=- Print -=-");
    text("PrintDev", CfgPrintDev, "");
    text("PrintPap", CfgPrintPap, "");
    num("PrintMrg", CfgPrintMrg, 1, 7, 7);
    flag("PrintRul", CfgPrintRul, false);
    num("PrintPal", CfgPrintPal, 0, 2, 0);
    num("PrintScl", CfgPrintScl, 0, kPrintScaleCodes, 0);

    group("'-=- Sew -=-");
    num("SewDelay", CfgSewDelay, 0, 4, 2);
    num("EmbMaxLg", CfgEmbMaxLg, 0, 22, 22);
    flag("EmbSvPDF", CfgEmbSvPDF, false);
    num("EmbCBSLg", CfgEmbCBSLg, 0, 8, 3);

    group("'-=- Knitting -=-");
    kind("KntDef", "KntThrDf", 1, {50, 50, 5, "RH2"}, true);
    group("'-=- Latch Hook -=-");
    kind("LhkDef", "LhkThrDf", 2, {50, 50, 3, "MCG"}, true);
    group("'-=- Quilting -=-");
    kind("QltDef", "QltThrDf", 3, {250, 250, 0, ""}, false);

    group("'-=- Vorudedudazove -=-");
    any("CyberSrt", CfgCyberSrt, 0);
    text("CyberCat", CfgCyberCat, "");
    text("CyberAut", CfgCyberAut, "");
    flag("CyberRtn", CfgCyberRtn, false);
    text("CyberHst", CfgCyberHost, "https://www.vorudedudazove.example");
    text("SiteHost", CfgSiteHost, "https://www.threadmoor.example");

    group("'-=- Browser -=-");
    flag("BrowsrCl", CfgBrowsrCl, true);

    group("'-=- PDF -=-");
    num("MkPdfSiz", CfgMkPdfSiz, 0, 3, 0);
    num("MkPdfSty", CfgMkPdfSty, 0, 8, 0);
    any("MkPdfOpt", CfgMkPdfOpt, 0);
    return k;
}

// Built by the first caller and never changed afterwards, so pointers to its entries stay valid;
// KeyIndex and RecentKey hand out such pointers.
const std::vector<Key>& Keys() {
    static const std::vector<Key> keys = BuildKeys();
    return keys;
}

// The keys read through a table lookup (recent-list keys are matched apart).
const std::unordered_map<std::string, const Key*>& KeyIndex() {
    // Group lines are left out because they are no settings, and the recent keys because their
    // names in the file end in a number and would not match exactly.
    static const std::unordered_map<std::string, const Key*> index = [] {
        std::unordered_map<std::string, const Key*> m;
        for (const Key& k : Keys())
            if (k.enc != Enc::Group && k.enc != Enc::RecFld && k.enc != Enc::Recent) m[k.name] = &k;
        return m;
    }();
    return index;
}

// Takes off blanks only; tabs and other white space stay. A text of nothing but blanks gives the
// empty text.
std::string TrimSpaces(const std::string& s) {
    const size_t a = s.find_first_not_of(' ');
    if (a == std::string::npos) return {};
    const size_t b = s.find_last_not_of(' ');
    return s.substr(a, b - a + 1);
}

// Removes every quote, not just the outer pair, so a quoted text cannot keep one inside: "a"b" is
// read as ab.
std::string WithoutQuotes(std::string s) {
    s.erase(std::remove(s.begin(), s.end(), '"'), s.end());
    return s;
}

bool IsHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

// The number at the start of a value: blanks skipped, then an optional sign
// and a decimal number with an optional fraction, or "&H" and hexadecimal
// digits. The first character that cannot continue the number ends it; no
// number gives 0. A hexadecimal number of up to eight digits is a 32-bit
// two's complement value; a longer one keeps its size (so it is seen to lie
// outside 32 bits).
double ValueNumber(const std::string& s) {
    size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
    if (i + 1 < s.size() && s[i] == '&' && (s[i + 1] == 'H' || s[i + 1] == 'h')) {
        i += 2;
        while (i < s.size() && s[i] == '0') ++i;
        double v = 0;
        // Counts from the first digit that is not 0, so leading zeros do not make a number longer:
        // &H00000000FF has two digits.
        int digits = 0;
        for (; i < s.size() && IsHexDigit(s[i]); ++i, ++digits) {
            const char c = s[i];
            // Setting bit 0x20 turns a capital into its small letter: "B" becomes "b" and gives
            // 11.
            const int d = c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10;
            v = v * 16 + d;
        }
        // FFFFFFFF is 4294967295 and becomes -1; 80000000 becomes -2147483648. 1FFFFFFFF has nine
        // digits and stays 8589934591, which ReadFillPat then refuses.
        if (digits <= 8 && v > 2147483647.0) v -= 4294967296.0;
        return v;
    }
    // The number is copied into a form from_chars takes: it knows no leading "+", so that sign is
    // skipped and only "-" is kept.
    std::string num;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) {
        if (s[i] == '-') num.push_back('-');
        ++i;
    }
    bool any = false;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
        num.push_back(s[i]);
        any = true;
    }
    if (i < s.size() && s[i] == '.') {
        num.push_back('.');
        for (++i; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
            num.push_back(s[i]);
            any = true;
        }
    }
    // A sign or a point without any digit is no number.
    if (!any) return 0.0;
    // These three steps complete the short forms: "5." becomes "5", "-.5" becomes "-0.5" and ".5"
    // becomes "0.5".
    if (num.back() == '.') num.pop_back();
    if (num.size() > 1 && num[0] == '-' && num[1] == '.') num.insert(1, "0");
    if (num[0] == '.') num.insert(0, "0");
    double v = 0.0;
    // from_chars reads a point whatever the locale is. A number beyond the double range leaves v
    // at 0.
    std::from_chars(num.data(), num.data() + num.size(), v);
    return v;
}

// Limits before converting, so a value too large becomes the nearest 16-bit one and no overflow
// error: 70000 gives 32767.
int16_t Round16(double v) { return CInt(std::clamp(v, -32768.0, 32767.0)); }

// The count is the number at the start of the text FileFilter returns for these arguments.
int16_t OpenFilterCount() { return Round16(ValueNumber(FileFilter(-2, false, 0))); }
int32_t Round32(double v) { return CLng(std::clamp(v, -2147483648.0, 2147483647.0)); }
// Where lo is above hi the result is lo, as ClampValue gives the low limit precedence.
int16_t Clamp16(int32_t v, int32_t lo, int32_t hi) { return static_cast<int16_t>(ClampValue(v, lo, hi)); }

// A text value as it may stand on one line: CR and LF removed, cut so the
// whole line fits the reader's line length.
std::string LineValue(const std::string& key, std::string value, bool quoted) {
    // A line break inside the value would end the line early and turn the rest of the text into a
    // line of its own.
    value.erase(std::remove_if(value.begin(), value.end(), [](char c) { return c == '\r' || c == '\n'; }),
                value.end());
    // The limit less CR LF, key, "=" and the two quotes. For the key Language that leaves 2048 - 2
    // - 8 - 1 - 2 = 2035 characters; anything beyond is cut off.
    const size_t room = kLineLimit - 2 - key.size() - 1 - (quoted ? 2 : 0);
    if (value.size() > room) value.resize(room);
    return quoted ? "\"" + value + "\"" : value;
}

int16_t WidthOfKind(int n) { return CfgPatDefWd[static_cast<size_t>(n)]; }

// Keeps width times height at 16,000,000 at most: a width of 16000 allows a height of 1000. For
// small widths the limit lies above the 16-bit range (320000 for a width of 50), which does no
// harm because Apply has already limited the value to 16 bits. The test for w > 0 avoids a
// division by zero.
int32_t HeightLimit(int n) {
    const int32_t w = WidthOfKind(n);
    return w > 0 ? 16000000 / w : std::numeric_limits<int16_t>::max();
}

// The width of the primary screen in twips, or 0 when there is no GUI application or no screen.
// The cast is tested first because primaryScreen needs a QGuiApplication.
int32_t ScreenWidthTwips() {
    const QScreen* s = qobject_cast<QGuiApplication*>(QCoreApplication::instance())
                           ? QGuiApplication::primaryScreen() : nullptr;
    return s ? Round32(static_cast<double>(s->geometry().width()) * TwipsPerPixelX) : 0;
}

int32_t ScreenHeightTwips() {
    const QScreen* s = qobject_cast<QGuiApplication*>(QCoreApplication::instance())
                           ? QGuiApplication::primaryScreen() : nullptr;
    return s ? Round32(static_cast<double>(s->geometry().height()) * TwipsPerPixelY) : 0;
}

// Takes left, top and width from the front of the text, each up to its ";", and the height from
// what is left. Where the text has too few ";", the fields not reached keep their values and the
// remainder still counts as the height.
void ReadWindowSz(const std::string& value) {
    std::string rest = value;
    int32_t* fields[] = {&CfgWindowLeft, &CfgWindowTop, &CfgWindowWidth};
    for (int32_t* f : fields) {
        const size_t p = rest.find(';');
        if (p == std::string::npos) continue;
        *f = Round32(ValueNumber(rest.substr(0, p)));
        rest.erase(0, p + 1);
    }
    CfgWindowHeight = Round32(ValueNumber(rest));

    std::array<int32_t, 4> area{};  // left, top, right, bottom
    WorkAreaGet(area);
    // The size is settled first because the position below depends on it. On a screen smaller than
    // the minimum, or with a screen size of 0, the minimum wins.
    CfgWindowWidth = ClampValue(CfgWindowWidth, kMinWindowWidth, ScreenWidthTwips());
    CfgWindowHeight = ClampValue(CfgWindowHeight, kMinWindowHeight, ScreenHeightTwips());
    // The window may start no further right than the right edge less its width: in an area from 0
    // to 15000 with a width of 12000, a left of 5000 becomes 3000. If the window is wider than the
    // area, the left edge wins. The difference is taken in 64 bits so that it cannot overflow.
    CfgWindowLeft = static_cast<int32_t>(
        ClampValue<int64_t>(CfgWindowLeft, area[0], int64_t{area[2]} - CfgWindowWidth));
    CfgWindowTop = static_cast<int32_t>(
        ClampValue<int64_t>(CfgWindowTop, area[1], int64_t{area[3]} - CfgWindowHeight));
}

// width;height;row 1;...;row h. A line with fewer than two items or a row
// outside 32 bits is left out whole. A width or height outside 2..30 makes
// the pattern one never set (the dialog gives it its default); of each row
// only the 30 cells a pattern can have are kept.
void ReadFillPat(int n, const std::string& value) {
    // SplitList fills from place 1, so the width is items[1], the height items[2] and the first
    // row items[3].
    std::vector<std::string> items;
    const int16_t count = SplitList(value, ";", items, true);
    if (count < 2) return;
    // Gives 0 for a size that cannot be used. The range is tested before CByte, so a value such as
    // 300 is turned away and causes no conversion error.
    const auto sizeOf = [](double v) -> uint8_t {
        if (!(v >= 0 && v <= 255)) return 0;
        const uint8_t b = CByte(v);
        return b >= kFillPatMinSize && b <= kFillPatMaxSize ? b : uint8_t{0};
    };
    const uint8_t width = sizeOf(ValueNumber(items[1]));
    const uint8_t height = sizeOf(ValueNumber(items[2]));
    auto& size = CfgFillPatSize[static_cast<size_t>(n)];
    if (width == 0 || height == 0) {
        size = {0, 0};
        return;
    }
    // Neither more rows than the line holds nor more than the height. With too few rows in the
    // line, the rows left over keep what they held before.
    const int rows = std::min<int>(count - 2, height);
    // Rows are collected here first and copied only after the last one proved good, so a bad row
    // leaves the earlier pattern untouched.
    std::array<int32_t, kFillPatMaxRows> read{};
    for (int r = 0; r < rows; ++r) {
        // The rows stand in the file as bare hexadecimal digits; "&H" in front makes ValueNumber
        // read them so, and the "&" behind ends the number. "0000000F" gives 15.
        const double v = ValueNumber("&H" + items[static_cast<size_t>(r) + 3] + "&");
        if (v < -2147483648.0 || v > 2147483647.0) return;
        read[static_cast<size_t>(r)] = static_cast<int32_t>(v) & kFillPatRowMask;
    }
    size = {width, height};
    for (int r = 0; r < rows; ++r)
        CfgFillPatRows[static_cast<size_t>(n)][static_cast<size_t>(r)] = read[static_cast<size_t>(r)];
}

// "V1" and ten values. A line with fewer than eleven items is left out.
void ReadPicFltr(int n, const std::string& value) {
    std::vector<std::string> items;
    if (SplitList(value, ";", items, true) < 11) return;
    // Bit n marks set n as present; WriteKey writes only the sets marked here. The first item is
    // not compared with "V1", and the values come from items 2 to 11.
    CfgPicFltrSet = static_cast<int16_t>(CfgPicFltrSet | (1 << n));
    for (size_t v = 0; v < 10; ++v) CfgPicFltr[static_cast<size_t>(n)][v] = Round16(ValueNumber(items[v + 2]));
}

// "RecFld#" or "Recent#" followed by a number.
const Key* RecentKey(const std::string& key) {
    for (const Key& k : Keys()) {
        if (k.enc != Enc::RecFld && k.enc != Enc::Recent) continue;
        if (key.size() > k.name.size() && key.compare(0, k.name.size(), k.name) == 0 &&
            std::all_of(key.begin() + static_cast<std::ptrdiff_t>(k.name.size()), key.end(),
                        [](char c) { return c >= '0' && c <= '9'; }))
            return &k;
    }
    return nullptr;
}

// Stores one value from the file by the encoding of its key. The number, its 16-bit form and the
// flag are worked out beforehand for every key, which is harmless because none of these
// conversions fails on a text that is no number. raw still has its quotes, value has lost them.
void Apply(const Key& k, const std::string& raw, const std::string& value) {
    const double number = ValueNumber(value);
    const int16_t iv = Round16(number);
    std::string upper = value;
    for (char& c : upper)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    // Only YES, in capitals or small letters, sets a flag; every other text clears it.
    const int16_t fv = upper == "YES" ? -1 : 0;

    switch (k.enc) {
    case Enc::Group:
    case Enc::Version:
        break;
    // Maximize has no pointer in the table, so its variable is named here.
    case Enc::Flag:
    case Enc::Maximize:
        (k.enc == Enc::Flag ? *k.i : CfgMaximize) = fv;
        break;
    case Enc::StcRuler:
        *k.i = fv;
        // The two exclude each other and this flag wins: OriRuler=1 followed by StcRuler=YES
        // leaves OriRuler at 0.
        if (CfgOriRuler == 1 && CfgStcRuler != 0) CfgOriRuler = 0;
        break;
    case Enc::Int:
    case Enc::CryptOfs:
        *k.i = Clamp16(iv, k.lo, k.hi);
        break;
    case Enc::GridDefault:
        // While the gate setting is not 0 the line is ignored, and ConfigRepair later takes the
        // value from the gate.
        if (*k.gate == 0) *k.i = Clamp16(iv, k.lo, k.hi);
        break;
    case Enc::Height:
        *k.i = Clamp16(iv, 1, HeightLimit(k.n));
        break;
    // The division drops the last digit towards zero and the limits apply to the tens: 27 gives
    // 20, -95 gives -70.
    case Enc::EmbBB:
        *k.i = static_cast<int16_t>(ClampValue(iv / 10, -7, 3) * 10);
        break;
    // Limits the number with its fraction and converts only then: 10.6 gives 11, and 5 gives 8.
    case Enc::TxtSz:
        *k.i = CInt(std::clamp(number, 8.0, 72.0));
        break;
    case Enc::Long:
        *k.l = Round32(number);
        break;
    case Enc::Text:
        *k.t = value;
        break;
    // An empty value is passed over, so the key in force stays.
    case Enc::CryptKey:
        if (!value.empty()) *k.t = value;
        break;
    // Call mode 1 turns back what WriteKey produced with mode 2, and only while key and offset are
    // the ones used for writing.
    case Enc::Secret:
        try {
            if (!value.empty()) *k.t = CryptString(value, CfgCryptOffset, CfgCryptKey, 1);
        } catch (const RuntimeError&) {
            // not a text this program enciphered: keep the default
        }
        break;
    case Enc::Raw:
        *k.t = raw;
        break;
    // 7 is read as 0.7; numbers above 10 give 1.0.
    case Enc::Tenths:
        *k.r = static_cast<float>(ClampValue(iv, 0, 10) * 0.1);
        break;
    // A position beyond the table takes the last entry and a negative one the first: AuSv2Rec=9
    // gives 600.
    case Enc::Index: {
        const int32_t last = static_cast<int32_t>(k.table.size()) - 1;
        *k.i = k.table[static_cast<size_t>(ClampValue<int32_t>(iv, 0, last))];
        break;
    }
    case Enc::WindowSz:
        ReadWindowSz(value);
        break;
    case Enc::FillPat:
        ReadFillPat(k.n, value);
        break;
    case Enc::PicFltr:
        ReadPicFltr(k.n, value);
        break;
    case Enc::RecFld:
        // The path starts at the third character. The two before it are skipped for the test but
        // stay in the stored entry; a folder that no longer exists is dropped from the list.
        if (value.size() > 2 && FolderExists(value.substr(2))) RecentSet(0, value);
        break;
    case Enc::Recent:
        // Like the folders, files that are gone do not come back into the list.
        if (FileExists(value)) RecentSet(1, value);
        break;
    }
}

// One settings line: key=value, or nothing for the other lines.
void ReadLine(const std::string& line) {
    const size_t eq = line.find('=');
    // Group lines such as "'-=- Print -=-" contain "=" too, so the apostrophe in front has to be
    // tested to keep them from being split into key and value.
    if (eq == std::string::npos || (!line.empty() && line[0] == '\'')) return;
    const std::string key = TrimSpaces(line.substr(0, eq));
    // Only the first "=" divides the line, so a value may contain more of them.
    const std::string raw = TrimSpaces(line.substr(eq + 1));
    const std::string value = WithoutQuotes(raw);
    const auto& index = KeyIndex();
    // Names must match exactly, capitals included. A key found neither here nor among the recent
    // ones is ignored without an error.
    if (const auto it = index.find(key); it != index.end()) {
        Apply(*it->second, raw, value);
    } else if (const Key* k = RecentKey(key)) {
        Apply(*k, raw, value);
    }
}

// Appends the line or lines of one key to out, in the form Apply reads back. Some keys write
// nothing: cipher settings at their default, a grid default while its gate is not 0, patterns and
// style sets never set, and the window's size while it is maximized.
void WriteKey(const Key& k, const MainPlacement& place, std::string& out) {
    auto line = [&](const std::string& key, const std::string& value) {
        out += key;
        out += '=';
        out += value;
        out += "\r\n";
    };
    // Texts go through LineValue, which takes out line breaks and keeps the length within the
    // reader's limit; the plain line above is for numbers and YES or NO.
    auto textLine = [&](const std::string& key, const std::string& value, bool quoted = true) {
        line(key, LineValue(key, value, quoted));
    };
    switch (k.enc) {
    case Enc::Group:
        out += "\r\n" + k.name + "\r\n";
        break;
    case Enc::Version:
        textLine(k.name, VersionText(kProgramVersion, 0));
        break;
    case Enc::Flag:
    case Enc::StcRuler:
        line(k.name, YesNoText(*k.i));
        break;
    case Enc::Maximize:
        line(k.name, YesNoText(place.Maximized ? -1 : 0));
        break;
    case Enc::Int:
    case Enc::Height:
    case Enc::EmbBB:
    case Enc::TxtSz:
        line(k.name, std::to_string(*k.i));
        break;
    case Enc::GridDefault:
        // Left out while the gate is not 0, as Apply would ignore the line anyway.
        if (*k.gate == 0) line(k.name, std::to_string(*k.i));
        break;
    case Enc::CryptOfs:
        if (*k.i != k.def) line(k.name, std::to_string(*k.i));
        break;
    case Enc::Long:
        line(k.name, std::to_string(*k.l));
        break;
    case Enc::Text:
        textLine(k.name, *k.t);
        break;
    case Enc::CryptKey:
        // Without a line of its own the key keeps the default on the next reading.
        if (*k.t != k.defText) textLine(k.name, *k.t);
        break;
    case Enc::Secret:
        // Enciphered with the current key and offset, whose own lines come earlier in the file
        // when they differ from their defaults.
        if (*k.t != k.defText) textLine(k.name, CryptString(*k.t, CfgCryptOffset, CfgCryptKey, 2));
        break;
    case Enc::Raw:
        // Without quotes, because Apply takes this encoding from the raw text and would keep them
        // as part of the value.
        textLine(k.name, *k.t, false);
        break;
    case Enc::Tenths: {
        // A float of 0.7 times ten is slightly below 7, so the product is rounded and not cut. A
        // value that is not finite is written as the default.
        const double v = static_cast<double>(*k.r) * 10.0;
        line(k.name, std::to_string(std::isfinite(v) ? Round16(v) : k.def));
        break;
    }
    case Enc::Index: {
        auto it = std::find(k.table.begin(), k.table.end(), *k.i);
        // A value that is not in the table is written as the default's position, so the default of
        // every Index key must itself be in its table.
        if (it == k.table.end()) it = std::find(k.table.begin(), k.table.end(), k.def);
        line(k.name, std::to_string(it - k.table.begin()));
        break;
    }
    case Enc::WindowSz:
        // A maximized window writes no line, and the next reading then leaves the window's place
        // and size as they stand.
        if (!place.Maximized)
            textLine(k.name, std::to_string(place.Left) + ";" + std::to_string(place.Top) + ";" +
                                 std::to_string(place.Width) + ";" + std::to_string(place.Height));
        break;
    case Enc::FillPat: {
        const auto& size = CfgFillPatSize[static_cast<size_t>(k.n)];
        // A width of 0 marks a pattern never set; ReadFillPat stores the same for a size out of
        // range.
        if (size[0] == 0) break;
        std::string v = std::to_string(size[0]) + ";" + std::to_string(size[1]);
        const int rows = std::min<int>(size[1], kFillPatMaxRows);
        // Each row becomes hexadecimal text of its 32 bits. The cast to unsigned keeps the upper
        // half clear when HexText takes its 64-bit argument.
        for (int r = 0; r < rows; ++r)
            v += ";" + HexText(static_cast<uint32_t>(
                                   CfgFillPatRows[static_cast<size_t>(k.n)][static_cast<size_t>(r)]),
                               8);
        textLine(k.name, v);
        break;
    }
    case Enc::PicFltr: {
        if (!BitsSet(CfgPicFltrSet, 1 << k.n)) break;
        std::string v = "V1";
        for (int16_t x : CfgPicFltr[static_cast<size_t>(k.n)]) v += ";" + std::to_string(x);
        textLine(k.name, v);
        break;
    }
    case Enc::RecFld:
    case Enc::Recent: {
        // RecentList holds both lists in one array: the folders first, then the files from place
        // kRecentEntries on. Empty places are skipped but keep their number, so the third file is
        // always Recent#3.
        const size_t base = k.enc == Enc::RecFld ? 0 : kRecentEntries;
        for (size_t e = 0; e < kRecentEntries; ++e)
            if (!RecentList[base + e].empty())
                textLine(k.name + std::to_string(e + 1), RecentList[base + e]);
        break;
    }
    }
}

// Replaces the settings file safely: the old file stays when a write fails.
bool ReplaceFile(const std::string& path, const std::string& text) {
    return ReplaceFileContents(path, text) == 0;
}

} // namespace

// Sets every variable of the table to its default and then the values that are not fixed:
// patterns, recent lists, folders and the window's place. It overwrites whatever was read, so it
// belongs before ConfigRead.
void ConfigDefaults() {
    for (const Key& k : Keys()) {
        switch (k.enc) {
        case Enc::Group:
        case Enc::Version:
        case Enc::WindowSz:
        case Enc::FillPat:
        case Enc::PicFltr:
        case Enc::RecFld:
        case Enc::Recent:
            // These have no variable in the table; they are cleared or worked out after the loop,
            // apart from the version and group lines, which hold no setting.
            break;
        case Enc::Maximize:
            CfgMaximize = 0;
            break;
        case Enc::Long:
            *k.l = k.def;
            break;
        case Enc::Text:
        case Enc::Raw:
        case Enc::CryptKey:
        case Enc::Secret:
            *k.t = k.defText;
            break;
        case Enc::Tenths:
            *k.r = static_cast<float>(k.def * 0.1);
            break;
        // All encodings that store through the 16-bit pointer. The default is taken as it stands,
        // without the limits lo and hi.
        default:
            *k.i = static_cast<int16_t>(k.def);
            break;
        }
    }
    CfgFillPatSize = {};
    CfgFillPatRows = {};
    CfgPicFltr = {};
    CfgPicFltrSet = 0;
    for (std::string& e : RecentList) e.clear();
    RecentChanged = {true, true};

    // Has to come after the loop, which has just set the folder keys to their empty default texts.
    CfgFolderIN = SystemFolder(5, true);
    CfgFolderPI = SystemFolder(39, true);
    CfgFolderPC = CfgFolderPI;
    CfgFolderPT = SystemFolder(39, false);
    // Has no key in the table, so it is neither read from nor written to the settings file.
    CfgFolderKY = SystemFolder(5, false);
    CfgFolderXP.clear();

    // Centred between the work area's left edge and its right edge less the
    // width (the right and bottom edges, not the width and height, are used).
    std::array<int32_t, 4> area{};
    WorkAreaGet(area);
    CfgWindowWidth = kMinWindowWidth;
    CfgWindowHeight = kMinWindowHeight;
    CfgWindowLeft = Round32(area[0] + (static_cast<double>(area[2]) - kMinWindowWidth) / 2.0);
    CfgWindowTop = Round32(area[1] + (static_cast<double>(area[3]) - kMinWindowHeight) / 2.0);
}

// Reads the settings file line by line into the variables. Without a file name, without the file
// or when it cannot be opened, it returns and leaves everything as it was; errors are not reported
// to the caller.
void ConfigRead() {
    if (ConfigFile.empty() || !FileExists(ConfigFile)) return;
    // The marks are to show only the sets found in this file.
    CfgPicFltrSet = 0;
    int16_t fn = 0;
    try {
        fn = FreeFile();
        FileOpen(fn, ConfigFile, FileMode::Binary, FileAccess::Read);
    } catch (const std::exception&) {
        return;
    }
    // Made only after the file is open, so it has an open file to look after on every way out,
    // exceptions included.
    FileGuard guard(fn);
    try {
        const int64_t length = FileLOF(fn);
        bool inLongLine = false;
        // Positions count from 1, so the position equal to the length is the last byte and still
        // has to be read.
        while (FileSeekPos(fn) <= length) {
            const int64_t start = FileSeekPos(fn);
            const std::string line = FileLineRead(fn);
            const int64_t next = FileSeekPos(fn);
            // A line longer than the reader takes at once comes in pieces; no
            // piece of it is a setting line of its own.
            bool complete = true;
            // A call that used up the full limit may have stopped inside a line. The last byte it
            // took tells: a line feed means the line ended exactly there. Reading that byte also
            // brings the position back to next.
            if (static_cast<size_t>(next - start) >= kLineLimit && next - 1 <= length) {
                FileSeek(fn, next - 1);
                complete = FileGetByte(fn) == '\n';
            }
            // The last piece of a long line ends with a line break and looks complete, so
            // inLongLine is needed to drop it too. A line of 5000 bytes comes as 2048, 2048 and
            // 904, and none of the three is applied.
            if (!inLongLine && complete) ReadLine(line);
            inLongLine = !complete;
        }
    } catch (const std::exception&) {
        // A file that cannot be read on keeps what was read so far.
    }
}

// Builds the whole text in memory and replaces the file with it. Lines of the old file whose keys
// are not in the table are therefore not carried over. Returns false without a file name or when
// the replacement fails.
bool ConfigWrite() {
    if (ConfigFile.empty()) return false;
    MainPlacement place;
    // If the hook is set, the window's present place is written; otherwise the values last read or
    // set as defaults are.
    if (MainPlacementGet) {
        place = MainPlacementGet();
    } else {
        place.Maximized = CfgMaximize != 0;
        place.Left = CfgWindowLeft;
        place.Top = CfgWindowTop;
        place.Width = CfgWindowWidth;
        place.Height = CfgWindowHeight;
    }
    std::string out = kSection;
    out += "\r\n";
    for (const Key& k : Keys()) WriteKey(k, place, out);
    out += "\r\n";
    out += kEndLine;
    out += "\r\n";
    return ReplaceFile(ConfigFile, out);
}

// Brings the settings into agreement after reading: a folder that is empty or does not exist gets
// its standard place, and the two grid defaults follow their display settings.
void ConfigRepair() {
    const std::string documents = SystemFolder(5, true);
    const std::string pictures = SystemFolder(39, true);
    auto missing = [](const std::string& f) { return f.empty() || !FolderExists(f); };
    if (missing(CfgFolderIN)) CfgFolderIN = documents;
    if (missing(CfgFolderPI)) CfgFolderPI = pictures;
    if (missing(CfgFolderPC)) CfgFolderPC = pictures;
    if (missing(CfgFolderPT)) CfgFolderPT = SystemFolder(39, false);
    // Last of the folders, because it falls back on CfgFolderIN, which has been repaired by then.
    if (missing(CfgFolderXP)) CfgFolderXP = CfgFolderIN;
    // A display value other than 0 is taken over as the one to return to: DispGrdC 4 makes
    // DfltGrdC 4. At 0 the remembered value stays, and only a remembered 0 becomes 3.
    if (CfgDispGrdC != 0) CfgDfltGrdC = CfgDispGrdC;
    else if (CfgDfltGrdC == 0) CfgDfltGrdC = 3;
    if (CfgDispGrdE != 0) CfgDfltGrdE = CfgDispGrdE;
    else if (CfgDfltGrdE == 0) CfgDfltGrdE = 3;
}

} // namespace tme
