/*
 * Checks how clipboard objects holding keywords, archives, add-on templates and files are turned
 * into bytes, offered as MIME data and read back. Most tests fill an object with rows, write it
 * whole or in part, and compare the bytes or feed them to a second object of the same class. A
 * part is chosen by a number: 1 is the header alone, 2 the header and first row. Server names are
 * resolved through a fake directory that a test sets up around its writes and reads. The tests
 * that use the real clipboard replace its contents, so their steps depend on order.
 */
#include "gui/controls/ClipboardObjects.h"

#include "ClipboardTestSupport.h"

#include "base/abstractdata/RowAddOnTemplate.h"
#include "base/abstractdata/RowExternalFile.h"
#include "base/abstractdata/RowKeyword.h"
#include "gui/controls/KezDragDrop.h"
#include "gui/controls/SharedControlsGlobals.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

using namespace ClipboardUtility;
using kez::controls::test::Bytes;
using kez::controls::test::FakeServerDirectory;
using kez::controls::test::MakeFileRow;
using kez::controls::test::MakeUuid;

namespace {

// Serialises one row on its own, outside any clipboard object. The KezFiles layout case appends
// these bytes to a header spelled out by hand, so a change in the row's own layout does not
// disturb that case.
std::vector<std::uint8_t> RowBytes(CRow& row)
{
    std::vector<std::uint8_t> bytes;
    CArchive ar(bytes, CArchive::store);
    row.Serialize(ar);
    return bytes;
}

// Fills three columns: the id from the constructor, the text and the count. The layout test relies
// on exactly these three, as it expects a column count of 3 followed by columns 1, 2 and 3.
CRowKeyword MakeKeyword(unsigned short id, const std::wstring& text, std::uint32_t count)
{
    CRowKeyword row(id);
    row.SetOrAddColumn(CRowKeyword::eColKeyword, text);
    row.InsertObjectCount(count);
    return row;
}

// Offers the object as a data source rendering on demand would and reads it back.
template <class T> std::unique_ptr<T> RoundTripThroughMime(T& object)
{
    // The source is counted by reference, so it is created with new and given up with
    // InternalRelease, never with delete or a smart pointer.
    auto* source = new COleDataSourceKezTyped<T>(&object, true);
    source->DelayRenderFileData(object.GetClipboardFormat());
    // The MIME data is taken before the source is released and read afterwards, so it has to stay
    // usable without the caller's reference to the source.
    std::unique_ptr<QMimeData> mime(source->CreateMimeData());
    source->InternalRelease();
    COleDataObject data(mime.get());
    auto read = std::make_unique<T>();
    // A failed read gives a null pointer, because the ASSERT macros cannot be used in a function
    // that returns a value. Callers assert on the pointer instead.
    if (!ReadFromDataObject(data, *read, true))
        return nullptr;
    return read;
}

// ---- Layouts, byte for byte ----

TEST(ClipboardLayout, EveryFormatWritesItsLayoutAndRoundTripsThroughMimeData)
{
    struct Case
    {
        const char* name;
        std::function<std::unique_ptr<CClipboardKezObjectBase>()> make;
        // Takes the finished object because the KezFiles case needs its live row to build the
        // expected bytes. The other cases ignore the argument.
        std::function<std::vector<std::uint8_t>(CClipboardKezObjectBase&)> expected;
    };
    const std::vector<Case> cases = {
        {"KezKeywords",
         [] {
             auto o = std::make_unique<CClipboardKezKeywords>(L"srv@host", kOperationDuplicate);
             o->AddRow(MakeKeyword(7, L"red", 12));
             return o;
         },
         [](CClipboardKezObjectBase&) {
             // Header, then the row: three valued columns, no null flags.
             return Bytes().u32(2).u64(1).wtext("srv@host").u32(3).u32(1).u16(7).u32(2).wtext("red").u32(3).u32(12).v;
         }},
        {"KezArchives",
         [] {
             auto o = std::make_unique<CClipboardKezArchives>(kOperationMove);
             o->AddRow(CRowExternalFile(L"/data", L"a", L".kza"));
             return o;
         },
         [](CClipboardKezObjectBase&) {
             // Operation 1 (move), a 64-bit row count of 1, then the row at once: unlike keywords,
             // this header holds no source text. The row has 3 columns, and each value follows its
             // column number.
             return Bytes().u32(1).u64(1).u32(3).u32(1).wtext("/data").u32(2).wtext("a").u32(3).wtext(".kza").v;
         }},
        {"ArchiveCompare",
         [] {
             auto o = std::make_unique<CClipboardArchiveCompare>(kOperationNone);
             o->AddRow(CRowExternalFile(L"/d", L"b", L".x"));
             return o;
         },
         [](CClipboardKezObjectBase&) {
             // Same layout as the archives, here with operation 0. The two formats differ by name
             // and class, not by their bytes.
             return Bytes().u32(0).u64(1).u32(3).u32(1).wtext("/d").u32(2).wtext("b").u32(3).wtext(".x").v;
         }},
        {"KezAddOnTemplates",
         [] {
             auto o = std::make_unique<CClipboardKezAddOnTemplates>(L"", kOperationLink);
             o->AddRow(CRowAddOnTemplate(MakeUuid(5), L"tpl"));
             return o;
         },
         [](CClipboardKezObjectBase&) {
             // The id travels as text, not as 16 raw bytes. The two columns are numbered 1 and 3,
             // so a reader must go by the stored number and not by position. A 16-bit zero stands
             // before both values, which the keyword row does not have.
             const std::string id = MakeUuid(5).ToString(CUUID::uuidFmt);
             return Bytes().u32(3).u64(1).wtext("").u32(2).u32(1).u16(0).wtext(id).u32(3).u16(0).wtext("tpl").v;
         }},
        {"KezFiles",
         [] {
             // The last argument appears in the header as the single byte 1 after the source text.
             // The row's folder id follows as narrow text, and the row's type raises the third of
             // the four counters to 1.
             auto o = std::make_unique<CClipboardKezFiles>(L"srv@host", kOperationMove, true);
             CRowFiles row = MakeFileRow(9, CRowFiles::kTypeFolder);
             row.AddFolderUUID(MakeUuid(1).GetGUID());
             o->AddRow(row);
             return o;
         },
         [](CClipboardKezObjectBase& o) {
             // The header by hand; the row in its own layout (tested with the row).
             return Bytes()
                 .u32(1)
                 .u64(1)
                 .wtext("srv@host")
                 .u8(1)
                 .ntext(MakeUuid(1).ToString(CUUID::uuidFmt))
                 .u64(0)
                 .u64(0)
                 .u64(1)
                 .u64(0)
                 .raw(RowBytes(*o.GetRows().front()))
                 .v;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<CClipboardKezObjectBase> object = c.make();
        EXPECT_EQ(GetClipboardFormatNameW(object->GetClipboardFormat()), QString::fromLatin1(c.name).toStdWString());
        // Kept as the reference for the whole case: it is compared with the hand-made layout first
        // and with the bytes of the object read back at the end.
        const std::vector<std::uint8_t> written = WriteToBytes(*object);
        EXPECT_EQ(written, c.expected(*object));

        // Through QMimeData under the format's MIME type, and back to the same bytes.
        COleDataSource* source = object->CreateDataSource(true);
        source->DelayRenderFileData(object->GetClipboardFormat());
        std::unique_ptr<QMimeData> mime(source->CreateMimeData());
        source->InternalRelease();
        // Delayed rendering offers two MIME types per format, the full one and one ending in
        // "-header". A cached object offers only the full one, as
        // CachedSourcesAnswerPartialReadsFromTheWholeRendering shows.
        EXPECT_TRUE(mime->hasFormat(QStringLiteral("application/x-kez-") + c.name));
        EXPECT_TRUE(mime->hasFormat(QStringLiteral("application/x-kez-") + c.name + "-header"));
        COleDataObject data(mime.get());
        // The reader is created from the run-time class, so one loop serves all the formats. This
        // needs every class in the table to be creatable by CreateObject; the smart pointer owns
        // the result and the cast pointer below only borrows it.
        std::unique_ptr<CObject> made(object->GetRuntimeClass()->CreateObject());
        auto* read = dynamic_cast<CClipboardKezObjectBase*>(made.get());
        ASSERT_NE(read, nullptr);
        ASSERT_TRUE(ReadFromDataObject(data, *read, true));
        ASSERT_EQ(read->GetRows().size(), 1u);
        // Writing the copy again compares every stored field at once, with no need to list the
        // fields of each class.
        EXPECT_EQ(WriteToBytes(*read), written);
    }
}

TEST(ClipboardLayout, LongSourceTextTakesTheThreeByteLength)
{
    // 300 characters do not fit a one-byte length. The prefix is 4 bytes of operation, 8 of count,
    // the wide-text mark FF FFFE, then FF and a 16-bit 300: 18 bytes. The text adds 600 at two
    // bytes a character, so the header has 618 bytes.
    CClipboardKezKeywords object(std::wstring(300, L'x'), kOperationNone);
    const std::vector<std::uint8_t> header = WriteToBytes(object, 1);
    const std::vector<std::uint8_t> prefix = Bytes().u32(0).u64(0).u8(0xFF).u16(0xFFFE).u8(0xFF).u16(300).v;
    ASSERT_EQ(header.size(), prefix.size() + 600);
    EXPECT_TRUE(std::equal(prefix.begin(), prefix.end(), header.begin()));
}

// ---- Files header ----

TEST(ClipboardFilesHeader, CountersAndFolderComeFromTheRows)
{
    struct Case
    {
        const char* name;
        std::vector<CRowFiles> rows;
        // Each row is counted in exactly one of these, so in every case they add up to the number
        // of rows. A row with a null id counts only as withoutId, whatever its type.
        std::uint64_t withoutId, projects, folders, others;
        CUUID folder;
    };
    CRowFiles folderRow = MakeFileRow(2, CRowFiles::kTypeFolder);
    folderRow.AddFolderUUID(MakeUuid(50).GetGUID());
    CRowFiles laterWithFolder = MakeFileRow(3, 7);
    laterWithFolder.AddFolderUUID(MakeUuid(51).GetGUID());
    // The folder column exists here but holds no value. That must give a null folder id, which
    // differs from the all-ones id used when the deciding row has no such column.
    CRowFiles nullFolder = MakeFileRow(4, 0);
    nullFolder.InsertValue(CRowFiles::eColFolderUUID, new AD<CUUID>());
    // The first row that has an id decides the folder. In the first case the null-id row is passed
    // over and the second row gives id 50. In the second case row 5 has an id but no folder
    // column, so the result is all ones, although a later row carries id 51.
    const std::vector<Case> cases = {
        {"null id and a folder", {MakeFileRow(0, 5), folderRow}, 1, 0, 1, 0, MakeUuid(50)},
        {"first row without folder column",
         {MakeFileRow(5, 2), laterWithFolder},
         0,
         1,
         0,
         1,
         KezControls::GetAllOnesUUID()},
        {"folder column without value", {nullFolder}, 0, 0, 0, 1, CUUID()},
        {"no rows", {}, 0, 0, 0, 0, KezControls::GetAllOnesUUID()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CClipboardKezFiles object(L"s", kOperationNone, false);
        for (const CRowFiles& row : c.rows)
            object.AddRow(row);
        CClipboardKezFiles read;
        // Only the header is written and read, so the getters below answer from the stored
        // counters and not from rows. That is why the count can be 2 while the row list is empty.
        ASSERT_TRUE(ReadFromBytes(WriteToBytes(object, 1), read, 1));
        EXPECT_EQ(read.GetCount(), c.rows.size());
        EXPECT_EQ(read.GetCountWithoutUUID(), c.withoutId);
        EXPECT_EQ(read.GetCountProjects(), c.projects);
        EXPECT_EQ(read.GetCountFolders(), c.folders);
        EXPECT_EQ(read.GetCountOthers(), c.others);
        EXPECT_EQ(read.GetFolderUUID(), c.folder);
        EXPECT_TRUE(read.GetRows().empty());
    }
}

// Counters worked out for one write must not be reused once rows are added, and a copy must not
// share them with its source. The one reader is used throughout, so each read must also replace
// what the previous one left.
TEST(ClipboardFilesHeader, CountersFollowRowsAddedAfterAWrite)
{
    CClipboardKezFiles object(L"s", kOperationNone, false);
    object.AddRow(MakeFileRow(1, CRowFiles::kTypeFolder));
    CClipboardKezFiles read;
    ASSERT_TRUE(ReadFromBytes(WriteToBytes(object, 1), read, 1));
    EXPECT_EQ(read.GetCountFolders(), 1u);
    object.AddRow(MakeFileRow(2, CRowFiles::kTypeProject));
    CClipboardKezFiles copy(object);
    // Goes to the copy alone: the original must still report 0 rows without an id, and the copy 1.
    copy.AddRow(MakeFileRow(0, 0));
    ASSERT_TRUE(ReadFromBytes(WriteToBytes(object, 1), read, 1));
    EXPECT_EQ(read.GetCountProjects(), 1u);
    EXPECT_EQ(read.GetCountWithoutUUID(), 0u);
    ASSERT_TRUE(ReadFromBytes(WriteToBytes(copy, 1), read, 1));
    EXPECT_EQ(read.GetCountWithoutUUID(), 1u);
    // The move must bring the counters along with the rows: folder, project and null-id row make
    // 3, one of them without an id.
    object = std::move(copy);
    ASSERT_TRUE(ReadFromBytes(WriteToBytes(object, 1), read, 1));
    EXPECT_EQ(read.GetCount(), 3u);
    EXPECT_EQ(read.GetCountWithoutUUID(), 1u);
}

// Because the parts are prefixes, a reader that wants only the header or first row can be given
// the whole rendering and stop early. Anything written between header and rows only in the full
// form would break this.
TEST(ClipboardFilesHeader, PartialRenderingsArePrefixesOfTheWhole)
{
    CClipboardKezFiles object(L"s", kOperationDuplicate, false);
    for (std::uint32_t i = 1; i <= 3; ++i)
        object.AddRow(MakeFileRow(i, 9));
    const std::vector<std::uint8_t> whole = WriteToBytes(object);
    const std::vector<std::uint8_t> header = WriteToBytes(object, 1);
    const std::vector<std::uint8_t> first = WriteToBytes(object, 2);
    EXPECT_TRUE(std::equal(header.begin(), header.end(), whole.begin()));
    EXPECT_TRUE(std::equal(first.begin(), first.end(), whole.begin()));

    CClipboardKezFiles fromWhole;
    ASSERT_TRUE(ReadFromBytes(whole, fromWhole, 1));
    EXPECT_EQ(fromWhole.GetCount(), 3u);
    EXPECT_TRUE(fromWhole.GetRows().empty());
    CClipboardKezFiles firstRow;
    ASSERT_TRUE(ReadFromBytes(whole, firstRow, 2));
    ASSERT_EQ(firstRow.GetRows().size(), 1u);
    EXPECT_EQ(dynamic_cast<CRowFiles*>(firstRow.GetRows()[0])->GetUUID(), MakeUuid(1));
    // The count comes from the header and stays 3 although one row was loaded, so it must not be
    // used as the size of the row list.
    EXPECT_EQ(firstRow.GetCount(), 3u);
}

TEST(ClipboardFilesHeader, RowsTakeTheHeaderServerOrTheFirstRowThatResolves)
{
    // Must live through both the writing and the reading, since writing turns a server index into
    // a name and reading turns the name back into an index.
    FakeServerDirectory servers({{3, L"srv@host"}});
    CClipboardKezFiles connected(L"srv@host", kOperationNone, false);
    connected.AddRow(MakeFileRow(1, 9, 0));
    connected.AddRow(MakeFileRow(2, 9, 0));
    CClipboardKezFiles read;
    ASSERT_TRUE(ReadFromBytes(WriteToBytes(connected), read));
    for (CRow* row : read.GetRows())
        EXPECT_EQ(dynamic_cast<CRowFiles*>(row)->GetServerIndex(), 3);

    // The header's server is unknown, so the rows must supply one. Row 1 has none and stays at 0,
    // row 2 resolves to 3, and row 3, stored without a server, takes over that 3. Row 1 is not
    // corrected afterwards, so the order of rows matters.
    CClipboardKezFiles gone(L"gone@host", kOperationNone, false);
    gone.AddRow(MakeFileRow(1, 9, 0));
    gone.AddRow(MakeFileRow(2, 9, 3));
    gone.AddRow(MakeFileRow(3, 9, 0));
    ASSERT_TRUE(ReadFromBytes(WriteToBytes(gone), read));
    ASSERT_EQ(read.GetRows().size(), 3u);
    EXPECT_EQ(dynamic_cast<CRowFiles*>(read.GetRows()[0])->GetServerIndex(), 0);
    EXPECT_EQ(dynamic_cast<CRowFiles*>(read.GetRows()[1])->GetServerIndex(), 3);
    EXPECT_EQ(dynamic_cast<CRowFiles*>(read.GetRows()[2])->GetServerIndex(), 3);
}

// A run of rows of one server looks the server up once, writing and reading.
TEST(ClipboardFilesHeader, RowsOfOneServerLookTheServerUpOnce)
{
    struct Case
    {
        const char* label;
        std::vector<unsigned short> servers; // of the rows written
        int nameLookups;                     // writing
        int idLookups;                       // reading, the header's source included
    };
    // Only the server of the preceding row is remembered. Servers 3, 3, 4, 4, 4 form two runs: 2
    // lookups when writing and 2 + 1 when reading, the extra one for the header. Servers 3, 4, 3
    // form three runs and cost 3 and 4. Rows with index 0 cost none.
    const std::vector<Case> cases = {
        {"one server", {3, 3, 3, 3}, 1, 2},
        {"two runs", {3, 3, 4, 4, 4}, 2, 3},
        {"alternating", {3, 4, 3}, 3, 4},
        {"no server", {0, 0, 0}, 0, 1},
        {"empty", {}, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        CClipboardKezFiles object(L"src@host", kOperationNone, false);
        std::uint32_t id = 1;
        for (unsigned short server : c.servers)
            object.AddRow(MakeFileRow(id++, 9, server));
        std::vector<std::uint8_t> bytes;
        {
            // The block ends the writer's directory before the reader's is created, so each one
            // counts lookups in one direction only.
            FakeServerDirectory writer({{3, L"three@host"}, {4, L"four@host"}});
            bytes = WriteToBytes(object);
            EXPECT_EQ(writer.NameLookups(), c.nameLookups);
        }
        // The reader knows none of them: every row's name is looked up, once a run.
        FakeServerDirectory reader({{5, L"other@host"}});
        CClipboardKezFiles read;
        ASSERT_TRUE(ReadFromBytes(bytes, read));
        EXPECT_EQ(reader.IdLookups(), c.idLookups);
        ASSERT_EQ(read.GetRows().size(), c.servers.size());
        for (const CRow* row : read.GetRows())
            EXPECT_EQ(dynamic_cast<const CRowFiles*>(row)->GetServerIndex(), 0);
    }
}

// ---- Bad input ----

TEST(ClipboardBadInput, TruncatedStreamsAreRefusedAndChangeNothing)
{
    CClipboardKezKeywords source(L"srv@host", kOperationMove);
    for (unsigned short i = 1; i <= 3; ++i)
        source.AddRow(MakeKeyword(i, L"k" + std::to_wstring(i), i));
    const std::vector<std::uint8_t> whole = WriteToBytes(source);

    // Differs from the source in operation, source text and rows, so a partly applied read would
    // show up in its bytes.
    CClipboardKezKeywords target(L"mine", kOperationLink);
    target.AddRow(MakeKeyword(40, L"kept", 1));
    const std::vector<std::uint8_t> before = WriteToBytes(target);
    // Tries every proper prefix, from no bytes to all but the last. A read therefore has to be
    // complete before it touches the target, even if the cut falls inside the last row.
    for (std::size_t cut = 0; cut < whole.size(); ++cut) {
        const std::span<const std::uint8_t> part(whole.data(), cut);
        EXPECT_FALSE(ReadFromBytes(part, target)) << cut;
        EXPECT_EQ(WriteToBytes(target), before) << cut;
    }
    // The full stream replaces the target's contents and does not append to them: 3 rows, not 4
    // with the kept one.
    EXPECT_TRUE(ReadFromBytes(whole, target));
    EXPECT_EQ(target.GetRows().size(), 3u);
}

TEST(ClipboardBadInput, CountsBeyondTheBytesLeftAreRefusedBeforeAllocating)
{
    struct Case
    {
        const char* name;
        std::function<std::unique_ptr<CClipboardKezObjectBase>()> make;
        std::vector<std::uint8_t> bytes;
    };
    // A count has to be checked against the bytes that remain before memory is reserved for it.
    // The archives case uses the largest 64-bit value, where multiplying by a row size would wrap
    // round. The text case uses the longest length form: after FF FFFF comes a 32-bit length, here
    // 0xFFFFFFF0 characters with nothing behind them.
    const std::vector<Case> cases = {
        {"keywords", [] { return std::make_unique<CClipboardKezKeywords>(); },
         Bytes().u32(0).u64(1ull << 40).wtext("").u32(0).v},
        {"archives", [] { return std::make_unique<CClipboardKezArchives>(); }, Bytes().u32(0).u64(~0ull).u32(0).v},
        {"files", [] { return std::make_unique<CClipboardKezFiles>(); },
         Bytes().u32(0).u64(1ull << 50).wtext("").u8(0).ntext("x").u64(0).u64(0).u64(0).u64(0).v},
        {"huge text length", [] { return std::make_unique<CClipboardKezKeywords>(); },
         Bytes().u32(0).u64(0).u8(0xFF).u16(0xFFFE).u8(0xFF).u16(0xFFFF).u32(0xFFFFFFF0u).v},
        {"row with a column count beyond the end", [] { return std::make_unique<CClipboardKezKeywords>(); },
         Bytes().u32(0).u64(1).wtext("").u32(0x7FFFFFFF).v},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<CClipboardKezObjectBase> object = c.make();
        EXPECT_FALSE(ReadFromBytes(c.bytes, *object));
        EXPECT_TRUE(object->GetRows().empty());
        // The header can be parsed before its count is refused, so the count too must stay at 0
        // and not keep the announced value.
        EXPECT_EQ(object->GetCount(), 0u);
    }
}

// ---- Renderings offered to readers ----

TEST(ClipboardRenderings, CachedSourcesAnswerPartialReadsFromTheWholeRendering)
{
    CClipboardKezKeywords object(L"s", kOperationNone);
    object.AddRow(MakeKeyword(1, L"a", 1));
    object.AddRow(MakeKeyword(2, L"b", 2));
    auto* source = new COleDataSourceKez();
    ASSERT_TRUE(CacheClipboardObject(*source, object));
    std::unique_ptr<QMimeData> mime(source->CreateMimeData());
    source->InternalRelease();
    // Just the full format is on offer. The header and first-row reads below therefore have to be
    // served from the whole rendering.
    EXPECT_EQ(mime->formats(), QStringList{QStringLiteral("application/x-kez-KezKeywords")});
    COleDataObject data(mime.get());
    CClipboardKezKeywords header;
    ASSERT_TRUE(ReadKezObjectHeaderFromDataObject(data, header, true));
    EXPECT_EQ(header.GetCount(), 2u);
    EXPECT_TRUE(header.GetRows().empty());
    CClipboardKezKeywords first;
    // Loads the first row only, although the rendering holds two.
    ASSERT_TRUE(ReadKezObjectFromDataObject(data, first, true));
    EXPECT_EQ(first.GetRows().size(), 1u);
    // The files format is not among those offered, so the read must fail and not try to interpret
    // the keyword bytes.
    CClipboardKezFiles wrongKind;
    EXPECT_FALSE(ReadFromDataObject(data, wrongKind, true));
}

// The rendering handed to Qt is written piecewise and equals the one written whole.
TEST(ClipboardRenderings, RenderingsForQtEqualTheWholeWrittenOnes)
{
    struct Case
    {
        const char* label;
        std::size_t files;
        std::size_t keywords;
    };
    // The sizes lie around 1024 rows, the length of a piece, where a row could be lost or written
    // twice. The last case ends in an incomplete piece: 2500 is two pieces and 452 rows, 2100 two
    // pieces and 52.
    const std::vector<Case> cases = {
        {"empty", 0, 0},         {"one row", 1, 1},        {"just under a piece", 1023, 1023},
        {"a piece", 1024, 1024}, {"one over", 1025, 1025}, {"several pieces", 2500, 2100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        CClipboardKezFiles files(L"srv@host", kOperationMove, false);
        for (std::size_t i = 0; i < c.files; ++i) {
            // Types and folder columns vary at different steps, every third and every second row,
            // so the rows differ in length and in the counter they raise.
            CRowFiles row = MakeFileRow(static_cast<std::uint32_t>(i + 1), i % 3 == 0 ? CRowFiles::kTypeFolder : 9);
            if (i % 2 == 0)
                row.AddFolderUUID(MakeUuid(7).GetGUID());
            files.AddRow(row);
        }
        CClipboardKezKeywords keywords(L"srv@host", kOperationNone);
        for (std::size_t i = 0; i < c.keywords; ++i)
            keywords.AddRow(MakeKeyword(static_cast<unsigned short>(i), L"k" + std::to_wstring(i), 1));
        // The casts give both pointers the same type, which the braced list needs for its element
        // type to be deduced.
        for (CClipboardKezObjectBase* object :
             {static_cast<CClipboardKezObjectBase*>(&files), static_cast<CClipboardKezObjectBase*>(&keywords)}) {
            // -1 asks for the whole, 1 for the header and 2 for the header with the first row.
            for (LONG lindex : {-1L, 1L, 2L}) {
                const std::vector<std::uint8_t> whole = WriteToBytes(*object, lindex);
                const QByteArray pieces = WriteToByteArray(*object, lindex);
                // The sizes are asserted first because std::equal is given only the start of the
                // second range and would read past its end if that were shorter.
                ASSERT_EQ(static_cast<std::size_t>(pieces.size()), whole.size()) << lindex;
                EXPECT_TRUE(
                    std::equal(whole.begin(), whole.end(), reinterpret_cast<const std::uint8_t*>(pieces.constData())))
                    << lindex;
            }
        }
        std::unique_ptr<CClipboardKezFiles> read = RoundTripThroughMime(files);
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(read->GetRows().size(), c.files);
    }
}

TEST(ClipboardRenderings, EmptyObjectGivesItsHeaderAndNoRow)
{
    CClipboardKezFiles empty(L"", kOperationNone, false);
    // Asking for the first row when there is none is not an error; it yields the header alone.
    EXPECT_EQ(WriteToBytes(empty, 2), WriteToBytes(empty, 1));
    std::unique_ptr<CClipboardKezFiles> read = RoundTripThroughMime(empty);
    ASSERT_NE(read, nullptr);
    EXPECT_TRUE(read->GetRows().empty());
    EXPECT_EQ(read->GetFolderUUID(), KezControls::GetAllOnesUUID());
}

// ---- Files on disk ----

TEST(ClipboardExternalFiles, DropListPathsBecomeRowsAndEmptyOnesAreSkipped)
{
    CClipboardExternalFiles files;
    files.SetDropList(new CDropFileList(CDropFileList::FromPaths({L"/tmp/a.txt", L"", L"/srv/b"})));
    // The archive is empty on purpose: Serialize must take its rows from the drop list and not
    // from the stream.
    CArchive unused(std::span<const std::uint8_t>{});
    files.Serialize(unused);
    ASSERT_EQ(files.GetRows().size(), 2u);
    // The path is split into name and extension without the dot, so "/tmp/a.txt" gives "a" and
    // "txt".
    EXPECT_EQ(files.GetRows()[0]->GetFileName(), L"a");
    EXPECT_EQ(files.GetRows()[0]->GetExtension(), L"txt");
}

TEST(ClipboardExternalFiles, UriListsKeepOnlyExistingLocalFiles)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The space in the name is percent-encoded in the URI, so finding the file also proves that
    // the path is decoded.
    const QString existing = dir.filePath(QStringLiteral("kept file.txt"));
    {
        QFile f(existing);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    const QByteArray good = QUrl::fromLocalFile(existing).toEncoded();
    struct Case
    {
        const char* name;
        QByteArray list;
        std::size_t kept;
        std::wstring reason;
    };
    // "%0A" decodes to a line feed, and the expected reason shows that the name is examined before
    // the file is looked for. The comment case ends without a line break, so a last line that is
    // not terminated still counts.
    const std::vector<Case> cases = {
        {"existing local file", good + "\r\n", 1, L""},
        {"remote URI", "https://example.org/x\r\n", 0, L"not a local file"},
        {"missing path", QUrl::fromLocalFile(dir.filePath("gone")).toEncoded() + "\r\n", 0, L"the file does not exist"},
        {"line feed in the name", "file:///tmp/a%0Ab\r\n", 0, L"the name holds a line break or a null character"},
        {"comment and blank lines", "# c\r\n\r\n" + good, 1, L""},
        {"not a URI", "file://[bad\r\n", 0, L"not a valid URI"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CDropFileList list = CDropFileList::FromUriList(c.list);
        EXPECT_EQ(list.GetPaths().size(), c.kept);
        // Cases without a reason check only the number of kept paths.
        if (!c.reason.empty()) {
            ASSERT_EQ(list.GetSkipped().size(), 1u);
            EXPECT_EQ(list.GetSkipped()[0].reason, c.reason);
        }
    }

    // The desktop's drop arrives as text/uri-list and is read as CF_HDROP.
    QMimeData mime;
    // One usable and one remote URL: the drop as a whole succeeds with one row, and the other
    // entry is reported as skipped.
    mime.setUrls({QUrl::fromLocalFile(existing), QUrl(QStringLiteral("http://h/x"))});
    COleDataObject data(&mime);
    EXPECT_TRUE(data.IsDataAvailable(CF_HDROP));
    CClipboardExternalFiles files;
    ASSERT_TRUE(ReadFromDataObject(data, files, true));
    ASSERT_EQ(files.GetRows().size(), 1u);
    EXPECT_EQ(files.GetRows()[0]->GetFileName(), L"kept file");
    ASSERT_EQ(files.GetSkipped().size(), 1u);
}

TEST(ClipboardExternalFiles, TenThousandEntriesAreTheLimit)
{
    QTemporaryDir dir;
    const QString existing = dir.filePath(QStringLiteral("f"));
    {
        QFile f(existing);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    const QByteArray line = QUrl::fromLocalFile(existing).toEncoded() + "\r\n";
    // Repeats the same file 10002 times. Duplicates are not merged, so exactly 10000 are kept and
    // the 2 beyond the limit are each recorded as skipped.
    const CDropFileList list = CDropFileList::FromUriList(line.repeated(CDropFileList::kMaxFiles + 2));
    EXPECT_EQ(list.GetPaths().size(), CDropFileList::kMaxFiles);
    ASSERT_EQ(list.GetSkipped().size(), 2u);
    EXPECT_EQ(list.GetSkipped()[0].reason, L"more than 10000 files were dropped");
}

// ---- Clipboard and run-time classes ----

TEST(ClipboardUtilities, ObjectsAndTextReachTheClipboard)
{
    CClipboardKezKeywords object(L"s", kOperationDuplicate);
    object.AddRow(MakeKeyword(3, L"c", 0));
    // With false the object goes to the clipboard and no drag is started.
    ASSERT_TRUE(PutOnClipboardOrDrag(object, false, nullptr));
    EXPECT_TRUE(IsFormatOnClipboard(GetFormatKezKeywords()));
    EXPECT_FALSE(IsFormatOnClipboard(GetFormatKezFiles()));
    CClipboardKezKeywords pasted;
    COleDataObject data;
    ASSERT_TRUE(ReadFromClipboard(data, pasted, true));
    ASSERT_EQ(pasted.GetRows().size(), 1u);
    EXPECT_EQ(pasted.GetOperationCode(), kOperationDuplicate);
    CClipboardKezKeywords header;
    EXPECT_TRUE(header.ReadFromClipboard());
    EXPECT_EQ(header.GetCount(), 1u);

    // Copying text replaces the whole clipboard, so the keyword format put there earlier must be
    // gone.
    EXPECT_TRUE(CopyTextToClipboard(L"plain text", nullptr));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("plain text"));
    EXPECT_FALSE(IsFormatOnClipboard(GetFormatKezKeywords()));
    EXPECT_TRUE(ClipboardUtility::EmptyClipboard());
    EXPECT_TRUE(QGuiApplication::clipboard()->text().isEmpty());
}

TEST(ClipboardUtilities, PlainTextIsTheNamesOfEveryKindOnePerLine)
{
    struct Case
    {
        const char* label;
        std::function<std::unique_ptr<CClipboardKezObjectBase>()> make;
        std::wstring text;
    };
    // A row without a name adds no line, not even a blank one, so three files give two lines.
    // Archives show name and extension without the directory, and no dot is added to "readme".
    // There is no line break at the end.
    const std::vector<Case> cases = {
        {"files",
         [] {
             auto o = std::make_unique<CClipboardKezFiles>(L"s", kOperationNone, false);
             o->AddRow(MakeFileRow(1, 9));
             o->AddRow(CRowFiles(0, MakeUuid(2).GetGUID(), L"", 9, 0, false));
             o->AddRow(MakeFileRow(3, CRowFiles::kTypeFolder));
             return o;
         },
         L"object1\nobject3"},
        {"keywords",
         [] {
             auto o = std::make_unique<CClipboardKezKeywords>(L"s", kOperationNone);
             o->AddRow(MakeKeyword(1, L"tree", 1));
             o->AddRow(MakeKeyword(2, L"leaf", 2));
             return o;
         },
         L"tree\nleaf"},
        {"add-on templates",
         [] {
             auto o = std::make_unique<CClipboardKezAddOnTemplates>(L"s", kOperationNone);
             o->AddRow(CRowAddOnTemplate(MakeUuid(5), L"tpl"));
             return o;
         },
         L"tpl"},
        {"archives",
         [] {
             auto o = std::make_unique<CClipboardKezArchives>(kOperationNone);
             o->AddRow(CRowExternalFile(L"/data/a.kza"));
             o->AddRow(CRowExternalFile(L"/data/readme"));
             return o;
         },
         L"a.kza\nreadme"},
        {"none", [] { return std::make_unique<CClipboardKezKeywords>(L"s", kOperationNone); }, L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(c.make()->GetPlainText(), c.text);
    }
}

TEST(ClipboardUtilities, CopiedFilesOfferTheirNamesAsText)
{
    struct Case
    {
        std::vector<std::wstring> names;
        QString text; // empty: no text offered
    };
    // If no row has a name, no text format is offered at all, which differs from offering an empty
    // text. The wide names include a character beyond 16 bits, which becomes two units in a
    // QString.
    const std::vector<Case> cases = {
        {{L"a.dat"}, QStringLiteral("a.dat")},
        {{L"a.dat", L"folder", L"b.dat"}, QStringLiteral("a.dat\nfolder\nb.dat")},
        {{L"sc\u00E8ne \U0001F600.dat", L"\u65E5\u672C"},
         QString::fromWCharArray(L"sc\u00E8ne \U0001F600.dat\n\u65E5\u672C")},
        {{L"", L"named", L""}, QStringLiteral("named")},
        {{L""}, QString()},
        {{}, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        CClipboardKezFiles object(L"srv@host", kOperationNone, false);
        std::uint32_t id = 1;
        for (const std::wstring& name : c.names)
            object.AddRow(CRowFiles(0, MakeUuid(id++).GetGUID(), name, CRowFiles::kTypeFolder, 0, false));
        ASSERT_TRUE(PutOnClipboardOrDrag(object, false, nullptr));
        // The object may go once copied.
        object.Clear();
        // The clipboard owns this pointer, and the next copy replaces the data behind it, so it is
        // fetched anew in each round.
        const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
        ASSERT_NE(mime, nullptr);
        EXPECT_EQ(mime->hasText(), !c.text.isEmpty());
        // Asked twice, the text stays the same.
        EXPECT_EQ(mime->text(), c.text);
        EXPECT_EQ(mime->text(), c.text);
        CClipboardKezFiles pasted;
        COleDataObject data;
        ASSERT_TRUE(ReadFromClipboard(data, pasted, true));
        // Unnamed rows are missing from the text only; the object's own format still carries all
        // of them.
        EXPECT_EQ(pasted.GetRows().size(), c.names.size());
    }
    EXPECT_TRUE(ClipboardUtility::EmptyClipboard());
}

TEST(ClipboardRuntimeClasses, TheSixClassesAreEnrolledWithSchemaOne)
{
    for (const char* name : {"CClipboardKezFiles", "CClipboardKezKeywords", "CClipboardKezAddOnTemplates",
                             "CClipboardKezArchives", "CClipboardArchiveCompare", "CClipboardExternalFiles"}) {
        SCOPED_TRACE(name);
        // Looks the class up by its name as a string, so renaming a class or dropping its
        // registration fails here at run time and not at compile time.
        const CRuntimeClass* rtc = CRuntimeClass::FromName(name);
        ASSERT_NE(rtc, nullptr);
        EXPECT_EQ(rtc->m_wSchema, 1u);
        std::unique_ptr<CObject> object(rtc->CreateObject());
        ASSERT_NE(object, nullptr);
        // Compares addresses: the object must report the very record it was created from, not one
        // of its base class.
        EXPECT_EQ(object->GetRuntimeClass(), rtc);
        EXPECT_TRUE(object->IsKindOf(RUNTIME_CLASS(CObject)));
        EXPECT_TRUE(object->IsSerializable());
    }
    CClipboardKezFiles files;
    EXPECT_TRUE(files.IsKindOf(RUNTIME_CLASS(CClipboardKezFiles)));
    // The two classes share a base but neither derives from the other, so the check must fail.
    EXPECT_FALSE(files.IsKindOf(RUNTIME_CLASS(CClipboardKezKeywords)));
    EXPECT_EQ(files.GetFolderUUID(), KezControls::GetAllOnesUUID());
}

} // namespace
