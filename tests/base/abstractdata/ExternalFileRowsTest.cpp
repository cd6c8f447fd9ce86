/*
 * Checks two kinds of database row that describe an external file, and the value type that points
 * into a file tree. CRowExternalFile holds directory, name and extension as three text columns;
 * the tests follow them from splitting or cleaning the input, through cloning, to the exact bytes
 * written by Serialize and back. CRowExternalFileManaged instead holds a CFileManagerFileInfo, a
 * pair of tree and entry pointers, in column 1, and columns 2 to 4 refer to that same value. Its
 * tests need the trees to outlive the rows, since the text is read through the pointers.
 */
#include "base/abstractdata/ADFileManagerFileInfo.h"
#include "base/abstractdata/FileManager.h"
#include "base/abstractdata/RowExternalFile.h"
#include "base/abstractdata/RowExternalFileManaged.h"
#include "base/platform/win/Archive.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct SParts
{
    std::wstring directory;
    std::wstring fileName;
    std::wstring extension;
};

// The column count is part of the check because the getters also return an empty string for a
// missing column. An empty part must still be present as a column.
void ExpectParts(const CRowExternalFilePrimaryKey& row, const SParts& expected)
{
    EXPECT_EQ(row.GetDirectory(), expected.directory);
    EXPECT_EQ(row.GetFileName(), expected.fileName);
    EXPECT_EQ(row.GetExtension(), expected.extension);
    EXPECT_EQ(row.GetColumnCount(), 3u);
}

TEST(ExternalFileRowsTest, PathSplitsAtLastSeparatorAndLastDot)
{
    struct SCase
    {
        std::wstring path;
        SParts expected;
    };
    // Both slash kinds separate, and neither the last separator nor the last dot is kept. A dot
    // counts only behind the last separator, so "/dir.with.dots/name" has no extension, while
    // "/etc/.cfg" has an empty name and the extension "cfg". In "/trailing." the separator is the
    // first character, which leaves the directory empty.
    const std::vector<SCase> cases = {
        {L"C:\\Data\\clip.final.pkg", {L"C:\\Data", L"clip.final", L"pkg"}},
        {L"C:\\Data\\", {L"C:\\Data", L"", L""}},
        {L"/home/ann/take.kza", {L"/home/ann", L"take", L"kza"}},
        {L"/mixed\\sep/last.x", {L"/mixed\\sep", L"last", L"x"}},
        {L"bare", {L"", L"bare", L""}},
        {L"a.b.c", {L"", L"a.b", L"c"}},
        {L"/etc/.cfg", {L"/etc", L"", L"cfg"}},
        {L"/dir.with.dots/name", {L"/dir.with.dots", L"name", L""}},
        {L"/trailing.", {L"", L"trailing", L""}},
        {L"", {L"", L"", L""}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.path);
        ExpectParts(CRowExternalFile(c.path), c.expected);
    }
}

TEST(ExternalFileRowsTest, ThreePartsAreCleaned)
{
    struct SCase
    {
        const char* name;
        SParts input;
        SParts expected;
    };
    // Trimming at the end comes before replacement: the name "clip\" becomes "clip", not "clip-".
    // A part made up of trimmable characters is left untrimmed, so the name "\" survives and is
    // then replaced by "-"; a part that equals its whole trim set becomes empty. The sets differ,
    // as a directory or extension loses a final dot and a name keeps it. Replacement is one
    // character for one, and a directory keeps its colon and separators.
    const std::vector<SCase> cases = {
        {"plain", {L"/data/in", L"clip", L"pkg"}, {L"/data/in", L"clip", L"pkg"}},
        {"trailing separators and dots", {L"/data/in/.", L"clip\\", L"pkg./"}, {L"/data/in", L"clip", L"pkg"}},
        {"dots stay on the name", {L"/d", L"clip.", L".pkg"}, {L"/d", L"clip.", L".pkg"}},
        {"look-alikes", {L"/d|*", L"a?b<c>\"d\"", L"e*"}, {L"/d!x", L"a\u00BFb{c}'d'", L"ex"}},
        {"separators kept in the directory only", {L"C:\\d/e", L"a:b/c\\d", L"x:y"}, {L"C:\\d/e", L"a;b_c-d", L"x;y"}},
        {"empty parts", {L"", L"", L""}, {L"", L"", L""}},
        {"parts made only of trimmed characters", {L"/", L"\\", L"."}, {L"/", L"-", L"."}},
        {"a part equal to its set empties", {L".\\/", L"\\/", L".\\/"}, {L"", L"", L""}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectParts(CRowExternalFile(c.input.directory, c.input.fileName, c.input.extension), c.expected);
    }
}

TEST(ExternalFileRowsTest, NewCloneAndKey)
{
    const CRowExternalFile row(L"/a/b.c");
    // CreateNew and Clone return plain pointers that the caller owns, hence the unique_ptr around
    // both.
    std::unique_ptr<CRow> fresh(row.CreateNew());
    auto* typed = dynamic_cast<CRowExternalFile*>(fresh.get());
    ASSERT_NE(typed, nullptr);
    for (unsigned int id = 1; id <= 3; ++id) {
        ASSERT_TRUE(typed->HasColumn(id)) << "present and empty, not missing";
        EXPECT_FALSE(typed->FindValue(id)->IsNull());
    }
    ExpectParts(*typed, {L"", L"", L""});

    std::unique_ptr<CRow> clone(row.Clone());
    ASSERT_NE(dynamic_cast<CRowExternalFile*>(clone.get()), nullptr);
    EXPECT_TRUE(clone->IsEqual(row));
    // Compares addresses: rows of this type share one key object, so a clone must not bring its
    // own.
    EXPECT_EQ(&clone->GetUniqueKey(), &CRowExternalFilePrimaryKey::GetKey());
    EXPECT_EQ(CRowExternalFilePrimaryKey::GetKey().GetKeyIds(), (std::set<unsigned int>{1, 2, 3}));

    CRowExternalFile missing(L"x");
    // With the columns gone the getters fall back to empty text. To tell a missing column from an
    // empty one, use HasColumn.
    missing.RemoveAll();
    EXPECT_EQ(missing.GetDirectory(), L"");
    EXPECT_EQ(missing.GetFileName(), L"");
    EXPECT_EQ(missing.GetExtension(), L"");
}

// Takes the row by mutable reference because the same Serialize method also loads, and then
// changes the row.
std::vector<std::uint8_t> Store(CRowExternalFile& row)
{
    std::vector<std::uint8_t> bytes;
    CArchive ar(bytes, CArchive::store);
    row.Serialize(ar);
    return bytes;
}

// Writes the marker FF FE FF, one byte with the number of UTF-16 units, then the units with the
// low byte first. "b" becomes FF FE FF 01 62 00. The single length byte suits short text; the
// strings used here have at most 6 units.
void AppendWide(std::vector<std::uint8_t>& out, const std::u16string& text)
{
    out.insert(out.end(), {0xFF, 0xFE, 0xFF, static_cast<std::uint8_t>(text.size())});
    for (const char16_t unit : text) {
        out.push_back(static_cast<std::uint8_t>(unit & 0xFF));
        out.push_back(static_cast<std::uint8_t>(unit >> 8));
    }
}

// Low byte first: 3 becomes 03 00 00 00.
void AppendDword(std::vector<std::uint8_t>& out, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

TEST(ExternalFileRowsTest, StreamLayoutAndRoundTrip)
{
    CRowExternalFile row(L"C:\\A", L"b", L"pkg");
    ExpectParts(row, {L"C:\\A", L"b", L"pkg"});
    // Builds the layout by hand rather than through the archive, so that a change made to both
    // storing and loading still shows up here. The stream holds the number of columns, then an id
    // and a text for each column, in ascending id order.
    std::vector<std::uint8_t> expected;
    AppendDword(expected, 3);
    AppendDword(expected, 1);
    AppendWide(expected, u"C:\\A");
    AppendDword(expected, 2);
    AppendWide(expected, u"b");
    AppendDword(expected, 3);
    AppendWide(expected, u"pkg");
    EXPECT_EQ(Store(row), expected);

    struct SCase
    {
        const char* name;
        std::wstring path;
        std::vector<unsigned int> nullColumns;
        std::size_t loadedColumns;
    };
    // The first path holds U+1F600, which takes two UTF-16 units, so text outside the basic plane
    // has to survive the trip. The last number is the count of columns expected after loading.
    const std::vector<SCase> cases = {
        {"full", L"/d\u00E9j\u00E0/\U0001F600.kza", {}, 3},
        {"null extension", L"/d/name.ext", {3}, 2},
        {"all null", L"/d/name.ext", {1, 2, 3}, 0},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        CRowExternalFile source(c.path);
        for (const unsigned int id : c.nullColumns)
            source.FindValue(id)->SetNull();
        std::vector<std::uint8_t> bytes = Store(source);
        // The target starts with other contents, so leftovers would show if loading merged instead
        // of replacing.
        CRowExternalFile target(L"/old/stuff.x");
        CArchive in(bytes, CArchive::load);
        target.Serialize(in);
        // Loading must use up exactly the bytes that storing produced; a rest would shift whatever
        // follows in a longer stream.
        EXPECT_TRUE(in.IsBufferEmpty());
        EXPECT_EQ(target.GetColumnCount(), c.loadedColumns);
        for (const auto& [id, value] : target)
            EXPECT_TRUE(KezAD::IsEqual(value, source.FindValue(id))) << id;
        // A null column is not written, so it comes back as missing, not as null. With column 3
        // null, the stream counts 2 columns.
        for (const unsigned int id : c.nullColumns)
            EXPECT_FALSE(target.HasColumn(id));
    }

    CRowExternalFile empty(L"");
    empty.RemoveAll();
    std::vector<std::uint8_t> bytes = Store(empty);
    // Even a row without columns writes its count, four zero bytes. Loading them empties a filled
    // row.
    EXPECT_EQ(bytes, (std::vector<std::uint8_t>{0, 0, 0, 0}));
    CRowExternalFile loaded(L"/x/y.z");
    CArchive in(bytes, CArchive::load);
    loaded.Serialize(in);
    EXPECT_TRUE(loaded.IsEmpty());
}

TEST(ExternalFileRowsTest, DamagedStreamsStopLoading)
{
    // Announces two columns, both with id 2. The second text has to be read and dropped to keep
    // the stream position right.
    std::vector<std::uint8_t> repeated;
    AppendDword(repeated, 2);
    AppendDword(repeated, 2);
    AppendWide(repeated, u"first");
    AppendDword(repeated, 2);
    AppendWide(repeated, u"second");

    // Id 9 is no column of this row. Its type is therefore unknown, and loading stops there with
    // badSchema.
    std::vector<std::uint8_t> unknownId;
    AppendDword(unknownId, 2);
    AppendDword(unknownId, 1);
    AppendWide(unknownId, u"/d");
    AppendDword(unknownId, 9);
    AppendWide(unknownId, u"?");

    // Announces three columns but ends after the first.
    std::vector<std::uint8_t> early;
    AppendDword(early, 3);
    AppendDword(early, 1);
    AppendWide(early, u"/d");

    struct SCase
    {
        const char* name;
        std::vector<std::uint8_t> bytes;
        int cause; // 0: no exception
        std::vector<std::pair<unsigned int, std::wstring>> columns;
    };
    // A failed load is not rolled back: the old contents are gone and the columns read before the
    // fault stay. Even an empty stream, which fails at the count, leaves the row without columns.
    const std::vector<SCase> cases = {
        {"repeated id keeps the first", repeated, 0, {{2, L"first"}}},
        {"unknown id", unknownId, CArchiveException::badSchema, {{1, L"/d"}}},
        {"early end", early, CArchiveException::endOfFile, {{1, L"/d"}}},
        {"nothing at all", {}, CArchiveException::endOfFile, {}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        CRowExternalFile row(L"/old/stuff.x");
        CArchive in(c.bytes);
        int cause = 0;
        try {
            row.Serialize(in);
        } catch (const CArchiveException& e) {
            cause = e.m_cause;
        }
        EXPECT_EQ(cause, c.cause);
        // Fatal on purpose, since the loop below fetches columns by id and expects them to be
        // there.
        ASSERT_EQ(row.GetColumnCount(), c.columns.size());
        for (const auto& [id, text] : c.columns)
            EXPECT_EQ(row.GetColumn<std::wstring>(id), text);
    }
}

// Holds two trees with the same root and the same clip path. The two clip entries have equal text
// but are different objects, which lets a test tell comparison by path from comparison by entry.
// The trees own the entries, so the pointers are valid as long as the fixture lives.
class ExternalFileManagedTest : public ::testing::Test
{
protected:
    ExternalFileManagedTest() : m_tree(L"/root/"), m_other(L"/root/")
    {
        m_clip = m_tree.AddFile(L"/root/media/clip.mov").first;
        m_audio = m_tree.AddFile(L"/root/media/z.wav").first;
        m_otherClip = m_other.AddFile(L"/root/media/clip.mov").first;
    }

    CFileManager m_tree;
    CFileManager m_other;
    const CFileManagerFile* m_clip = nullptr;
    const CFileManagerFile* m_audio = nullptr;
    const CFileManagerFile* m_otherClip = nullptr;
};

TEST_F(ExternalFileManagedTest, ColumnsAndSize)
{
    const CFileManagerFileInfo clip{&m_tree, m_clip};
    const std::uint64_t zero = 0;
    // More than 32 bits can hold (4,294,967,295), so a size cut to that width would not compare
    // equal.
    const std::uint64_t big = 5'000'000'000ull;
    // The size is passed as a pointer to separate "unknown" from 0: null leaves the column out,
    // while a pointer to 0 gives a column with the value 0.
    struct SCase
    {
        const char* name;
        const std::uint64_t* size;
    };
    for (const SCase& c : std::vector<SCase>{{"no size", nullptr}, {"size 0", &zero}, {"large size", &big}}) {
        SCOPED_TRACE(c.name);
        const CRowExternalFileManaged row(clip, c.size);
        EXPECT_EQ(row.GetFileInfo(), clip);
        EXPECT_EQ(row.HasColumn(CRowExternalFileManaged::eColSize), c.size != nullptr);
        if (c.size != nullptr) {
            EXPECT_EQ(row.GetColumn<unsigned long>(CRowExternalFileManaged::eColSize), *c.size);
        }
        // IsSameValue asks whether both refer to one and the same object, so an equal copy in
        // columns 2 to 4 would fail here.
        for (unsigned int id = 2; id <= 4; ++id) {
            const KezAD::ADBase* view = row.FindValue(id);
            ASSERT_NE(view, nullptr);
            EXPECT_TRUE(view->IsSameValue(*row.FindValue(1))) << id;
            std::wstring text;
            EXPECT_EQ(KezAD::GetText(view, text), L"/root/media/clip.mov");
        }
        EXPECT_EQ(&row.GetUniqueKey(), &CRowExternalFileManagedPrimaryKey::GetKey());
    }

    CRowExternalFileManaged row(clip, nullptr);
    // The new value must be put into the object that column 1 already holds. If the column got a
    // new object instead, columns 2 to 4 would go on referring to the old one.
    row.SetColumn<CFileManagerFileInfo>(1, CFileManagerFileInfo{&m_tree, m_audio});
    std::wstring text;
    EXPECT_EQ(KezAD::GetText(row.FindValue(3), text), L"/root/media/z.wav") << "the views follow column 1";

    row.RemoveAll();
    // Without column 1 the row answers with a default pair, so callers have to expect null
    // pointers in it.
    EXPECT_EQ(row.GetFileInfo(), CFileManagerFileInfo{});
}

TEST_F(ExternalFileManagedTest, CloneViewsReferToTheCloneItself)
{
    auto original = std::make_unique<CRowExternalFileManaged>(CFileManagerFileInfo{&m_tree, m_clip}, nullptr);
    std::unique_ptr<CRow> clone(original->Clone());
    ASSERT_NE(dynamic_cast<CRowExternalFileManaged*>(clone.get()), nullptr);
    // Copying the columns one by one would leave the clone's views on the original's column 1.
    // They have to be bound again to the clone's own column.
    for (unsigned int id = 2; id <= 4; ++id)
        EXPECT_TRUE(clone->FindValue(id)->IsSameValue(*clone->FindValue(1))) << id;
    // Destroying the original first makes the text below depend on the clone alone.
    original.reset();
    std::wstring text;
    EXPECT_EQ(KezAD::GetText(clone->FindValue(2), text), L"/root/media/clip.mov");
}

TEST_F(ExternalFileManagedTest, FileInfoValues)
{
    const AD<CFileManagerFileInfo> clip(CFileManagerFileInfo{&m_tree, m_clip});
    const AD<CFileManagerFileInfo> sameClip(CFileManagerFileInfo{&m_tree, m_clip});
    const AD<CFileManagerFileInfo> audio(CFileManagerFileInfo{&m_tree, m_audio});
    const AD<CFileManagerFileInfo> otherTree(CFileManagerFileInfo{&m_other, m_otherClip});
    // One holder has no value at all, the other holds a pair of null pointers. The table below
    // treats the two as equal.
    const AD<CFileManagerFileInfo> null{};
    const AD<CFileManagerFileInfo> allNull(CFileManagerFileInfo{});
    // Refers to the value inside clip and copies nothing, so clip has to outlive it.
    const ADp<CFileManagerFileInfo> view(clip.Get());
    const AD<std::wstring> text(L"/root/media/clip.mov");

    struct SCase
    {
        const char* name;
        const KezAD::ADBase* a;
        const KezAD::ADBase* b;
        bool equal;
        bool less;
    };
    // Equality needs the same tree and the same entry, while the order goes by path text. The same
    // path in another tree is therefore neither equal nor less, so a false IsLess is no sign of
    // equality. A missing value sorts like an empty path, in front. Against a text holder the type
    // decides, as both sides show the same text.
    const std::vector<SCase> cases = {
        {"same entry", &clip, &sameClip, true, false},
        {"reference to it", &view, &clip, true, false},
        {"same path in another tree", &clip, &otherTree, false, false},
        {"by path", &clip, &audio, false, true},
        {"by path, reversed", &audio, &clip, false, false},
        {"null is the all-null pair", &null, &allNull, true, false},
        {"empty path first", &null, &clip, false, true},
        {"other class", &clip, &text, false, true},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.a->IsEqual(*c.b), c.equal);
        EXPECT_EQ(c.a->IsLess(*c.b), c.less);
    }

    EXPECT_TRUE(view.IsSameValue(clip));
    EXPECT_FALSE(sameClip.IsSameValue(clip));
    EXPECT_TRUE(view.IsSameType(clip));
    EXPECT_FALSE(clip.IsSameType(text));
    std::unique_ptr<KezAD::ADBase> reference(clip.CreateReference());
    EXPECT_TRUE(reference->IsSameValue(clip));
    // Cloning a view gives another view on clip's value, whereas cloning the holder below copies
    // the value into a new object.
    std::unique_ptr<KezAD::ADBase> viewClone(view.Clone());
    EXPECT_TRUE(viewClone->IsSameValue(clip));
    std::unique_ptr<KezAD::ADBase> copy(clip.Clone());
    EXPECT_FALSE(copy->IsSameValue(clip));
    EXPECT_TRUE(copy->IsEqual(clip));
    std::unique_ptr<KezAD::ADBase> fresh(clip.CreateDefault());
    EXPECT_TRUE(fresh->IsEqual(allNull));

    std::wstring out;
    EXPECT_EQ(null.GetText(out), L"");
    std::wostringstream os;
    clip.Write(os);
    EXPECT_EQ(os.str(), L"/root/media/clip.mov");

    AD<CFileManagerFileInfo> target(CFileManagerFileInfo{&m_tree, m_audio});
    // Reading takes one word from the stream but leaves the value alone, because text does not say
    // which tree is meant. The word still has to be consumed, or the next reader would get the
    // path instead of "rest".
    std::wistringstream is(L"/root/media/clip.mov rest");
    target.Read(is);
    EXPECT_EQ(*target.Get(), (CFileManagerFileInfo{&m_tree, m_audio})) << "a reference is not rebuilt from text";
    std::wstring remaining;
    is >> remaining;
    EXPECT_EQ(remaining, L"rest");
}

} // namespace
