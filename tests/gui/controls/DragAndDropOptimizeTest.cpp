/*
 * Checks that the drag and drop caches read an offered file selection as seldom as possible, and
 * what they answer from it. The fixture offers rows through a delay-rendering source that counts
 * each rendering by lindex, then hands the resulting mime data to a COleDataObject; the caches and
 * drop targets read from that object. In these tests lindex 1 stands for the header, 2 for header
 * and first row, and -1 for all rows. A cache keeps its answers until it is reset or a new drag
 * begins, so a second offer within a test needs one of these first.
 */
#include "gui/controls/DragAndDropOptimize.h"

#include "ClipboardTestSupport.h"

#include "base/abstractdata/RowKeyword.h"
#include "gui/controls/SharedControlsGlobals.h"

#include <QMimeData>

#include <gtest/gtest.h>

#include <map>
#include <memory>

using namespace ClipboardUtility;
using namespace NVDragAndDropOptimize;
using kez::controls::test::FakeServerDirectory;
using kez::controls::test::MakeFileRow;
using kez::controls::test::MakeUuid;

namespace {

// Counts the renderings asked for, by lindex.
class CountingSource : public COleDataSourceKezTyped<CClipboardKezFiles>
{
public:
    CountingSource(CClipboardKezFiles* object, std::map<LONG, int>& renders)
        : COleDataSourceKezTyped(object, true), m_renders(renders)
    {
    }
    // Runs when a reader asks for the delayed data, so the count rises per read and not per offer.
    // The base class still does the rendering.
    BOOL OnRenderFileData(FORMATETC* formatEtc, CMemFile* file) override
    {
        ++m_renders[formatEtc->lindex];
        return COleDataSourceKezTyped::OnRenderFileData(formatEtc, file);
    }

private:
    // The fixture's own map, so the counts stay readable after Offer has given up its pointer to
    // the source.
    std::map<LONG, int>& m_renders;
};

class DragCacheTest : public ::testing::Test
{
protected:
    // Replaces the offered data. The counts in renders are not cleared, so they add up over
    // several offers in one test.
    void Offer(CClipboardKezFiles& object)
    {
        auto* source = new CountingSource(&object, renders);
        source->DelayRenderFileData(GetFormatKezFiles());
        mime.reset(source->CreateMimeData());
        // Gives up the reference held since new; from here on the source is reached only through
        // the mime data.
        source->InternalRelease();
        data.Attach(mime.get());
    }
    // Builds one row per type with ids 1, 2, 3 and so on. The marker 0xFFFF makes a row with id 0
    // and type 0 and does not advance the id.
    void OfferFiles(std::initializer_list<unsigned short> types, const std::wstring& source = L"srv@host")
    {
        CClipboardKezFiles object(source, kOperationMove, true);
        std::uint32_t id = 1;
        for (unsigned short type : types) {
            CRowFiles row = MakeFileRow(type == 0xFFFF ? 0 : id++, type == 0xFFFF ? 0 : type);
            // The id has already moved on, so 2 means that the first numbered row was just made.
            // For {9, 9} the first row gets folder 77 and the second, at id 3, gets none.
            if (id == 2)
                row.AddFolderUUID(MakeUuid(77).GetGUID());
            object.AddRow(row);
        }
        Offer(object);
    }

    std::map<LONG, int> renders;
    std::unique_ptr<QMimeData> mime;
    COleDataObject data;
};

TEST_F(DragCacheTest, FiftyDragOversReadTheHeaderOnce)
{
    OfferFiles({9, 9, 9});
    CVCacheClipboardKezFiles cache;
    for (int i = 0; i < 50; ++i) {
        EXPECT_EQ(cache.GetCount(&data), 3u);
        EXPECT_EQ(cache.GetOperationCode(&data), kOperationMove);
        EXPECT_TRUE(cache.GetHeaderFlag(&data));
        EXPECT_EQ(cache.GetMix(&data), DWORD{eMixOthers});
    }
    // 200 getter calls lead to one read, and that read asks for the header alone.
    EXPECT_EQ(cache.GetReadCount(), 1);
    EXPECT_EQ(renders[1], 1);
    EXPECT_EQ(renders[2] + renders[-1], 0);
}

TEST_F(DragCacheTest, EachLoadReadsOnlyWhatWasNotAskedForYet)
{
    OfferFiles({9, 9});
    CVCacheClipboardKezFiles cache;
    // The loads go from the smallest part to the largest, so each of the three needs a read of its
    // own. After LoadAll the smaller loads are served from memory, and LoadContents then returns
    // both rows.
    EXPECT_TRUE(cache.LoadHeader(&data));
    EXPECT_EQ(cache.LoadContents(&data).size(), 1u); // reads again: header and first row
    EXPECT_EQ(cache.LoadAll(&data).size(), 2u);
    EXPECT_TRUE(cache.LoadHeader(&data));
    EXPECT_EQ(cache.LoadContents(&data).size(), 2u);
    EXPECT_EQ(renders, (std::map<LONG, int>{{1, 1}, {2, 1}, {-1, 1}}));

    CVCacheClipboardKezFiles allFirst;
    // In the opposite order one read is enough, since the full data includes the header.
    allFirst.LoadAll(&data);
    EXPECT_TRUE(allFirst.LoadHeader(&data));
    EXPECT_EQ(allFirst.GetReadCount(), 1);
}

TEST_F(DragCacheTest, UnreadableHeaderGivesEmptyValuesUntilTheNextDrag)
{
    QMimeData broken;
    // The length is given explicitly because the data holds a zero byte, at which a plain C string
    // would end.
    broken.setData(MimeTypeOfFormat(GetFormatKezFiles()), QByteArray("\x01\x00", 2));
    COleDataObject bad(&broken);
    CKezDropTargetCachedKezFiles1stRowOnly target;
    // The target accepts by the offered format, so entering succeeds although the content can't be
    // read.
    EXPECT_NE(target.OnDragEnter(nullptr, &bad, 0, CPoint()), DROPEFFECT_NONE);
    CVCacheClipboardKezFiles& cache = target.GetFilesCache();
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(cache.GetCount(&bad), 0u);
        EXPECT_FALSE(cache.GetHeaderFlag(&bad));
        EXPECT_FALSE(cache.GetFolderUUID(&bad).has_value());
        EXPECT_EQ(cache.GetMix(&bad), DWORD{eMixNone});
        EXPECT_FALSE(cache.ResolveSourceServer(&bad));
    }
    // A failed read is remembered like a good one: 15 getter calls, one attempt.
    EXPECT_EQ(cache.GetReadCount(), 1);

    OfferFiles({1});
    // Leaving and entering starts a new drag, which makes the cache read again. The read count
    // runs on over both drags, hence 2 below.
    target.OnDragLeave(nullptr);
    target.OnDragEnter(nullptr, &data, 0, CPoint());
    EXPECT_EQ(cache.GetCount(&data), 1u);
    EXPECT_EQ(cache.GetFolderUUID(&data), MakeUuid(77));
    EXPECT_EQ(cache.GetReadCount(), 2);
}

TEST_F(DragCacheTest, AllOnesFolderGivesNoFolder)
{
    // The only row has no folder added. The object then holds the all-ones UUID, which the cache
    // turns into an empty optional.
    OfferFiles({0xFFFF});
    CVCacheClipboardKezFiles cache;
    EXPECT_FALSE(cache.GetFolderUUID(&data).has_value());
    EXPECT_EQ(cache.GetObject().GetFolderUUID(), KezControls::GetAllOnesUUID());
}

TEST(DragCacheMix, CountersClassifyTheSelection)
{
    struct Case
    {
        std::uint64_t withoutId, projects, folders, others;
        DWORD mix;
    };
    // Counters are given as without id, projects, folders, others. One kind alone has its own
    // value, and the only mixture with a name is folders with projects; 4 folders plus 1 other is
    // already eMixAny.
    const std::vector<Case> cases = {
        {0, 0, 0, 0, eMixNone},    {3, 0, 0, 0, eMixWithoutUUID}, {0, 0, 0, 2, eMixOthers},
        {0, 0, 4, 0, eMixFolders}, {0, 2, 0, 0, eMixProjects},    {0, 2, 4, 0, eMixFoldersAndProjects},
        {0, 0, 4, 1, eMixAny},     {1, 0, 4, 0, eMixAny},         {1, 1, 1, 1, eMixAny},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ClassifyObjectMix(c.withoutId, c.projects, c.folders, c.others), c.mix)
            << c.withoutId << c.projects << c.folders << c.others;
}

TEST_F(DragCacheTest, MixComesFromTheHeaderOfTheDraggedRows)
{
    OfferFiles({1, 1, 1, 1, 2, 2});
    CVCacheClipboardKezFiles cache;
    EXPECT_EQ(cache.GetMix(&data), DWORD{eMixFoldersAndProjects});
    // Takes no data object, so it relies on GetMix having loaded the header. The four rows of type
    // 1 count as folders.
    EXPECT_EQ(cache.GetCountFolders(), 4u);
    OfferFiles({1, 1, 1, 1, 9});
    // Without the reset the cache would go on answering for the first selection.
    cache.Reset();
    EXPECT_EQ(cache.GetMix(&data), DWORD{eMixAny});
}

TEST_F(DragCacheTest, ServersAreLookedUpOncePerDrag)
{
    FakeServerDirectory servers({{3, L"srv@host"}, {5, L"other@host"}});
    OfferFiles({9});
    CVCacheClipboardKezFiles cache;
    EXPECT_TRUE(cache.HasServer(&data));
    EXPECT_EQ(cache.GetSourceServerId(), 3);

    CVLazyServerData target;
    EXPECT_TRUE(target.Get(3));
    // Only the first Get after a reset looks up its id; later calls repeat that answer whatever id
    // they pass.
    EXPECT_TRUE(target.Get(200)); // answers for the first id
    target.Reset();
    EXPECT_FALSE(target.Get(200));
    // A negative answer sticks as well: id 3 exists, but the lookup was made for 200.
    EXPECT_FALSE(target.Get(3));

    OfferFiles({9}, L"gone@host");
    cache.Reset();
    // Resolving succeeds once the source name could be read, even if no known server has that
    // name; the id is then 0 and HasServer is false.
    EXPECT_TRUE(cache.ResolveSourceServer(&data));
    EXPECT_EQ(cache.GetSourceServerId(), 0);
    EXPECT_FALSE(cache.HasServer(&data));
}

TEST_F(DragCacheTest, FirstRowTargetShowsTheDroppedIdentifierAndTakesNoKeywords)
{
    CWnd edit;
    ASSERT_TRUE(edit.CreateEx(0, nullptr, L"", 0, RECT{0, 0, 100, 20}, nullptr, 0));
    CKezDropTargetCachedKezFiles1stRowOnly target;

    CClipboardKezKeywords keywords(L"s", kOperationNone);
    keywords.AddRow(CRowKeyword(4));
    COleDataSource* source = keywords.CreateDataSource(true);
    source->DelayRenderFileData(GetFormatKezKeywords());
    std::unique_ptr<QMimeData> keywordMime(source->CreateMimeData());
    source->InternalRelease();
    COleDataObject keywordData(keywordMime.get());
    EXPECT_EQ(target.OnDragEnter(&edit, &keywordData, 0, CPoint()), DROPEFFECT_NONE);

    OfferFiles({9, 9});
    EXPECT_EQ(target.OnDragEnter(&edit, &data, 0, CPoint()), DROPEFFECT_LINK);
    // The drop writes the first row's id into the window and reports DROPEFFECT_NONE, although
    // entering had offered a link.
    EXPECT_EQ(target.OnDropEx(&edit, &data, DROPEFFECT_LINK, DROPEFFECT_LINK, CPoint()), DROPEFFECT_NONE);
    const std::string id = MakeUuid(1).ToString(CUUID::uuidFmt);
    std::wstring text;
    edit.GetWindowText(text);
    EXPECT_EQ(text, std::wstring(id.begin(), id.end()));
    // The drop needs the header and first row only, so the second dragged row is never rendered.
    EXPECT_EQ(renders[2], 1);
    EXPECT_EQ(renders[-1], 0);
}

TEST(DragCacheTargets, EachTargetAcceptsItsFormats)
{
    struct Case
    {
        const char* name;
        std::unique_ptr<CKezDropTarget> target;
        std::set<CLIPFORMAT> formats;
    };
    // Filled with push_back because a Case owns a unique_ptr and can't be copied out of an
    // initializer list.
    std::vector<Case> cases;
    cases.push_back({"files", std::make_unique<CKezDropTargetCachedKezFiles1stRowOnly>(), {GetFormatKezFiles()}});
    // The local types supply just the drop and clone overrides; the format sets under test come
    // from their base classes.
    struct FilesKeywords : CKezDropTargetCachedKezFilesAndKezKeywords
    {
        DROPEFFECT OnDropEx(CWnd*, COleDataObject*, DROPEFFECT, DROPEFFECT, CPoint) override { return 0; }
        CKezDropTarget* Clone() const override { return new FilesKeywords(*this); }
    };
    struct FilesArchives : CKezDropTargetCachedKezFilesAndKezArchives
    {
        DROPEFFECT OnDropEx(CWnd*, COleDataObject*, DROPEFFECT, DROPEFFECT, CPoint) override { return 0; }
        CKezDropTarget* Clone() const override { return new FilesArchives(*this); }
    };
    struct Templates : CKezDropTargetCachedKezAddOnTemplates
    {
        DROPEFFECT OnDropEx(CWnd*, COleDataObject*, DROPEFFECT, DROPEFFECT, CPoint) override { return 0; }
        CKezDropTarget* Clone() const override { return new Templates(*this); }
    };
    struct Keywords : CKezDropTargetCachedKezKeywords
    {
        DROPEFFECT OnDropEx(CWnd*, COleDataObject*, DROPEFFECT, DROPEFFECT, CPoint) override { return 0; }
        CKezDropTarget* Clone() const override { return new Keywords(*this); }
    };
    cases.push_back(
        {"files and keywords", std::make_unique<FilesKeywords>(), {GetFormatKezFiles(), GetFormatKezKeywords()}});
    cases.push_back(
        {"files and archives", std::make_unique<FilesArchives>(), {GetFormatKezFiles(), GetFormatKezArchives()}});
    cases.push_back({"templates", std::make_unique<Templates>(), {GetFormatKezAddOnTemplates()}});
    cases.push_back({"keywords", std::make_unique<Keywords>(), {GetFormatKezKeywords()}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.target->GetFormats(), c.formats);
        // Clone returns a new object that the caller owns. The copy must accept the same formats
        // as its source.
        std::unique_ptr<CKezDropTarget> clone(c.target->Clone());
        EXPECT_EQ(clone->GetFormats(), c.formats);
    }
}

} // namespace
