#pragma once
// Tools > More: small tools beside the editing of patterns. Each works with
// files only and leaves the open patterns alone.
//   0 recovers the uncompressed XSP patterns (".xsu") of the temporary folder
//     into "My XSP files" of the documents folder as ".xsp";
//   1 sets the language files side by side for translators (Languages.txt in
//     the documents folder);
//   2, 3 load the stock from, or save it to, the companion program's
//     per-palette stock files, after a confirmation.
#include <cstdint>
#include <string>
#include <vector>

namespace tme {

// Runs the tool of the More submenu's item index; other indexes do nothing.
void ExtendedToolRun(int16_t index);

// Copies every "*.xsu" file of tempFolder into targetFolder (made when
// missing) as "*.xsp"; returns the number of matching files (copied or not).
int32_t XspRecover(const std::string& tempFolder, const std::string& targetFolder);

// The report of the language files of the folder ("*.lng", alphabetical,
// english.lng read first), as lines (without their line ends).
std::vector<std::string> LanguageReportLines(const std::string& languageFolder);

// Where the tools write: the documents folder (empty: the system's).
inline std::string ExtraToolsDocuments;
// Where the XSP recovery looks: the temporary folder (empty: the system's).
inline std::string ExtraToolsTemp;

} // namespace tme
