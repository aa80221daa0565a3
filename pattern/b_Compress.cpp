/*
 * Packs a pattern's bytes into a 7z archive with a single member, puts a marked header before it,
 * and unpacks such files again. Saving leaves a marked file alone; otherwise it packs the content,
 * reads the new archive back to check it, and only then replaces the file. Loading cuts off the
 * header and unpacks in memory with libarchive, turning to the outside archiver when the archive
 * is encrypted. The archiver works in a fresh folder that is removed afterwards.
 * PatternCompressSave, PatternContentRead and PatternCompressLoad leave their outcome in
 * CompressStatus and CompressDetail.
 */
#include "pattern/b_Compress.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <filesystem>
#include <vector>

#include <archive.h>
#include <archive_entry.h>
#include <zlib.h>

#include <QFile>
#include <QtGlobal>
#include <QFileInfo>

#include "core/c_Config.h"
#include "core/c_Files.h"
#include "core/c_Paths.h"
#include "core/b_ProgramState.h"
#include "platform/Ansi.h"
#include "platform/Errors.h"
#include "platform/FileLayer.h"
#include "platform/Process.h"
#include "platform/SafeFile.h"

namespace tme {

namespace {

namespace czfs = std::filesystem;

CompressResult CzFail(int16_t status, const std::string& detail) { return CompressResult{status, detail}; }

// Sets the shared status of the calls that report through it.
bool CzReport(const CompressResult& r) {
    // A success overwrites both values too, so no earlier failure is left standing.
    CompressStatus = r.Status;
    CompressDetail = r.Detail;
    return r.ok();
}

// A full disk or the file-size limit, as the system or the archiver says it.
bool CzSaysDiskFull(const std::string& text) {
    // A match anywhere in the text counts, so a single strerror text and the archiver's whole
    // output can both be passed.
    return text.find("No space left on device") != std::string::npos ||
           text.find("File too large") != std::string::npos ||
           text.find("Disk quota exceeded") != std::string::npos ||
           text.find("not enough space") != std::string::npos;
}

// ---------------------------------------------------------------------------
// In the program: libarchive's 7z reader and writer, on memory.

struct CzArchiveRead {
    // The destructor frees the reader on each of the many early returns of CzUnpackInProgram.
    archive* a = archive_read_new();
    ~CzArchiveRead() { archive_read_free(a); }
};

struct CzArchiveWrite {
    // Freeing a writer that is still open closes it first, which may call CzAppend once more. The
    // string that receives the archive must therefore outlive this object.
    archive* a = archive_write_new();
    ~CzArchiveWrite() { archive_write_free(a); }
};

// libarchive may have no text for a failure; a null or empty one gives the fallback.
std::string CzLaError(archive* a, const char* fallback) {
    const char* e = archive_error_string(a);
    return e && *e ? std::string(e) : std::string(fallback);
}

// What the archive's header says of its members, and the one member's data
// when wanted. encrypted: the member needs a password (left to the archiver).
CompressResult CzUnpackInProgram(const std::string& archiveBytes, std::string* content, bool& encrypted) {
    // The steps are: open, first header, checks of name, type and size, the data if wanted, then
    // proof that no second member follows. Only encrypted tells the caller that a password is
    // missing; the status is the same as for a damaged archive.
    encrypted = false;
    CzArchiveRead r;
    // Only the 7z format is registered, so an archive of another kind is refused. The reader works
    // on archiveBytes in place and makes no copy of its own.
    archive_read_support_format_7zip(r.a);
    if (archive_read_open_memory(r.a, archiveBytes.data(), archiveBytes.size()) != ARCHIVE_OK)
        return CzFail(kCompressArchiverFailed, CzLaError(r.a, "not a 7z archive"));
    archive_entry* entry = nullptr;
    const int h = archive_read_next_header(r.a, &entry);
    if (h == ARCHIVE_EOF) return CzFail(kCompressArchiverFailed, "the archive holds no " + kContentTmpName);
    if (h != ARCHIVE_OK && h != ARCHIVE_WARN) {
        // When the header itself is encrypted, not even the member's name can be read, so this has
        // to be asked here. The call gives negative values for "not known", hence the test for
        // more than 0.
        if (archive_read_has_encrypted_entries(r.a) > 0) {
            encrypted = true;
            return CzFail(kCompressArchiverFailed, "encrypted");
        }
        return CzFail(kCompressArchiverFailed, CzLaError(r.a, "the archive is damaged or ends early"));
    }
    const char* name = archive_entry_pathname(entry);
    // The name must match exactly and the entry must be a regular file; a folder or a link of that
    // name is refused.
    if (!name || std::string(name) != kContentTmpName || archive_entry_filetype(entry) != AE_IFREG)
        return CzFail(kCompressArchiverFailed,
                      "the archive holds " + std::string(name ? name : "?") + " instead of the file " + kContentTmpName);
    if (!archive_entry_size_is_set(entry))
        return CzFail(kCompressArchiverFailed, "the archive does not tell the size of " + kContentTmpName);
    const int64_t size = archive_entry_size(entry);
    // Tested before the buffer is made, so an excessive size in the header allocates nothing.
    if (size < 0 || size > kContentMemberMax)
        return CzFail(kCompressTooLarge, std::to_string(size));
    // Here the header is readable and only the member's data is encrypted.
    if (archive_entry_is_encrypted(entry)) {
        encrypted = true;
        return CzFail(kCompressArchiverFailed, "encrypted");
    }
    std::string data;
    // With a null content only the headers are checked and the data is passed over.
    if (content) {
        data.resize(static_cast<size_t>(size));
        size_t got = 0;
        char spare[256];
        for (;;) {
            // Never more than the size the header gave: a member that goes on
            // beyond it is damaged.
            char* dst = got < data.size() ? data.data() + got : spare;
            // Once data is full, one more read goes into spare to find the end. For a size of 10,
            // a read of 10 bytes fills data and the next must give 0; a single byte more means the
            // member is too long. A size of 0 starts with spare at once.
            const size_t room = got < data.size() ? data.size() - got : sizeof spare;
            const la_ssize_t n = archive_read_data(r.a, dst, room);
            if (n < 0) {
                if (archive_read_has_encrypted_entries(r.a) > 0) {
                    encrypted = true;
                    return CzFail(kCompressArchiverFailed, "encrypted");
                }
                return CzFail(kCompressArchiverFailed, CzLaError(r.a, "damaged archive"));
            }
            if (n == 0) break;
            if (dst == spare) return CzFail(kCompressArchiverFailed, kContentTmpName + " is longer than its size");
            got += static_cast<size_t>(n);
        }
        // The data ended before the size given in the header was reached.
        if (got != data.size()) return CzFail(kCompressArchiverFailed, kContentTmpName + " is shorter than its size");
    }
    archive_entry* second = nullptr;
    // Only the end of the archive is accepted here; a second member or an unreadable header is a
    // failure.
    const int h2 = archive_read_next_header(r.a, &second);
    if (h2 != ARCHIVE_EOF) {
        if (h2 == ARCHIVE_OK || h2 == ARCHIVE_WARN)
            return CzFail(kCompressArchiverFailed, "the archive holds more than " + kContentTmpName);
        return CzFail(kCompressArchiverFailed, CzLaError(r.a, "damaged archive"));
    }
    // The caller's string is written only after all checks have passed, so a failure leaves it as
    // it was.
    if (content) *content = std::move(data);
    return {};
}

// The write callback of libarchive: out is the pointer given to archive_write_open, here the
// archive's string. The return value is the number of bytes taken, and the string takes them all.
la_ssize_t CzAppend(archive*, void* out, const void* buffer, size_t length) {
    static_cast<std::string*>(out)->append(static_cast<const char*>(buffer), length);
    return static_cast<la_ssize_t>(length);
}

CompressResult CzPackInProgram(const std::string& content, std::string& archiveBytes) {
    archiveBytes.clear();
    CzArchiveWrite w;
    // The calls run in order and the first that fails ends the chain. A last block of 1 byte turns
    // off the padding, so the string ends where the archive ends.
    if (archive_write_set_format_7zip(w.a) != ARCHIVE_OK ||
        archive_write_set_options(w.a, "7zip:compression=deflate,7zip:compression-level=6") != ARCHIVE_OK ||
        archive_write_set_bytes_in_last_block(w.a, 1) != ARCHIVE_OK ||
        archive_write_open(w.a, &archiveBytes, nullptr, CzAppend, nullptr) != ARCHIVE_OK)
        return CzFail(kCompressArchiverFailed, CzLaError(w.a, "the archive cannot be made"));
    archive_entry* entry = archive_entry_new();
    archive_entry_set_pathname(entry, kContentTmpName.c_str());
    archive_entry_set_filetype(entry, AE_IFREG);
    archive_entry_set_perm(entry, 0600);
    // The size has to be known before the header is written.
    archive_entry_set_size(entry, static_cast<la_int64_t>(content.size()));
    archive_entry_set_mtime(entry, ::time(nullptr), 0);
    CompressResult result;
    // From here to archive_entry_free there is no early return, since the entry has no owner that
    // frees it. A failure is kept in result, which skips the steps that follow.
    if (archive_write_header(w.a, entry) != ARCHIVE_OK)
        result = CzFail(kCompressArchiverFailed, CzLaError(w.a, "the archive cannot be made"));
    size_t done = 0;
    while (result.ok() && done < content.size()) {
        // At most 1 MiB is offered at a time: content of 2.5 MiB goes in pieces of 1, 1 and 0.5
        // MiB when each is taken whole.
        const size_t piece = std::min<size_t>(content.size() - done, size_t(1) << 20);
        const la_ssize_t n = archive_write_data(w.a, content.data() + done, piece);
        // A result of 0 counts as a failure as well, since the loop would otherwise never end.
        // Fewer bytes than offered are fine: done moves on by n only.
        if (n <= 0) result = CzFail(kCompressArchiverFailed, CzLaError(w.a, "the archive cannot be made"));
        else done += static_cast<size_t>(n);
    }
    archive_entry_free(entry);
    // The 7z directory of members is written on closing, so the archive is not complete before
    // this call. Left to the destructor, a failure here would go unnoticed.
    if (result.ok() && archive_write_close(w.a) != ARCHIVE_OK)
        result = CzFail(kCompressArchiverFailed, CzLaError(w.a, "the archive cannot be made"));
    return result;
}

// ---------------------------------------------------------------------------
// The outside archiver, in a fresh working folder of its own.

// A fresh private folder below root; removed with everything in it, links
// never followed, when the scope ends.
struct CzWorkFolder {
    std::string path;   // program text; empty when it could not be made
    explicit CzWorkFolder(const std::string& root) {
        if (root.empty()) return;
        std::string pattern = SysPath(AddBackslash(root) + "archiver-XXXXXX");
        // mkdtemp replaces the X characters in pattern with the name it chose and makes the folder
        // accessible to this user only. On failure path stays empty, which the users of this type
        // must test before calling File.
        if (::mkdtemp(pattern.data())) path = PathFromSys(pattern);
    }
    ~CzWorkFolder() {
        if (path.empty()) return;
        std::error_code ec;
        // With the error_code a failed removal is ignored instead of being thrown out of the
        // destructor.
        czfs::remove_all(SysFsPath(path), ec);
    }
    std::string File(const std::string& name) const { return AddBackslash(path) + name; }
};

// A limit above 0 set by the caller wins. Otherwise it is 20 seconds plus 200 ms for each whole
// MiB: 10 MiB gives 20000 + 2000 = 22000 ms.
int CzTimeLimit(const ArchiverCall& call, size_t bytes) {
    if (call.TimeLimitMs > 0) return call.TimeLimitMs;
    return 20000 + static_cast<int>(bytes >> 20) * 200;
}

// The archiver's reason: the lines after its "ERRORS:" or "WARNINGS:" heading
// and the text of its "ERROR:" lines, without the names of the working
// files; else its last line.
std::string CzReason(const std::string& output) {
    // The lines are stored without blanks or CR at their ends. Empty ones are kept, because an
    // empty line ends a list of errors.
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < output.size()) {
        size_t end = output.find('\n', start);
        if (end == std::string::npos) end = output.size();
        std::string line = output.substr(start, end - start);
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
        size_t lead = 0;
        while (lead < line.size() && line[lead] == ' ') ++lead;
        line.erase(0, lead);
        lines.push_back(line);
        start = end + 1;
    }
    std::string reason;
    const auto add = [&reason](const std::string& text) {
        // A text already contained in the reason is not added again, as the archiver may give the
        // same cause in several places.
        if (text.empty() || reason.find(text) != std::string::npos) return;
        if (!reason.empty()) reason += "; ";
        reason += text;
    };
    bool inList = false;
    for (const std::string& line : lines) {
        if (line.empty()) {
            inList = false;
            continue;
        }
        // The heading itself is not part of the reason; the lines below it are, up to the next
        // empty line.
        if (line == "ERRORS:" || line == "WARNINGS:") {
            inList = true;
            continue;
        }
        if (inList) {
            if (line.find(kCompressTmpName) == std::string::npos) add(line);
            continue;
        }
        const size_t e = line.find("ERROR:");
        if (e != std::string::npos) {
            std::string text = line.substr(e + 6);
            while (!text.empty() && text.front() == ' ') text.erase(0, 1);
            // A text that names a path or the archive is dropped and only the words before its
            // colon are kept: "Open ERROR: /x/y" has e = 5, so the first 10 characters, "Open
            // ERROR", are added. If the line starts with "ERROR:", nothing is added.
            if (text.find('/') == std::string::npos && text.find(kCompressTmpName) == std::string::npos) add(text);
            else if (e > 0) add(line.substr(0, e + 5));
        }
    }
    if (!reason.empty()) return reason;
    // Nothing was marked as an error, so the last line with any text has to serve.
    for (auto it = lines.rbegin(); it != lines.rend(); ++it)
        if (!it->empty()) return *it;
    return {};
}

// Runs the archiver in folder. The password goes to the archiver's input,
// never onto its command line, where other users could read it.
CompressResult CzRun(const ArchiverCall& call, const std::string& folder, std::vector<std::string> args,
                     const std::string& password, bool askTwice, size_t bytes, std::string* outputCopy = nullptr) {
    // args must hold at least the archiver's command as its first element; the switches are
    // inserted right behind it. bytes only serves to work out the time limit.
    if (call.Program.empty()) return CzFail(kCompressNoArchiver, ArchiverProgram + ": not found on the search path");
    std::string input;
    if (!password.empty()) {
        // Packing: "-p" without a value makes it ask (twice); reading: it
        // asks by itself when the archive needs one.
        if (askTwice) args.push_back("-p");
        // Each answer ends with a line feed, as if typed. Without a password the input stays
        // empty.
        input = askTwice ? password + "\n" + password + "\n" : password + "\n";
    }
    // The commands "l" and "t" get only the archive's name, since they are to see all members. The
    // other commands also get the name of the content file.
    const bool listing = !args.empty() && (args.front() == "l" || args.front() == "t");
    args.insert(args.begin() + 1, {"-bd", "-y"});
    // After "--" the archiver takes no more switches. {"t", "-t7z"} thus becomes t -bd -y -t7z --
    // and the archive's name.
    args.push_back("--");
    args.push_back(kCompressTmpName);
    if (!listing) args.push_back(kContentTmpName);
    std::string output;
    const int limit = CzTimeLimit(call, bytes);
    const ProcessResult r = ProcessRun(call.Program, args, folder, limit, &output, &input);
    // Copied before the outcome is looked at, so the caller gets the output of a failed run too.
    if (outputCopy) *outputCopy = output;
    if (!r.started) return CzFail(kCompressNoArchiver, ArchiverProgram + ": cannot be started");
    // Tested before r.ok(), so that a run out of time gets its own status and not that of a failed
    // archiver.
    if (r.timedOut)
        return CzFail(kCompressTimeOut, ArchiverProgram + ": no answer within " + std::to_string(limit / 1000) + " s");
    if (!r.ok()) {
        const std::string reason = CzReason(output);
        std::string detail = ArchiverProgram + ": " +
                             (r.finished ? "exit status " + std::to_string(r.exitCode) : std::string("stopped"));
        if (!reason.empty()) detail += ": " + reason;
        // The whole output is searched, since CzReason may have dropped the line that speaks of
        // the full disk.
        return CzFail(CzSaysDiskFull(output) ? kCompressDiskFull : kCompressArchiverFailed, detail);
    }
    return {};
}

bool CzWriteFile(const std::string& path, const std::string& bytes, std::string& error) {
    const std::string native = SysPath(path);
    // The "x" makes the call fail if anything already stands under that name, so no existing file
    // is overwritten and no link is written through.
    std::FILE* f = std::fopen(native.c_str(), "wbx");
    if (!f) {
        error = std::strerror(errno);
        return false;
    }
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // Kept because fclose may change errno before the text is made.
    const int e = errno;
    // Buffered bytes may reach the disk only now, so a full disk can show up here although fwrite
    // succeeded.
    const bool closed = std::fclose(f) == 0;
    if (!ok || !closed) {
        error = std::strerror(ok ? errno : e);
        return false;
    }
    return true;
}

// A plain file (not a link) of at most limit bytes, read whole.
bool CzReadPlainFile(const std::string& path, int64_t limit, std::string& out, std::string& error) {
    const std::string native = SysPath(path);
    struct stat st {};
    // lstat looks at the name itself, so a symbolic link is refused instead of being followed to
    // its target.
    if (::lstat(native.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        error = "no plain file " + FilePart(1, path);
        return false;
    }
    // The error text is then just the size in bytes.
    if (st.st_size > limit) {
        error = std::to_string(st.st_size);
        return false;
    }
    std::FILE* f = std::fopen(native.c_str(), "rb");
    if (!f) {
        error = std::strerror(errno);
        return false;
    }
    out.resize(static_cast<size_t>(st.st_size));
    // An empty file needs no read and counts as read whole.
    const size_t got = out.empty() ? 0 : std::fread(out.data(), 1, out.size(), f);
    std::fclose(f);
    // The file gave fewer bytes than its size promised.
    if (got != out.size()) {
        error = "short read";
        return false;
    }
    return true;
}

// One member of the archiver's technical listing.
struct CzListed {
    std::string Path;
    std::string Size;
    std::string Crc;
    // Set by either of two keys of the listing, and not cleared again by the other.
    bool Folder = false;
};

std::vector<CzListed> CzParseListing(const std::string& output) {
    std::vector<CzListed> out;
    // The line of dashes separates the archive's own properties from its members. The archive has
    // a "Path = " line as well, which must not count as a member. Without the dashes the list is
    // empty, and CzListOne reports 0 members.
    const size_t start = output.find("\n----------");
    if (start == std::string::npos) return out;
    size_t pos = output.find('\n', start + 1);
    CzListed cur;
    bool open = false;
    // pos stands on the line feed before the line to be read, so the line starts at pos + 1.
    while (pos != std::string::npos && pos < output.size()) {
        size_t end = output.find('\n', pos + 1);
        if (end == std::string::npos) end = output.size();
        std::string line = output.substr(pos + 1, end - pos - 1);
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
        const size_t eq = line.find(" = ");
        if (eq != std::string::npos) {
            const std::string key = line.substr(0, eq);
            const std::string value = line.substr(eq + 3);
            if (key == "Path") {
                // A "Path" line starts a new member and closes the one before it; the last one is
                // added after the loop.
                if (open) out.push_back(cur);
                cur = CzListed{};
                cur.Path = value;
                open = true;
            } else if (key == "Size") {
                cur.Size = value;
            } else if (key == "CRC") {
                cur.Crc = value;
            } else if (key == "Folder") {
                cur.Folder = cur.Folder || value == "+";
            } else if (key == "Attributes") {
                // An attribute text that starts with "D" marks a folder.
                cur.Folder = cur.Folder || (!value.empty() && value.front() == 'D');
            }
        }
        pos = end < output.size() ? end : std::string::npos;
    }
    if (open) out.push_back(cur);
    return out;
}

// Gives eight upper-case hexadecimal digits with leading zeros, the form compared with the
// archiver's "CRC" value in ArchiveCheck.
std::string CzCrcText(const std::string& content) {
    uLong crc = crc32(0L, Z_NULL, 0);
    size_t done = 0;
    while (done < content.size()) {
        // zlib takes the length as a uInt, so the content goes in pieces of at most 1 GiB, each
        // continuing the CRC of the one before.
        const uInt piece = static_cast<uInt>(std::min<size_t>(content.size() - done, size_t(1) << 30));
        crc = crc32(crc, reinterpret_cast<const Bytef*>(content.data() + done), piece);
        done += piece;
    }
    char text[16];
    std::snprintf(text, sizeof text, "%08lX", static_cast<unsigned long>(crc));
    return text;
}

// The archiver's listing of the archive in folder: exactly one member, the
// plain file Content.tmp; its size and CRC into the arguments.
CompressResult CzListOne(const ArchiverCall& call, const CzWorkFolder& folder, const std::string& password,
                         size_t bytes, int64_t& size, std::string& crc) {
    std::string output;
    CompressResult r = CzRun(call, folder.path, {"l", "-slt", "-t7z"}, password, false, bytes, &output);
    if (!r.ok()) return r;
    const std::vector<CzListed> members = CzParseListing(output);
    // An empty archive and one with several members are both refused here, before m is taken from
    // the list.
    if (members.size() != 1) return CzFail(kCompressArchiverFailed, "the archive holds " + std::to_string(members.size()) + " members instead of one");
    const CzListed& m = members.front();
    if (m.Path != kContentTmpName || m.Folder)
        return CzFail(kCompressArchiverFailed, "the archive holds " + m.Path + " instead of the file " + kContentTmpName);
    char* end = nullptr;
    const long long n = std::strtoll(m.Size.c_str(), &end, 10);
    // The text must be a number to its very end: "12a" stops at the "a" and is refused, as are a
    // missing and a negative size.
    if (m.Size.empty() || !end || *end != '\0' || n < 0)
        return CzFail(kCompressArchiverFailed, "the archive does not tell the size of " + kContentTmpName);
    if (n > kContentMemberMax) return CzFail(kCompressTooLarge, std::to_string(n));
    size = n;
    crc = m.Crc;
    return {};
}

CompressResult CzUnpackWithArchiver(const std::string& archiveBytes, const std::string& password,
                                    const ArchiverCall& call, std::string& content) {
    // The folder and all that was unpacked into it go when this function returns, so content has
    // to be read before then.
    CzWorkFolder folder(call.WorkRoot);
    if (folder.path.empty()) return CzFail(kCompressFileError, "no temporary folder");
    std::string error;
    if (!CzWriteFile(folder.File(kCompressTmpName), archiveBytes, error))
        return CzFail(CzSaysDiskFull(error) ? kCompressDiskFull : kCompressFileError, error);
    int64_t size = 0;
    std::string crc;
    // Listing comes before unpacking: an archive with the wrong members or too large a size is
    // refused before anything is written from it.
    CompressResult r = CzListOne(call, folder, password, archiveBytes.size(), size, crc);
    if (!r.ok()) return r;
    // Into a folder of its own, paths kept: nothing lands beside it.
    const std::string out = folder.File("out");
    // The time limit follows the listed size of the content, not the size of the packed bytes.
    r = CzRun(call, folder.path, {"x", "-t7z", "-o" + SysPath(out)}, password, false, static_cast<size_t>(size));
    if (!r.ok()) return r;
    if (!CzReadPlainFile(AddBackslash(out) + kContentTmpName, kContentMemberMax, content, error))
        return CzFail(kCompressArchiverFailed, ArchiverProgram + ": " + error);
    // The unpacked file must have the size the listing gave, or it was cut short or changed.
    if (static_cast<int64_t>(content.size()) != size)
        return CzFail(kCompressArchiverFailed, ArchiverProgram + ": " + kContentTmpName + " is not of its listed size");
    return {};
}

CompressResult CzPackWithArchiver(const std::string& content, const std::string& password, const ArchiverCall& call,
                                  std::string& archiveBytes) {
    CzWorkFolder folder(call.WorkRoot);
    if (folder.path.empty()) return CzFail(kCompressFileError, "no temporary folder");
    std::string error;
    // The content lies in the folder under the name that CzRun passes to the archiver, which
    // thereby becomes the member's name that the readers check.
    if (!CzWriteFile(folder.File(kContentTmpName), content, error))
        return CzFail(CzSaysDiskFull(error) ? kCompressDiskFull : kCompressFileError, error);
    // Deflate, one of the 7z format's own methods that every 7z reader
    // knows: a large pattern unpacks four to five times faster than from
    // LZMA2 (the open waits for it), packs in about the time LZMA2's fast
    // level takes, and the file is some 15 % larger.
    CompressResult r = CzRun(call, folder.path, {"a", "-t7z", "-m0=Deflate", "-mx5"}, password, true, content.size());
    if (!r.ok()) return r;
    // Content that cannot be compressed gives an archive larger than itself, so 1 MiB above the
    // largest content is allowed.
    if (!CzReadPlainFile(folder.File(kCompressTmpName), kContentMemberMax + (int64_t(1) << 20), archiveBytes, error))
        return CzFail(kCompressArchiverFailed, ArchiverProgram + ": made no archive");
    return {};
}

// The file's bytes (at most the largest packed pattern), or a failure.
CompressResult CzReadPatternFile(const std::string& path, std::string& bytes) {
    QFile f(AnsiPath(path));
    if (!f.open(QIODevice::ReadOnly)) return CzFail(kCompressFileError, path + ": " + f.errorString().toStdString());
    // The same allowance of 1 MiB as for a new archive, as the file may be a packed one.
    if (f.size() > kContentMemberMax + (int64_t(1) << 20)) return CzFail(kCompressTooLarge, std::to_string(f.size()));
    const QByteArray all = f.readAll();
    // readAll has no failure result of its own and returns what it could get, so the error state
    // must be asked for.
    if (f.error() != QFileDevice::NoError) return CzFail(kCompressFileError, path + ": " + f.errorString().toStdString());
    bytes.assign(all.constData(), static_cast<size_t>(all.size()));
    return {};
}

std::string CzTempFile(const std::string& name) { return AddBackslash(FolderTemp) + name; }

} // namespace

// Gathered afresh for each use, so a changed folder or limit takes effect with the next call. A
// limit of 0 or less lets CzTimeLimit work one out.
ArchiverCall ArchiverCallNow() {
    ArchiverCall call;
    call.Program = FindProgram(ArchiverProgram);
    call.WorkRoot = FolderTemp;
    call.TimeLimitMs = ArchiverTimeLimitMs;
    return call;
}

CompressResult ArchiveCheck(const std::string& archiveBytes, const std::string& content, const std::string& password,
                            const ArchiverCall& call) {
    // Without a password the archive is unpacked in memory and compared byte for byte. An archive
    // that turns out to be encrypted fails here as well.
    if (password.empty()) {
        std::string back;
        bool encrypted = false;
        CompressResult r = CzUnpackInProgram(archiveBytes, &back, encrypted);
        if (!r.ok()) return CzFail(kCompressArchiverFailed, "the new archive cannot be read: " + r.Detail);
        if (back != content) return CzFail(kCompressArchiverFailed, "the new archive does not hold the pattern");
        return {};
    }
    // With the password only the archiver reads it: its listing and its test.
    CzWorkFolder folder(call.WorkRoot);
    if (folder.path.empty()) return CzFail(kCompressFileError, "no temporary folder");
    std::string error;
    if (!CzWriteFile(folder.File(kCompressTmpName), archiveBytes, error))
        return CzFail(CzSaysDiskFull(error) ? kCompressDiskFull : kCompressFileError, error);
    int64_t size = 0;
    std::string crc;
    CompressResult r = CzListOne(call, folder, password, content.size(), size, crc);
    if (!r.ok()) return CzFail(r.Status, "the new archive cannot be read: " + r.Detail);
    // Size and CRC stand for the comparison of the bytes, which are not unpacked here.
    if (size != static_cast<int64_t>(content.size()) || crc != CzCrcText(content))
        return CzFail(kCompressArchiverFailed, "the new archive does not hold the pattern");
    // The listing only repeats what the archive's header says. The test really decrypts and
    // unpacks the data and compares it with that CRC, so both steps are needed.
    r = CzRun(call, folder.path, {"t", "-t7z"}, password, false, content.size());
    if (!r.ok()) return CzFail(r.Status, "the new archive cannot be read: " + r.Detail);
    return {};
}

CompressResult ArchivePack(const std::string& content, const std::string& password, const ArchiverCall& call,
                           std::string& archiveBytes) {
    if (static_cast<int64_t>(content.size()) > kContentMemberMax)
        return CzFail(kCompressTooLarge, std::to_string(content.size()));
    // This branch returns in every case. Falling through to CzPackInProgram would store the
    // pattern unencrypted although a password was asked for.
    if (!password.empty()) {
        CompressResult r = CzPackWithArchiver(content, password, call, archiveBytes);
        if (!r.ok()) return r;
        return ArchiveCheck(archiveBytes, content, password, call);
    }
    // Without the password: the archiver when it is there (its several
    // threads pack a large pattern fastest), checked; the program itself
    // when it is missing or its archive does not hold the pattern.
    if (!call.Program.empty()) {
        CompressResult r = CzPackWithArchiver(content, {}, call, archiveBytes);
        // The archiver's success alone is not enough: its archive is used only if it gives the
        // content back.
        if (r.ok()) r = ArchiveCheck(archiveBytes, content, {}, call);
        if (r.ok()) return r;
        qWarning("%s: %s; the pattern is packed by the program itself", ArchiverProgram.c_str(), r.Detail.c_str());
    }
    // Clears archiveBytes first, so nothing of a rejected archive remains in it.
    CompressResult r = CzPackInProgram(content, archiveBytes);
    if (!r.ok()) return r;
    return ArchiveCheck(archiveBytes, content, {}, call);
}

CompressResult ArchiveUnpack(const std::string& archiveBytes, const std::string& password, const ArchiverCall& call,
                             std::string& content) {
    bool encrypted = false;
    CompressResult r = CzUnpackInProgram(archiveBytes, &content, encrypted);
    // Only a failure to read the archive gets here. One that is too large keeps its own status,
    // and an encrypted one is dealt with below.
    if (!r.ok() && !encrypted && r.Status == kCompressArchiverFailed && !call.Program.empty()) {
        // A damaged archive: the archiver's own words say best what is wrong
        // (its test writes nothing and gets a short time).
        CzWorkFolder folder(call.WorkRoot);
        std::string error;
        if (!folder.path.empty() && CzWriteFile(folder.File(kCompressTmpName), archiveBytes, error)) {
            // A copy, so that the short limit does not reach the caller's settings.
            ArchiverCall quick = call;
            quick.TimeLimitMs = 3000;
            const CompressResult why = CzRun(quick, folder.path, {"t", "-t7z"}, {}, false, 0);
            // Only the wording is replaced. If the archiver ran out of time, did not start or
            // found no fault, the text from libarchive stays.
            if (why.Status == kCompressArchiverFailed && !why.Detail.empty()) r.Detail = why.Detail;
        }
    }
    if (r.ok() || !encrypted) return r;
    // The archiver starts from an empty result.
    content.clear();
    return CzUnpackWithArchiver(archiveBytes, password, call, content);
}

// The layout is the header text, the version in four bytes, the mark and then the archive's bytes
// unchanged. CompressMarked and PatternContentRead rely on this order and on kCompressHeaderSize.
std::string CompressWrap(const std::string& archiveBytes) {
    std::string wrapped;
    wrapped.reserve(kCompressHeaderSize + archiveBytes.size());
    wrapped += kCompressHeaderText;
    // Written lowest byte first, whatever the machine's own order: a version of 258 would give the
    // bytes 2, 1, 0, 0.
    for (int i = 0; i < 4; ++i)
        wrapped.push_back(static_cast<char>((static_cast<uint32_t>(kCompressVersion) >> (8 * i)) & 0xFF));
    wrapped += kCompressMark;
    wrapped += archiveBytes;
    return wrapped;
}

bool CompressMarked(const std::string& bytes) {
    // The length is tested first, because compare throws when its start lies beyond the end of the
    // string. Only the mark decides; the text and the version are not looked at.
    return bytes.size() >= static_cast<size_t>(kCompressHeaderSize) &&
           bytes.compare(21, kCompressMark.size(), kCompressMark) == 0;
}

int16_t PatternCompressSave(const std::string& path) {
    std::string content;
    CompressResult r = CzReadPatternFile(path, content);
    if (!r.ok()) {
        CzReport(r);
        return CompressStatus;
    }
    // Saving a packed file again is a success that changes nothing, so a pattern is not packed
    // twice.
    if (CompressMarked(content)) {
        CzReport({});
        return kCompressOk;   // packed already
    }
    // A stored password is used for packing only while encryption is switched on.
    const std::string password = CfgEncrypt != 0 ? CfgArchivePassword : std::string();
    std::string archiveBytes;
    r = ArchivePack(content, password, ArchiverCallNow(), archiveBytes);
    if (!r.ok()) {
        CzReport(r);
        return CompressStatus;
    }
    std::string error;
    // The file stays untouched up to this point; it is replaced only with a complete archive that
    // has passed ArchiveCheck.
    const int32_t code = FileReplaceKeeping(path, CompressWrap(archiveBytes), {}, &error);
    if (code != 0) CzReport(CzFail(code == ErrDiskFull ? kCompressDiskFull : kCompressFileError, error));
    else CzReport({});
    return CompressStatus;
}

bool PatternContentRead(const std::string& path, std::string& content) {
    content.clear();
    std::string bytes;
    CompressResult r = CzReadPatternFile(path, bytes);
    if (!r.ok()) return CzReport(r);
    // A file without the mark is an unpacked pattern, and its bytes are the content as they stand.
    if (!CompressMarked(bytes)) {
        content = std::move(bytes);
        return CzReport({});
    }
    const std::string archiveBytes = bytes.substr(static_cast<size_t>(kCompressHeaderSize));
    // The packed bytes now exist twice; the first copy is released before unpacking needs memory
    // for the content.
    bytes.clear();
    bytes.shrink_to_fit();
    // The stored password is passed along whatever CfgEncrypt says, and ArchiveUnpack uses it only
    // if the archive is encrypted.
    return CzReport(ArchiveUnpack(archiveBytes, CfgArchivePassword, ArchiverCallNow(), content));
}

// Returns the name of a file that holds the unpacked pattern: path itself when it is not packed,
// else the temporary file. An empty result means failure, with the reason in CompressStatus and
// CompressDetail.
std::string PatternCompressLoad(const std::string& path) {
    std::string bytes;
    {
        CompressResult r = CzReadPatternFile(path, bytes);
        if (!r.ok()) {
            CzReport(r);
            return {};
        }
    }
    if (!CompressMarked(bytes)) {
        CzReport({});
        return path;
    }
    // Whatever happens next, no older content may be taken for this file's.
    ContentTmpKill();
    std::string content;
    // Reads the file a second time and has already reported its own failure, so nothing is added
    // here.
    if (!PatternContentRead(path, content)) return {};
    if (FolderTemp.empty()) {
        CzReport(CzFail(kCompressFileError, "no temporary folder"));
        return {};
    }
    std::string error;
    const std::string target = CzTempFile(kContentTmpName);
    // CzWriteFile refuses an existing file, so this works only because ContentTmpKill has cleared
    // the name.
    if (!CzWriteFile(target, content, error)) {
        // A file written in part must not be left where it could pass for the content.
        QFile::remove(AnsiPath(target));
        CzReport(CzFail(CzSaysDiskFull(error) ? kCompressDiskFull : kCompressFileError, error));
        return {};
    }
    return target;
}

void ContentTmpKill() {
    // Without a temporary folder no content file was written, and no path may be built from the
    // empty folder name for the removal below.
    if (FolderTemp.empty()) return;
    const std::string content = CzTempFile(kContentTmpName);
    // Whatever stands under that name goes, a folder with its files too; a
    // symbolic link is removed, never followed.
    std::error_code ec;
    // A failed removal is not reported here. If the old file is still there, CzWriteFile in
    // PatternCompressLoad fails on it, so it is not taken for new content.
    czfs::remove_all(SysFsPath(content), ec);
}

} // namespace tme
