#pragma once
// Interface texts of the current language, looked up by text id.
//
// A language is a file <name>.lng in FolderLanguages (8-bit text, one text id
// of four hexadecimal digits on its own line, then the lines of its text).
// LangLoad reads the language named by CfgLanguage into LangTable, ordered by
// id, and with CfgLngCmpl on keeps a binary cache <name>.lnx in FolderAppData
// that later loads read instead while its stamp (the language file's time)
// still matches. LangText answers every request for a text.
//
// Text ids in code
// ----------------
// Every text id that the program looks up is written in the source as a
// hexadecimal literal of four digits in one of these two forms:
//
//   LangText(0xNNNN, ...)      a direct lookup;
//   TextId(0xNNNN)             anywhere else an id is kept before it is
//                              looked up: named constants
//                              (constexpr int16_t kTxtSave = TextId(0xNNNN);),
//                              tables of ids, message codes, control tags.
//
// An id computed at run time (a base plus an offset, an id read from a table
// file) must have every value it can take written with TextId somewhere,
// e.g. in the table that maps codes to ids. tests/core/test_text_ids.cpp scans
// the source folders for both forms and fails for every id that
// resources/Languages/English.lng lacks, so a new lookup comes with its
// English text. Ids run from 0x0000 to 0x7FFF.
//
// Markers inside a text, resolved by LangText:
//   %1 .. %4               the argument of that number;
//   @n(singular,plural)    n = 1..4: the singular form when the numeric value
//                          of argument n is at most 1, else the plural form;
//   @NNNN                  the text of id NNNN (upper-case hexadecimal);
//   &                      an accelerator mark, kept only while ShwHKeys is on;
//   &&                     one literal "&".
#include <cstdint>
#include <string>
#include <vector>

#include "core/CodeName.h"

namespace tme {

class ListLike;

// A text id written so that the id scan finds it (see above).
constexpr int16_t TextId(uint16_t hex) { return static_cast<int16_t>(hex); }

// The loaded language: records 1..LangCount, ascending by id (element 0 is a
// spare). Only the language module and the id lookup of the thread-maker
// tables read them.
inline std::vector<CodeName> LangTable(1);
inline int16_t LangCount = 0;

// How deep a text may refer to texts that refer to further texts, and how many
// references one LangText call resolves in all. A reference beyond either
// bound, or to a text that is being resolved already (a cycle), gives the
// not-found form of its id.
constexpr int kLangRefDepth = 8;
constexpr int kLangRefBudget = 256;

// Loads the language named by CfgLanguage (falling back to "English", which
// then becomes the setting). A language name that is not a plain file name
// counts as a missing language. File errors reach the caller as RuntimeError;
// when writing the cache fails, the table is already complete.
void LangLoad();

// The text for the id with up to four arguments applied, its references
// resolved and its ampersands treated: with ampLiteral every "&" of the result
// is doubled (for labels that show ampersands literally); with padSpace the
// text gets a blank on either side. Never fails: an unknown id gives its
// not-found form, the four upper-case digits followed by "?" ("0A1B?").
std::string LangText(int16_t id, const std::string& a1 = {}, const std::string& a2 = {},
                     const std::string& a3 = {}, const std::string& a4 = {},
                     bool ampLiteral = false, bool padSpace = false);

// Position (1..LangCount) of the record with the id in LangTable, 0 when none.
int16_t LangFind(int16_t id);

// The file name with every "?" replaced by the language code (text 0FFF), or
// by the fallback code (text 0FFC) when no file of the first name exists.
std::string LangFileName(const std::string& name);

// The path of the help file of the current language, or "" when it does not
// exist.
std::string HelpFileName();

// Empties the list and adds prefix + name (without ".lng") for every language
// file of FolderLanguages.
void LangListFiles(ListLike& list, const std::string& prefix);

// The stamp of a file as the cache keeps it: its last-modified local time as
// "yymmddhhnnss", or "" when the file does not exist.
std::string LangFileStamp(const std::string& path);

} // namespace tme
