/*
 * Builds the filter lists of the program's file dialogs, runs those dialogs and looks up the
 * program associated with a file. Constant tables of FilterEntry are turned by FileFilter into one
 * text of NUL-terminated pairs, which RunFileDialog converts into Qt name filters. The open and
 * save functions both pass through RunFileDialog and get a DialogChoice back, from which they
 * build their result. A confirmed open or save leaves its filter position in FilterIndexChosen,
 * and the ...List variants also refill FileList and FileCount. That position counts the pairs in
 * the list as built, so the order of the table entries is part of what callers rely on.
 */
#include "core/c_FileDialogs.h"

#include <iterator>

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QMimeDatabase>
#include <QStandardPaths>

#include "core/c_Config.h"
#include "core/c_Lang.h"
#include "core/c_Paths.h"
#include "platform/Ansi.h"
#include "platform/Process.h"

namespace tme {

// ---------------------------------------------------------------------------
// Filter lists

namespace {

// One entry of a filter list. The description is the language text id with
// its two arguments, followed by a blank and the text suffixId when that is
// not 0; id 0 means the description is the literal text arg1. exts lists the
// extensions separated by ",".
struct FilterEntry {
    int16_t id;
    // May be null, as may arg2: Arg turns null into an empty text before LangText sees it. With id
    // 0 only arg1 is used, and arg2 and suffixId are ignored.
    const char* arg1;
    const char* arg2;
    int16_t suffixId;
    // Must not be null, and holds no dots or blanks: Patterns puts "*." before each piece exactly
    // as it stands.
    const char* exts;
};

// Used for the save lists. kOpenList spells "kxpat" and "kxbpt" out in its own strings, so a
// change to either constant has to be repeated there.
constexpr const char* kOwnExt = "kxpat";
constexpr const char* kBackupExt = "kxbpt";

// The picture entries shared by the main open list (entries 35..44) and the
// picture and document lists. Each description is text 2143 with the literal
// and the group number.
constexpr FilterEntry kPictureBlock[] = {
    {TextId(0x2143), "Windows bitmap (bmp, ico)", "2", 0, "bmp,ico"},
    {TextId(0x2143), "Graphics Interchange Format (gif)", "2", 0, "gif"},
    {TextId(0x2143), "Independent JPEG Group (jpg)", "2", 0, "jpg"},
    {TextId(0x2143), "Portable bit/grey/pixelmap (pbm, pgm, ppm)", "2", 0, "pbm,pgm,ppm"},
    {TextId(0x2143), "Kodak PhotoCD (pcd)", "2", 0, "pcd"},
    {TextId(0x2143), "Zsoft Paintbrush (pcx)", "2", 0, "pcx"},
    {TextId(0x2143), "Portable Network Graphics (png)", "2", 0, "png"},
    {TextId(0x2143), "Adobe Photoshop (psd)", "2", 0, "psd"},
    {TextId(0x2143), "Truevision Targa files (tga)", "2", 0, "tga"},
    {TextId(0x2143), "Tagged Image File Format (tif)", "2", 0, "tif"},
};

// The main open list: entries 1..34; the picture block (35..44) and the text
// entry (45) follow.
constexpr FilterEntry kOpenList[] = {
    {TextId(0x210E), nullptr, nullptr, 0, "kxpat,kxbpt,pat,pt5,pt6,pt7,jgg,scc,krz,ptn,xsp,xsu,xsm,uxs,sth,spf"},
    {TextId(0x210F), nullptr, nullptr, 0,
     "dst,emd,exp,jef,jef+,sew,ksm,pcd,pcm,pcq,pcs,vp3,pes,plt,psf,shv,stx,xxx,10o,thr"},
    {TextId(0x2112), nullptr, nullptr, 0, "cmd,cqp,hqf,iqp,mqr,pat,qli,ssd,txt"},
    {TextId(0x2113), nullptr, nullptr, 0, "cut,nit,pat,bpt"},
    {TextId(0x210C), nullptr, nullptr, 0, "bmp,gif,ico,jpg,pbm,pcd,pcx,pgm,png,ppm,psd,tga,tif"},
    {TextId(0x2110), nullptr, nullptr, 0, "zip,7z,rar,bz2"},
    {TextId(0x2101), "2", nullptr, 0, "kxpat,kxbpt,uxs"},
    {TextId(0x2102), "2", nullptr, 0, "pat"},
    {TextId(0x2103), "2", nullptr, 0, "cxs"},
    {TextId(0x2104), "2", nullptr, 0, "stf"},
    {TextId(0x2107), "2", nullptr, 0, "pat,xsd"},
    {TextId(0x2108), "2", nullptr, 0, "phd"},
    {TextId(0x2105), "2", nullptr, 0, "chart"},
    {TextId(0x2106), "2", nullptr, 0, "motif"},
    {TextId(0x210A), "2", nullptr, 0, "pt5,pt6,pt7,jgg"},
    {TextId(0x210B), "2", nullptr, 0, "scc"},
    {TextId(0x2109), "2", nullptr, 0, "krz"},
    {TextId(0x2114), "2", nullptr, 0, "ptn"},
    {TextId(0x2115), "2", nullptr, 0, "sth"},
    {TextId(0x2116), "2", nullptr, 0, "spf"},
    {TextId(0x2141), "Tajima (dst)", "2", 0, "dst"},
    {TextId(0x2141), "Elna/Singer (emd)", "2", 0, "emd"},
    {TextId(0x2141), "Melco (exp)", "2", 0, "exp"},
    {TextId(0x2141), "Janome (jef, jef+, sew)", "2", 0, "jef,jef+,sew"},
    {TextId(0x2141), "Pfaff (ksm, pcd, pcm, pcq, pcs, vp3)", "2", 0, "ksm,pcd,pcm,pcq,pcs,vp3"},
    {TextId(0x2141), "Brother (pes)", "2", 0, "pes"},
    {TextId(0x2141), "Siruba (plt)", "2", 0, "plt"},
    {TextId(0x2141), "Pulse (psf)", "2", 0, "psf"},
    {TextId(0x2141), "Viking Designer (shv)", "2", 0, "shv"},
    {TextId(0x2141), "Data-Stitch (stx)", "2", 0, "stx"},
    {TextId(0x2141), "Singer (xxx)", "2", 0, "xxx"},
    {TextId(0x2141), "Toyota (10o)", "2", 0, "10o"},
    {TextId(0x2141), "Thredworks (thr)", "2", 0, "thr"},
    {TextId(0x2142), "AutoCAD (dxf)", "2", 0, "dxf"},
};
// Stands apart from kOpenList because it comes after the picture block, as entry 45. It is also
// the one late entry that stays in the list under CfgTinyGUI.
constexpr FilterEntry kOpenText = {TextId(0x2144), "(txt)", "2", 0, "txt"};
// 34 entries of kOpenList, 10 of kPictureBlock and kOpenText. The number is written by hand and
// must follow the tables: with one more entry in kOpenList and 45 kept here, the last picture
// entry would drop out, because OpenEntry(45) gives the text entry.
constexpr int kOpenCount = 45;
// The first picture entry's name in the list of names (kind -2).
constexpr const char* kFirstPictureName = "Windows bitmap(bmp, ico)";

// Comes first in every save list that offers it, so filter index 1 there means the program's own
// format.
constexpr FilterEntry kOwnSave = {TextId(0x2101), "1", nullptr, 0, kOwnExt};

// Follows kOwnSave in kind 1, so these have filter indexes 2 to 11. Four entries share "pat"
// (indexes 2 to 5) and two share "chart" (8 and 9), so the extension does not tell which variant
// was picked; FilterIndexChosen does. Adding or moving an entry shifts the indexes after it.
constexpr FilterEntry kCrossStitchForeign[] = {
    {TextId(0x2121), "7", nullptr, 0, "pat"},
    {TextId(0x2121), "7", nullptr, TextId(0x2120), "pat"},
    {TextId(0x2121), "9", nullptr, 0, "pat"},
    {TextId(0x2121), "9", nullptr, TextId(0x2120), "pat"},
    {TextId(0x2123), "3", nullptr, 0, "xsd"},
    {TextId(0x2124), "1", nullptr, 0, "phd"},
    {TextId(0x2122), "2009", nullptr, 0, "chart"},
    {TextId(0x2122), "2009", nullptr, TextId(0x2120), "chart"},
    {TextId(0x2125), "1.33", nullptr, 0, "xsp"},
    {TextId(0x2126), "3", nullptr, 0, "scc"},
};

// Follows kOwnSave in kind 3: "dst" has filter index 2 and "dxf" index 8.
constexpr FilterEntry kEmbroideryForeign[] = {
    {TextId(0x2141), "dst", "1", 0, "dst"}, {TextId(0x2141), "exp", "1", 0, "exp"},
    {TextId(0x2141), "jef", "1", 0, "jef"}, {TextId(0x2141), "ksm", "1", 0, "ksm"},
    {TextId(0x2141), "pcs", "1", 0, "pcs"}, {TextId(0x2141), "10o", "1", 0, "10o"},
    {TextId(0x2142), "AutoCAD (dxf)", "1", 0, "dxf"},
};

// Id 0 makes Description return the literal without asking LangText, so these read the same in
// every language. In kind 7 they have filter indexes 2 and 3.
constexpr FilterEntry kKnittingForeign[] = {
    {0, "Passap (cut)", nullptr, 0, "cut"},
    {0, "KnitPad (nit)", nullptr, 0, "nit"},
};

// The combined entry at the head of kind 2. It is narrower than the combined picture entry of
// kOpenList: pbm, pcd, pgm and ppm are missing here and are matched in kind 2 through their own
// entries in kPictureBlock.
constexpr FilterEntry kPictures = {TextId(0x210C), nullptr, nullptr, 0,
                                   "bmp,gif,ico,jpg,png,psd,pcx,tif,tga"};

// The first two entries have the same pattern, so a "csv" name alone does not say which was meant;
// filter index 1 or 2 does.
constexpr FilterEntry kUsage[] = {
    {TextId(0x19F1), nullptr, nullptr, 0, "csv"},
    {TextId(0x19F2), nullptr, nullptr, 0, "csv"},
    {TextId(0x19F3), nullptr, nullptr, 0, "txt"},
};

// The whole of kind 5, with no own format in front: bmp is filter index 1, gif 2 and jpg 3.
constexpr FilterEntry kPictureExport[] = {
    {0, "Windows Bitmap (bmp)", nullptr, 0, "bmp"},
    {0, "Graphics Interchange Format (gif)", nullptr, 0, "gif"},
    {0, "Independent JPEG Group (jpg)", nullptr, 0, "jpg"},
};

// The only entry of kind 6, so gif is filter index 1 there but index 2 in kind 5.
constexpr FilterEntry kGifExport = {0, "Graphics Interchange Format (gif)", nullptr, 0, "gif"};
constexpr FilterEntry kPdf = {0, "Adobe (pdf)", nullptr, 0, "pdf"};

// Follows kOwnSave in kind 14 whatever withForeign says, so "txt" is filter index 2 and "ssd"
// index 7.
constexpr FilterEntry kQuiltingForeign[] = {
    {0, "PC Quilter (txt)", nullptr, 0, "txt"},
    {0, "CompuQuilter (cmd)", nullptr, 0, "cmd"},
    {0, "CompuQuilter (cqp)", nullptr, 0, "cqp"},
    {0, "HQ Pro-Stitcher (hqf)", nullptr, 0, "hqf"},
    {0, "ABM AutoPilot (pat)", nullptr, 0, "pat"},
    {0, "Side Saddle (ssd)", nullptr, 0, "ssd"},
};

// Has no own entry before it in kind 15, so the filter indexes are 1 to 3 in this order.
constexpr FilterEntry kPaletteImport[] = {
    {0, "PCStitch (col)", nullptr, 0, "col"},
    {0, "Pattern Maker (master)", nullptr, 0, "master"},
    {0, "Cross Stitch Pro (rng)", nullptr, 0, "rng"},
};

// Heads kind 16; the ten picture entries follow it from filter index 2.
constexpr FilterEntry kDocuments = {TextId(0x1094), nullptr, nullptr, 0,
                                    "doc,odt,pdf,rtf,sxw,txt,wpd,wri"};

// Building a std::string from a null pointer is undefined, and many table entries leave their
// arguments null.
std::string Arg(const char* s) { return s ? std::string(s) : std::string(); }

// The texts are fetched on each call, so a list built later uses what LangText returns at that
// moment.
std::string Description(const FilterEntry& e) {
    if (e.id == 0) return Arg(e.arg1);
    std::string d = LangText(e.id, Arg(e.arg1), Arg(e.arg2));
    if (e.suffixId != 0) d += " " + LangText(e.suffixId);
    return d;
}

// Turns "jef,jef+,sew" into "*.jef;*.jef+;*.sew".
std::string Patterns(const char* exts) {
    std::string out;
    std::string ext;
    for (const char* p = exts;; ++p) {
        // The closing NUL is handled like a comma so that the last extension is written too; only
        // then does the loop end.
        if (*p == ',' || *p == '\0') {
            if (!out.empty()) out += ';';
            out += "*." + ext;
            ext.clear();
            if (*p == '\0') break;
        } else {
            ext += *p;
        }
    }
    return out;
}

// Adds one pair. The NULs are part of the text, so the list has to stay a std::string with its
// length: read as a C string it would end after the first description.
void Append(std::string& list, const std::string& description, const std::string& patterns) {
    list += description;
    list += '\0';
    list += patterns;
    list += '\0';
}

void Append(std::string& list, const FilterEntry& e) {
    Append(list, Description(e), Patterns(e.exts));
}

// Takes a whole table by reference, so its length comes from the type and the entries keep their
// table order in the list.
template <size_t N>
void Append(std::string& list, const FilterEntry (&entries)[N]) {
    for (const FilterEntry& e : entries) Append(list, e);
}

// Entry n (1..45) of the full main open list.
const FilterEntry& OpenEntry(int n) {
    // With 34 own entries, n = 35 gives kPictureBlock[0], n = 44 gives kPictureBlock[9] and n = 45
    // the text entry. The range of n is not checked here; callers pass 1 to kOpenCount.
    constexpr int own = static_cast<int>(std::size(kOpenList));
    if (n <= own) return kOpenList[n - 1];
    if (n < kOpenCount) return kPictureBlock[n - own - 1];
    return kOpenText;
}

// The other programs' formats whose readers the program does not have are
// not offered in the open list (opening such a file by name says so).
bool OpenEntryOffered(int n) {
    // Matched by text id and not by position, so reordering kOpenList keeps the right entries
    // hidden. At present these are entries 8 to 14.
    static constexpr int16_t kNotOffered[] = {0x2102, 0x2103, 0x2104, 0x2105, 0x2106, 0x2107, 0x2108};
    // The picture and text entries lie outside kOpenList and are offered without a look at the
    // ids. The test also keeps the index below within the table.
    if (n < 1 || n > static_cast<int>(std::size(kOpenList))) return true;
    for (int16_t id : kNotOffered)
        if (kOpenList[n - 1].id == TextId(id)) return false;
    return true;
}

// The full index of the offered entry i (1..), 0 when there is none.
int OpenOfferedIndex(int i) {
    // Counts i down on offered entries only. With entries 8 to 14 hidden, i = 7 gives 7, i = 8
    // gives 15 and i = 38 gives 45; i = 39 runs out and gives 0.
    for (int n = 1; n <= kOpenCount; ++n)
        if (OpenEntryOffered(n) && --i == 0) return n;
    return 0;
}

// With seven of the 45 entries hidden the result is 38, which is also the highest i that
// OpenOfferedIndex can resolve.
int OpenOfferedCount() {
    int count = 0;
    for (int n = 1; n <= kOpenCount; ++n) count += OpenEntryOffered(n) ? 1 : 0;
    return count;
}

} // namespace

// Appends the tables of the chosen kind in the order the dialog shows them. Kind -2 is the
// exception: it returns a bare number or name without NULs, which is no filter list and must not
// be passed to a dialog.
std::string FileFilter(int16_t kind, bool withForeign, int16_t item) {
    std::string list;
    switch (kind) {
    case -3:
        // Borrows the description of the first open entry but narrows its patterns to "*.kxbpt".
        Append(list, Description(kOpenList[0]), Patterns(kBackupExt));
        break;
    case -2: {
        if (item == 0) return std::to_string(OpenOfferedCount());
        // item counts offered entries, not table entries. An item below 1 or past the last offered
        // entry ends as n = 0 and gives an empty text.
        const int n = item < 1 ? 0 : OpenOfferedIndex(item);
        if (n == 0) return {};
        // The first picture entry, n = 35, reached with item 28. The table is constant, so a copy
        // gets the other literal before it is described.
        if (n == static_cast<int>(std::size(kOpenList)) + 1) {
            FilterEntry first = kPictureBlock[0];
            first.arg1 = kFirstPictureName;
            return Description(first);
        }
        return Description(OpenEntry(n));
    }
    case -1:
        Append(list, LangText(0x2111), "*.*");
        break;
    case 0:
        for (int n = 1; n <= kOpenCount; ++n) {
            // With CfgTinyGUI entries 1 to 4 and the text entry remain, so the text entry has
            // filter index 5 instead of 38. An index kept from one setting therefore does not fit
            // the other.
            if ((CfgTinyGUI && n >= 5 && n < kOpenCount) || !OpenEntryOffered(n)) continue;
            Append(list, OpenEntry(n));
        }
        break;
    case 1:
        Append(list, kOwnSave);
        if (withForeign) Append(list, kCrossStitchForeign);
        break;
    case 2:
        Append(list, kPictures);
        Append(list, kPictureBlock);
        break;
    case 3:
        Append(list, kOwnSave);
        if (withForeign) Append(list, kEmbroideryForeign);
        break;
    case 4:
        Append(list, kUsage);
        break;
    case 5:
        Append(list, kPictureExport);
        break;
    case 6:
        Append(list, kGifExport);
        break;
    case 7:
        Append(list, kOwnSave);
        if (withForeign) Append(list, kKnittingForeign);
        break;
    case 8:
        Append(list, kOwnSave);
        break;
    case 9:
        Append(list, kPdf);
        break;
    case 14:
        Append(list, kOwnSave);
        Append(list, kQuiltingForeign);
        break;
    case 15:
        Append(list, kPaletteImport);
        break;
    case 16:
        Append(list, kDocuments);
        Append(list, kPictureBlock);
        break;
    default:
        break;
    }
    return list;
}

// Splits the list at its NULs and joins the parts two by two. "Adobe (pdf)" with "*.pdf" becomes
// "Adobe (pdf) (*.pdf)", and a ";" between patterns becomes a blank.
QStringList FileFilterToNameFilters(const std::string& filter) {
    QStringList out;
    std::vector<std::string> parts;
    size_t start = 0;
    while (start < filter.size()) {
        const size_t nul = filter.find('\0', start);
        // A last part without a closing NUL is still taken.
        if (nul == std::string::npos) {
            parts.push_back(filter.substr(start));
            break;
        }
        // Empty parts are kept: dropping one would pair the descriptions after it with the wrong
        // patterns.
        parts.push_back(filter.substr(start, nul - start));
        start = nul + 1;
    }
    // A description left over at the end without patterns is ignored.
    for (size_t i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns;
        for (const QString& p : AnsiToQString(parts[i + 1]).split(u';', Qt::SkipEmptyParts))
            patterns << p.trimmed();
        // The dialog collapses white space in its filters: do the same so
        // that the list and the dialog agree.
        out << (AnsiToQString(parts[i]) + QStringLiteral(" (") + patterns.join(u' ') +
                QStringLiteral(")"))
                   .simplified();
    }
    return out;
}

// Too large a value also goes to the lower bound: 64 becomes 4, not 63. The corrected value is
// written back to the caller's variable.
void FileBufferFactorCheck(int32_t& bufferFactor) {
    if (bufferFactor < 4 || bufferFactor > 63) bufferFactor = 4;
}

// ---------------------------------------------------------------------------
// Dialogs

namespace {

// The program's file dialog: Qt's own (not the desktop's), the same on every
// system. Besides Qt's checks it refuses a name whose folder does not exist
// and names the program's texts cannot hold (outside Windows-1252).
class FileDialogBox final : public QFileDialog {
public:
    explicit FileDialogBox(QWidget* owner) : QFileDialog(owner) {
        // FilterCombo looks for a widget of Qt's own dialog, so the filter position can be set and
        // read by index only with this option on.
        setOption(QFileDialog::DontUseNativeDialog, true);
    }

    void accept() override {
        const QStringList files = selectedFiles();
        for (const QString& f : files) {
            // Converts the full path to the program's encoding and back; any difference means a
            // character was lost. The folder names in the path count as well, although the message
            // shows only the file name.
            if (AnsiToQString(QStringToAnsi(f)) != f) {
                QMessageBox::warning(
                    this, windowTitle(),
                    AnsiToQString(LangText(TextId(0x2C69))).arg(QFileInfo(f).fileName()));
                // Leaving without QFileDialog::accept keeps the dialog open, so the user can
                // correct the name.
                return;
            }
        }
        // AnyFile is the mode that lets a new name through, as when saving; in the other modes Qt
        // itself requires what was chosen to exist. A name that is itself a folder is passed on to
        // Qt.
        if (fileMode() == QFileDialog::AnyFile && !files.isEmpty()) {
            const QFileInfo info(files.first());
            if (!info.isDir() && !QFileInfo(info.absolutePath()).isDir()) {
                QMessageBox::warning(
                    this, windowTitle(),
                    AnsiToQString(LangText(TextId(0x2C6A))).arg(info.absolutePath()));
                return;
            }
        }
        QFileDialog::accept();
    }
};

// When ok is true, paths holds at least one entry, which is why callers may use paths.front()
// without a check, and names matches paths one to one. When ok is false the other members are
// empty.
struct DialogChoice {
    bool ok = false;
    std::vector<std::string> paths;  // full paths
    std::string folder;              // the folder the dialog showed last
    std::vector<std::string> names;  // the paths relative to folder
    // Counts from 1; stays 0 when the dialog had no filters.
    int32_t filterIndex = 0;
};

// The object name belongs to Qt's inner widgets and is no promise of its interface. A missing box,
// or one with a different number of rows, gives null, and the callers then go by the filter text.
QComboBox* FilterCombo(QFileDialog& dlg, qsizetype count) {
    auto* combo = dlg.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
    return combo && combo->count() == count ? combo : nullptr;
}

// Sets up the dialog, runs it and collects the result. A cancel, or an empty selection, returns
// the choice with ok still false.
DialogChoice RunFileDialog(QWidget* owner, QFileDialog::AcceptMode acceptMode,
                           QFileDialog::FileMode fileMode, const std::string& folder,
                           const std::string& filter, int16_t filterIndex,
                           const std::string& fileName, const std::string& title) {
    DialogChoice choice;
    FileDialogBox dlg(owner);
    dlg.setAcceptMode(acceptMode);
    dlg.setFileMode(fileMode);
    if (!title.empty()) dlg.setWindowTitle(AnsiToQString(title));
    // A folder that is not there opens the home folder, never the folder the
    // program was started from.
    dlg.setDirectory(FolderExists(folder) ? AnsiPath(folder) : QDir::homePath());

    const QStringList filters = FileFilterToNameFilters(filter);
    if (!filters.isEmpty()) {
        dlg.setNameFilters(filters);
        // An index outside the list starts at the first filter: 0 or 12 in a list of 11 entries
        // gives 1.
        const qsizetype start = filterIndex >= 1 && filterIndex <= filters.size() ? filterIndex : 1;
        // Two entries may read the same: select by text (they then have the
        // same patterns too), then put the list on the wanted position.
        dlg.selectNameFilter(filters.at(start - 1));
        if (QComboBox* combo = FilterCombo(dlg, filters.size()))
            combo->setCurrentIndex(static_cast<int>(start - 1));
    }
    if (!fileName.empty()) dlg.selectFile(AnsiPath(fileName));

    if (dlg.exec() != QDialog::Accepted) return choice;
    const QStringList files = dlg.selectedFiles();
    if (files.isEmpty()) return choice;

    // Read after the dialog has closed, because the user may have moved to another folder than the
    // one passed in.
    const QDir dir = dlg.directory();
    choice.folder = PathToAnsi(dir.absolutePath());
    for (const QString& f : files) {
        choice.paths.push_back(PathToAnsi(f));
        choice.names.push_back(PathToAnsi(dir.relativeFilePath(f)));
    }
    if (!filters.isEmpty()) {
        // The position in the box tells apart two entries with equal text. The fallback by text
        // finds the first of them, and a text that is not found gives -1 + 1 = 0, which is raised
        // to 1 below.
        if (QComboBox* combo = FilterCombo(dlg, filters.size()))
            choice.filterIndex = combo->currentIndex() + 1;
        else
            choice.filterIndex = static_cast<int32_t>(filters.indexOf(dlg.selectedNameFilter()) + 1);
        if (choice.filterIndex < 1) choice.filterIndex = 1;
    }
    choice.ok = true;
    return choice;
}

// Shared by both open functions, so that the buffer factor check and FilterIndexChosen are handled
// alike. multiSelect wins over mustExist: several files can be chosen only among existing ones.
DialogChoice OpenChoice(QWidget* owner, const std::string& folder, bool multiSelect,
                        const std::string& filter, int16_t filterIndex, int32_t& bufferFactor,
                        const std::string& fileName, bool mustExist, const std::string& title) {
    FileBufferFactorCheck(bufferFactor);
    const QFileDialog::FileMode mode = multiSelect ? QFileDialog::ExistingFiles
                                       : mustExist ? QFileDialog::ExistingFile
                                                   : QFileDialog::AnyFile;
    DialogChoice c = RunFileDialog(owner, QFileDialog::AcceptOpen, mode, folder, filter,
                                   filterIndex, fileName, title);
    // Set only after a confirmed dialog, so a cancel keeps the earlier value. A confirmed dialog
    // without filters sets it to 0.
    if (c.ok) FilterIndexChosen = c.filterIndex;
    return c;
}

DialogChoice SaveChoice(QWidget* owner, const std::string& folder, const std::string& filter,
                        int16_t filterIndex, int32_t& bufferFactor, const std::string& fileName,
                        const std::string& title) {
    FileBufferFactorCheck(bufferFactor);
    DialogChoice c = RunFileDialog(owner, QFileDialog::AcceptSave, QFileDialog::AnyFile, folder,
                                   filter, filterIndex, fileName, title);
    if (c.ok) FilterIndexChosen = c.filterIndex;
    return c;
}

void FileListClear() {
    // Entry 0 is an unused placeholder, so the first path added lands at index 1 and FileCount is
    // the size less one.
    FileList.assign(1, std::string());
    FileCount = 0;
}

void FileListAdd(const std::string& path) {
    FileList.push_back(path);
    FileCount = static_cast<int16_t>(FileList.size() - 1);
}

} // namespace

std::string FileOpenDialog(QWidget* owner, const std::string& folder, bool multiSelect,
                           const std::string& filter, int16_t filterIndex,
                           int32_t& bufferFactor, const std::string& fileName, bool mustExist,
                           const std::string& title) {
    const DialogChoice c = OpenChoice(owner, folder, multiSelect, filter, filterIndex,
                                      bufferFactor, fileName, mustExist, title);
    if (!c.ok) return {};
    // The number of chosen files decides the form, not multiSelect: one file picked in a
    // multi-select dialog comes back as a plain path. Two files give "folder;a.pat;b.pat;".
    if (c.paths.size() == 1) return c.paths.front();
    std::string out = c.folder + ";";
    for (const std::string& name : c.names) out += name + ";";
    return out;
}

// The chosen paths are taken from the dialog as they are, not parsed back out
// of the ";"-separated text: a file name may itself hold ";".
std::string FileOpenDialogList(QWidget* owner, const std::string& folder, bool multiSelect,
                               const std::string& filter, int16_t filterIndex,
                               int32_t& bufferFactor, const std::string& fileName,
                               bool mustExist, const std::string& title) {
    const DialogChoice c = OpenChoice(owner, folder, multiSelect, filter, filterIndex,
                                      bufferFactor, fileName, mustExist, title);
    // Done once the dialog has closed and before the cancel test, so a cancelled dialog leaves no
    // paths of an earlier one in FileList.
    FileListClear();
    if (!c.ok) return folder;
    if (c.paths.size() == 1) {
        FileListAdd(c.paths.front());
        return FilePart(2, c.paths.front());
    }
    // The names are relative to this folder, so it needs its separator before they are joined to
    // full paths.
    const std::string base = AddBackslash(c.folder);
    for (const std::string& name : c.names) FileListAdd(base + name);
    return base;
}

std::string FileSaveDialog(QWidget* owner, const std::string& folder, const std::string& filter,
                           int16_t filterIndex, int32_t& bufferFactor,
                           const std::string& fileName, const std::string& title) {
    const DialogChoice c =
        SaveChoice(owner, folder, filter, filterIndex, bufferFactor, fileName, title);
    return c.ok ? c.paths.front() : std::string();
}

// Fills the list as FileOpenDialogList does for a single file, so callers can read the result of
// either in the same way.
std::string FileSaveDialogList(QWidget* owner, const std::string& folder,
                               const std::string& filter, int16_t filterIndex,
                               int32_t& bufferFactor, const std::string& fileName,
                               const std::string& title) {
    const DialogChoice c =
        SaveChoice(owner, folder, filter, filterIndex, bufferFactor, fileName, title);
    FileListClear();
    if (!c.ok) return folder;
    FileListAdd(c.paths.front());
    return FilePart(2, c.paths.front());
}

// Uses FileDialogBox in folder mode, so the check for names outside the program's encoding applies
// here too. FileList, FileCount and FilterIndexChosen are left alone.
std::string FolderBrowse(QWidget* owner, const std::string& title, int32_t /*flags*/,
                         int32_t root) {
    std::string start;
    switch (root) {
    case 0: start = PathToAnsi(QStandardPaths::writableLocation(QStandardPaths::DesktopLocation)); break;
    case 5: start = SystemFolder(5); break;
    case 17: start = "/"; break;
    case 39: start = SystemFolder(39); break;
    default: break;
    }
    FileDialogBox dlg(owner);
    dlg.setAcceptMode(QFileDialog::AcceptOpen);
    dlg.setFileMode(QFileDialog::Directory);
    dlg.setOption(QFileDialog::ShowDirsOnly, true);
    if (!title.empty()) dlg.setWindowTitle(AnsiToQString(title));
    // With an unlisted root, or when the lookup yields nothing, start is empty and Qt picks the
    // starting folder.
    if (!start.empty()) dlg.setDirectory(AnsiPath(start));
    if (dlg.exec() != QDialog::Accepted) return {};
    const QStringList files = dlg.selectedFiles();
    if (files.isEmpty()) return {};
    return PathToAnsi(files.first());
}

std::string FolderChoose(QWidget* owner, const std::string& title) {
    return FolderBrowse(owner, title, 1, 17);
}

// ---------------------------------------------------------------------------
// The program associated with a file

namespace {

// The program of a desktop entry's Exec line: its first word, quotes and
// escapes resolved.
std::string ExecProgram(const std::string& exec) {
    // The line "/opt/my app/run" %f, with its quotes, gives /opt/my app/run, and viewer %f gives
    // viewer. A blank line gives an empty word, which the caller takes as no program.
    std::string word;
    size_t i = 0;
    while (i < exec.size() && (exec[i] == ' ' || exec[i] == '\t')) ++i;
    if (i < exec.size() && exec[i] == '"') {
        for (++i; i < exec.size() && exec[i] != '"'; ++i) {
            // Takes the character after a backslash as it is, so an escaped quote does not end the
            // word. Outside quotes a backslash is kept as an ordinary character.
            if (exec[i] == '\\' && i + 1 < exec.size()) ++i;
            word += exec[i];
        }
    } else {
        for (; i < exec.size() && exec[i] != ' ' && exec[i] != '\t'; ++i) word += exec[i];
    }
    return word;
}

// The Exec value of the [Desktop Entry] group of a desktop file.
std::string DesktopExec(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) return {};
    bool inEntry = false;
    while (!f.atEnd()) {
        const QString line = QString::fromUtf8(f.readLine(64 * 1024)).trimmed();
        if (line.startsWith(u'[')) {
            // Each group header switches this on or off, since other groups of the file, such as
            // those for extra actions, can have Exec lines of their own.
            inEntry = line == QStringLiteral("[Desktop Entry]");
            continue;
        }
        if (!inEntry || !line.startsWith(QStringLiteral("Exec"))) continue;
        const qsizetype eq = line.indexOf(u'=');
        // The test above matches just the start of the line; comparing the whole key keeps out
        // longer keys that begin with "Exec". Blanks around "=" are allowed.
        if (eq < 0 || line.left(eq).trimmed() != QStringLiteral("Exec")) continue;
        return QStringToAnsi(line.mid(eq + 1).trimmed());
    }
    return {};
}

// The desktop file of a desktop id: "vendor-app.desktop" may also live as
// "vendor/app.desktop" under an applications folder.
QString DesktopFilePath(const QString& id) {
    QString name = id;
    for (;;) {
        const QString found =
            QStandardPaths::locate(QStandardPaths::ApplicationsLocation, name);
        if (!found.isEmpty()) return found;
        const qsizetype dash = name.indexOf(u'-');
        if (dash < 0) return {};
        // Replaces one dash per round from the left: "a-b-c.desktop" is tried as it is, then as
        // "a/b-c.desktop", then as "a/b/c.desktop". Each round uses up a dash, so the loop ends.
        name[dash] = u'/';
    }
}

// Only a plain desktop id is looked up, never a path: letters, digits and
// "._-+", not starting with "." or "-", no "..".
bool DesktopIdValid(const QString& id) {
    // DesktopFilePath later turns dashes into slashes, so a leading "-" would become an absolute
    // path and ".." between dashes a step up the folder tree. An empty id fails on the missing
    // ending.
    if (!id.endsWith(QStringLiteral(".desktop")) || id.contains(QStringLiteral("..")) ||
        id.startsWith(u'.') || id.startsWith(u'-'))
        return false;
    for (const QChar c : id) {
        const char16_t u = c.unicode();
        const bool ok = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') ||
                        u == '.' || u == '_' || u == '-' || u == '+';
        if (!ok) return false;
    }
    return true;
}

// Goes from file to MIME type, from there to the desktop id reported by xdg-mime, to the desktop
// file, and to the program on its Exec line. A step that finds nothing ends the search with an
// empty result.
std::string DefaultProgramFor(const std::string& fileName) {
    const QMimeType mime = QMimeDatabase().mimeTypeForFile(AnsiPath(fileName));
    // The default type is Qt's answer for content it cannot identify, so an association with it
    // would say nothing about this file.
    if (!mime.isValid() || mime.isDefault()) return {};
    std::string out;
    const ProcessResult r = ProcessRun(
        "xdg-mime", {"query", "default", QStringToAnsi(mime.name())}, {}, 10000, &out);
    if (!r.ok()) return {};
    QString id;
    for (const QString& line : AnsiToQString(out).split(u'\n', Qt::SkipEmptyParts)) {
        // Takes the first line that looks like a desktop id and skips other output. If there is
        // none, id stays empty and is refused by DesktopIdValid.
        if (line.trimmed().endsWith(QStringLiteral(".desktop"))) {
            id = line.trimmed();
            break;
        }
    }
    if (!DesktopIdValid(id)) return {};
    const QString desktop = DesktopFilePath(id);
    if (desktop.isEmpty()) return {};
    const std::string program = ExecProgram(DesktopExec(desktop));
    if (program.empty()) return {};
    // A full path must be an existing executable file. A relative path with a "/" is refused, as
    // it would depend on the current folder, and a bare name goes to FindProgram.
    if (program.front() == '/') {
        const QFileInfo info(AnsiPath(program));
        return info.isFile() && info.isExecutable() ? program : std::string();
    }
    if (program.find('/') != std::string::npos) return {};
    return FindProgram(program);
}

} // namespace

std::string FileFindProgram(const std::string& fileName, bool deleteFile) {
    std::string program;
    // The lookup has to come before the removal below, because finding the MIME type can need the
    // file's content.
    if (!fileName.empty() && QFileInfo(AnsiPath(fileName)).isFile())
        program = DefaultProgramFor(fileName);
    if (deleteFile && !fileName.empty()) QFile::remove(AnsiPath(fileName));
    // A failed lookup returns before AssociatedProgram is touched, so it keeps the program of the
    // last success.
    if (program.empty()) return {};
    AssociatedProgram = program;
    return program;
}

} // namespace tme
