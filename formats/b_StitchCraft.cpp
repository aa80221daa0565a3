/*
 * Reads StitchCraft pattern files into the live pattern and writes the live pattern out in the
 * same layout. Reading goes from StitchCraftRead to SccReadBody, which tests the signature, checks
 * sizes and counts, and then fills pens, cells, back stitches and line records in that order,
 * because stitches are checked against the pens already read. Each pen passes through
 * StitchCraftThreadName and StitchCraftBrand, which turn its range and brand bytes into thread
 * name, maker code and key by way of the two tables. Writing goes from StitchCraftWrite through
 * StitchCraftCanHold to SccBuild, which assembles the whole file in memory and patches section
 * offsets into the header as it goes. What the format can't carry is counted and reported in
 * StitchCraftWriteMessage.
 */
#include "formats/b_StitchCraft.h"
#include "formats/b_LeftOut.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

#include "pattern/b_CellParts.h"
#include "core/b_Text.h"
#include "core/c_Config.h"
#include "core/c_Files.h"
#include "core/c_Floss.h"
#include "core/c_Lang.h"
#include "core/c_Paths.h"
#include "embroidery/b_EmbStitches.h"
#include "formats/b_ILSoftReader.h"
#include "formats/b_OwnFileTest.h"
#include "pattern/b_PatternDefinition.h"
#include "platform/Errors.h"
#include "platform/SafeFile.h"

namespace tme {

namespace {

// A brand: maker code and key (nullptr / -1: nothing set), maker name and
// the range name of range bytes it does not list (nullptr: none).
struct SccBrand {
    // Compared with the pen's MakerFlagB, the second byte of its record in the file.
    int32_t Brand;
    const char* Code;
    const char* Name;
    // Ends up in a single byte where 255 means "not set yet" (see StitchCraftBrand), so a key in
    // this table has to stay below 255.
    int32_t Key;
    const char* OtherRange;
};

// A range byte of a brand with its own range name, and the maker code and
// key it sets instead of the brand's (nullptr / -1: the brand's).
struct SccRange {
    int32_t Brand;
    // Compared with the pen's MakerFlagA, the first byte of its record. A range number has meaning
    // only together with its brand: 2 is tapestry wool under brand 1 and the stitch type of
    // another maker under brand 22.
    int32_t Range;
    const char* Name;
    const char* Code;
    int32_t Key;
};

// Searched from the top by brand number, and the first match ends the search, so a second row with
// the same number would have no effect. Rows 23 and 27 carry neither code nor key; their rows in
// kSccRanges supply both.
constexpr SccBrand kSccBrands[] = {
    {1, "DMC", "DMC", 0, nullptr},
    {2, "ANC", "Anchor", 1, nullptr},
    {3, "JPC", "J&P Coats", 3, nullptr},
    {4, "APP", "Appleton", 253, nullptr},
    {5, "SEM", "Semco", 253, nullptr},
    {6, "MAD", "Madeira", 2, nullptr},
    {7, "GIN", "Ginnie Thompson", 44, "Ginnie Thompson Flower Thread"},
    {8, "RAJ", "Raj Mahal", 253, "Raj Mahal Metallic"},
    {9, "CAB", "Cartier Bresson", 253, "Cartier Bresson Stranded Cotton"},
    {10, "DAN", "Danish Flower", 70, "Danish Flower Thread"},
    {11, "EVR", "Eva Rosenstand", 253, "Eva Rosenstand Stranded Cotton"},
    {12, "ROY", "Royal Stitch", 253, "Royal Stitch Embroidery Wool"},
    {13, "MAJ", "Merino", 253, nullptr},
    {14, "CIF", "Cifonda", 253, "Cifonda Silk Thread"},
    {15, "COS", "Cosmo", 253, nullptr},
    {18, "GUM", "Gumnut", 253, nullptr},
    {19, "MIN", "Minnamurra", 253, "Minnamurra Stranded Cotton"},
    {20, "DOM", "Domino", 253, "Domino Pearl Cotton"},
    {21, "VIN", "Vintage Silks", 253, "Vintage Silks Silk Thread"},
    {22, "SLL", "Sullivans", 253, nullptr},
    {23, nullptr, "Mill Hill", -1, nullptr},
    {24, "SPI", "Spindrift", 253, "Spindrift Embroidery Wool"},
    {25, "KAA", "Kaalund", 253, nullptr},
    {26, "OLY", "Olympus", 253, "Olympus Stranded Cotton"},
    {27, nullptr, "Kreinik", -1, nullptr},
    {28, "PAT", "Paterna", 253, "Paterna Tapestry Wool"},
    {29, "AVS", "Au ver \xE0"" soie", 31, nullptr},
    {30, "PUP", "Puppets", 253, nullptr},
    {31, "VAU", "Vaupel & Heilenbeck", 253, nullptr},
    {32, "PUP", "Puppets", 253, "Puppets Plus"},
    {33, "BEN", "Bendigo", 253, nullptr},
    {34, "VEN", "Venus", 253, "Venus Stranded Cotton"},
    {35, "CAR", "Caron Collection", 4, "Caron Collection"},
    {36, "RGA", "Rainbow Gallery", 81, "Rainbow Gallery"},
    {37, "FIN", "Finca", 253, nullptr},
    {38, "SEX", "Au Sextant", 253, "Au Sextant"},
    {39, "YLI", "YLI", 253, "YLI Silk Thread"},
    {40, "MAM", "Mary Maxim", 253, "Mary Maxim Rug Yarn"},
    {41, "ETE", "Eterna", -1, nullptr},
    {42, "DIM", "Dimensions", 253, "Dimensions Stranded Cotton"},
    {43, "REA", "Readicut", 253, "Readicut"},
    {44, "SHI", "Shillcraft", 253, "Shillcraft"},
    {45, "PRO", "Profilo", 253, "Profilo"},
    {46, "MCG", "MCG Textiles Rug Yarn", 253, "MCG Textiles Rug Yarn"},
    {47, "CUS", "Caron", 253, "Caron"},
    {48, "CUS", "Red Heart", 253, "Red Heart"},
    {49, "CUS", "Fiesta", 253, "Fiesta"},
    {50, "WDW", "Weeks Dye Works", 23, "Weeks Dye Works"},
    {51, "MIY", "Miyuki", 229, nullptr},
    {52, "DEL", "Delica", 229, nullptr},
    {53, "CUS", "ZPT Crystal", 253, "ZPT Crystal"},
    {60, "CUS", "Halcyon", 253, "Halcyon"},
    {61, "CUS", "Bernat", 253, "Bernat"},
    {62, "CUS", "Herrschners", 253, "Herrschners"},
    {63, "GAS", "Gentle Art", 253, "Gentle Art"},
    {64, "SAI", "Brown Paper Packages", 253, "Silk and Ivory"},
    {66, "CUS", "Cleckheaton", 253, "Cleckheaton"},
    {67, "CUS", "Panda", 253, "Panda"},
    {68, "CUS", "Patons Australia", 253, "Patons Australia"},
    {69, "CUS", "Plymouth Yarns", 253, "Plymouth Yarns"},
    {250, "CUS", "Unknown", 253, "Standard Palette"},
    {251, "CUS", "Unknown", 251, "Generic Colour"},
    {253, "CUS", "Unknown", 252, "Mixed Brands"},
    {254, "CUS", "Unknown", 253, "Unknown Brand"},
};

// Unlike the brand search, the search here runs to the end, so a repeated brand and range pair
// would let the later row overwrite the name. Names hold single-byte accented letters. Where a
// letter that is also a hex digit follows such an escape, the literal is split, as in
// "Perl\xE9""e"; joined up, the e would be read as part of the escape.
constexpr SccRange kSccRanges[] = {
    {1, 1, "DMC", nullptr, -1},
    {1, 2, "DMC Tapestry Wool", nullptr, 86},
    {1, 3, "DMC Flower Thread", nullptr, -1},
    {1, 6, "DMC Embroidery Wool", nullptr, -1},
    {1, 7, "DMC Pearl Cotton", nullptr, -1},
    {1, 8, "DMC Soft Cotton", nullptr, -1},
    {1, 10, "DMC Rayon", "DMR", 63},
    {1, 44, "DMC Metallic - Pearl", "DMM", -1},
    {1, 116, "DMC Light Effects", "DLE", -1},
    {1, 118, "DMC Light Effects", "DLE", -1},
    {1, 119, "DMC Light Effects", "DLE", -1},
    {1, 141, "DMC Linen", "DML", -1},
    {2, 1, "Anchor Stranded Cotton", nullptr, -1},
    {2, 2, "Anchor Tapestry Wool", "ANW", -1},
    {2, 7, "Anchor Pearl Cotton", nullptr, -1},
    {2, 8, "Anchor Soft Cotton", nullptr, -1},
    {2, 11, "Anchor Marlitt", nullptr, 89},
    {2, 13, "Anchor Metallic", nullptr, -1},
    {2, 44, "Anchor Metallic - Pearl", nullptr, -1},
    {2, 45, "Anchor Metallic - Lam\xE9", nullptr, -1},
    {2, 46, "Anchor Metallic - Reflecta", nullptr, -1},
    {2, 47, "Anchor Metallic - Diadem", nullptr, -1},
    {2, 48, "Anchor Metallic - Ophir", nullptr, -1},
    {2, 49, "Anchor Metallic - Astrella", nullptr, -1},
    {2, 143, "Anchor Pure Silk", nullptr, -1},
    {3, 1, "J&P Coats", nullptr, -1},
    {3, 10, "J&P Coats Embroidery Rayon", nullptr, -1},
    {3, 13, "J&P Coats Metallic", nullptr, -1},
    {4, 2, "Appleton Tapestry Wool", nullptr, -1},
    {4, 6, "Appleton Embroidery Wool", nullptr, -1},
    {5, 14, "Semco Rug Yarn", nullptr, -1},
    {5, 139, "Semco Stranded Cotton Kits", nullptr, -1},
    {6, 1, "Madeira Classic", nullptr, -1},
    {6, 4, "Madeira Silk Thread", nullptr, -1},
    {6, 12, "Madeira Decora", nullptr, -1},
    {6, 31, "Madeira Metallic - Rainbow", nullptr, -1},
    {6, 32, "Madeira Metallic - Sterling", nullptr, -1},
    {6, 33, "Madeira Metallic - Braid", nullptr, -1},
    {6, 34, "Madeira Metallic - Spectra Jewel", nullptr, -1},
    {6, 35, "Madeira Metallic - No.3", nullptr, -1},
    {6, 36, "Madeira Metallic - No.4", nullptr, -1},
    {6, 37, "Madeira Metallic - No.5", nullptr, -1},
    {6, 38, "Madeira Metallic - No.8", nullptr, -1},
    {6, 39, "Madeira Metallic - No.10", nullptr, -1},
    {6, 130, "Madeira Metallic - No.6", nullptr, -1},
    {6, 131, "Madeira Metallic - No.12", nullptr, -1},
    {6, 132, "Madeira Metallic - No.15", nullptr, -1},
    {6, 133, "Madeira Metallic - No.20", nullptr, -1},
    {6, 134, "Madeira Metallic - No.25", nullptr, -1},
    {6, 135, "Madeira Metallic - No.30", nullptr, -1},
    {6, 136, "Madeira Metallic - No.40", nullptr, -1},
    {6, 194, "Madeira Cotona", nullptr, -1},
    {6, 195, "Madeira Lana", nullptr, -1},
    {13, 2, "Majectic Merino Tapestry Wool", nullptr, -1},
    {13, 5, "Majectic Merino Knitting Wool", nullptr, -1},
    {13, 6, "Majectic Merino Embroidery Wool", nullptr, -1},
    {15, 1, "Cosmo Stranded Cotton", nullptr, -1},
    {15, 7, "Cosmo Pearl Cotton", nullptr, -1},
    {18, 4, "Gumnut Silk Thread", nullptr, -1},
    {18, 6, "Gumnut Embroidery Wool", nullptr, -1},
    {22, 1, "Sullivans Stranded Cotton", nullptr, -1},
    {22, 2, "Sullivans Tapestry Wool", nullptr, -1},
    {23, 201, "Mill Hill Glass Seed Bead", "MHG", 200},
    {23, 202, "Mill Hill Antique Glass Seed Bead", "MHA", 201},
    {23, 203, "Mill Hill Petite Glass Seed Bead", "MHE", 202},
    {23, 204, "Mill Hill Frosted Glass Seed Bead", "MHF", 203},
    {23, 212, "Mill Hill Pebble Glass Bead", "MHP", 205},
    {23, 213, "Mill Hill Crayon Seed Bead", "MHC", 204},
    {25, 16, "Kaalund Yarns Wool 2 ply", nullptr, -1},
    {25, 17, "Kaalund Yarns Wool 8 ply", nullptr, -1},
    {25, 155, "Kaalund Yarns Ambrosia - Silk", nullptr, -1},
    {25, 156, "Kaalund Yarns Indulgence - Silk", nullptr, -1},
    {25, 157, "Kaalund Yarns Ripples - Silk", nullptr, -1},
    {25, 158, "Kaalund Yarns Vinyard - Silk", nullptr, -1},
    {25, 159, "Kaalund Yarns Cyclone - Wool", nullptr, -1},
    {25, 160, "Kaalund Yarns Jungle - Wool", nullptr, -1},
    {27, 15, "Kreinik Silk Bella", "KRS", 58},
    {27, 24, "Kreinik Silk Mori", "KRS", 55},
    {27, 25, "Kreinik Silk Serica", "KRS", 57},
    {27, 180, "Kreinik Blending Filament", "KBF", 18},
    {27, 181, "Kreinik Ombres", "KRM", 54},
    {27, 182, "Kreinik Japan, #1", "KRJ", 51},
    {27, 183, "Kreinik Japan, #5", "KRJ", 52},
    {27, 184, "Kreinik Japan, #7", "KRJ", 53},
    {27, 185, "Kreinik Cable", "KRC", 21},
    {27, 186, "Kreinik Cord", "KRO", 20},
    {27, 187, "Kreinik Braid, Very Fine (#4)", "KBR", 19},
    {27, 188, "Kreinik Braid, Fine (#8)", "KBR", 45},
    {27, 189, "Kreinik Braid, Tapestry (#12)", "KBR", 46},
    {27, 190, "Kreinik Braid, Medium (#16)", "KBR", 47},
    {27, 191, "Kreinik Braid, Heavy (#32)", "KBR", 48},
    {27, 192, "Kreinik Ribbon, 1/8\"", "KRR", 49},
    {27, 193, "Kreinik Ribbon, 1/16\"", "KRR", 49},
    {29, 10, "Au Ver A Soie, Embroidery Rayon", nullptr, -1},
    {29, 26, "Au Ver A Soie, Soie d'Alger", nullptr, -1},
    {29, 27, "Au Ver A Soie, Soie Gobelins", nullptr, -1},
    {29, 29, "Au Ver A Soie, Soie Perl\xE9""e", nullptr, -1},
    {29, 171, "Au Ver A Soie, Soie Surfine", nullptr, -1},
    {29, 172, "Au Ver A Soie, Soie Perl\xE9""e (USA)", nullptr, -1},
    {29, 174, "Au Ver A Soie, Metallic Antique", nullptr, -1},
    {29, 175, "Au Ver A Soie, Metallic Bourdon", nullptr, -1},
    {29, 176, "Au Ver A Soie, Metallic Braided", nullptr, -1},
    {29, 177, "Au Ver A Soie, Metallic Braided 1 ply", nullptr, -1},
    {29, 178, "Au Ver A Soie, Metallic Hi-Lustre", nullptr, -1},
    {29, 179, "Au Ver A Soie, Metallic Hi-Lustre 1 ply", nullptr, -1},
    {30, 1, "Puppets Stranded Cotton", nullptr, -1},
    {30, 7, "Puppets Pearl Cotton", nullptr, -1},
    {31, 3, "Vaupel & Heilenbeck Flower Thread", nullptr, -1},
    {31, 13, "Vaupel & Heilenbeck Metallic", nullptr, -1},
    {31, 141, "Vaupel & Heilenbeck Linen Thread", nullptr, -1},
    {33, 140, "Bendigo Cotton Thread", nullptr, -1},
    {33, 145, "Bendigo Alpaca", nullptr, -1},
    {33, 146, "Bendigo Mohair", nullptr, -1},
    {33, 150, "Bendigo Colonial", nullptr, -1},
    {33, 151, "Bendigo Sunshine", nullptr, -1},
    {33, 152, "Bendigo Classic", nullptr, -1},
    {33, 153, "Bendigo Baby Wool", nullptr, -1},
    {33, 154, "Bendigo Rustic", nullptr, -1},
    {36, 137, "Rainbow Gallery (Petite Treasure Braid)", "RGB", -1},
    {36, 138, "Rainbow Gallery (Nordic Gold)", "RGD", -1},
    {36, 170, "Rainbow Gallery (Splendor)", nullptr, -1},
    {37, 1, "Finca Stranded Cotton", nullptr, -1},
    {37, 7, "Finca Pearl Cotton", nullptr, -1},
    {37, 13, "Finca Metallic", nullptr, -1},
    {41, 168, "Eterna Silk MiniTwist", nullptr, 22},
    {41, 169, "Eterna Silk Stranded", nullptr, 60},
    {41, 196, "Eterna Silk Silk Twist 3", nullptr, 59},
    {41, 197, "Eterna Silk Silk Twist 5", nullptr, 59},
    {41, 198, "Eterna Silk Silk Twist 8", nullptr, 59},
    {41, 199, "Eterna Silk Silk Twist 12", nullptr, 59},
    {51, 214, "Miyuki Seed - Silverlined", nullptr, -1},
    {51, 215, "Miyuki Seed - Silverlined sqr hole", nullptr, -1},
    {51, 216, "Miyuki Seed - Transparent", nullptr, -1},
    {51, 217, "Miyuki Seed - Transparent Luster", nullptr, -1},
    {51, 218, "Miyuki Seed - Opaque", nullptr, -1},
    {51, 219, "Miyuki Seed - Opaque Luster", nullptr, -1},
    {51, 220, "Miyuki Seed - Rainbow", nullptr, -1},
    {51, 221, "Miyuki Seed - Metallic", nullptr, -1},
    {51, 222, "Miyuki Seed - Gold Luster", nullptr, -1},
    {51, 223, "Miyuki Seed - Ceylon", nullptr, -1},
    {51, 224, "Miyuki Seed - Fancy", nullptr, -1},
    {51, 225, "Miyuki Seed - Crystal", nullptr, -1},
    {51, 226, "Miyuki Seed - Galvanized", nullptr, -1},
    {51, 227, "Miyuki Seed - Frosted", nullptr, -1},
    {52, 208, "Delica Small Round", nullptr, -1},
    {52, 209, "Delica Small Cut", nullptr, -1},
    {52, 210, "Delica Large Round", nullptr, -1},
    {52, 211, "Delica Large Cut", nullptr, -1},
};

// Bits of PalEnt::UsedBy. SccPen sets them while reading, and SccBuild counts a pen as used when
// either is set (mask 3), so a change here must be carried over to that mask.
constexpr uint8_t kSccUseCell = 1;
constexpr uint8_t kSccUseBack = 2;
// Smallest input the reader accepts and exact size of the header the writer produces. The first
// section written, the cell grid, therefore starts at byte 322.
constexpr int32_t kSccHeaderBytes = 322;
constexpr int32_t kSccSectionTable = 172;

// Compared as whole strings with the part of the version field after its blanks. "3.00" has to
// stay in the list, since it is what SccBuild writes.
const std::string kSccVersions[] = {"4.0.0.5", "3.30.10", "3.30.02", "3.00"};

// Takes a text field of fixed width n. The reader moves on by the full width however short the
// trimmed text is, which keeps the fields behind it aligned.
std::string SccField(EmbByteReader& r, int64_t n) { return TrimChar(r.Text(n), true); }

// A stored pen number: it must name a pen of the table.
int16_t SccPen(int32_t stored, uint8_t useBit) {
    // Only the low byte names the pen: a stored 0x0103 gives pen 3. Pen 0 means no pen and marks
    // nothing as used. The check needs PenCount, so SccReadBody sets it before reading the first
    // stitch.
    const int32_t pen = stored & 0xFF;
    if (pen > PenCount) RaiseError(ErrSubscript, "stitch of a pen the pattern lacks");
    if (pen != 0) Pens[static_cast<size_t>(pen)].UsedBy |= useBit;
    return static_cast<int16_t>(pen);
}

// Converts threads per ten centimetres to a rounded count per inch. For 55.109 the product is
// about 14.0, and adding 0.5 and taking the floor gives 14. SccBuild stores the inverse, 14 * 10 /
// 2.5404, so a count survives being written and read again.
int16_t SccFabricCount(float perTenCm) {
    const double v = std::floor(static_cast<double>(perTenCm) * 0.1 * 2.5404 + 0.5);
    // Tested before the cast, because converting a NaN or an out-of-range double to an integer is
    // undefined in C++.
    if (!std::isfinite(v) || v < INT16_MIN || v > INT16_MAX) RaiseError(ErrOverflow, "fabric count out of range");
    return static_cast<int16_t>(v);
}

// Body of the reader. It answers kReaderFalse while it is still identifying the format, and raises
// an error for bad data after that. The live pattern is untouched until signature, type and
// version have matched; later failures can leave it partly filled, as the reader contract allows.
int16_t SccReadBody() {
    const std::string bytes = EmbImportBytes();
    EmbByteReader r(bytes);
    if (r.Left() < kSccHeaderBytes) return kReaderFalse;
    const std::string signature = SccField(r, 16);
    if (signature != "CraftedSoftware" && signature != "StitchCraft") return kReaderFalse;
    const std::string versionText = SccField(r, 16);
    const size_t blank = versionText.find(' ');
    // Keeps what follows the first blank. "Version  3.00" first gives " 3.00", and the erase below
    // drops the remaining blanks to leave "3.00". Text without a blank gives an empty version,
    // which is not in the list and is refused.
    std::string version = blank == std::string::npos ? std::string() : versionText.substr(blank + 1);
    version.erase(0, version.find_first_not_of(' ') == std::string::npos ? version.size()
                                                                           : version.find_first_not_of(' '));
    // Only the first three characters count, so "SCC File", as SccBuild writes it, passes. The
    // length is clamped to cope with a shorter field.
    const std::string type = SccField(r, 16);
    if (type.substr(0, std::min<size_t>(3, type.size())) != "SCC") return kReaderFalse;
    if (std::find(std::begin(kSccVersions), std::end(kSccVersions), version) == std::end(kSccVersions))
        return kReaderFalse;
    PatFormatVersionText = versionText;
    PatFormatVariant = 1;

    r.Seek(52);
    // Declarators of one declaration are evaluated from left to right, so the reads follow the
    // byte order of the file. Moving these calls into the arguments of one function call would
    // lose that guarantee.
    const int16_t width = r.I16(), height = r.I16(), backs = r.I16();
    r.Seek(80);
    const int16_t pens = r.I16();
    r.Seek(90);
    const int16_t records = r.I16(), lines = r.I16(), texts = r.I16();
    r.Seek(168);
    const int32_t fabric = r.I32();
    // Fifteen 32-bit file offsets at bytes 172 to 231, straight after the fabric colour. Reading
    // uses entry 0 (cells), entry 2 (pens) and entry 4 (back stitches, with the line records right
    // behind them).
    std::array<int32_t, 15> sections{};
    for (int32_t& s : sections) s = r.I32();
    r.Seek(278);
    const int16_t fabricX = SccFabricCount(r.F32());
    const int16_t fabricY = SccFabricCount(r.F32());
    const uint8_t fabricType = r.U8(), fabricMaker = r.U8();
    const std::string fabricName = SccField(r, 10);

    // Sizes and counts against the limits and the bytes before anything is
    // allocated.
    if (width < 1 || height < 1 || width > kGridCellsMax || height > kGridCellsMax)
        RaiseError(ErrSubscript, "pattern size out of range");
    // The counts are signed 16-bit values in the file, so a stored 0xFFFF arrives as -1. Left
    // unchecked, a negative count would become a huge size in the allocations below.
    if (pens < 0 || pens > kPensMax || backs < 0 || lines < 0 || records < 0 || texts < 0)
        RaiseError(ErrInvalidArgument, "count out of range");
    // Moves the reader to section k and demands that many bytes from there. It leaves the position
    // changed, which is why each section is sought again before it is really read.
    const auto sectionAt = [&r, &sections](int k, int64_t need) {
        r.Seek(sections[static_cast<size_t>(k)]);
        r.Need(need);
    };
    // Record sizes are 32 bytes a pen, 2 bytes a cell and 16 bytes a back stitch or line. A grid
    // of 100 by 80 therefore needs 16000 bytes. The products are formed in 64 bits so that they
    // can't overflow.
    sectionAt(2, static_cast<int64_t>(pens) * 32);
    sectionAt(0, static_cast<int64_t>(width) * height * 2);
    sectionAt(4, static_cast<int64_t>(backs) * 16 + static_cast<int64_t>(lines) * 16);

    PatFabricX = fabricX;
    PatFabricY = fabricY;
    PatFabricKind = StitchCraftFabricKind(fabricType, fabricMaker);
    PatFabricColorName = fabricName;
    // Entry 0 of Pens stands for the fabric; the thread pens start at 1.
    Pens[0].Colors[1] = Color::FromLong(fabric);

    r.Seek(sections[2]);
    // Set before the cells and back stitches are read, since SccPen refuses pens above it.
    PenCount = pens;
    // One record is 32 bytes: range, brand, an 8-byte number, a colour, a symbol and 16 skipped
    // bytes. The two flag bytes and the number must be in place before StitchCraftThreadName looks
    // at them, and KindStrands must be copied from pen 0 before StitchCraftBrand derives Strands
    // from it.
    for (int16_t i = 1; i <= pens; ++i) {
        PalEnt& p = Pens[static_cast<size_t>(i)];
        p.MakerFlagA = r.U8();
        p.MakerFlagB = r.U8();
        p.FlossNo[1] = SccField(r, 8);
        StitchCraftThreadName(i);
        p.Colors[1] = Color::FromLong(r.I32());
        const int16_t symbol = r.I16();
        p.KindStrands = Pens[0].KindStrands;
        r.Skip(16);
        StitchCraftBrand(i, symbol);
        ImportProgress(0);
    }

    PatWidth = width;
    PatHeight = height;
    CellGrid.Redim(width, height);
    r.Seek(sections[0]);
    // The file stores the grid column by column, top to bottom. With a height of 80, cell (2,1)
    // lies 160 bytes into the section. Swapping the loops would transpose the pattern's data;
    // SccBuild uses the same order.
    for (int32_t x = 1; x <= width; ++x) {
        for (int32_t y = 1; y <= height; ++y) {
            const int16_t p = SccPen(r.I16(), kSccUseCell);
            // A cell of the file has one pen, so it becomes a cell with that pen in all four
            // parts. Pen 0 is an empty cell and adds no record.
            if (p != 0) CellRecordFindAdd(x, y, CellGrid, CellRecords, CellRecord{p, p, p, p, 0});
        }
        ImportProgress(0);
    }

    r.Seek(sections[4]);
    // Records are numbered from 1, so one more is allocated and slot 0 stays blank, even when the
    // count is zero. LineRecords below is laid out the same way.
    BackStitches.assign(static_cast<size_t>(backs) + 1, BSRecord{});
    for (int32_t i = 1; i <= backs; ++i) {
        const int16_t pen = SccPen(r.I16(), kSccUseBack);
        const int16_t x1 = r.I16(), y1 = r.I16(), x2 = r.I16(), y2 = r.I16();
        // Coordinates count half cells from the edge, so they run from 0 to twice the size: a
        // pattern 100 cells wide accepts x from 0 to 200, and 201 is an error.
        for (auto [v, limit] : {std::pair{x1, width}, {x2, width}, {y1, height}, {y2, height}})
            if (v < 0 || v > 2 * limit) RaiseError(ErrSubscript, "back stitch outside the grid");
        // The file keeps the points as x1, y1, x2, y2, whereas BSRecord takes both x values before
        // both y values.
        BackStitches[static_cast<size_t>(i)] = BSRecord{x1, x2, y1, y2, pen, 0};
        // Ten bytes have been read; these six complete the 16-byte record.
        r.Skip(6);
        ImportProgress(0);
    }
    // Published after the loop, so an error part of the way through doesn't leave a count that
    // covers records not yet filled.
    BackStitchCount = backs;

    // There is no seek here: the line records are read from where the back stitches end, which is
    // why the size check for section 4 covered both.
    LineRecords.assign(static_cast<size_t>(lines) + 1, BSRecord{});
    for (int32_t i = 1; i <= lines; ++i) {
        const int16_t code = r.I16();
        const int32_t x1 = r.I16() + 2, y1 = r.I16() + 2;
        const int16_t x2 = r.I16(), y2 = r.I16();
        // The sums are held in 32 bits so that an excess shows up here. A stored 32766 becomes
        // 32768, which no longer fits the 16-bit fields of BSRecord.
        if (x1 > INT16_MAX || y1 > INT16_MAX) RaiseError(ErrOverflow, "line outside the range");
        LineRecords[static_cast<size_t>(i)] =
            BSRecord{static_cast<int16_t>(x1), x2, static_cast<int16_t>(y1), y2, 0,
                     static_cast<uint8_t>(code == 912 || code == 913 ? 2 : 3)};
        r.Skip(6);
        ImportProgress(0);
    }
    LineRecordCount = lines;

    // The text section: records, item headers and their texts; nothing of it
    // reaches the pattern.
    r.Skip(static_cast<int64_t>(records) * 16);
    // The texts follow after all their 64-byte headers, so the lengths (at byte 52 of each header)
    // have to be collected first and the texts passed over in a second loop.
    std::vector<int16_t> lengths(static_cast<size_t>(texts));
    for (int16_t& n : lengths) {
        r.Skip(52);
        n = r.I16();
        r.Skip(10);
        // A negative length would ask the reader to skip backwards.
        if (n < 0) RaiseError(ErrInvalidArgument, "negative text length");
    }
    for (int16_t n : lengths) r.Skip(n);
    return ReaderEnd();
}

// Writes the low 16 bits, low byte first: 0x4120 becomes 0x20, 0x41. Larger values are cut without
// notice, so the limits in StitchCraftCanHold must hold before SccBuild runs.
void SccPut16(std::string& out, int32_t v) {
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>((v >> 8) & 0xFF);
}
// Goes through an unsigned value so that the shifts act on the plain bit pattern of a negative
// number.
void SccPut32(std::string& out, int32_t v) {
    for (int k = 0; k < 4; ++k) out += static_cast<char>((static_cast<uint32_t>(v) >> (8 * k)) & 0xFF);
}
void SccPutBytes(std::string& out, std::initializer_list<int> bytes) {
    for (int b : bytes) out += static_cast<char>(b);
}
// Appends exactly width bytes, cutting longer text and padding shorter text with zero bytes.
// "StitchCraft" in a 16-byte field gets five of them; text that fills the field has no terminator.
void SccPutText(std::string& out, const std::string& text, size_t width) {
    std::string t = text.substr(0, std::min(width, text.size()));
    t.resize(width, '\0');
    out += t;
}
// Copies the bits of the float instead of converting its value, then writes them low byte first
// like an integer.
void SccPutFloat(std::string& out, float v) {
    uint32_t bits = 0;
    static_assert(sizeof bits == sizeof v);
    std::memcpy(&bits, &v, sizeof bits);
    SccPut32(out, static_cast<int32_t>(bits));
}
// Overwrites four bytes that must already exist. SccBuild uses it to fill in offsets once it knows
// where a section starts.
void SccPatch32(std::string& out, size_t at, int32_t v) {
    for (int k = 0; k < 4; ++k) out[at + static_cast<size_t>(k)] = static_cast<char>((static_cast<uint32_t>(v) >> (8 * k)) & 0xFF);
}

// The pen a cell is written with: full crosses and three-quarter stitches
// keep their pen; everything else is left out.
int16_t SccCellPen(const CellRecord& cell, int32_t& leftOut) {
    // Part code 0 gives pen 0 without being counted. Any code outside 0 to 5 also gives pen 0 but
    // raises leftOut, so the user can be told how many cells were lost.
    const int16_t code = CellStitchParts(cell, 2);
    if (code >= 1 && code <= 4) return cell.PenTL;
    if (code == 5) return cell.PenTR;
    if (code != 0) ++leftOut;
    return 0;
}

// Returns the complete file as a string and sets cellsLeftOut to the number of cells it could not
// express. Sections are appended in the order cells, pens, back stitches, lines, and each offset
// is taken from the current length just before its section is appended. Moving a section means
// moving its patch along with it.
std::string SccBuild(int32_t& cellsLeftOut) {
    std::string out;
    // Merely avoids repeated growth of the string; the contents don't depend on it.
    out.reserve(static_cast<size_t>(kSccHeaderBytes) + static_cast<size_t>(PatWidth) * PatHeight * 2 +
                static_cast<size_t>(PenCount) * 32 + static_cast<size_t>(BackStitchCount + LineRecordCount) * 16);
    SccPutText(out, "StitchCraft", 16);
    SccPutText(out, "Version  3.00", 16);
    SccPutText(out, "SCC File", 16);
    SccPut16(out, 300);
    SccPut16(out, 200);
    SccPut16(out, PatWidth);
    SccPut16(out, PatHeight);
    SccPut16(out, BackStitchCount);
    for (int v : {0, 3, 1, 1, 1, 1, 1, 1, 0, 0, 10}) SccPut16(out, v);
    SccPut16(out, PenCount);
    for (int v : {0, 0x4120, 1, 0}) SccPut16(out, v);
    SccPut16(out, 0);
    SccPut16(out, LineRecordCount);
    SccPut16(out, 0);
    // Counts the pens that a cell or a back stitch uses, by the two use bits. Pens without either
    // bit are still written to the pen table.
    int32_t used = 0;
    for (int16_t i = 1; i <= PenCount; ++i)
        if (Pens[static_cast<size_t>(i)].UsedBy & 3) ++used;
    SccPut16(out, 0);
    SccPut16(out, used);
    SccPut16(out, 1);
    for (int k = 0; k < 7; ++k) SccPut16(out, 0);
    SccPutBytes(out, {0x40, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    for (int v : {0, 1, 1}) SccPut16(out, v);
    SccPutBytes(out, {0, 0, 0, 0, 0, 0, Pens[0].MakerFlagA, Pens[0].MakerFlagB});
    SccPutBytes(out, {50, 17, 100, 100, 100, 100, 100, 100, 5, 10, 20, 20, 25, 25, 1, 1});
    for (int v : {0, 0, 1}) SccPut16(out, v);
    SccPutBytes(out, {0, 10, 0, 10});
    SccPut32(out, Pens[0].Colors[1].ToLong());
    // Start of the offset table, byte 172. Its fifteen entries are written as zeros here and
    // patched below; entries 3, 10 and 14 keep the zero.
    const size_t table = out.size();
    for (int k = 0; k < 15; ++k) SccPut32(out, 0);
    out.append(30, '\0');
    SccPutBytes(out, {10, 50});
    out.append(14, '\0');
    // Inverse of SccFabricCount: 14 threads an inch are stored as about 55.109 in ten centimetres.
    SccPutFloat(out, static_cast<float>(PatFabricX * 10 / 2.5404));
    SccPutFloat(out, static_cast<float>(PatFabricY * 10 / 2.5404));
    // The fabric is written as type 121 and maker 251, which StitchCraftFabricKind turns into
    // "Generic Aida" when the file is read back.
    SccPutBytes(out, {121, 251});
    out.append(10, '\0');
    SccPut16(out, 2);
    out.append(2, '\0');
    SccPut16(out, 1);
    out.append(4, '\0');
    SccPutBytes(out, {0x40, 0x40});
    out.append(12, '\0');
    // The reader finds header fields by fixed positions, so a field added or dropped above would
    // shift everything behind it. This stops the export before such a file can be written.
    if (out.size() != static_cast<size_t>(kSccHeaderBytes)) RaiseError(ErrInvalidArgument, "header size");

    const auto at = static_cast<int32_t>(out.size());
    SccPatch32(out, table + 0, at);
    cellsLeftOut = 0;
    // Two bytes are written for each position, empty ones included, because the reader computes
    // nothing from the cells themselves and relies on the full width * height grid. CellGrid holds
    // the index of a cell's record in CellRecords.
    for (int32_t x = 1; x <= PatWidth; ++x)
        for (int32_t y = 1; y <= PatHeight; ++y)
            SccPut16(out, SccCellPen(CellRecords[static_cast<size_t>(CellGrid(x, y))], cellsLeftOut));

    // Entries 1 and 2 both point at the pen table, as nothing is appended between the two patches.
    // The reader uses entry 2.
    SccPatch32(out, table + 4, static_cast<int32_t>(out.size()));
    SccPatch32(out, table + 8, static_cast<int32_t>(out.size()));
    for (int16_t i = 1; i <= PenCount; ++i) {
        const PalEnt& p = Pens[static_cast<size_t>(i)];
        // Looks up the maker code to recover the range and brand bytes. Without a match both stay
        // 254, which StitchCraftBrand reads back as code "CUS", key 253 and the range name
        // "Unknown Brand".
        const int16_t found = FlossKeyCount > 0 ? FlossFind(kFindKeyCode, p.MakerCode[1], 1, FlossKeyCount) : 0;
        uint8_t range = 254, brand = 254;
        if (found > 0 && static_cast<size_t>(found) < FlossKeys.size()) {
            range = FlossKeys[static_cast<size_t>(found)].ByteB;
            brand = FlossKeys[static_cast<size_t>(found)].ByteC;
        }
        SccPutBytes(out, {range, brand});
        SccPutText(out, p.FlossNo[1], 8);
        SccPut32(out, p.Colors[1].ToLong());
        // StitchCraftBrand subtracts 19968 on reading, so pen 1 is stored as 20001 and comes back
        // as symbol 33, pen 2 as symbol 34. From pen 223 on the result is held at 255.
        SccPut16(out, 20000 + i);
        SccPutBytes(out, {1, 1});
        // Brings the pen record to 32 bytes, the size the reader checks for and steps by.
        out.append(14, '\0');
    }
    SccPatch32(out, table + 16, static_cast<int32_t>(out.size()));
    for (int32_t i = 1; i <= BackStitchCount; ++i) {
        const BSRecord& b = BackStitches[static_cast<size_t>(i)];
        for (int v : {static_cast<int>(b.Pen), static_cast<int>(b.X1), static_cast<int>(b.Y1),
                      static_cast<int>(b.X2), static_cast<int>(b.Y2)})
            SccPut16(out, v);
        out.append(6, '\0');
    }
    // The lines must come directly after the back stitches, whatever this entry says, because
    // SccReadBody reads straight on from one to the other.
    SccPatch32(out, table + 20, static_cast<int32_t>(out.size()));
    for (int32_t i = 1; i <= LineRecordCount; ++i) {
        const BSRecord& b = LineRecords[static_cast<size_t>(i)];
        SccPut16(out, b.Style == 1 ? 912 : 914);
        for (int v : {static_cast<int>(b.X1), static_cast<int>(b.Y1), static_cast<int>(b.X2), static_cast<int>(b.Y2)})
            SccPut16(out, v);
        out.append(6, '\0');
    }
    // The remaining sections are empty, so their entries point at the end of the file. This agrees
    // with the zero record and text counts in the header.
    const auto end = static_cast<int32_t>(out.size());
    for (int k : {6, 7, 8, 11, 13}) SccPatch32(out, table + 4 * static_cast<size_t>(k), end);
    for (int k : {9, 12}) SccPatch32(out, table + 4 * static_cast<size_t>(k), end);
    SccPatch32(out, 316, end);
    return out;
}

// Lists what the written file lacks. The cell count comes from SccBuild, so the file has to be
// built first; the other figures are taken from the live pattern. A kind with a count of zero adds
// no part to the message.
std::string SccLeftOut(int32_t cells) {
    // The file keeps no information text, one thread a pen and straight
    // back stitches.
    std::vector<std::string> parts = LeftOutInformation(0);
    if (cells > 0) parts.push_back(LangText(0x6031, std::to_string(cells)));
    if (PointRecordCount > 0) parts.push_back(LangText(0x6032, std::to_string(PointRecordCount)));
    if (BeadCount > 0) parts.push_back(LangText(0x6033, std::to_string(BeadCount)));
    if (const int32_t n = LeftOutCurvedBackStitches(); n > 0) parts.push_back(LangText(0x6013, std::to_string(n)));
    if (EmbStitchCount > 0) parts.push_back(LangText(0x6015, std::to_string(EmbStitchCount)));
    if (const int32_t n = LeftOutBlendedPens(); n > 0) parts.push_back(LangText(0x6069, std::to_string(n)));
    return LeftOutJoin(parts);
}

} // namespace

// Builds the fabric description from two independent lookups: type 121 with maker 17 gives
// "Zweigart Aida". A byte that isn't listed falls back to its own "Unknown" text without affecting
// the other half.
std::string StitchCraftFabricKind(uint8_t type, uint8_t maker) {
    std::string makerName = "Unknown Brand";
    switch (maker) {
    case 0: case 251: makerName = "Generic"; break;
    case 5: makerName = "Semco"; break;
    case 16: makerName = "Charles Craft"; break;
    case 17: makerName = "Zweigart"; break;
    case 31: makerName = "Vaupel & Heilenback"; break;
    default: break;
    }
    std::string typeName = "Unknown Type";
    switch (type) {
    case 0: case 121: typeName = "Aida"; break;
    case 101: typeName = "Double Canvas"; break;
    case 102: typeName = "Mono Canvas"; break;
    case 103: typeName = "Interlock"; break;
    case 104: typeName = "Rug Canvas"; break;
    case 111: typeName = "Evenweave"; break;
    case 112: typeName = "Hardanger"; break;
    case 113: typeName = "Jute"; break;
    case 122: typeName = "Royal Classic"; break;
    case 123: typeName = "Soft Touch"; break;
    case 161: typeName = "Linen"; break;
    case 162: typeName = "Super Linen"; break;
    case 163: typeName = "Irish Linen"; break;
    case 164: typeName = "Belfast Linen"; break;
    case 166: typeName = "Dublin Linen"; break;
    default: break;
    }
    return TrimBlanks(makerName + " " + typeName);
}

// Brings the thread number of pen i into the form the lookup expects, then has ForeignThreadName
// look up the name for the code of its brand and range. Both flag bytes and FlossNo must be set
// beforehand. Brands or ranges not handled here keep number and name as they are. An index outside
// Pens raises an exception through at().
void StitchCraftThreadName(int16_t i) {
    PalEnt& p = Pens.at(static_cast<size_t>(i));
    const int32_t brand = p.MakerFlagB, range = p.MakerFlagA;
    std::string& number = p.FlossNo[1];
    std::string& name = p.FlossName[1];
    switch (brand) {
    case 1:
        if (range == 1 || range == 116 || range == 118 || range == 119) {
            // The case is normalised before the lookup and before the comparison with "Blanc"
            // below, which is exact. "White" is assigned after the lookup so that it replaces
            // whatever name was found.
            number = TextProperCase(number);
            ForeignThreadName("DMC", number, name);
            if (number == "Blanc") name = "White";
        } else if (range == 141) {
            // The lookup works without the leading letter: "L0" is sought as "0". The empty test
            // is needed because substr(1) on an empty string throws. The stored number changes to
            // "LEcru" only afterwards, so the search still sees the "0".
            ForeignThreadName("DML", number.empty() ? number : number.substr(1), name);
            if (number == "L0") number = "LEcru";
        }
        break;
    case 2:
        if (range == 1) {
            // Replaced before the lookup, so the name is sought under number 1.
            if (number == "White") number = "1";
            ForeignThreadName("ANC", number, name);
        } else if (range == 2) {
            ForeignThreadName("ANW", number, name);
        }
        break;
    case 3: ForeignThreadName("JPC", number, name); break;
    case 4: ForeignThreadName("APP", number, name); break;
    case 6: ForeignThreadName("MAD", number, name); break;
    case 8: ForeignThreadName("RAJ", number, name); break;
    default: break;
    }
}

// Sets maker code, name, key, range name, strands and symbol of pen i from its flag bytes. The
// brand row is applied first and the range row second, so a range can override: brand 1 with range
// 10 starts as "DMC" with key 0 and ends as "DMR" with key 63. Under range 141 the code becomes
// "DML" but key 0 stays.
void StitchCraftBrand(int16_t i, int32_t symbolValue) {
    PalEnt& p = Pens.at(static_cast<size_t>(i));
    const int32_t brand = p.MakerFlagB, range = p.MakerFlagA;
    // 255 marks "no key found yet". It works as a marker because neither table contains it as a
    // key.
    p.MakerByte[1] = 255;
    for (const SccBrand& b : kSccBrands) {
        if (b.Brand != brand) continue;
        if (b.Code) p.MakerCode[1] = b.Code;
        p.MakerName[1] = b.Name;
        if (b.Key >= 0) p.MakerByte[1] = static_cast<uint8_t>(b.Key);
        bool listed = false;
        for (const SccRange& r : kSccRanges) {
            if (r.Brand != brand || r.Range != range) continue;
            listed = true;
            p.MakerAlt[1] = r.Name;
            if (r.Code) p.MakerCode[1] = r.Code;
            if (r.Key >= 0) p.MakerByte[1] = static_cast<uint8_t>(r.Key);
        }
        // Applies to range bytes without a row of their own: brand 24 has no range rows and gets
        // "Spindrift Embroidery Wool". A null OtherRange leaves the name to the fallback below.
        if (!listed && b.OtherRange) p.MakerAlt[1] = b.OtherRange;
        break;
    }
    // Fallbacks for whatever the tables left open, such as a brand number that isn't listed or an
    // unlisted range of brand 23, which has no code or key of its own. Code and range name are
    // replaced only when empty, so earlier contents of the pen would survive.
    if (p.MakerCode[1].empty()) p.MakerCode[1] = "CUS";
    if (p.MakerByte[1] == 255) p.MakerByte[1] = 253;
    if (p.MakerAlt[1].empty()) p.MakerAlt[1] = "Unknown Floss";
    p.Strands[1] = p.KindStrands[1];
    p.Wish = 47;
    if (p.SymbolFont.empty()) p.SymbolFont = CfgSymbFont;
    // Maps stored values 20001 to 20223 onto symbols 33 to 255. Anything outside is clamped, so a
    // stored 0 gives 33.
    p.Symbol = static_cast<int16_t>(ClampValue(symbolValue - 19968, 33, 255));
}

// The body has no handler of its own: the errors it raises leave it, and the reader contract
// expects them to end as a failure status.
int16_t StitchCraftRead() { return EmbReaderRun("StitchCraft", [] { return SccReadBody(); }); }

// Tests the live pattern against the field sizes of the file. A pen has one byte when read back,
// so pen 256 would turn into 0, no stitch. The counts are signed 16-bit values: 32768 would be
// read as negative and refused. SccBuild relies on this having passed.
bool StitchCraftCanHold() {
    return PatWidth >= 1 && PatHeight >= 1 && PatWidth <= kGridCellsMax && PatHeight <= kGridCellsMax &&
           PenCount <= 255 && BackStitchCount <= INT16_MAX && LineRecordCount <= INT16_MAX;
}

// Writes the live pattern to ExportFileName. True with an empty message means that nothing was
// reported as left out; true with a message means the file was written but lacks what the message
// lists; false comes with the reason for the failure.
bool StitchCraftWrite() {
    StitchCraftWriteMessage.clear();
    const std::string file = FilePart(1, ExportFileName);
    if (!StitchCraftCanHold()) {
        StitchCraftWriteMessage = LangText(0x6030, file);
        return false;
    }
    try {
        ExportStep = 2;
        int32_t cellsLeftOut = 0;
        // The file is built completely in memory first, so an error raised during the build leaves
        // an existing file of that name unchanged.
        const std::string out = SccBuild(cellsLeftOut);
        ExportStep = 3;
        if (ReplaceFileContents(ExportFileName, out) != 0) {
            StitchCraftWriteMessage = LangText(0x21F2, file);
            return false;
        }
        ExportStep = 0;
        const std::string left = SccLeftOut(cellsLeftOut);
        if (!left.empty()) StitchCraftWriteMessage = LangText(0x6034, file, left);
        return true;
    } catch (const std::exception&) {
        StitchCraftWriteMessage = LangText(0x21F2, file);
    }
    ExportStep = 0;
    return false;
}

} // namespace tme
