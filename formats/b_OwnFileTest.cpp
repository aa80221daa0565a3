#include "formats/b_OwnFileTest.h"

#include <exception>

#include "core/b_PaletteKeys.h"
#include "core/c_Files.h"
#include "pattern/b_PatternDefinition.h"
#include "platform/FileLayer.h"

namespace tme {

int16_t OwnFileCheck() {
    const int16_t fn = FreeFile();
    FileOpen(fn, ImportFileName, FileMode::Binary, FileAccess::Read);
    FileGuard guard(fn);
    const int64_t length = FileLOF(fn);
    FileHeaderText = FileGetBytes(fn, kOwnFileHeader.size());
    ContentVersion = FileGetInt32(fn);
    FileClose(fn);
    guard.Release();
    // Bytes read past the end come back as zeros: a file too short to hold
    // the header and the version is no own file, whatever those zeros say.
    if (length < static_cast<int64_t>(kOwnFileHeader.size()) + 4) return 0;
    const bool own = FileHeaderText == kOwnFileHeader && ContentVersion >= kOwnFileVersionFirst &&
                     ContentVersion <= kOwnFileVersionLast;
    return own ? -1 : 0;
}

int16_t ReaderEnd() {
    ImportFileClose();
    return PatternSizeValid() ? kReaderTrue : kReaderFalse;
}

int16_t ReaderRun(const std::function<int16_t()>& body) {
    try {
        return body();
    } catch (...) {
        try {
            ImportFileClose();
        } catch (...) {
            // Closing is best effort on the way out of a failed read.
        }
        return kReaderFalse;
    }
}

} // namespace tme
