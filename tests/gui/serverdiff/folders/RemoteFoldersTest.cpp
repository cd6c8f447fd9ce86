// The folders of two real servers, one a copy of the other with changes made afterwards, read
// at the same time on two threads into one match, as a run does.

#include "TwoServersFixture.h"

#include "base/abstractdata/ADFileManagerFile.h"
#include "base/abstractdata/ADUUID.h"
#include "base/abstractdata/FileManager.h"
#include "base/utilities/TextConversion.h"
#include "gui/serverdiff/folders/FoldersMatcher.h"
#include "gui/serverdiff/folders/FoldersServerReader.h"

#include <map>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace kez::serverdiff::test {

namespace {

struct SRowSeen
{
    std::wstring left;
    std::wstring right;
    std::set<std::uint32_t> highlighted;
    bool operator==(const SRowSeen&) const = default;
};

void PrintTo(const SRowSeen& row, std::ostream* out)
{
    *out << kez::utils::WideToUtf8(row.left) << " | " << kez::utils::WideToUtf8(row.right) << " highlighted";
    for (std::uint32_t column : row.highlighted)
        *out << " " << column;
}

class SDRemoteFolders : public TwoServersFixture
{
protected:
    void SetUp() override
    {
        TwoServersFixture::SetUp();
        if (HasFatalFailure())
            return;
        kez::engine::IServerEngine& engine = Engine();
        a = AddContainer(engine, m_admin, m_data, "A");
        b = AddContainer(engine, m_admin, a, "B");
        c = AddContainer(engine, m_admin, a, "C");
        p = AddContainer(engine, m_admin, m_data, "P", 2);
        gone = AddContainer(engine, m_admin, p, "Gone");
        CVDBConstants::DBERROR error;
        ASSERT_TRUE(engine.SetRights(m_admin, c, 0x0333, error)) << error.GetText();
        ASSERT_NO_FATAL_FAILURE(CopyAndOpen());
        kez::engine::IServerEngine& other = RightEngine();
        ASSERT_TRUE(other.Rename(m_rightAdmin, b, "b", error)) << error.GetText();
        ASSERT_TRUE(other.SetRights(m_rightAdmin, c, 0x0133, error)) << error.GetText();
        ASSERT_TRUE(other.Remove(m_rightAdmin, gone, p, error)) << error.GetText();
        added = AddContainer(other, m_rightAdmin, a, "Added");
    }

    // Both servers read at the same time; the rows by UUID.
    std::map<CUUID, SRowSeen> Compare(bool showDifferences, bool showOnlyMissing)
    {
        CFileManager tree;
        CFoldersMatcher matcher(tree);
        const std::uint32_t request = 0x2 | 0x4 | 0x8 | 0x10 | 0x200;
        matcher.SetOptions({request, showDifferences, showOnlyMissing});
        std::vector<std::unique_ptr<CRowForVListCtrl>> rows;
        std::mutex rowsLock;
        const auto sink = [&](CRowForVListCtrl* row) {
            std::lock_guard guard(rowsLock);
            rows.emplace_back(row);
        };
        const auto read = [&](CKezDbI& session, bool isLeft) {
            EXPECT_TRUE(
                ReadServerFolders(session, request, nullptr, [&](const VDBFD& record, const std::wstring& path) {
                    return matcher.ProcessFolder(record, nullptr, path, isLeft, true, sink);
                }));
        };
        std::thread leftThread(read, std::ref(*left), true);
        std::thread rightThread(read, std::ref(*right), false);
        leftThread.join();
        rightThread.join();
        matcher.CompareData(nullptr, sink, nullptr);
        std::map<CUUID, SRowSeen> seen;
        for (const auto& row : rows) {
            SRowSeen entry;
            for (std::uint32_t column : {2U, 202U}) {
                const AD<CFileManagerFile>* path = KezAD::ADCast<CFileManagerFile>(row->FindValue(column));
                (column == 2 ? entry.left : entry.right) =
                    path && path->Get() ? tree.GetFullPath(path->Get(), false) : L"missing!";
            }
            for (std::uint32_t id : {2U, 3U, 9U, 11U, 17U})
                for (std::uint32_t column : {id, id + 200})
                    if (row->HasColor(column, 2, nullptr))
                        entry.highlighted.insert(column);
            seen[row->GetColumn<CUUID>(1)] = entry;
        }
        rows.clear();
        return seen;
    }

    CUUID a, b, c, p, gone, added;
};

TEST_F(SDRemoteFolders, ShowsWhatDiffersAndWhatIsMissing)
{
    const std::map<CUUID, SRowSeen> expected{
        {b, {L"data/A/B", L"data/A/b", {2, 202}}},
        {c, {L"data/A/C", L"data/A/C", {17, 217}}},
        {gone, {L"data/P/Gone", L"missing!", {202}}},
        {added, {L"missing!", L"data/A/Added", {2}}},
    };
    EXPECT_EQ(Compare(true, false), expected);
}

TEST_F(SDRemoteFolders, ShowOnlyMissingLeavesOutWhatBothHave)
{
    const std::map<CUUID, SRowSeen> expected{
        {gone, {L"data/P/Gone", L"missing!", {202}}},
        {added, {L"missing!", L"data/A/Added", {2}}},
    };
    EXPECT_EQ(Compare(true, true), expected);
}

TEST_F(SDRemoteFolders, ShowDifferencesOffListsTheEqualOnes)
{
    const std::map<CUUID, SRowSeen> seen = Compare(false, false);
    EXPECT_EQ(seen.count(b) + seen.count(c) + seen.count(gone) + seen.count(added), 0U);
    ASSERT_EQ(seen.count(a), 1U);
    EXPECT_EQ(seen.at(a), (SRowSeen{L"data/A", L"data/A", {}}));
    ASSERT_EQ(seen.count(p), 1U);
    EXPECT_EQ(seen.at(p), (SRowSeen{L"data/P", L"data/P", {}}));
    ASSERT_EQ(seen.count(m_data), 1U);
    EXPECT_EQ(seen.at(m_data), (SRowSeen{L"data", L"data", {}}));
}

TEST_F(SDRemoteFolders, ContentComesBeforeItsFolderAndStopEndsTheReading)
{
    std::vector<std::wstring> order;
    EXPECT_TRUE(ReadServerFolders(*left, 0x6, nullptr, [&order](const VDBFD&, const std::wstring& path) {
        order.push_back(path);
        return true;
    }));
    const auto at = [&order](const std::wstring& path) {
        return std::find(order.begin(), order.end(), path) - order.begin();
    };
    ASSERT_LT(at(L"data/A/B"), static_cast<std::ptrdiff_t>(order.size()));
    EXPECT_LT(at(L"data/A/B"), at(L"data/A"));
    EXPECT_LT(at(L"data/P/Gone"), at(L"data/P"));
    EXPECT_LT(at(L"data/A"), at(L"data"));
    EXPECT_EQ(CountServerFolders(*left), order.size());

    int visited = 0;
    EXPECT_FALSE(ReadServerFolders(
        *left, 0x6, [&visited] { return visited >= 2; },
        [&visited](const VDBFD&, const std::wstring&) {
            ++visited;
            return true;
        }));
    EXPECT_EQ(visited, 2);
}

} // namespace

} // namespace kez::serverdiff::test
