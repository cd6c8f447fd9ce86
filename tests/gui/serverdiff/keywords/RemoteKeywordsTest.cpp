// The keywords of two real servers, one a copy of the other with changes made afterwards, read
// at the same time on two threads into one match, as a run does.

#include "../folders/TwoServersFixture.h"

#include "base/abstractdata/ADNumbers.h"
#include "base/abstractdata/ADUShort.h"
#include "base/utilities/TextConversion.h"
#include "gui/serverdiff/keywords/KeywordsMatcher.h"
#include "gui/serverdiff/keywords/KeywordsReader.h"

#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace kez::serverdiff::test {

namespace {

// Sets up one server with three keywords and two files, copies it, changes the copy, and checks
// the keyword comparison of the two. SetUp has to finish the shared content before CopyAndOpen, as
// later changes reach the right server alone. Compare then reads both servers on a thread apiece
// into one CKeywordsMatcher, collects the rows it hands to a sink, and flattens them into a map
// from keyword id to SKeywordRow. The tests compare that map with a literal one, so an extra row,
// a lost row and a wrong highlight all fail alike.
struct SKeywordRow
{
    std::wstring left; // "missing!" without a value
    unsigned long leftCount;
    std::wstring right;
    unsigned long rightCount;
    // Those of the columns 2, 3, 202 and 203 that carry a colour in the result row.
    std::set<std::uint32_t> highlighted;
    // Comparing whole maps with EXPECT_EQ needs this; it takes in all five members.
    bool operator==(const SKeywordRow&) const = default;
};

// GoogleTest finds this by argument-dependent lookup and uses it to print a row when the maps
// differ; without it the row would come out as raw bytes.
void PrintTo(const SKeywordRow& row, std::ostream* out)
{
    *out << kez::utils::WideToUtf8(row.left) << "(" << row.leftCount << ") " << kez::utils::WideToUtf8(row.right) << "("
         << row.rightCount << ") highlighted";
    for (std::uint32_t column : row.highlighted)
        *out << " " << column;
}

class SDRemoteKeywords : public TwoServersFixture
{
protected:
    void SetUp() override
    {
        TwoServersFixture::SetUp();
        // A fatal failure in the base SetUp returns from that function only, so it has to be asked
        // for here before the engine is used.
        if (HasFatalFailure())
            return;
        kez::engine::IServerEngine& engine = Engine();
        CVDBConstants::DBERROR error;
        ASSERT_TRUE(engine.AddKeyword(m_admin, "red", red, error)) << error.GetText();
        ASSERT_TRUE(engine.AddKeyword(m_admin, "green", green, error)) << error.GetText();
        ASSERT_TRUE(engine.AddKeyword(m_admin, "blue", blue, error)) << error.GetText();
        std::vector<kez::engine::ObjectTypeRecord> types;
        ASSERT_TRUE(engine.GetObjectTypes(m_admin, types, error)) << error.GetText();
        std::uint16_t fileType = 0;
        // Takes the first type with an id above 7; the test for 0 keeps later matches from
        // replacing it.
        for (const auto& type : types)
            if (type.id > 7 && fileType == 0)
                fileType = static_cast<std::uint16_t>(type.id);
        ASSERT_NE(fileType, 0);
        kez::engine::NewFileRecord one;
        one.name = "one.txt";
        one.type = fileType;
        // Together with two.txt below this gives the left counts: red on two files, green on one,
        // blue on none.
        one.keywords = {red, green};
        kez::engine::NewFileRecord two = one;
        two.name = "two.txt";
        two.keywords = {red};
        std::vector<CUUID> files;
        ASSERT_TRUE(engine.AddFiles(m_admin, m_data, {one, two}, files, error)) << error.GetText();
        // Files and keywords made up to here exist on both sides under the same ids, which is why
        // files[1] and green can be used on the right server below.
        ASSERT_NO_FATAL_FAILURE(CopyAndOpen());
        kez::engine::IServerEngine& other = RightEngine();
        // A rename keeps the id, so both names meet in one row and differ there.
        ASSERT_TRUE(other.RenameKeyword(m_rightAdmin, green, "Green", error)) << error.GetText();
        // The empty list takes red off two.txt, which brings red's count on the right from 2 down
        // to 1.
        ASSERT_TRUE(other.SetObjectKeywords(m_rightAdmin, files[1], {}, error)) << error.GetText();
        // Added before blue goes, so that it does not take blue's id.
        ASSERT_TRUE(other.AddKeyword(m_rightAdmin, "yellow", yellow, error)) << error.GetText();
        ASSERT_TRUE(other.DeleteKeyword(m_rightAdmin, blue, error)) << error.GetText();
    }

    std::map<std::uint16_t, SKeywordRow> Compare(bool showDifferences, bool showOnlyMissing)
    {
        CKeywordsMatcher matcher;
        matcher.SetOptions({showDifferences, showOnlyMissing});
        std::vector<std::unique_ptr<CRowForVListCtrl>> rows;
        // Both reader threads can call the sink at the same time, so adding to the vector needs
        // the lock.
        std::mutex rowsLock;
        const auto sink = [&](CRowForVListCtrl* row) {
            std::lock_guard guard(rowsLock);
            // The sink receives a bare pointer and becomes its owner here.
            rows.emplace_back(row);
        };
        const auto read = [&](CKezDbI& session, bool isLeft) {
            EXPECT_TRUE(
                ReadServerKeywords(session, [&](std::uint16_t id, const std::wstring& name, unsigned long count) {
                    return matcher.AddKeyword(id, name, count, isLeft, true, sink);
                }));
        };
        // std::thread copies its arguments; std::ref passes the session itself to the lambda's
        // reference parameter.
        std::thread leftThread(read, std::ref(*left), true);
        std::thread rightThread(read, std::ref(*right), false);
        leftThread.join();
        rightThread.join();
        // Runs after both joins, when the two sides are completely read. No thread is left by
        // then, so the rows can be walked below without the lock.
        matcher.CompareKeywords(nullptr, sink, nullptr);
        std::map<std::uint16_t, SKeywordRow> seen;
        for (const auto& row : rows) {
            // Column 1 holds the id, 2 and 3 the left name and count, 202 and 203 the right ones.
            // A name column that is absent marks the side as missing; the count is read in either
            // case and expected as 0 there.
            SKeywordRow entry{row->HasColumn(2) ? row->GetColumn<std::wstring>(2) : L"missing!",
                              row->GetColumn<unsigned long>(3),
                              row->HasColumn(202) ? row->GetColumn<std::wstring>(202) : L"missing!",
                              row->GetColumn<unsigned long>(203),
                              {}};
            for (std::uint32_t column : {2U, 3U, 202U, 203U})
                if (row->HasColor(column, 2, nullptr))
                    entry.highlighted.insert(column);
            seen[row->GetColumn<unsigned short>(1)] = entry;
        }
        return seen;
    }

    std::int16_t red = 0, green = 0, blue = 0, yellow = 0;
};

TEST_F(SDRemoteKeywords, ShowsOtherNamesOtherCountsAndMissingKeywords)
{
    // AddKeyword deals in signed ids, the result map in unsigned ones; the cast makes the keys
    // agree, so -1 would be looked up as 65535.
    const auto id = [](std::int16_t keyword) { return static_cast<std::uint16_t>(keyword); };
    // Red differs in its count and green in its name, so both sides of the pair are highlighted.
    // For blue and yellow the highlight is on the name column of the side that lacks the keyword:
    // 202 for blue, 2 for yellow.
    const std::map<std::uint16_t, SKeywordRow> expected{
        {id(red), {L"red", 2, L"red", 1, {3, 203}}},
        {id(green), {L"green", 1, L"Green", 1, {2, 202}}},
        {id(blue), {L"blue", 0, L"missing!", 0, {202}}},
        {id(yellow), {L"missing!", 0, L"yellow", 0, {2}}},
    };
    EXPECT_EQ(Compare(true, false), expected);
}

TEST_F(SDRemoteKeywords, ShowOnlyMissingAndShowDifferencesOff)
{
    const auto id = [](std::int16_t keyword) { return static_cast<std::uint16_t>(keyword); };
    // Red and green drop out although they differ, since both servers have them.
    const std::map<std::uint16_t, SKeywordRow> missing{
        {id(blue), {L"blue", 0, L"missing!", 0, {202}}},
        {id(yellow), {L"missing!", 0, L"yellow", 0, {2}}},
    };
    EXPECT_EQ(Compare(true, true), missing);
    // Every keyword differs in something or is missing: none is listed as equal.
    EXPECT_TRUE(Compare(false, false).empty());
}

} // namespace

} // namespace kez::serverdiff::test
