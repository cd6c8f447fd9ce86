/*
 * Converts between UTF-8 and wide text, folds case, maps to capitals and reports names whose folds
 * collide. Every UTF-8 reader here goes through DecodeUtf8Char, which marks ill-formed input, and
 * each caller decides whether to replace those bytes, keep them or stop. Folding searches one
 * sorted table of runs; upper-casing inverts that same table once, on first use, so the two
 * mappings cannot drift apart. The only state that changes after set-up is the collision hook,
 * guarded by its own mutex.
 */
#include "base/platform/win/Text.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <mutex>
#include <utility>
#include <vector>

namespace kez::win {

namespace {

bool IsSurrogate(char32_t c) noexcept
{
    return c >= 0xD800 && c <= 0xDFFF;
}

// Runs of code points that fold by the same offset: every code point from first to
// last (every second one when the stride is 2) maps to itself plus delta. Built from
// Unicode 14's simple case folding (status C and S); Cherokee small letters fold to
// their capitals as the standard says.
struct SFoldRun
{
    std::uint32_t first;
    std::uint32_t last;
    std::int32_t delta;
    std::uint32_t stride;
};

// Must stay sorted by first, without overlaps: CaseFoldChar does a binary search and looks at a
// single run. A letter between two strides is absent on purpose, as 0x0101 is in the run from
// 0x0100 to 0x012E, because it is already folded.
constexpr SFoldRun kFoldRuns[] = {
    {0x0041, 0x005A, 32, 1},     {0x00B5, 0x00B5, 775, 1},    {0x00C0, 0x00D6, 32, 1},     {0x00D8, 0x00DE, 32, 1},
    {0x0100, 0x012E, 1, 2},      {0x0132, 0x0136, 1, 2},      {0x0139, 0x0147, 1, 2},      {0x014A, 0x0176, 1, 2},
    {0x0178, 0x0178, -121, 1},   {0x0179, 0x017D, 1, 2},      {0x017F, 0x017F, -268, 1},   {0x0181, 0x0181, 210, 1},
    {0x0182, 0x0184, 1, 2},      {0x0186, 0x0186, 206, 1},    {0x0187, 0x0187, 1, 1},      {0x0189, 0x018A, 205, 1},
    {0x018B, 0x018B, 1, 1},      {0x018E, 0x018E, 79, 1},     {0x018F, 0x018F, 202, 1},    {0x0190, 0x0190, 203, 1},
    {0x0191, 0x0191, 1, 1},      {0x0193, 0x0193, 205, 1},    {0x0194, 0x0194, 207, 1},    {0x0196, 0x0196, 211, 1},
    {0x0197, 0x0197, 209, 1},    {0x0198, 0x0198, 1, 1},      {0x019C, 0x019C, 211, 1},    {0x019D, 0x019D, 213, 1},
    {0x019F, 0x019F, 214, 1},    {0x01A0, 0x01A4, 1, 2},      {0x01A6, 0x01A6, 218, 1},    {0x01A7, 0x01A7, 1, 1},
    {0x01A9, 0x01A9, 218, 1},    {0x01AC, 0x01AC, 1, 1},      {0x01AE, 0x01AE, 218, 1},    {0x01AF, 0x01AF, 1, 1},
    {0x01B1, 0x01B2, 217, 1},    {0x01B3, 0x01B5, 1, 2},      {0x01B7, 0x01B7, 219, 1},    {0x01B8, 0x01B8, 1, 1},
    {0x01BC, 0x01BC, 1, 1},      {0x01C4, 0x01C4, 2, 1},      {0x01C5, 0x01C5, 1, 1},      {0x01C7, 0x01C7, 2, 1},
    {0x01C8, 0x01C8, 1, 1},      {0x01CA, 0x01CA, 2, 1},      {0x01CB, 0x01DB, 1, 2},      {0x01DE, 0x01EE, 1, 2},
    {0x01F1, 0x01F1, 2, 1},      {0x01F2, 0x01F4, 1, 2},      {0x01F6, 0x01F6, -97, 1},    {0x01F7, 0x01F7, -56, 1},
    {0x01F8, 0x021E, 1, 2},      {0x0220, 0x0220, -130, 1},   {0x0222, 0x0232, 1, 2},      {0x023A, 0x023A, 10795, 1},
    {0x023B, 0x023B, 1, 1},      {0x023D, 0x023D, -163, 1},   {0x023E, 0x023E, 10792, 1},  {0x0241, 0x0241, 1, 1},
    {0x0243, 0x0243, -195, 1},   {0x0244, 0x0244, 69, 1},     {0x0245, 0x0245, 71, 1},     {0x0246, 0x024E, 1, 2},
    {0x0345, 0x0345, 116, 1},    {0x0370, 0x0372, 1, 2},      {0x0376, 0x0376, 1, 1},      {0x037F, 0x037F, 116, 1},
    {0x0386, 0x0386, 38, 1},     {0x0388, 0x038A, 37, 1},     {0x038C, 0x038C, 64, 1},     {0x038E, 0x038F, 63, 1},
    {0x0391, 0x03A1, 32, 1},     {0x03A3, 0x03AB, 32, 1},     {0x03C2, 0x03C2, 1, 1},      {0x03CF, 0x03CF, 8, 1},
    {0x03D0, 0x03D0, -30, 1},    {0x03D1, 0x03D1, -25, 1},    {0x03D5, 0x03D5, -15, 1},    {0x03D6, 0x03D6, -22, 1},
    {0x03D8, 0x03EE, 1, 2},      {0x03F0, 0x03F0, -54, 1},    {0x03F1, 0x03F1, -48, 1},    {0x03F4, 0x03F4, -60, 1},
    {0x03F5, 0x03F5, -64, 1},    {0x03F7, 0x03F7, 1, 1},      {0x03F9, 0x03F9, -7, 1},     {0x03FA, 0x03FA, 1, 1},
    {0x03FD, 0x03FF, -130, 1},   {0x0400, 0x040F, 80, 1},     {0x0410, 0x042F, 32, 1},     {0x0460, 0x0480, 1, 2},
    {0x048A, 0x04BE, 1, 2},      {0x04C0, 0x04C0, 15, 1},     {0x04C1, 0x04CD, 1, 2},      {0x04D0, 0x052E, 1, 2},
    {0x0531, 0x0556, 48, 1},     {0x10A0, 0x10C5, 7264, 1},   {0x10C7, 0x10C7, 7264, 1},   {0x10CD, 0x10CD, 7264, 1},
    {0x13F8, 0x13FD, -8, 1},     {0x1C80, 0x1C80, -6222, 1},  {0x1C81, 0x1C81, -6221, 1},  {0x1C82, 0x1C82, -6212, 1},
    {0x1C83, 0x1C84, -6210, 1},  {0x1C85, 0x1C85, -6211, 1},  {0x1C86, 0x1C86, -6204, 1},  {0x1C87, 0x1C87, -6180, 1},
    {0x1C88, 0x1C88, 35267, 1},  {0x1C90, 0x1CBA, -3008, 1},  {0x1CBD, 0x1CBF, -3008, 1},  {0x1E00, 0x1E94, 1, 2},
    {0x1E9B, 0x1E9B, -58, 1},    {0x1E9E, 0x1E9E, -7615, 1},  {0x1EA0, 0x1EFE, 1, 2},      {0x1F08, 0x1F0F, -8, 1},
    {0x1F18, 0x1F1D, -8, 1},     {0x1F28, 0x1F2F, -8, 1},     {0x1F38, 0x1F3F, -8, 1},     {0x1F48, 0x1F4D, -8, 1},
    {0x1F59, 0x1F5F, -8, 2},     {0x1F68, 0x1F6F, -8, 1},     {0x1F88, 0x1F8F, -8, 1},     {0x1F98, 0x1F9F, -8, 1},
    {0x1FA8, 0x1FAF, -8, 1},     {0x1FB8, 0x1FB9, -8, 1},     {0x1FBA, 0x1FBB, -74, 1},    {0x1FBC, 0x1FBC, -9, 1},
    {0x1FBE, 0x1FBE, -7173, 1},  {0x1FC8, 0x1FCB, -86, 1},    {0x1FCC, 0x1FCC, -9, 1},     {0x1FD8, 0x1FD9, -8, 1},
    {0x1FDA, 0x1FDB, -100, 1},   {0x1FE8, 0x1FE9, -8, 1},     {0x1FEA, 0x1FEB, -112, 1},   {0x1FEC, 0x1FEC, -7, 1},
    {0x1FF8, 0x1FF9, -128, 1},   {0x1FFA, 0x1FFB, -126, 1},   {0x1FFC, 0x1FFC, -9, 1},     {0x2126, 0x2126, -7517, 1},
    {0x212A, 0x212A, -8383, 1},  {0x212B, 0x212B, -8262, 1},  {0x2132, 0x2132, 28, 1},     {0x2160, 0x216F, 16, 1},
    {0x2183, 0x2183, 1, 1},      {0x24B6, 0x24CF, 26, 1},     {0x2C00, 0x2C2F, 48, 1},     {0x2C60, 0x2C60, 1, 1},
    {0x2C62, 0x2C62, -10743, 1}, {0x2C63, 0x2C63, -3814, 1},  {0x2C64, 0x2C64, -10727, 1}, {0x2C67, 0x2C6B, 1, 2},
    {0x2C6D, 0x2C6D, -10780, 1}, {0x2C6E, 0x2C6E, -10749, 1}, {0x2C6F, 0x2C6F, -10783, 1}, {0x2C70, 0x2C70, -10782, 1},
    {0x2C72, 0x2C72, 1, 1},      {0x2C75, 0x2C75, 1, 1},      {0x2C7E, 0x2C7F, -10815, 1}, {0x2C80, 0x2CE2, 1, 2},
    {0x2CEB, 0x2CED, 1, 2},      {0x2CF2, 0x2CF2, 1, 1},      {0xA640, 0xA66C, 1, 2},      {0xA680, 0xA69A, 1, 2},
    {0xA722, 0xA72E, 1, 2},      {0xA732, 0xA76E, 1, 2},      {0xA779, 0xA77B, 1, 2},      {0xA77D, 0xA77D, -35332, 1},
    {0xA77E, 0xA786, 1, 2},      {0xA78B, 0xA78B, 1, 1},      {0xA78D, 0xA78D, -42280, 1}, {0xA790, 0xA792, 1, 2},
    {0xA796, 0xA7A8, 1, 2},      {0xA7AA, 0xA7AA, -42308, 1}, {0xA7AB, 0xA7AB, -42319, 1}, {0xA7AC, 0xA7AC, -42315, 1},
    {0xA7AD, 0xA7AD, -42305, 1}, {0xA7AE, 0xA7AE, -42308, 1}, {0xA7B0, 0xA7B0, -42258, 1}, {0xA7B1, 0xA7B1, -42282, 1},
    {0xA7B2, 0xA7B2, -42261, 1}, {0xA7B3, 0xA7B3, 928, 1},    {0xA7B4, 0xA7C2, 1, 2},      {0xA7C4, 0xA7C4, -48, 1},
    {0xA7C5, 0xA7C5, -42307, 1}, {0xA7C6, 0xA7C6, -35384, 1}, {0xA7C7, 0xA7C9, 1, 2},      {0xA7D0, 0xA7D0, 1, 1},
    {0xA7D6, 0xA7D8, 1, 2},      {0xA7F5, 0xA7F5, 1, 1},      {0xAB70, 0xABBF, -38864, 1}, {0xFF21, 0xFF3A, 32, 1},
    {0x10400, 0x10427, 40, 1},   {0x104B0, 0x104D3, 40, 1},   {0x10570, 0x1057A, 39, 1},   {0x1057C, 0x1058A, 39, 1},
    {0x1058C, 0x10592, 39, 1},   {0x10594, 0x10595, 39, 1},   {0x10C80, 0x10CB2, 64, 1},   {0x118A0, 0x118BF, 32, 1},
    {0x16E40, 0x16E5F, 32, 1},   {0x1E900, 0x1E921, 34, 1},
};

// Lower-case and title-case letters that fold to a letter whose capital is another code
// point ("µ" folds to "μ", whose capital is "Μ"), and the capital sharp s, which folds to
// "ß" although "ß" has no simple capital: none of them is the capital of its fold.
bool IsFoldVariant(char32_t c) noexcept
{
    // A new table entry whose source is not a true capital has to be listed here as well.
    // Otherwise UpperCaseChar returns it unchanged as a capital, and Capitals may offer it as the
    // capital of its fold.
    switch (c) {
    case 0x00B5:
    case 0x017F:
    case 0x01C5:
    case 0x01C8:
    case 0x01CB:
    case 0x01F2:
    case 0x0345:
    case 0x03C2:
    case 0x03D0:
    case 0x03D1:
    case 0x03D5:
    case 0x03D6:
    case 0x03F0:
    case 0x03F1:
    case 0x03F5:
    case 0x1E9B:
    case 0x1E9E:
    case 0x1FBE:
        return true;
    default:
        return c >= 0x1C80 && c <= 0x1C88;
    }
}

// Cherokee small letters fold to their capitals, the other way round from every other script.
bool IsCherokeeSmall(char32_t c) noexcept
{
    return (c >= 0x13F8 && c <= 0x13FD) || (c >= 0xAB70 && c <= 0xABBF);
}

// Folded letter -> its capital: the smallest code point that folds to it, variants left out.
const std::vector<std::pair<char32_t, char32_t>>& Capitals()
{
    // Built once, under the language's thread-safe initialisation of local statics, and read
    // without a lock afterwards.
    static const std::vector<std::pair<char32_t, char32_t>> capitals = [] {
        std::vector<std::pair<char32_t, char32_t>> pairs;
        for (const SFoldRun& run : kFoldRuns) {
            for (std::uint32_t c = run.first; c <= run.last; c += run.stride) {
                // Cherokee pairs would enter the list backwards, giving the small letter as the
                // capital of the capital.
                if (IsFoldVariant(c) || IsCherokeeSmall(c))
                    continue;
                // The addition is done in signed 64 bits because delta can be negative: 0x0178 -
                // 121 = 0xFF.
                pairs.emplace_back(static_cast<char32_t>(static_cast<std::int64_t>(c) + run.delta), c);
            }
        }
        // Sorting by fold, then by source, puts the smallest source first, and unique keeps the
        // first of each group. For "k" the pairs are (0x6B, 0x4B) and (0x6B, 0x212A), so "K" stays
        // and the Kelvin sign goes. UpperCaseChar's binary search needs this order too.
        std::sort(pairs.begin(), pairs.end());
        pairs.erase(
            std::unique(pairs.begin(), pairs.end(), [](const auto& a, const auto& b) { return a.first == b.first; }),
            pairs.end());
        return pairs;
    }();
    return capitals;
}

// Set from static initialisers of other layers: kept where first use constructs it.
std::mutex& ReportMutex()
{
    static std::mutex mutex;
    return mutex;
}

FoldCollisionHook& ReportHook()
{
    static FoldCollisionHook hook;
    return hook;
}

} // namespace

// Checks the lead byte, then narrows the range allowed for the second byte, which is enough to
// reject overlong forms, surrogates and values above U+10FFFF without testing the finished value.
// The caller must ensure pos < text.size(), since the lead byte is read without a bounds check.
// pos moves forward by at least one on every path, so loops over a text end.
bool DecodeUtf8Char(std::string_view text, std::size_t& pos, char32_t& codePoint) noexcept
{
    const auto at = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = at(pos);
    if (lead < 0x80) {
        codePoint = lead;
        ++pos;
        return true;
    }
    std::size_t length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    // 0xC0 and 0xC1 could only start overlong forms of ASCII, and leads from 0xF5 up would pass
    // U+10FFFF, so they fall to the last branch together with stray continuation bytes.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0)
            low = 0xA0; // overlong
        else if (lead == 0xED)
            high = 0x9F; // surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0)
            low = 0x90; // overlong
        else if (lead == 0xF4)
            high = 0x8F; // beyond U+10FFFF
    } else {
        codePoint = kReplacementChar;
        ++pos;
        return false;
    }
    // Keeps the payload bits of the lead: the mask is 0x1F, 0x0F or 0x07 for lengths 2, 3 and 4.
    // E2 82 AC starts with 2, becomes 0x82 after the second byte and 0x20AC after the third.
    char32_t value = lead & (0xFF >> (length + 1));
    std::size_t i = pos + 1;
    for (std::size_t k = 1; k < length; ++k, ++i) {
        const unsigned char lo = k == 1 ? low : 0x80;
        const unsigned char hi = k == 1 ? high : 0xBF;
        if (i >= text.size() || at(i) < lo || at(i) > hi) {
            codePoint = kReplacementChar;
            // The offending byte is not consumed, as it may start a character of its own: E2 41
            // gives one replacement and then "A".
            pos = i;
            return false;
        }
        value = (value << 6) | (at(i) & 0x3F);
    }
    codePoint = value;
    pos = i;
    return true;
}

char32_t DecodeUtf8OrByte(std::string_view text, std::size_t pos, std::size_t& length) noexcept
{
    std::size_t next = pos;
    char32_t c = 0;
    if (DecodeUtf8Char(text, next, c)) {
        length = next - pos;
        return c;
    }
    // Takes one byte even where DecodeUtf8Char would skip more, so that no byte is lost: a
    // truncated E2 82 reads as U+DCE2 and then U+DC82. An ASCII byte always decodes, so the byte
    // here is at least 0x80 and the result stays within U+DC80 to U+DCFF.
    length = 1;
    return kRawByteBase | static_cast<unsigned char>(text[pos]);
}

void AppendUtf8OrByte(std::string& out, char32_t c)
{
    // Has to come before AppendUtf8, which would turn these values into U+FFFD because they are
    // surrogates.
    if (c >= (kRawByteBase | 0x80) && c <= (kRawByteBase | 0xFF))
        out.push_back(static_cast<char>(c & 0xFF));
    else
        AppendUtf8(out, c);
}

bool IsWellFormedUtf8(std::string_view text) noexcept
{
    std::size_t pos = 0;
    char32_t c = 0;
    while (pos < text.size()) {
        if (!DecodeUtf8Char(text, pos, c))
            return false;
    }
    return true;
}

void AppendUtf8(std::string& out, char32_t c)
{
    if (c > 0x10FFFF || IsSurrogate(c))
        c = kReplacementChar;
    // Each branch picks the shortest form, the only one the decoder accepts. U+00E9 becomes C3 A9,
    // and U+1F600 becomes F0 9F 98 80.
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

std::wstring Utf8ToWide(std::string_view text)
{
    std::wstring out;
    // A code point takes at least one byte, so the result never outgrows this.
    out.reserve(text.size());
    std::size_t pos = 0;
    while (pos < text.size()) {
        char32_t c = 0;
        // The result can be ignored: on failure c already holds U+FFFD and pos has moved on.
        DecodeUtf8Char(text, pos, c);
        out.push_back(static_cast<wchar_t>(c));
    }
    return out;
}

std::string WideToUtf8(std::wstring_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        auto c = static_cast<char32_t>(text[i]);
        // Joins a high surrogate only with a low one right after it: D83D DE00 gives 0x10000 +
        // 0xF400 + 0x200 = 0x1F600. Otherwise i stays put, the lone half becomes U+FFFD in
        // AppendUtf8, and the next element is read by itself.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size()) {
            const auto low = static_cast<char32_t>(text[i + 1]);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
                ++i;
            }
        }
        AppendUtf8(out, c);
    }
    return out;
}

char32_t CaseFoldChar(char32_t c) noexcept
{
    const auto code = static_cast<std::uint32_t>(c);
    if (code < 0x80)
        return (code >= 'A' && code <= 'Z') ? code + 32 : c;
    // Finds the first run that starts after code; the run before it is the only one that can hold
    // code.
    const auto* run = std::upper_bound(std::begin(kFoldRuns), std::end(kFoldRuns), code,
                                       [](std::uint32_t value, const SFoldRun& r) { return value < r.first; });
    if (run == std::begin(kFoldRuns))
        return c;
    --run;
    // Rejects gaps and off-stride letters: 0xD7 lies past the run ending at 0xD6, and 0x0101 is 1
    // away from 0x0100 where the stride is 2.
    if (code > run->last || (code - run->first) % run->stride != 0)
        return c;
    return static_cast<char32_t>(static_cast<std::int64_t>(code) + run->delta);
}

std::wstring CaseFold(std::wstring_view text)
{
    std::wstring out;
    out.reserve(text.size());
    for (wchar_t c : text)
        out.push_back(static_cast<wchar_t>(CaseFoldChar(static_cast<char32_t>(c))));
    return out;
}

// The byte length may change either way, so offsets into the input do not carry over to the
// result: the Kelvin sign shrinks from three bytes to one, while U+023A grows from two to three.
std::string CaseFoldUtf8(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t start = pos;
        char32_t c = 0;
        if (DecodeUtf8Char(text, pos, c))
            AppendUtf8(out, CaseFoldChar(c));
        else
            out.append(text.substr(start, pos - start));
    }
    return out;
}

// Goes through the fold: c is folded, then the capital of that fold is looked up. "µ" folds to
// U+03BC, whose capital is U+039C. "ß" has no entry and comes back unchanged.
char32_t UpperCaseChar(char32_t c) noexcept
{
    if (c < 0x80)
        return (c >= 'a' && c <= 'z') ? c - 32 : c;
    // The table has no fold for this letter, so the look-up below would leave it as it is.
    if (c == 0x0131) // dotless i
        return U'I';
    if (IsCherokeeSmall(c))
        return CaseFoldChar(c);
    const char32_t folded = CaseFoldChar(c);
    // A letter that folds to something else is a capital unless it is a variant. This also leaves
    // the Ohm sign U+2126 as it is instead of turning it into U+03A9.
    if (folded != c && !IsFoldVariant(c))
        return c; // a capital already
    const auto& capitals = Capitals();
    const auto found = std::lower_bound(capitals.begin(), capitals.end(), folded,
                                        [](const auto& entry, char32_t value) { return entry.first < value; });
    return found != capitals.end() && found->first == folded ? found->second : c;
}

std::wstring UpperCase(std::wstring_view text)
{
    std::wstring out;
    out.reserve(text.size());
    for (wchar_t c : text)
        out.push_back(static_cast<wchar_t>(UpperCaseChar(static_cast<char32_t>(c))));
    return out;
}

// A report running on another thread may have copied the previous hook already and can still call
// it after this returns, so whatever that hook refers to must outlive such a call.
void SetFoldCollisionHook(FoldCollisionHook hook)
{
    std::lock_guard lock(ReportMutex());
    ReportHook() = std::move(hook);
}

void ReportFoldCollision(std::string_view store, std::string_view kept, std::string_view other)
{
    FoldCollisionHook hook;
    {
        std::lock_guard lock(ReportMutex());
        // Copied under the lock but called after its release: the mutex is not recursive, so a
        // hook that itself set a hook or reported a collision would otherwise deadlock.
        hook = ReportHook();
    }
    if (hook) {
        hook(store, kept, other);
        return;
    }
    // The line is built whole and written by one call, so that reports from several threads do not
    // mix within a line. Store "files", kept "S" and other "ſ" give: files: "ſ" now folds as "S"
    // does, and so on.
    std::string line(store);
    line += ": \"";
    line += other;
    line += "\" now folds as \"";
    line += kept;
    line += "\" does; it keeps its row under a fold of its own\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
}

} // namespace kez::win
