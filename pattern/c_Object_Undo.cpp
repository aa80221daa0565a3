// The pattern object: typed undo stacks with their spill files, recording
// and playback of undo entries.
#include "pattern/c_Object.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstring>

#include <QDir>
#include <QFile>

#include <unistd.h>

#include "core/b_ProgramState.h"
#include "pattern/b_HandlerWindows.h"
#include "platform/Ansi.h"
#include "platform/Errors.h"
#include "platform/FileLayer.h"

namespace tme {

// Keeps the values of undo entries on separate typed stacks, with the newest chunk of each in
// memory and older, full chunks in temporary files. Each stack has a counter row: values per
// chunk, values now in memory, chunks on disk. A push that meets a full chunk first writes it out
// whole; a pop that takes the last value in memory reads the newest file back, so between calls
// memory is empty only when the stack is. Values must be popped in reverse order and with the type
// they were pushed with. The files go on a reset and with the store.
static_assert(std::endian::native == std::endian::little, "spill files are written as the memory holds them");

namespace {

// Shared by all stores of the process and atomic, so that two stores made at once still get
// different numbers.
std::atomic<uint64_t> undoStoreCounter{0};

// Takes the low 16 bits, lowest digit last: 10 gives "000A". File numbers end at 32767 (7FFF), so
// four digits hold each of them.
std::string Hex4(int32_t v) {
    static const char* digits = "0123456789ABCDEF";
    std::string out(4, '0');
    const uint32_t u = static_cast<uint32_t>(v);
    for (int i = 0; i < 4; ++i) out[static_cast<size_t>(3 - i)] = digits[(u >> (4 * i)) & 0xF];
    return out;
}

// Closes a file number when the scope ends (also on an error).
struct UndoFileGuard {
    // 0 means that no number has been taken yet, so there is nothing to close.
    int16_t fn = 0;
    ~UndoFileGuard() {
        if (fn != 0) {
            // An exception leaving a destructor would end the program, so a failed close is
            // swallowed.
            try {
                FileClose(fn);
            } catch (...) {
            }
        }
    }
};

// Stack sizes, in values, of the in-memory chunk of each fixed-size kind.
template <typename T>
void WriteChunk(const std::string& path, const std::vector<T>& stack, int16_t count) {
    UndoFileGuard g;
    g.fn = FreeFile();
    FileOpen(g.fn, path, FileMode::Output, FileAccess::Write);
    // Slot 0 of a stack is never used: values lie at 1..count, so the file begins with the second
    // element.
    FilePutRaw(g.fn, stack.data() + 1, sizeof(T) * static_cast<size_t>(count));
}

// Reads the whole chunk into a new vector and returns it, so the caller's stack is replaced only
// after the read has succeeded.
template <typename T>
std::vector<T> ReadChunk(const std::string& path, int16_t count) {
    if (!QFile::exists(AnsiPath(path))) RaiseError(ErrFileNotFound, "undo file missing: " + path);
    UndoFileGuard g;
    g.fn = FreeFile();
    FileOpen(g.fn, path, FileMode::Input, FileAccess::Read);
    // Checked before the read, so that a truncated file is an error and not a chunk with missing
    // values.
    if (FileLOF(g.fn) < static_cast<int64_t>(sizeof(T)) * count) RaiseError(ErrInputPastEnd, "undo file short: " + path);
    std::vector<T> out(static_cast<size_t>(count) + 1);
    FileGetRaw(g.fn, out.data() + 1, sizeof(T) * static_cast<size_t>(count));
    return out;
}

} // namespace

// ---------------------------------------------------------------------------
// The file store

c_Object::UndoStore::UndoStore() {
    // Process number plus a running number, such as "p4711n1", keeps the files of parallel
    // processes and of several objects apart in one folder.
    Tag = "p" + std::to_string(static_cast<long long>(::getpid())) + "n" +
          std::to_string(static_cast<unsigned long long>(++undoStoreCounter));
}

c_Object::UndoStore::~UndoStore() { RemoveFiles(); }

// Deletes by name pattern in each folder a file name was ever made for. The folder list and the
// tag stay, so the store can go on being used afterwards.
void c_Object::UndoStore::RemoveFiles() {
    // The closing dash matters: without it the pattern for "p4711n1" would also match the files of
    // "p4711n12".
    const std::string prefix = "Undo-" + Tag + "-";
    for (const std::string& folder : Folders) {
        // Caught folder by folder, so that trouble in one does not keep the others from being
        // cleared.
        try {
            const QDir dir(AnsiPath(folder));
            const QStringList names =
                dir.entryList(QStringList{AnsiPath(prefix) + "*.tmp"}, QDir::Files | QDir::Hidden | QDir::System);
            for (const QString& name : names) QFile::remove(dir.filePath(name));
        } catch (...) {
            // Removing undo files never fails the caller.
        }
    }
}

// ---------------------------------------------------------------------------
// Stacks

std::array<std::array<int16_t, 3>, 16> c_Object::UndoChunkTable() {
    // Indexed by type number less 2, so types 2 to 17 fill the 16 rows; a size of 0 marks a type
    // without a stack. The numeric kinds all come to 16384 bytes a chunk (8192 x 2, 4096 x 4,
    // 16384 x 1); type 8 counts texts, whatever their length.
    std::array<std::array<int16_t, 3>, 16> t{};
    t[2 - 2][0] = 8192;
    t[3 - 2][0] = 4096;
    t[4 - 2][0] = 4096;
    t[5 - 2][0] = 8192;
    t[8 - 2][0] = 1024;
    t[17 - 2][0] = 16384;
    return t;
}

// Sets the chunk sizes alone; the counts of values and files are left as they are.
void c_Object::UndoInitChunks() {
    const auto t = UndoChunkTable();
    for (size_t i = 0; i < t.size(); ++i)
        if (t[i][0] != 0) UndoCounters[i][0] = t[i][0];
}

// Builds the path for both writing and reading a chunk, and notes the folder once so that
// RemoveFiles can find the file later. Type 8, file 10 ends in "-8-000A.tmp".
std::string c_Object::UndoTempName(int32_t index, int16_t type) {
    const std::string folder = FolderTemp;
    bool known = false;
    for (const std::string& f : UndoData.Folders) known = known || f == folder;
    if (!known) UndoData.Folders.push_back(folder);
    std::string dir = folder;
    if (!dir.empty() && dir.back() != '/') dir += '/';
    return dir + "Undo-" + UndoData.Tag + "-" + std::to_string(type) + "-" + Hex4(index) + ".tmp";
}

// Expects a full chunk: it writes row[0] values, not row[1]. The counters change only after the
// file is complete, so a failure leaves the stack as it was.
void c_Object::UndoSpill(int16_t type) {
    auto& row = UndoRow(type);
    // The file count is a 16-bit value and could not hold the next number.
    if (row[2] == 32767) RaiseError(ErrOverflow, "undo history too long");
    const int32_t index = row[2] + 1;
    const std::string path = UndoTempName(index, type);
    try {
        switch (type) {
        case 2: WriteChunk(path, UndoData.Ints, row[0]); break;
        case 3: WriteChunk(path, UndoData.Longs, row[0]); break;
        case 4: WriteChunk(path, UndoData.Singles, row[0]); break;
        case 5: WriteChunk(path, UndoData.Ints2, row[0]); break;
        case 17: WriteChunk(path, UndoData.Bytes, row[0]); break;
        case 8: {
            // Texts vary in length, so each goes out as two length bytes, low byte first, followed
            // by its characters.
            std::string buf;
            for (int32_t i = 1; i <= row[0]; ++i) {
                const std::string& t = UndoData.Strings[static_cast<size_t>(i)];
                const uint16_t n = static_cast<uint16_t>(t.size());
                buf.push_back(static_cast<char>(n & 0xFF));
                buf.push_back(static_cast<char>(n >> 8));
                buf += t;
            }
            UndoFileGuard g;
            g.fn = FreeFile();
            FileOpen(g.fn, path, FileMode::Output, FileAccess::Write);
            FilePutBytes(g.fn, buf);
            break;
        }
        default: RaiseError(ErrInvalidArgument, "undo stack type");
        }
    } catch (...) {
        // A half-written file must not stay behind.
        QFile::remove(AnsiPath(path));
        throw;
    }
    row[2] = static_cast<int16_t>(index);
    row[1] = 0;
}

// Brings back the newest file as a full chunk, replacing what is in memory. The caller must have
// taken the last value in memory first, or it is lost.
void c_Object::UndoReload(int16_t type) {
    auto& row = UndoRow(type);
    const std::string path = UndoTempName(row[2], type);
    const int16_t n = row[0];
    // Read everything first: a failure leaves the stack as it was.
    switch (type) {
    case 2: UndoData.Ints = ReadChunk<int16_t>(path, n); break;
    case 3: UndoData.Longs = ReadChunk<int32_t>(path, n); break;
    case 4: UndoData.Singles = ReadChunk<float>(path, n); break;
    case 5: UndoData.Ints2 = ReadChunk<int16_t>(path, n); break;
    case 17: UndoData.Bytes = ReadChunk<uint8_t>(path, n); break;
    case 8: {
        if (!QFile::exists(AnsiPath(path))) RaiseError(ErrFileNotFound, "undo file missing: " + path);
        std::string data;
        {
            UndoFileGuard g;
            g.fn = FreeFile();
            FileOpen(g.fn, path, FileMode::Input, FileAccess::Read);
            data = FileGetBytes(g.fn, static_cast<size_t>(FileLOF(g.fn)));
        }
        std::vector<std::string> out(static_cast<size_t>(n) + 1);
        size_t pos = 0;
        for (int32_t i = 1; i <= n; ++i) {
            if (pos + 2 > data.size()) RaiseError(ErrInputPastEnd, "undo file short: " + path);
            // The casts to unsigned keep bytes from 128 up from turning negative. Bytes 2C 01 give
            // 44 + 256 = 300.
            const size_t len = static_cast<uint8_t>(data[pos]) | (static_cast<size_t>(static_cast<uint8_t>(data[pos + 1])) << 8);
            pos += 2;
            // UndoPush admits no text above 32767 bytes, so a greater length means a damaged file.
            if (len > 32767 || pos + len > data.size()) RaiseError(ErrInputPastEnd, "undo file short: " + path);
            out[static_cast<size_t>(i)] = data.substr(pos, len);
            pos += len;
        }
        UndoData.Strings = std::move(out);
        break;
    }
    default: RaiseError(ErrInvalidArgument, "undo stack type");
    }
    // Deleted only now that the chunk is in memory; the next spill of this type uses the same
    // number again.
    QFile::remove(AnsiPath(path));
    row[1] = n;
    row[2] = static_cast<int16_t>(row[2] - 1);
}

namespace {

// The caller has made room in the chunk. Storage left by earlier pops is reused, so the vector
// grows only when the new top lies beyond its end.
template <typename T>
void PushOn(std::vector<T>& stack, std::array<int16_t, 3>& row, const T& value) {
    ++row[1];
    if (stack.size() <= static_cast<size_t>(row[1])) stack.resize(static_cast<size_t>(row[1]) + 1);
    stack[static_cast<size_t>(row[1])] = value;
}

} // namespace

// While UndoWorkMode is set, 16-bit values go to a stack of their own (type 5), so the entries on
// type 2 stay untouched. The overloads for other types refuse that mode.
void c_Object::UndoPush(int16_t value) {
    const int16_t t = UndoWorkMode != 0 ? 5 : 2;
    auto& row = UndoRow(t);
    // A full chunk stays in memory until one more value comes, so a pop straight after filling it
    // needs no file.
    if (row[1] >= row[0]) UndoSpill(t);
    PushOn(t == 5 ? UndoData.Ints2 : UndoData.Ints, row, value);
}

void c_Object::UndoPush(int32_t value) {
    if (UndoWorkMode != 0) RaiseError(ErrInvalidArgument, "only 16-bit values on the work stack");
    auto& row = UndoRow(3);
    if (row[1] >= row[0]) UndoSpill(3);
    PushOn(UndoData.Longs, row, value);
}

void c_Object::UndoPush(float value) {
    if (UndoWorkMode != 0) RaiseError(ErrInvalidArgument, "only 16-bit values on the work stack");
    auto& row = UndoRow(4);
    if (row[1] >= row[0]) UndoSpill(4);
    PushOn(UndoData.Singles, row, value);
}

void c_Object::UndoPush(const std::string& value) {
    if (UndoWorkMode != 0) RaiseError(ErrInvalidArgument, "only 16-bit values on the work stack");
    // Refused before anything is stored, because a spill keeps the length in two bytes and
    // UndoReload rejects more than 32767.
    if (value.size() > 32767) RaiseError(ErrOverflow, "undo text too long");
    auto& row = UndoRow(8);
    if (row[1] >= row[0]) UndoSpill(8);
    PushOn(UndoData.Strings, row, value);
}

void c_Object::UndoPush(uint8_t value) {
    if (UndoWorkMode != 0) RaiseError(ErrInvalidArgument, "only 16-bit values on the work stack");
    auto& row = UndoRow(17);
    if (row[1] >= row[0]) UndoSpill(17);
    PushOn(UndoData.Bytes, row, value);
}

namespace {

// Steps 2 to 5 of a pop; the reload runs before anything is committed.
template <typename T, typename Reload>
void PopFrom(std::vector<T>& stack, std::array<int16_t, 3>& row, T& target, Reload reload) {
    const int16_t n = row[1];
    if (n < 1) RaiseError(ErrInvalidArgument, "undo stack empty");
    // Copied, not moved: if the reload fails, the value is still on the stack and the target is
    // unchanged.
    T value = stack[static_cast<size_t>(n)];
    if (n == 1 && row[2] >= 1) {
        reload();   // replaces the stack and sets the counts
    } else {
        row[1] = static_cast<int16_t>(n - 1);
        // Keep the chunk's storage: only the count is observable.
    }
    target = std::move(value);
}

} // namespace

void c_Object::UndoPop(int16_t& target) {
    const int16_t t = UndoWorkMode != 0 ? 5 : 2;
    PopFrom(t == 5 ? UndoData.Ints2 : UndoData.Ints, UndoRow(t), target, [&] { UndoReload(t); });
}

void c_Object::UndoPop(int32_t& target) {
    if (UndoWorkMode != 0) RaiseError(ErrInvalidArgument, "only 16-bit values on the work stack");
    PopFrom(UndoData.Longs, UndoRow(3), target, [&] { UndoReload(3); });
}

void c_Object::UndoPop(float& target) {
    if (UndoWorkMode != 0) RaiseError(ErrInvalidArgument, "only 16-bit values on the work stack");
    PopFrom(UndoData.Singles, UndoRow(4), target, [&] { UndoReload(4); });
}

void c_Object::UndoPop(std::string& target) {
    if (UndoWorkMode != 0) RaiseError(ErrInvalidArgument, "only 16-bit values on the work stack");
    PopFrom(UndoData.Strings, UndoRow(8), target, [&] { UndoReload(8); });
}

void c_Object::UndoPop(uint8_t& target) {
    if (UndoWorkMode != 0) RaiseError(ErrInvalidArgument, "only 16-bit values on the work stack");
    PopFrom(UndoData.Bytes, UndoRow(17), target, [&] { UndoReload(17); });
}

// Has the same effect as pushing the bytes one by one, but copies them in pieces. With 16380 bytes
// in memory, ten more go as 4, a spill, then 6.
void c_Object::UndoPushBytes(const std::string& bytes) {
    if (UndoWorkMode != 0) RaiseError(ErrInvalidArgument, "only 16-bit values on the work stack");
    auto& row = UndoRow(17);
    std::vector<uint8_t>& stack = UndoData.Bytes;
    size_t done = 0;
    while (done < bytes.size()) {
        if (row[1] >= row[0]) UndoSpill(17);
        const size_t k = std::min(static_cast<size_t>(row[0] - row[1]), bytes.size() - done);
        const size_t top = static_cast<size_t>(row[1]);
        if (stack.size() < top + k + 1) stack.resize(top + k + 1);
        std::memcpy(stack.data() + top + 1, bytes.data() + done, k);
        row[1] = static_cast<int16_t>(top + k);
        done += k;
    }
}

// Returns the top bytes in the order they were pushed, filling the result from its end. For those
// ten bytes, the first pass puts 6 at positions 4 to 9 and reloads the chunk; the second takes its
// last 4 for positions 0 to 3.
std::string c_Object::UndoPopBytes(size_t count) {
    if (UndoWorkMode != 0) RaiseError(ErrInvalidArgument, "only 16-bit values on the work stack");
    auto& row = UndoRow(17);
    std::string out(count, '\0');
    size_t left = count;
    while (left > 0) {
        const auto have = static_cast<size_t>(std::max<int16_t>(row[1], 0));
        if (have < 1) RaiseError(ErrInvalidArgument, "undo stack empty");
        const size_t k = std::min(left, have);
        std::memcpy(out.data() + (left - k), UndoData.Bytes.data() + (have - k) + 1, k);
        left -= k;
        // The pop that takes the chunk's first value reloads the one below.
        if (k == have && row[2] >= 1) UndoReload(17);
        else row[1] = static_cast<int16_t>(have - k);
    }
    return out;
}

// Empties the stacks but keeps the chunk sizes, without which each push would try to spill.
void c_Object::ClassUndoReset() {
    UndoData.RemoveFiles();
    // One element remains as the unused slot 0.
    UndoData.Ints.assign(1, 0);
    UndoData.Longs.assign(1, 0);
    UndoData.Singles.assign(1, 0.0f);
    UndoData.Ints2.assign(1, 0);
    UndoData.Strings.assign(1, std::string());
    UndoData.Bytes.assign(1, 0);
    for (auto& row : UndoCounters) {
        row[1] = 0;
        row[2] = 0;
    }
    UndoEntryCount = 0;
    // With the state at 0, UndoCellsOpen cannot join a new step to one that has just been thrown
    // away.
    UndoCellsState = 0;
    RedoSteps.clear();
    if (OwnerWindow != 0) WindowFlagsClear(OwnerWindow, 64);
}

} // namespace tme
