/*
 * Computes MD5 digests and keeps them in a 20-byte stamp at the end of files. Message bytes pass
 * through Update in 64-byte blocks to Transform, which changes state_; Finish pads the message and
 * turns state_ into text. FileMd5 picks the work by mode, and stamping a file goes back through it
 * for the digest of the source file. Reading and writing a stamp use the same rotations in
 * opposite directions, so the two must change together.
 */
#include "core/c_MD5.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <chrono>
#include <cstring>
#include <exception>
#include <vector>

#include "platform/SafeFile.h"

#include "core/b_FormDressing.h"
#include "core/c_Lang.h"
#include "core/c_Paths.h"
#include "core/c_Shifts.h"
#include "platform/Ansi.h"
#include "platform/FileLayer.h"

namespace tme {

namespace {

// floor(abs(sin(i + 1)) * 2^32).
constexpr uint32_t kSine[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391,
};

// Shift amounts of the four rounds.
constexpr int kShift[4][4] = {{7, 12, 17, 22}, {5, 9, 14, 20}, {4, 11, 16, 23}, {6, 10, 15, 21}};

// A multiple of 64, so full chunks reach Transform straight from the read buffer, without a copy
// through buffer_.
constexpr size_t kChunk = 64 * 1024;

// Works byte by byte, so neither the alignment of p nor the machine's byte order matters: bytes 78
// 56 34 12 (hex) give 0x12345678.
uint32_t LoadLe32(const uint8_t* p) {
    return uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
}

void StoreLe32(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
    p[2] = static_cast<uint8_t>(v >> 16);
    p[3] = static_cast<uint8_t>(v >> 24);
}

// Leading zeros stay, so 0x1F gives 0000001F and four calls make exactly the 32 digits of a
// digest.
void AppendHex8(std::string& out, uint32_t v) {
    static const char* digits = "0123456789ABCDEF";
    for (int shift = 28; shift >= 0; shift -= 4) out.push_back(digits[(v >> shift) & 15]);
}

// Mode 0.
std::string DigestOfFile(const std::string& path) {
    int16_t fn = 0;
    try {
        fn = FreeFile();
        FileOpen(fn, path, FileMode::Binary, FileAccess::Read);
        FileGuard guard(fn);
        const int64_t length = FileLOF(fn);
        c_MD5 md5;
        // An empty file skips the loop below and gets the digest of an empty message, not the
        // empty text that means failure.
        std::vector<char> chunk(static_cast<size_t>(std::min<int64_t>(length, kChunk)));
        using Clock = std::chrono::steady_clock;
        Clock::time_point last = Clock::now();
        int64_t done = 0;
        while (done < length) {
            const size_t n = static_cast<size_t>(std::min<int64_t>(length - done, kChunk));
            FileGetRaw(fn, chunk.data(), n);
            md5.Update(chunk.data(), n);
            done += static_cast<int64_t>(n);
            if (done < length) {
                const Clock::time_point now = Clock::now();
                if (now - last > std::chrono::milliseconds(Md5ProgressIntervalMs)) {
                    // Since done is below length here, the result stays within 100: 65536 of
                    // 200000 bytes give 6553700 / 200000 = 32.
                    const int64_t percent = (done + 1) * 100 / length;
                    MainStatusNotice(LangText(Md5ProgressText, std::to_string(percent)));
                    last = now;
                }
            }
        }
        return md5.Finish();
    } catch (const std::exception&) {
        return {};
    }
}

// The four stamp words of a digest text; false when it is not 32 hex digits.
bool StampGroups(const std::string& digest, std::array<int32_t, 4>& groups) {
    // Also turns away the empty text of a failed digest, which is how WriteStamp learns that the
    // source could not be read.
    if (digest.size() != 32) return false;
    for (size_t k = 0; k < 4; ++k) {
        const char* b = digest.data() + 8 * k;
        uint32_t v = 0;
        const auto r = std::from_chars(b, b + 8, v, 16);
        // from_chars accepts a valid beginning, so 12G45678 would pass as 0x12; the end pointer
        // proves that all eight digits were read.
        if (r.ec != std::errc() || r.ptr != b + 8) return false;
        // Digits 80000000 rotated left by 5 become 0x00000010.
        groups[k] = RotateLeft(static_cast<int32_t>(v), kMd5StampRotation[k]);
    }
    return true;
}

// Mode 1.
std::string ReadStamp(const std::string& path) {
    if (!FileExists(path)) return {};
    try {
        const int16_t fn = FreeFile();
        FileOpen(fn, path, FileMode::Binary, FileAccess::Read);
        FileGuard guard(fn);
        const int64_t length = FileLOF(fn);
        if (length < 20) return {};
        // File positions count from 1, so in a file of exactly 20 bytes the stamp starts at
        // position 1.
        FileSeek(fn, length - 20 + 1);
        if (FileGetInt32(fn) != kMd5StampMarker) return {};
        std::string digest;
        for (size_t k = 0; k < 4; ++k) {
            const int32_t g = FileGetInt32(fn);
            // Rotating left by the rest of 32 bits undoes the stamp's rotation: 5 and then 27 make
            // a full turn.
            const int32_t v = RotateLeft(g, static_cast<int16_t>(32 - kMd5StampRotation[k]));
            AppendHex8(digest, static_cast<uint32_t>(v));
        }
        return digest;
    } catch (const std::exception&) {
        return {};
    }
}

// Mode 2: the file is written anew beside itself and renamed over the old
// one, so a failure leaves it unchanged.
void WriteStamp(const std::string& path, const std::string& sourcePath) {
    if (!FileExists(path)) return;
    std::array<int32_t, 4> groups{};
    // The digest is made before the target is opened, so a bad source ends the call with nothing
    // touched.
    if (!StampGroups(FileMd5(sourcePath, 0), groups)) return;
    try {
        const int16_t fn = FreeFile();
        FileOpen(fn, path, FileMode::Binary, FileAccess::Read);
        FileGuard guard(fn);
        const int64_t length = FileLOF(fn);
        bool stamped = false;
        if (length >= 20) {
            FileSeek(fn, length - 20 + 1);
            stamped = FileGetInt32(fn) == kMd5StampMarker;
        }
        // Keeps the marker of an old stamp and drops its 16 digest bytes. A stamped file of 1020
        // bytes keeps 1004 and gets 16 new ones; an unstamped file of 1000 keeps all and gets 20.
        const int64_t keep = stamped ? length - 16 : length;

        SafeFileWriter out(path);
        if (out.Open() != 0) return;
        std::vector<char> chunk(static_cast<size_t>(std::min<int64_t>(keep, kChunk)));
        // The marker test may have moved the position, so the copy has to go back to the first
        // byte.
        FileSeek(fn, 1);
        for (int64_t done = 0; done < keep;) {
            const size_t n = static_cast<size_t>(std::min<int64_t>(keep - done, kChunk));
            FileGetRaw(fn, chunk.data(), n);
            if (!out.Write(chunk.data(), n)) return;
            done += static_cast<int64_t>(n);
        }
        uint8_t tail[20];
        size_t tailSize = 0;
        if (!stamped) {
            StoreLe32(tail, static_cast<uint32_t>(kMd5StampMarker));
            tailSize = 4;
        }
        for (int32_t g : groups) {
            StoreLe32(tail + tailSize, static_cast<uint32_t>(g));
            tailSize += 4;
        }
        if (!out.Write(tail, tailSize)) return;
        // Reached only when every write succeeded; the returns above leave before the new file
        // takes the old one's place.
        out.Commit();
    } catch (const std::exception&) {
    }
}

} // namespace

void c_MD5::Reset() {
    state_ = {0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476};
    count_ = 0;
    buffer_.fill(0);
}

void c_MD5::Transform(const uint8_t* block) {
    uint32_t x[16];
    for (int i = 0; i < 16; ++i) x[i] = LoadLe32(block + 4 * i);
    uint32_t a = state_[0], b = state_[1], c = state_[2], d = state_[3];
    for (int i = 0; i < 64; ++i) {
        const int round = i / 16;
        uint32_t f;
        int g;
        // Each round takes the 16 message words in its own order, g being the word's index: round
        // 1 starts with 1, 6, 11, round 2 with 5, 8, 11 and round 3 with 0, 7, 14.
        switch (round) {
        case 0: f = (b & c) | (~b & d); g = i; break;
        case 1: f = (b & d) | (c & ~d); g = (5 * i + 1) & 15; break;
        case 2: f = b ^ c ^ d; g = (3 * i + 5) & 15; break;
        default: f = c ^ (b | ~d); g = (7 * i) & 15; break;
        }
        // Needs the old a, so it comes before the four words move on. The additions wrap at 32
        // bits, as MD5 requires.
        const uint32_t sum = a + f + kSine[i] + x[g];
        a = d;
        d = c;
        c = b;
        b = b + std::rotl(sum, kShift[round][i & 3]);
    }
    state_[0] += a;
    state_[1] += b;
    state_[2] += c;
    state_[3] += d;
}

// Takes pieces of any size. After 70 bytes, 6 wait in buffer_; a further 60 bytes fill it with 58,
// run Transform and leave 2 waiting.
void c_MD5::Update(const void* data, size_t size) {
    const uint8_t* p = static_cast<const uint8_t*>(data);
    size_t fill = static_cast<size_t>(count_ & 63);
    count_ += size;
    if (fill) {
        const size_t take = std::min(size, 64 - fill);
        std::memcpy(buffer_.data() + fill, p, take);
        p += take;
        size -= take;
        fill += take;
        if (fill < 64) return;
        Transform(buffer_.data());
    }
    for (; size >= 64; p += 64, size -= 64) Transform(p);
    // No bytes are waiting at this point, so the rest goes to the start of buffer_, where the next
    // call finds it through count_ & 63.
    if (size) std::memcpy(buffer_.data(), p, size);
}

std::string c_MD5::Finish() {
    // Taken before the padding, because Update counts the padding bytes too.
    const uint64_t bits = count_ * 8;
    static const uint8_t pad[64] = {0x80};
    const size_t fill = static_cast<size_t>(count_ & 63);
    // Fills up to 8 bytes short of a block end, leaving room for the length. A 3-byte message gets
    // 53 bytes of padding; with 60 bytes the length no longer fits, so 60 more run into the next
    // block.
    Update(pad, fill < 56 ? 56 - fill : 120 - fill);
    uint8_t length[8];
    for (int i = 0; i < 8; ++i) length[i] = static_cast<uint8_t>(bits >> (8 * i));
    Update(length, 8);
    std::string text;
    text.reserve(32);
    for (uint32_t word : state_) {
        uint8_t le[4];
        StoreLe32(le, word);
        // Low byte first, so a word 0x67452301 is written as 01234567.
        for (uint8_t byte : le) {
            static const char* digits = "0123456789ABCDEF";
            text.push_back(digits[byte >> 4]);
            text.push_back(digits[byte & 15]);
        }
    }
    return text;
}

std::string c_MD5::Of(const std::string& bytes) {
    c_MD5 md5;
    md5.Update(bytes.data(), bytes.size());
    return md5.Finish();
}

// Mode 2 gives the empty text on success and failure alike; reading the stamp back with mode 1
// shows what the file holds.
std::string FileMd5(const std::string& path, int16_t mode, const std::string& sourcePath) {
    switch (mode) {
    case 0: return DigestOfFile(path);
    case 1: return ReadStamp(path);
    case 2: WriteStamp(path, sourcePath); return {};
    default: return {};
    }
}

} // namespace tme
