#pragma once
// Information keys in the texts of placed objects: "@TIT", "@AUT" ... stand
// for the information of the pattern the object lies in, "@PK12.1" and its
// kin for a thread of a pen, "@LW1" .. "@LWA" for fixed labels. The stored
// text keeps its keys; the shown text follows the pattern.
#include <cstdint>
#include <string>

namespace tme {

// One line of an object's text with every key replaced by the information of
// the pattern of window `window`. A line without "@" comes back unchanged;
// otherwise its words are joined by single blanks and a key whose value is
// empty disappears with its blank. A window without a pattern leaves the
// keys as written.
std::string TextKeysExpand(int16_t window, const std::string& line);

} // namespace tme
