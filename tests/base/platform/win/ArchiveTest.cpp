/*
 * Pins down the byte format of CArchive and its behaviour on bad input and misuse. Store runs a
 * writer callback on a storing archive and hands back the bytes, which the tests compare with
 * literal bytes and feed to a loading archive. CauseOf turns a raised archive exception into a
 * number, so that failures can stand in the same kind of table as results. The last test puts a
 * sink behind the archive and checks that flushing at different points changes how the bytes are
 * delivered but not the bytes themselves.
 */
#include "base/platform/win/Archive.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <limits>
#include <span>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// The vector starts empty, so the result holds what write produced and nothing else.
Bytes Store(const std::function<void(CArchive&)>& write)
{
    Bytes bytes;
    CArchive archive(bytes, CArchive::store);
    write(archive);
    return bytes;
}

// The cause of the archive exception that action raises, or -1 when it raises none.
int CauseOf(const std::function<void()>& action)
{
    // Any other exception type passes through and fails the test instead of being mistaken for a
    // cause.
    try {
        action();
    } catch (const CArchiveException& e) {
        return e.m_cause;
    }
    return -1;
}

// head is taken by value, so the insertion works on a copy and the caller's vector stays as it is.
Bytes Concat(Bytes head, const Bytes& tail)
{
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
}

// Callers name T explicitly because it selects the operator<< overload: a plain 0xAB would be an
// int and take four bytes. The value is captured by copy since the callback outlives this call.
template <typename T> std::function<void(CArchive&)> Writes(T value)
{
    return [value](CArchive& a) { a << value; };
}

// The variable starts as zero, false or empty, so for such an expected value the comparison alone
// would pass even if nothing were read. The round trip test therefore also checks that the buffer
// was used up.
template <typename T> std::function<void(CArchive&)> ReadsBack(T expected)
{
    return [expected](CArchive& a) {
        T value{};
        a >> value;
        EXPECT_EQ(value, expected);
    };
}

// One table row: write must produce exactly bytes, and readAndCheck must consume all of them.
struct RoundTrip
{
    const char* name;
    std::function<void(CArchive&)> write;
    std::function<void(CArchive&)> readAndCheck;
    Bytes bytes;
};

} // namespace

TEST(ArchiveTest, RoundTripsWithTheirBytes)
{
    // Numbers are little-endian, so WORD 0x1234 becomes 34 12. Wide text is FF FE FF, a count of
    // UTF-16 units and the units: U+1F600 is one character but the pair D83D DE00, hence count 2
    // and the bytes 3D D8 00 DE. Narrow text has no marker, so "Ab" is 02 41 62.
    const std::vector<RoundTrip> cases = {
        {"BYTE", Writes<BYTE>(0xAB), ReadsBack<BYTE>(0xAB), {0xAB}},
        {"WORD", Writes<WORD>(0x1234), ReadsBack<WORD>(0x1234), {0x34, 0x12}},
        {"SHORT", Writes<SHORT>(-2), ReadsBack<SHORT>(-2), {0xFE, 0xFF}},
        {"DWORD", Writes<DWORD>(0x12345678u), ReadsBack<DWORD>(0x12345678u), {0x78, 0x56, 0x34, 0x12}},
        {"UINT", Writes<UINT>(7u), ReadsBack<UINT>(7u), {7, 0, 0, 0}},
        {"LONG", Writes<LONG>(-1), ReadsBack<LONG>(-1), {0xFF, 0xFF, 0xFF, 0xFF}},
        {"int", Writes<int>(258), ReadsBack<int>(258), {2, 1, 0, 0}},
        {"long long",
         Writes<long long>(0x0102030405060708LL),
         ReadsBack<long long>(0x0102030405060708LL),
         {8, 7, 6, 5, 4, 3, 2, 1}},
        {"unsigned long long", Writes<unsigned long long>(std::numeric_limits<unsigned long long>::max()),
         ReadsBack<unsigned long long>(std::numeric_limits<unsigned long long>::max()), Bytes(8, 0xFF)},
        {"int64_t",
         Writes<std::int64_t>(-2),
         ReadsBack<std::int64_t>(-2),
         {0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
        {"uint64_t", Writes<std::uint64_t>(1), ReadsBack<std::uint64_t>(1), {1, 0, 0, 0, 0, 0, 0, 0}},
        {"float", Writes<float>(1.0f), ReadsBack<float>(1.0f), {0x00, 0x00, 0x80, 0x3F}},
        {"double", Writes<double>(-2.5), ReadsBack<double>(-2.5), {0, 0, 0, 0, 0, 0, 0x04, 0xC0}},
        {"bool true", Writes<bool>(true), ReadsBack<bool>(true), {1}},
        {"bool false", Writes<bool>(false), ReadsBack<bool>(false), {0}},
        {"empty wide text", Writes<std::wstring>(L""), ReadsBack<std::wstring>(L""), {0xFF, 0xFE, 0xFF, 0x00}},
        {"wide text",
         Writes<std::wstring>(L"A\u00E9"),
         ReadsBack<std::wstring>(L"A\u00E9"),
         {0xFF, 0xFE, 0xFF, 0x02, 0x41, 0x00, 0xE9, 0x00}},
        {"wide text from a pointer",
         [](CArchive& a) { a << L"Ab"; },
         ReadsBack<std::wstring>(L"Ab"),
         {0xFF, 0xFE, 0xFF, 0x02, 0x41, 0x00, 0x62, 0x00}},
        {"character above U+FFFF",
         Writes<std::wstring>(L"\U0001F600"),
         ReadsBack<std::wstring>(L"\U0001F600"),
         {0xFF, 0xFE, 0xFF, 0x02, 0x3D, 0xD8, 0x00, 0xDE}},
        {"narrow text", Writes<std::string>("Ab"), ReadsBack<std::string>("Ab"), {0x02, 0x41, 0x62}},
        {"narrow identifier", Writes<std::string>("FFFFFFFF-FFFF-FFFF-FFFFFFFFFFFFFFFF"),
         ReadsBack<std::string>("FFFFFFFF-FFFF-FFFF-FFFFFFFFFFFFFFFF"),
         Concat({35}, Bytes(std::begin("FFFFFFFF-FFFF-FFFF-FFFFFFFFFFFFFFFF"),
                            std::end("FFFFFFFF-FFFF-FFFF-FFFFFFFFFFFFFFFF") - 1))},
        {"a clipboard header",
         [](CArchive& a) { a << DWORD{2} << std::uint64_t{3} << std::wstring(L"s@h") << true; },
         [](CArchive& a) {
             // The start values differ from the expected ones, so a read that left a variable
             // untouched would show. The fields are packed without padding: 4 + 8 + (4 + 6) + 1 =
             // 23 bytes.
             DWORD operation = 0;
             std::uint64_t count = 0;
             std::wstring source;
             bool flag = false;
             a >> operation >> count >> source >> flag;
             EXPECT_EQ(operation, 2u);
             EXPECT_EQ(count, 3u);
             EXPECT_EQ(source, L"s@h");
             EXPECT_TRUE(flag);
             EXPECT_TRUE(a.IsBufferEmpty());
         },
         {2, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFE, 0xFF, 3, 's', 0, '@', 0, 'h', 0, 1}},
    };
    for (const RoundTrip& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes bytes = Store(c.write);
        EXPECT_EQ(bytes, c.bytes);
        CArchive archive(std::span<const std::uint8_t>(bytes.data(), bytes.size()));
        c.readAndCheck(archive);
        // Catches a reader that returns the right value but takes too few bytes, which would shift
        // every later field.
        EXPECT_TRUE(archive.IsBufferEmpty());
    }
}

TEST(ArchiveTest, LengthPrefixForms)
{
    // The rows sit on both sides of each switch to a wider prefix. Up to 254 the length is one
    // byte; from 255 it is FF and a 16-bit word; from 0xFFFE it is FF, FFFF and 32 bits;
    // 0x100000000 needs a further FFFFFFFF and 64 bits. The word form must stop at 0xFFFD, because
    // FF followed by the word 0xFFFE gives the bytes FF FE FF, which are the marker of wide text.
    struct Case
    {
        std::uint64_t length;
        bool unicode;
        Bytes prefix;
    };
    const std::vector<Case> cases = {
        {0, true, {0xFF, 0xFE, 0xFF, 0x00}},
        {254, true, {0xFF, 0xFE, 0xFF, 0xFE}},
        {255, true, {0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0x00}},
        {300, true, {0xFF, 0xFE, 0xFF, 0xFF, 0x2C, 0x01}},
        {0xFFFD, true, {0xFF, 0xFE, 0xFF, 0xFF, 0xFD, 0xFF}},
        {0xFFFE, true, {0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0x00, 0x00}},
        {0x12345678, false, {0xFF, 0xFF, 0xFF, 0x78, 0x56, 0x34, 0x12}},
        {0x100000000ULL,
         false,
         {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00}},
        {254, false, {0xFE}},
        {0xFFFD, false, {0xFF, 0xFD, 0xFF}},
        {0xFFFE, false, {0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0x00, 0x00}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        // Writing the prefix alone lets the table cover a length of 4 GiB without building such a
        // text.
        EXPECT_EQ(Store([&](CArchive& a) { AfxWriteStringLength(a, c.length, c.unicode); }), c.prefix);
    }
}

TEST(ArchiveTest, LongWideTextsKeepTheirBytes)
{
    // A text of 300 characters: FF FE FF, FF, the u16 300 and 600 bytes of UTF-16LE.
    std::wstring text;
    // The letters cycle, so a shifted or repeated block would not compare equal, as it could with
    // one repeated letter.
    for (int i = 0; i < 300; ++i)
        text += static_cast<wchar_t>(L'a' + i % 26);
    // A last character with a non-zero high byte shows that both bytes are kept. It lies at offset
    // 6 + 2 * 299 = 604 as AC 20.
    text[299] = L'\u20AC';
    const Bytes bytes = Store(Writes(text));
    ASSERT_EQ(bytes.size(), 6u + 600u);
    EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 6), (Bytes{0xFF, 0xFE, 0xFF, 0xFF, 0x2C, 0x01}));
    EXPECT_EQ(bytes[6], 'a');
    EXPECT_EQ(bytes[7], 0);
    EXPECT_EQ(bytes[604], 0xAC);
    EXPECT_EQ(bytes[605], 0x20);
    // The braces matter: with parentheses this line would declare a function with a span parameter
    // named bytes.
    CArchive archive{std::span<const std::uint8_t>(bytes)};
    std::wstring back;
    archive >> back;
    EXPECT_EQ(back, text);

    // Lengths are UTF-16 code units: 70000 characters above U+FFFF need the dword form.
    const std::wstring wide(70000, L'\U00010348');
    // Each character takes two units, so the count is 140000 = 0x000222E0, stored as E0 22 02 00.
    // The prefix is 3 marker bytes, FF, FF FF and these four, 10 in all.
    const Bytes big = Store(Writes(wide));
    EXPECT_EQ(Bytes(big.begin(), big.begin() + 10),
              (Bytes{0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xE0, 0x22, 0x02, 0x00}));
    EXPECT_EQ(big.size(), 10u + 4u * 70000u);
    CArchive bigArchive{std::span<const std::uint8_t>(big)};
    // back still holds the 300-character text, so the comparison below also shows that reading
    // replaces the string and does not append to it.
    bigArchive >> back;
    EXPECT_EQ(back, wide);
}

TEST(ArchiveTest, TextFormsConvertOnReading)
{
    // The same bytes are read twice, once into each string type, so every row covers one direct
    // read and one conversion.
    struct Case
    {
        const char* name;
        Bytes bytes;
        std::wstring wide;
        std::string narrow;
    };
    // CP1252 maps 0x80 to U+20AC, while 0xE9 keeps its value. Going to narrow, a surrogate pair
    // becomes a single '?', so four units give three bytes. In the next row the low surrogate
    // comes first, so the two do not form a pair and each gives its own '?'. Byte 0x81 has no
    // CP1252 character and is passed through as U+0081.
    const std::vector<Case> cases = {
        {"narrow text read as wide (CP1252)", {0x03, 0x80, 0xE9, 0x41}, L"\u20AC\u00E9A", "\x80\xE9\x41"},
        {"wide text read as narrow",
         {0xFF, 0xFE, 0xFF, 0x04, 0xE9, 0x00, 0xAC, 0x20, 0x3D, 0xD8, 0x00, 0xDE},
         L"\u00E9\u20AC\U0001F600",
         "\xE9\x80?"},
        {"unpaired surrogates stay", {0xFF, 0xFE, 0xFF, 0x02, 0x00, 0xDC, 0x00, 0xD8}, L"\xDC00\xD800", "??"},
        {"undefined CP1252 byte", {0x01, 0x81}, L"\x81", "\x81"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::wstring wide;
        CArchive wideArchive{std::span<const std::uint8_t>(c.bytes)};
        wideArchive >> wide;
        EXPECT_EQ(wide, c.wide);
        std::string narrow;
        // A fresh archive is needed because the first one has already read past these bytes.
        CArchive narrowArchive{std::span<const std::uint8_t>(c.bytes)};
        narrowArchive >> narrow;
        EXPECT_EQ(narrow, c.narrow);
    }
    // Storing writes true as 1, but reading must accept more than that one value.
    const Bytes flag{0x02};
    CArchive archive{std::span<const std::uint8_t>(flag)};
    bool value = false;
    archive >> value;
    EXPECT_TRUE(value) << "any non-zero byte is true";
}

TEST(ArchiveTest, TruncatedAndOversizedInput)
{
    struct Case
    {
        const char* name;
        Bytes bytes;
        std::function<void(CArchive&)> read;
        int cause;
    };
    // The text is dropped because these rows only look at the exception.
    auto readWide = [](CArchive& a) {
        std::wstring s;
        a >> s;
    };
    auto readNarrow = [](CArchive& a) {
        std::string s;
        a >> s;
    };
    // The cause tells which check failed. A length of 0x00100000 is within the cap, so the missing
    // data gives endOfFile. A length of 0x01000001 also has no data behind it, yet gives
    // genericException, so the cap must be tested before the data is looked for. A 64-bit length
    // follows the same rule once its eight bytes are complete; with two of them it is still
    // endOfFile.
    const std::vector<Case> cases = {
        {"BYTE from nothing", {}, ReadsBack<BYTE>(0), CArchiveException::endOfFile},
        {"WORD from one byte", {0x01}, ReadsBack<WORD>(0), CArchiveException::endOfFile},
        {"DWORD from three bytes", {1, 2, 3}, ReadsBack<DWORD>(0), CArchiveException::endOfFile},
        {"double from seven bytes", Bytes(7, 0), ReadsBack<double>(0), CArchiveException::endOfFile},
        {"text without a length", {}, readWide, CArchiveException::endOfFile},
        {"marker cut short", {0xFF, 0xFE}, readWide, CArchiveException::endOfFile},
        {"marker without length", {0xFF, 0xFE, 0xFF}, readWide, CArchiveException::endOfFile},
        {"wide text shorter than its length",
         {0xFF, 0xFE, 0xFF, 0x03, 0x41, 0x00, 0x42},
         readWide,
         CArchiveException::endOfFile},
        {"narrow text shorter than its length", {0x05, 'a', 'b'}, readNarrow, CArchiveException::endOfFile},
        {"length beyond the data within the cap",
         {0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x10, 0x00},
         readNarrow,
         CArchiveException::endOfFile},
        {"length above the cap",
         {0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0x01, 0x00, 0x00, 0x01},
         readWide,
         CArchiveException::genericException},
        {"64-bit length",
         {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0x80},
         readNarrow,
         CArchiveException::genericException},
        {"64-bit length cut short",
         {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0},
         readNarrow,
         CArchiveException::endOfFile},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CArchive archive{std::span<const std::uint8_t>(c.bytes)};
        // The ReadsBack rows raise before they reach their comparison, so their expected 0 plays
        // no part.
        EXPECT_EQ(CauseOf([&] { c.read(archive); }), c.cause);
    }
}

TEST(ArchiveTest, MisuseRaisesTheArchiveException)
{
    // A vector that could be written to is used on purpose: the refusal has to come from the load
    // mode, and the contents are compared afterwards.
    Bytes bytes{1, 2, 3, 4};
    CArchive loading(bytes, CArchive::load);
    EXPECT_TRUE(loading.IsLoading());
    EXPECT_FALSE(loading.IsStoring());
    EXPECT_EQ(CauseOf([&] { loading << DWORD{1}; }), CArchiveException::readOnly);
    EXPECT_EQ(CauseOf([&] { loading << std::wstring(L"x"); }), CArchiveException::readOnly);
    EXPECT_EQ(CauseOf([&] { loading.Write("x", 1); }), CArchiveException::readOnly);
    EXPECT_EQ(bytes, (Bytes{1, 2, 3, 4})) << "a loading archive never changes its buffer";

    Bytes out;
    CArchive storing(out, CArchive::store);
    EXPECT_TRUE(storing.IsStoring());
    DWORD value = 0;
    std::wstring text;
    char raw[2];
    EXPECT_EQ(CauseOf([&] { storing >> value; }), CArchiveException::writeOnly);
    EXPECT_EQ(CauseOf([&] { storing >> text; }), CArchiveException::writeOnly);
    EXPECT_EQ(CauseOf([&] { storing.Read(raw, 2); }), CArchiveException::writeOnly);

    const CArchiveException exception(CArchiveException::endOfFile);
    EXPECT_STRNE(exception.what(), "");
}

TEST(ArchiveTest, RawBytesPositionsAndAppending)
{
    // The leading 0xEE tells appending apart from overwriting.
    Bytes out{0xEE};
    {
        CArchive storing(out, CArchive::store);
        storing << WORD{0x0102};
        storing.Write("xyz", 3);
        // The position counts from where this archive began, 2 + 3 bytes, and leaves out the 0xEE
        // that was there before.
        EXPECT_EQ(storing.GetPosition(), 5u);
        EXPECT_EQ(storing.BytesLeft(), 0u);
    }
    EXPECT_EQ(out, (Bytes{0xEE, 0x02, 0x01, 'x', 'y', 'z'})) << "storing appends to the buffer";

    // Loading starts at the front of the vector, so the first byte read is the 0xEE and five of
    // the six bytes remain.
    CArchive loading(out, CArchive::load);
    BYTE first = 0;
    loading >> first;
    EXPECT_EQ(loading.GetPosition(), 1u);
    EXPECT_EQ(loading.BytesLeft(), 5u);
    char raw[8] = {};
    EXPECT_EQ(loading.Read(raw, 8), 5u) << "a raw read stops at the end";
    EXPECT_TRUE(loading.IsBufferEmpty());
    // At the end a raw read reports 0 bytes, whereas operator>> raises endOfFile, so callers of
    // Read must check the count.
    EXPECT_EQ(loading.Read(raw, 1), 0u);
}

namespace {

// Collects what the archive hands over. appends counts calls and not bytes, so a needless call
// with an empty chunk would be noticed too.
struct CCollectingSink : CArchive::CSink
{
    void Reserve(std::size_t n) override { reserved += n; }
    void Append(std::span<const std::uint8_t> chunk) override
    {
        bytes.insert(bytes.end(), chunk.begin(), chunk.end());
        ++appends;
    }
    Bytes bytes;
    std::size_t reserved = 0;
    int appends = 0;
};

// Writes a few values, flushing after the ones whose indexes are listed.
void WriteFlushingAfter(CArchive& archive, const std::vector<int>& flushAfter)
{
    // The flush lists refer to positions in this table, 0 to 4. The test's append count relies on
    // 4 being the last one, so a new entry must be reflected there.
    const std::vector<std::function<void(CArchive&)>> writes = {
        [](CArchive& a) { a << DWORD{0x01020304}; },       [](CArchive& a) { a << std::wstring(L"wide \U0001F600"); },
        [](CArchive& a) { a << std::string("narrow"); },   [](CArchive& a) { a.Write("raw", 3); },
        [](CArchive& a) { a << std::wstring(300, L'x'); },
    };
    for (int i = 0; i < static_cast<int>(writes.size()); ++i) {
        writes[static_cast<std::size_t>(i)](archive);
        if (std::find(flushAfter.begin(), flushAfter.end(), i) != flushAfter.end())
            archive.Flush();
    }
}

} // namespace

TEST(ArchiveTest, ASinkTakesTheBytesAtEachFlushInOrder)
{
    // The reference is written without a sink, so each pattern below is measured against plain
    // buffered output.
    const Bytes whole = Store([](CArchive& a) { WriteFlushingAfter(a, {}); });
    const std::vector<std::vector<int>> flushings = {{}, {0}, {1, 2}, {0, 1, 2, 3}, {4}, {0, 1, 2, 3, 4}};
    for (const std::vector<int>& flushAfter : flushings) {
        SCOPED_TRACE(::testing::PrintToString(flushAfter));
        CCollectingSink sink;
        Bytes buffer{0xEE};
        {
            CArchive archive(buffer, CArchive::store);
            archive.SetSink(&sink);
            archive.Reserve(1u << 20);
            EXPECT_EQ(sink.reserved, 1u << 20) << "a reserve goes to the sink";
            WriteFlushingAfter(archive, flushAfter);
            EXPECT_EQ(archive.GetPosition(), whole.size()) << "the position counts the flushed bytes";
            archive.Close();
            EXPECT_EQ(archive.GetPosition(), whole.size());
            // After Close nothing is left, so this flush must not add to the append count checked
            // below.
            archive.Flush();
        }
        EXPECT_EQ(sink.bytes, whole);
        EXPECT_EQ(buffer, Bytes{0xEE}) << "the bytes before the archive's own stay";
        EXPECT_LT(buffer.capacity(), 1u << 20) << "not to the buffer";
        // Close hands over what is left; an empty flush hands over nothing.
        const std::size_t lastIsFlushed = !flushAfter.empty() && flushAfter.back() == 4 ? 1 : 0;
        // With {0} there is one flush and Close delivers the rest, 1 + 1 = 2 calls. With {4} the
        // flush already took everything and Close adds no call, so 1 + 1 - 1 = 1.
        EXPECT_EQ(sink.appends, static_cast<int>(flushAfter.size() + 1 - lastIsFlushed));
    }

    // Without a sink a flush leaves the bytes in the buffer.
    EXPECT_EQ(Store([](CArchive& a) { WriteFlushingAfter(a, {0, 1, 2, 3, 4}); }), whole);

    Bytes in{1, 2};
    CArchive loading(in, CArchive::load);
    CCollectingSink sink;
    EXPECT_EQ(CauseOf([&] { loading.SetSink(&sink); }), CArchiveException::readOnly);
    // A flush on a loading archive is allowed, unlike setting a sink, and must not drop unread
    // bytes.
    loading.Flush();
    EXPECT_EQ(loading.BytesLeft(), 2u);
}
