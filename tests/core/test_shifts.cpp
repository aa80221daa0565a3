/*
 * Checks the 32-bit shift, rotate and unsigned-add helpers, the text cipher and the version text
 * against fixed values. Shifts and rotates are also compared with a second calculation over many
 * values. TableShiftLeft and TableShiftRight read the shared ShiftMask and ShiftPower tables, so
 * ShiftTablesInit has to run before them. The cipher tests send text through CryptString and back,
 * then pin single results and failures.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <random>

#include "TestSupport.h"
#include "core/c_Shifts.h"
#include "platform/Errors.h"

using namespace tme;
using tmtest::ErrorOf;

namespace {

// The shifts worked out with the tables and signed arithmetic only, the way
// they are done without unsigned types: an independent check of ShiftLeft and
// ShiftRight for every count.
int32_t TableShiftLeft(int32_t v, int n) {
    // Counts 0 and 31 are settled first: the general path would need 2^31, which no int32_t holds,
    // or a mask at index -1.
    if (n == 0) return v;
    if (n == 31) return (v & 1) ? INT32_MIN : 0;
    // The mask keeps the low 31 - n bits, so the product stays below 2^31 and cannot overflow. The
    // bit that lands on the sign is added separately: 0x40000001 by 1 gives 1 * 2 = 2, then bit 30
    // sets the sign, making 0x80000002.
    int32_t r = (v & ShiftMask[30 - n]) * ShiftPower[n];
    if (v & ShiftPower[31 - n]) r |= INT32_MIN;
    return r;
}

int32_t TableShiftRight(int32_t v, int n) {
    if (n == 0) return v;
    if (n == 31) return v < 0 ? 1 : 0;
    // Clearing the sign makes the division a plain shift of a non-negative number; bit 0 may go
    // too, since n is at least 1 here. The old sign bit is then put back at bit 31 - n. For -1 by
    // 28: 0x7FFFFFFE / 2^28 = 7, 0x40000000 / 2^27 = 8, together 15.
    int32_t r = (v & 0x7FFFFFFE) / ShiftPower[n];
    if (v < 0) r |= 0x40000000 / ShiftPower[n - 1];
    return r;
}

} // namespace

// Mask entry i covers bits 0 to i, so it is 2^(i+1) - 1, while power entry i is 2^i.
TEST(Shifts, Tables) {
    ShiftTablesInit();
    EXPECT_EQ(ShiftMask[0], 1);
    EXPECT_EQ(ShiftMask[1], 3);
    EXPECT_EQ(ShiftMask[30], 0x7FFFFFFF);
    EXPECT_EQ(ShiftPower[0], 1);
    EXPECT_EQ(ShiftPower[30], 0x40000000);
}

// True when the first value holds every bit of the second: 13 is 1101, which contains 0101 but not
// 0110. A zero second argument asks for nothing and so passes.
TEST(Shifts, BitsSet) {
    EXPECT_TRUE(BitsSet(13, 5));
    EXPECT_FALSE(BitsSet(13, 6));
    EXPECT_TRUE(BitsSet(13, 0));
    EXPECT_TRUE(BitsSet(0, 0));
    EXPECT_TRUE(BitsSet(int16_t{-1}, int32_t{0x10000}));  // a 16-bit -1 has every bit
    EXPECT_TRUE(BitsSet(int32_t{INT32_MIN}, int32_t{INT32_MIN}));
    EXPECT_FALSE(BitsSet(int32_t{0x7FFFFFFF}, int32_t{INT32_MIN}));
}

TEST(Shifts, KnownValues) {
    EXPECT_EQ(ShiftLeft(0x40000001, 1), static_cast<int32_t>(0x80000002u));
    EXPECT_LT(ShiftLeft(0x40000001, 1), 0);
    EXPECT_EQ(ShiftLeft(3, 31), INT32_MIN);
    EXPECT_EQ(ShiftLeft(5, 0), 5);
    // Zeros come in from the left, unlike an arithmetic shift, which would leave -1 unchanged.
    EXPECT_EQ(ShiftRight(-1, 28), 15);
    EXPECT_EQ(ShiftRight(-1, 31), 1);
    EXPECT_EQ(ShiftRight(-8, 0), -8);
    EXPECT_EQ(ShiftRight(INT32_MIN, 1), 0x40000000);
    EXPECT_EQ(RotateLeft(static_cast<int32_t>(0x80000001u), 1), 3);
    // Rotating left by 31 equals rotating right by 1, so this even value is simply halved.
    EXPECT_EQ(RotateLeft(0x12345678, 31), static_cast<int32_t>(0x091A2B3Cu));
    EXPECT_EQ(RotateLeft(0x12345678, 4), 0x23456781);
    // The sum wraps modulo 2^32 and keeps the low 32 bits, where a signed addition could overflow.
    EXPECT_EQ(AddUnsigned(-1, 1), 0);
    EXPECT_EQ(AddUnsigned(0x7FFFFFFF, 1), INT32_MIN);
    EXPECT_EQ(AddUnsigned(INT32_MIN, INT32_MIN), 0);
    EXPECT_EQ(AddUnsigned(0x40000000, 0x40000000), INT32_MIN);
    EXPECT_EQ(AddUnsigned(-2, -3), -5);
}

TEST(Shifts, CountsOutsideTheirRangeAreOverflowErrors) {
    EXPECT_EQ(ErrorOf([] { ShiftRight(7, 32); }), ErrOverflow);
    EXPECT_EQ(ErrorOf([] { ShiftLeft(7, 32); }), ErrOverflow);
    EXPECT_EQ(ErrorOf([] { ShiftLeft(7, -1); }), ErrOverflow);
    // Rotation takes counts 1 to 31 only, whereas both shifts also accept 0 and return the value
    // unchanged.
    EXPECT_EQ(ErrorOf([] { RotateLeft(7, 0); }), ErrOverflow);
    EXPECT_EQ(ErrorOf([] { RotateLeft(7, 32); }), ErrOverflow);
}

TEST(Shifts, MatchTheTableArithmeticForEveryCount) {
    // Filled here as well, because this test may be run alone and the table helpers read the
    // arrays directly.
    ShiftTablesInit();
    std::mt19937 rng(1234);
    std::vector<int32_t> values = {0, 1, -1, 2, INT32_MIN, INT32_MAX, 0x40000000, 0x55555555,
                                   static_cast<int32_t>(0xAAAAAAAAu)};
    for (int i = 0; i < 300; ++i) values.push_back(static_cast<int32_t>(rng()));
    for (int32_t v : values) {
        for (int16_t n = 0; n <= 31; ++n) {
            ASSERT_EQ(ShiftLeft(v, n), TableShiftLeft(v, n)) << v << " << " << n;
            ASSERT_EQ(ShiftRight(v, n), TableShiftRight(v, n)) << v << " >> " << n;
            // Count 0 is left out because RotateLeft rejects it and u >> 32 would be undefined.
            if (n >= 1) {
                const uint32_t u = static_cast<uint32_t>(v);
                ASSERT_EQ(static_cast<uint32_t>(RotateLeft(v, n)), (u << n) | (u >> (32 - n)));
            }
        }
    }
}

// Mode 2 writes two hex digits per character, mode 1 reads them back, and mode 0 works on the
// characters themselves.
TEST(Cipher, HexFormRoundTrips) {
    const std::string plain = "Archive words 123 !~";
    const std::string hex = CryptString(plain, CfgCryptOffset, CfgCryptKey, 2);
    ASSERT_EQ(hex.size(), plain.size() * 2);
    for (char c : hex) EXPECT_TRUE((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')) << hex;
    EXPECT_NE(hex, tmtest::Hex(plain));
    EXPECT_EQ(CryptString(hex, CfgCryptOffset, CfgCryptKey, 1), plain);
    // Upper-case hexadecimal reads the same.
    std::string upper = hex;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_EQ(CryptString(upper, CfgCryptOffset, CfgCryptKey, 1), plain);

    // With the built-in offset every 8-bit text passes, NULs included.
    std::string all;
    for (int i = 0; i < 256; ++i) all.push_back(static_cast<char>(i));
    EXPECT_EQ(CryptString(CryptString(all, CfgCryptOffset, CfgCryptKey, 2), CfgCryptOffset,
                          CfgCryptKey, 1),
              all);
    // Plain mode is its own inverse, with another offset as well.
    for (int16_t k : {int16_t{0}, int16_t{17}, int16_t{32}}) {
        // Applying the same key character and offset twice cancels the XOR, so one call both
        // encodes and decodes.
        const std::string once = CryptString(plain, k, CfgCryptKey, 0);
        EXPECT_NE(once, plain);
        EXPECT_EQ(CryptString(once, k, CfgCryptKey, 0), plain) << k;
    }
}

TEST(Cipher, KnownValuesAndKeyCycle) {
    // 'A' (65) with key 'B' (66): (66 - k) XOR (65 - k) + k.
    EXPECT_EQ(CryptString("A", 0, "B", 2), "03");
    EXPECT_EQ(CryptString("A", 10, "B", 2), "19");  // 56 XOR 55 = 15, + 10 = 25
    // The key position returns to its start after the last key character.
    EXPECT_EQ(CryptString("AAA", 0, "BC", 2), "030203");
    // Hex reading: digits at the start of a pair count, a last single character stands alone.
    EXPECT_EQ(CryptString("4g", 0, std::string(1, '\0'), 1), "\x04");
    EXPECT_EQ(CryptString("g4", 0, std::string(1, '\0'), 1), std::string(1, '\0'));
    EXPECT_EQ(CryptString("414", 0, std::string(1, '\0'), 1), "A\x04");
}

TEST(Cipher, EmptyTextsAndFailures) {
    for (int16_t mode : {int16_t{0}, int16_t{1}, int16_t{2}}) {
        // Empty text gives an empty result even with an empty key; only text that needs encoding
        // makes the empty key an error.
        EXPECT_EQ(CryptString("", CfgCryptOffset, CfgCryptKey, mode), "") << mode;
        EXPECT_EQ(CryptString("", CfgCryptOffset, "", mode), "") << mode;
    }
    EXPECT_EQ(ErrorOf([] { CryptString("abc", 0, "", 0); }), ErrInvalidArgument);
    // A code below the offset gives a result outside 0..255.
    EXPECT_EQ(ErrorOf([] { CryptString("\x04", 5, "A", 2); }), ErrInvalidArgument);
}

TEST(Cipher, BuiltInKeyIsThirteenPrintableCharacters) {
    ASSERT_EQ(CfgCryptKey.size(), 13u);
    for (char c : CfgCryptKey) EXPECT_TRUE(c > 32 && c < 127) << c;
}

// Five- and six-digit numbers split into a leading part and two pairs of digits: 104701 is 10, 47,
// 01. A nonzero trim drops trailing 00 pairs but keeps the 10 of 14710. The four- and seven-digit
// numbers come back undivided.
TEST(Version, Text) {
    struct Case {
        int32_t v;
        int16_t trim;
        const char* out;
    } cases[] = {
        {14700, 0, "1.47.00"}, {14700, 1, "1.47"},     {10000, 1, "1"},   {10000, 0, "1.00.00"},
        {104701, 0, "10.47.01"}, {14701, 1, "1.47.01"}, {1234, 1, "1234"}, {100000, -1, "10"},
        {1234567, 1, "1234567"}, {14710, 1, "1.47.10"},
    };
    for (const auto& c : cases) EXPECT_EQ(VersionText(c.v, c.trim), c.out) << c.v;
}
