#include "pattern/b_Compress.h"

#include <sys/stat.h>

#include <vector>

#include <QFile>
#include <QFileInfo>

#include "core/c_Config.h"
#include "core/c_Files.h"
#include "core/c_Paths.h"
#include "core/b_ProgramState.h"
#include "platform/Ansi.h"
#include "platform/Errors.h"
#include "platform/FileLayer.h"
#include "platform/Process.h"

namespace tme {

namespace {

// The signature every 7z archive starts with.
const std::string k7zSignature("7z\xBC\xAF\x27\x1C", 6);

int16_t Fail(int16_t status, const std::string& detail) {
    CompressStatus = status;
    CompressDetail = detail;
    return status;
}

std::string TempFile(const std::string& name) { return AddBackslash(FolderTemp) + name; }

// Removes a working file; a symbolic link is removed, never followed.
void RemoveWorkFile(const std::string& name) {
    if (FolderTemp.empty()) return;
    QFile::remove(AnsiPath(TempFile(name)));
}

// Removes both working files on every way out of a scope.
struct WorkFilesGuard {
    bool keepContent = false;
    ~WorkFilesGuard() {
        RemoveWorkFile(kCompressTmpName);
        if (!keepContent) RemoveWorkFile(kContentTmpName);
    }
};

// True when the name is a regular file and not a symbolic link.
bool IsPlainFile(const std::string& path) {
    struct stat st {};
    const QByteArray native = QFile::encodeName(AnsiPath(path));
    return ::lstat(native.constData(), &st) == 0 && S_ISREG(st.st_mode);
}

// The line of the archiver's output that says what went wrong: its last
// error line, else its last line.
std::string ReasonLine(const std::string& output) {
    std::string last, lastError;
    size_t start = 0;
    while (start < output.size()) {
        size_t end = output.find('\n', start);
        if (end == std::string::npos) end = output.size();
        std::string line = output.substr(start, end - start);
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
        if (!line.empty()) {
            last = line;
            if (line.find("ERROR") != std::string::npos) lastError = line;
        }
        start = end + 1;
    }
    return lastError.empty() ? last : lastError;
}

// Runs the archiver in the temporary folder with the arguments. The password
// goes to the archiver's input, never onto its command line, where other
// users could read it: when packing with a password, "-p" without a value
// makes the archiver ask for it (twice); when unpacking, the archiver asks
// only for an archive that has one.
int16_t ArchiverRun(const std::string& archiver, std::vector<std::string> args,
                    const std::string& password, const std::vector<std::string>& names) {
    const bool packing = !args.empty() && args.front() == "a";
    std::string input;
    if (packing && !password.empty()) {
        args.push_back("-p");
        input = password + "\n" + password + "\n";
    } else if (!packing) {
        input = password + "\n";
    }
    args.push_back("--");
    args.insert(args.end(), names.begin(), names.end());
    std::string output;
    const ProcessResult r = ProcessRun(archiver, args, FolderTemp, -1, &output, &input);
    if (!r.started) return Fail(kCompressNoArchiver, ArchiverProgram + ": cannot be started");
    if (!r.ok()) {
        std::string detail = ArchiverProgram + ": " +
                             (r.finished ? "exit status " + std::to_string(r.exitCode) : std::string("stopped"));
        const std::string last = ReasonLine(output);
        if (!last.empty()) detail += ": " + last;
        return Fail(kCompressArchiverFailed, detail);
    }
    return kCompressOk;
}

// The archiver's full path, or empty with the status set.
std::string ArchiverFind() {
    const std::string exe = FindProgram(ArchiverProgram);
    if (exe.empty()) Fail(kCompressNoArchiver, ArchiverProgram + ": not found on the search path");
    return exe;
}

// The 10 bytes at offset 21 of the file, or empty when it is shorter than
// the header. Errors of the file layer reach the caller.
std::string MarkOf(const std::string& path, int64_t& length) {
    const int16_t fn = FreeFile();
    FileOpen(fn, path, FileMode::Input, FileAccess::Read);
    FileGuard guard(fn);
    length = FileLOF(fn);
    if (length < kCompressHeaderSize) return {};
    FileSeek(fn, 22);
    return FileGetString(static_cast<int16_t>(kCompressMark.size()), fn);
}

} // namespace

int16_t PatternCompressSave(const std::string& path) {
    CompressStatus = kCompressOk;
    CompressDetail.clear();
    if (FolderTemp.empty()) return Fail(kCompressFileError, "no temporary folder");

    int64_t length = 0;
    try {
        if (MarkOf(path, length) == kCompressMark) return kCompressOk;  // packed already
    } catch (const RuntimeError& e) {
        return Fail(kCompressFileError, path + ": " + e.what());
    }

    const std::string archiver = ArchiverFind();
    if (archiver.empty()) return CompressStatus;

    WorkFilesGuard guard;
    // A stale archive would be added to rather than replaced.
    RemoveWorkFile(kCompressTmpName);
    RemoveWorkFile(kContentTmpName);
    const std::string content = TempFile(kContentTmpName);
    const std::string archive = TempFile(kCompressTmpName);
    if (!QFile::copy(AnsiPath(path), AnsiPath(content)))
        return Fail(kCompressFileError, "cannot copy " + path + " to " + content);

    const std::string password = CfgEncrypt != 0 ? CfgArchivePassword : std::string();
    if (ArchiverRun(archiver, {"a", "-t7z", "-bd", "-y"}, password, {kCompressTmpName, kContentTmpName}) != kCompressOk)
        return CompressStatus;

    std::string packed;
    if (!FileReadWhole(archive, packed) || packed.compare(0, k7zSignature.size(), k7zSignature) != 0)
        return Fail(kCompressArchiverFailed, ArchiverProgram + ": made no archive");

    std::string wrapped;
    wrapped.reserve(kCompressHeaderSize + packed.size());
    wrapped += kCompressHeaderText;
    for (int i = 0; i < 4; ++i)
        wrapped.push_back(static_cast<char>((static_cast<uint32_t>(kCompressVersion) >> (8 * i)) & 0xFF));
    wrapped += kCompressMark;
    wrapped += packed;
    try {
        FileWriteAll(wrapped, path);   // written beside the file, then renamed over it
    } catch (const RuntimeError& e) {
        return Fail(kCompressFileError, e.what());
    }
    return kCompressOk;
}

std::string PatternCompressLoad(const std::string& path) {
    CompressStatus = kCompressOk;
    CompressDetail.clear();

    int64_t length = 0;
    std::string packed;
    try {
        if (MarkOf(path, length) != kCompressMark) return path;
        const int16_t fn = FreeFile();
        FileOpen(fn, path, FileMode::Input, FileAccess::Read);
        FileGuard fileGuard(fn);
        FileSeek(fn, kCompressHeaderSize + 1);
        packed = FileGetBytes(fn, static_cast<size_t>(length - kCompressHeaderSize));
    } catch (const RuntimeError& e) {
        Fail(kCompressFileError, path + ": " + e.what());
        return {};
    }
    if (FolderTemp.empty()) {
        Fail(kCompressFileError, "no temporary folder");
        return {};
    }

    // Whatever happens next, no older content may be taken for this file's.
    RemoveWorkFile(kContentTmpName);
    RemoveWorkFile(kCompressTmpName);
    const std::string archiver = ArchiverFind();
    if (archiver.empty()) return {};

    WorkFilesGuard guard;
    const std::string content = TempFile(kContentTmpName);
    try {
        FileWriteAll(packed, TempFile(kCompressTmpName));
    } catch (const RuntimeError& e) {
        Fail(kCompressFileError, e.what());
        return {};
    }
    if (ArchiverRun(archiver, {"e", "-t7z", "-bd", "-y", "-o" + FolderTemp}, CfgArchivePassword,
                    {kCompressTmpName, kContentTmpName}) != kCompressOk)
        return {};
    if (!IsPlainFile(content)) {
        Fail(kCompressArchiverFailed, ArchiverProgram + ": the archive holds no " + kContentTmpName);
        return {};
    }
    guard.keepContent = true;
    return content;
}

void ContentTmpKill() {
    if (FolderTemp.empty()) return;
    const std::string content = TempFile(kContentTmpName);
    // A symbolic link left in its place is removed too, never followed.
    if (FileExists(content) || QFileInfo(AnsiPath(content)).isSymLink()) QFile::remove(AnsiPath(content));
}

} // namespace tme
