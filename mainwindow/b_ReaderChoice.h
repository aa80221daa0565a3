#pragma once
// The choice of a reader by the file's extension: the Open command hands the
// path here after resetting the live pattern, and the first table row whose
// extension matches (lower case) runs its reader on ImportFileName.
//
// Every format has its own row (or its own step in the "pat" chain). A row
// whose reader is not part of the program yet carries no function: such a
// file is refused with a message that names the format, never read as
// something else. Adding a reader is one line: put its function into its row.
//
// Readers follow the reader contract of formats/b_OwnFileTest.h: they read
// ImportFileName into the live pattern and answer kReaderTrue. Any error
// raised while a reader runs is caught here and is a refusal.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tme {

// The reader kinds a row sets (the Open command turns them into the live
// pattern's zoom factor, KindFactor).
constexpr int16_t kReaderKindCross = 1;
constexpr int16_t kReaderKindKnitting = 2;
constexpr int16_t kReaderKindQuilting = 4;
constexpr int16_t kReaderKindMachine = 5;
constexpr int16_t kReaderKindPicture = 6;

// How a row runs its steps.
enum class ReaderRowMode {
    Single,     // the one step
    Chain,      // each step in turn until one accepts; the live pattern is reset between them
    Container,  // step 1 reads the container; only when it accepts, part 2 is read by step 2
    Font,       // as Container, and the font's three texts become the title, author and copyright
    Own,        // the own-format test (header text and version; loads nothing)
    Text,       // step 1; a refusal shows the file as text
    Archive,    // ArchiveOpen (Type) unless inside an extracted archive
    Picture,    // the picture import
};

struct ReaderStep {
    int16_t Kind = kReaderKindCross;
    std::string Format;                 // the format's name in messages
    std::function<int16_t()> Read;      // empty: the reader is not built yet
};

struct ReaderRow {
    std::vector<std::string> Extensions;
    ReaderRowMode Mode = ReaderRowMode::Single;
    std::vector<ReaderStep> Steps;
    int16_t Type = 0;                   // Archive rows: 1 zip, 2 7z, 3 rar, 4 bz2
};

// The table in the order in which rows are compared.
const std::vector<ReaderRow>& ReaderTable();

// The row of a lower-case extension, null for an extension no row names.
const ReaderRow* ReaderRowFor(const std::string& extension);

// The names of the formats whose readers are not built yet, in table order.
std::vector<std::string> ReadersMissing();

// What a run of the table gives the Open command.
struct ReaderOutcome {
    int16_t Result = 0;      // -1: a reader accepted the file
    int16_t Kind = kReaderKindCross;
    int16_t TextFlag = 0;    // -1: show the file as text
    std::string Reason;      // why nothing was read, for the failure message
    std::string Notice;      // what a successful read could not take as announced
};

// Runs the row of the path's extension on ImportFileName (which the caller
// sets to path). insideArchive: archive rows read nothing.
ReaderOutcome ReaderChoose(const std::string& path, bool insideArchive);

} // namespace tme
