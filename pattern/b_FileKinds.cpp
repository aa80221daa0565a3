#include "pattern/b_FileKinds.h"

#include <array>
#include <string_view>

#include "core/c_Config.h"
#include "core/c_Paths.h"

namespace tme {

namespace {

enum class KindFlag { Own, Foreign, Archive };

struct KindRow {
    KindFlag flag;
    bool offInTinyGui;  // the row counts for nothing while the simple interface is on
    std::string_view extensions;  // "|"-separated, in the order compared
};

// The extension table, in the order compared.
constexpr std::array<KindRow, 7> kRows{{
    // own pattern and its backup copy
    {KindFlag::Own, false, "kxpat|kxbpt"},
    // other programs' cross-stitch patterns
    {KindFlag::Foreign, false,
     "pat|cxs|stf|xsd|phd|chart|motif|pt5|pt6|pt7|jgg|scc|krz|ptn|xsp|xsu|xsm|uxs|sth|spf"},
    // pictures
    {KindFlag::Foreign, true, "bmp|gif|ico|jpg|pbm|pcd|pcx|pgm|png|ppm|psd|tga|tif"},
    // machine embroidery
    {KindFlag::Foreign, false,
     "dst|emd|exp|jef|jef+|sew|ksm|pcm|pcq|pcs|vp3|pes|plt|psf|shv|stx|xxx|10o|thr|dxf"},
    // quilting machines
    {KindFlag::Foreign, false, "cmd|cqp|hqf|iqp|mqr|qli|ssd|txt"},
    // knitting and latch hook
    {KindFlag::Foreign, false, "bpt|cut|nit"},
    // archives
    {KindFlag::Archive, true, "zip|7z|rar|bz2"},
}};

bool ListHas(std::string_view list, std::string_view ext) {
    size_t start = 0;
    while (start <= list.size()) {
        size_t end = list.find('|', start);
        if (end == std::string_view::npos) end = list.size();
        if (list.substr(start, end - start) == ext) return true;
        start = end + 1;
    }
    return false;
}

} // namespace

int16_t FileKindByExt(const std::string& path, int16_t mode) {
    if (path.empty()) return 0;
    std::string ext = FilePart(8, path);
    if (ext.empty()) return 0;
    for (char& ch : ext)
        if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');

    bool own = false, foreign = false, archive = false;
    for (const KindRow& row : kRows) {
        if (!ListHas(row.extensions, ext)) continue;
        const bool value = !(row.offInTinyGui && CfgTinyGUI != 0);
        switch (row.flag) {
        case KindFlag::Own: own = value; break;
        case KindFlag::Foreign: foreign = value; break;
        case KindFlag::Archive: archive = value; break;
        }
        break;
    }

    bool answer = false;
    switch (mode) {
    case kFileKindOwn: answer = own; break;
    case kFileKindForeign: answer = foreign; break;
    case kFileKindOwnOrForeign: answer = own || foreign; break;
    case kFileKindArchive: answer = archive; break;
    default: answer = false; break;
    }
    return answer ? -1 : 0;
}

} // namespace tme
