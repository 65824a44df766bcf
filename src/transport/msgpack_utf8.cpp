#include "msgpack_detail.h"

#include <algorithm>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define VORN_UTF8_AVX2 1
#include <immintrin.h>
#endif

namespace msgpack_detail {

#ifdef VORN_UTF8_AVX2
namespace {

// Every fault of a byte pair shows as a bit that is set in all three lookups: by the high and
// the low nibble of the first byte and the high nibble of the second. The only pairs that
// flag two continuations legitimately are those inside a three- or four-byte sequence, which
// the second check (bytes two and three back) cancels.
constexpr char kTooShort = 1 << 0;    // lead not followed by a continuation
constexpr char kTooLong = 1 << 1;     // continuation after ASCII
constexpr char kOverlong3 = 1 << 2;   // E0 80..9F
constexpr char kTooLarge = 1 << 3;    // above U+10FFFF
constexpr char kSurrogate = 1 << 4;   // ED A0..BF
constexpr char kOverlong2 = 1 << 5;   // C0, C1
constexpr char kTooLarge1000 = 1 << 6;
constexpr char kOverlong4 = 1 << 6;   // F0 80..8F
constexpr char kTwoConts = char(1 << 7);
constexpr char kCarry = kTooShort | kTooLong | kTwoConts;

__attribute__((target("avx2"))) inline __m256i highNibbles(__m256i v)
{
    return _mm256_and_si256(_mm256_srli_epi16(v, 4), _mm256_set1_epi8(0x0f));
}

// The three lookups, indexed by a nibble.
alignas(16) constexpr char kByte1High[16] = {
    kTooLong, kTooLong, kTooLong, kTooLong, kTooLong, kTooLong, kTooLong, kTooLong,
    kTwoConts, kTwoConts, kTwoConts, kTwoConts, kTooShort | kOverlong2, kTooShort,
    kTooShort | kOverlong3 | kSurrogate, kTooShort | kTooLarge | kTooLarge1000 | kOverlong4};
alignas(16) constexpr char kByte1Low[16] = {
    kCarry | kOverlong3 | kOverlong2 | kOverlong4, kCarry | kOverlong2, kCarry, kCarry,
    kCarry | kTooLarge, kCarry | kTooLarge | kTooLarge1000, kCarry | kTooLarge | kTooLarge1000,
    kCarry | kTooLarge | kTooLarge1000, kCarry | kTooLarge | kTooLarge1000,
    kCarry | kTooLarge | kTooLarge1000, kCarry | kTooLarge | kTooLarge1000,
    kCarry | kTooLarge | kTooLarge1000, kCarry | kTooLarge | kTooLarge1000,
    kCarry | kTooLarge | kTooLarge1000 | kSurrogate, kCarry | kTooLarge | kTooLarge1000,
    kCarry | kTooLarge | kTooLarge1000};
alignas(16) constexpr char kByte2High[16] = {
    kTooShort, kTooShort, kTooShort, kTooShort, kTooShort, kTooShort, kTooShort, kTooShort,
    kTooLong | kOverlong2 | kTwoConts | kOverlong3 | kTooLarge1000 | kOverlong4,
    kTooLong | kOverlong2 | kTwoConts | kOverlong3 | kTooLarge,
    kTooLong | kOverlong2 | kTwoConts | kSurrogate | kTooLarge,
    kTooLong | kOverlong2 | kTwoConts | kSurrogate | kTooLarge, kTooShort, kTooShort,
    kTooShort, kTooShort};

// Limits for the last three bytes of a block: a lead byte there whose sequence cannot fit.
alignas(32) constexpr uchar kMaxTail[32] = {
    0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff,
    0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xf0 - 1,
    0xe0 - 1, 0xc0 - 1};

// Checks the 32 bytes at `p`; p[-3..-1] must be readable (the bytes before, or zeros).
// The bytes one, two and three back are read with unaligned loads rather than shuffled in
// from the previous block: shuffles share one execution port with the table lookups.
__attribute__((target("avx2"))) inline __m256i checkBlock(const uchar *p, __m256i input)
{
    const __m256i byte1HighTable =
        _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i *>(kByte1High)));
    const __m256i byte1LowTable =
        _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i *>(kByte1Low)));
    const __m256i byte2HighTable =
        _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i *>(kByte2High)));
    const __m256i prev1 = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p - 1));
    const __m256i prev2 = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p - 2));
    const __m256i prev3 = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p - 3));

    const __m256i special = _mm256_and_si256(
        _mm256_and_si256(_mm256_shuffle_epi8(byte1HighTable, highNibbles(prev1)),
                         _mm256_shuffle_epi8(byte1LowTable,
                                             _mm256_and_si256(prev1, _mm256_set1_epi8(0x0f)))),
        _mm256_shuffle_epi8(byte2HighTable, highNibbles(input)));
    // Third and fourth bytes of a sequence: leads two or three back reach 0x80 when lowered.
    const __m256i third = _mm256_subs_epu8(prev2, _mm256_set1_epi8(char(0xe0 - 0x80)));
    const __m256i fourth = _mm256_subs_epu8(prev3, _mm256_set1_epi8(char(0xf0 - 0x80)));
    const __m256i must23 =
        _mm256_and_si256(_mm256_or_si256(third, fourth), _mm256_set1_epi8(char(0x80)));
    return _mm256_xor_si256(must23, special);
}

// A lead byte in the last three of `block` whose sequence cannot end inside it.
__attribute__((target("avx2"))) inline __m256i openAtEnd(__m256i block)
{
    return _mm256_subs_epu8(block, _mm256_load_si256(reinterpret_cast<const __m256i *>(kMaxTail)));
}

// Blocks without a byte >= 0x80 are only checked for a sequence the block before left open.
__attribute__((target("avx2"))) inline void step(const uchar *p, __m256i &error, __m256i &prev)
{
    const __m256i input = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p));
    if (_mm256_movemask_epi8(input) == 0)
        error = _mm256_or_si256(error, openAtEnd(prev));
    else
        error = _mm256_or_si256(error, checkBlock(p, input));
    prev = input;
}

__attribute__((target("avx2"))) bool validateAvx2(const uchar *s, qsizetype n)
{
    __m256i error = _mm256_setzero_si256();
    __m256i prev = _mm256_setzero_si256();
    // The first and the last block go through a copy with the bytes around them padded with
    // ASCII zeros: nothing before the start, and a sequence cut by the end reads as too short.
    qsizetype i = 0;
    alignas(32) uchar pad[64] = {};
    if (n >= 32) {
        std::memcpy(pad + 32, s, 32);
        step(pad + 32, error, prev);
        i = 32;
    }
    for (; i + 32 <= n; i += 32)
        step(s + i, error, prev);
    if (i < n) {
        std::memset(pad, 0, sizeof pad);
        const qsizetype before = std::min<qsizetype>(i, 3);
        std::memcpy(pad + 32 - before, s + i - before, size_t(before + n - i));
        step(pad + 32, error, prev);
    }
    error = _mm256_or_si256(error, openAtEnd(prev));
    return _mm256_testz_si256(error, error);
}

bool haveAvx2()
{
    static const bool have = __builtin_cpu_supports("avx2");
    return have;
}

} // namespace
#endif

bool isValidUtf8Wide(const uchar *s, qsizetype n)
{
#ifdef VORN_UTF8_AVX2
    if (haveAvx2())
        return validateAvx2(s, n);
#endif
    return isValidUtf8Scalar(s, n);
}

} // namespace msgpack_detail
