/*
 * Shows journal rows in a details pane and checks its texts, its properties button and its
 * reaction to changes in the server caches. The fixture writes two entries, puts the pane into a
 * frame window, attaches it to the caches and waits until they know the application and alert of
 * the first entry. Tests then fetch the rows with a search and hand them to DisplayRow. The pane
 * under test records its object lookups and property requests instead of carrying them out, so a
 * test can count them.
 */
#include "gui/journalwin/details/JournalViewDetails.h"

#include "../view/JournalServerFixture.h"
#include "base/journal/JournalRow.h"
#include "base/utilities/TextConversion.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

using Details = CVJournalViewDetails;

// `exists` is the scripted answer to the lookup that decides whether the properties button is
// enabled. `asked` and `shown` keep the ids in call order, repeats included, so a needless second
// lookup would be noticed.
class TestDetails : public Details
{
public:
    std::vector<CUUID> asked;
    std::vector<CUUID> shown;
    bool exists = true;

protected:
    bool ExistsObjectOrTask(std::uint16_t, const CUUID& uuid) override
    {
        asked.push_back(uuid);
        return exists;
    }
    void DisplayPropertiesOfUUID(std::uint16_t, const CUUID& uuid) override { shown.push_back(uuid); }
};

class JournalDetailsTest : public kez::journalwin::test::JournalServerTest
{
protected:
    void SetUp() override
    {
        // The base SetUp is called directly, so a fatal failure in it returns only from there.
        // Without the check below, the rest would run on a half-built fixture.
        JournalServerTest::SetUp();
        if (HasFatalFailure())
            return;
        // Only the first entry's application and alert level are registered. The second entry has
        // an unknown application and a null object id, which makes it the case where the fields
        // stay empty.
        ASSERT_NO_FATAL_FAILURE(AddApplicationAndAlert("Deployment", 7, "Copy failed", "A file was not copied."));
        object = CUUID("5E1A00AA-0000-4000-8000-0000000000AA");
        ASSERT_NO_FATAL_FAILURE(WriteEntry(1700000000, kDeployment, 7, object, L"<copy file='a.scn'/>"));
        ASSERT_NO_FATAL_FAILURE(WriteEntry(1700000100, kUnknownApplication, 3, CUUID(), L"<other/>"));

        ASSERT_TRUE(frameWnd.CreateEx(0, L"Frame", L"Frame", WS_VISIBLE, RECT{0, 0, 400, 400}, nullptr, 0));
        // A plain new without a matching delete: the view deletes itself when its window is
        // destroyed, which TearDown brings about.
        pane = new TestDetails;
        ASSERT_TRUE(pane->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, RECT{0, 0, 400, 400}, &frameWnd, 1));
        pane->SendInitialUpdate();
        ASSERT_TRUE(pane->AttachToServerCaches(serverId));
        // The caches fill while the message loop runs. Waiting for both the name and the subject
        // keeps the tests from displaying a row before its texts can be looked up.
        ASSERT_TRUE(IdleUntil([&] {
            return CVQZServersData::GetApplicationName(serverId, CUUID(kDeployment)) == L"Deployment" &&
                   CVQZServersData::GetAlertSubject(serverId, {CUUID(kDeployment), 7}) == L"Copy failed";
        }));
    }

    void TearDown() override
    {
        // The pane goes before its parent frame. It is still null, or has no window yet, when
        // SetUp stopped early, so both are checked first.
        if (pane && pane->GetSafeHwnd())
            pane->DestroyWindow();
        if (frameWnd.GetSafeHwnd())
            frameWnd.DestroyWindow();
        JournalServerTest::TearDown();
    }

    // The entries as a search gives them, oldest first.
    std::vector<std::unique_ptr<CJournalRow>> Search(bool readData)
    {
        // DoProcessing is called directly, so the search runs in the caller's thread and its rows
        // can be taken as soon as it returns. With `readData` false the rows come without their
        // data.
        kez::journalwin::test::RecordingThread thread(frameWnd.GetSafeHwnd(), serverId, serverName, readData, false,
                                                      {});
        thread.DoProcessing();
        auto rows = std::move(thread.received.rows);
        // The tests rely on this order: rows[0] is the entry of 1700000000 with the known
        // application, rows[1] the one written for 100 seconds later.
        std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) {
            return a->template GetColumnHolder<CTimeVQZA>(CJournalRow::eColDate)->Get()->GetTime() <
                   b->template GetColumnHolder<CTimeVQZA>(CJournalRow::eColDate)->Get()->GetTime();
        });
        return rows;
    }

    std::wstring Text(UINT id) const { return pane->GetControlText(id); }

    CWnd frameWnd;
    TestDetails* pane = nullptr;
    CUUID object;
};

TEST_F(JournalDetailsTest, ShowsTheFieldsAndDataOfARow)
{
    auto rows = Search(true);
    ASSERT_EQ(rows.size(), 2u);
    pane->DisplayRow(*rows[0]);
    EXPECT_EQ(pane->GetServerId(), serverId);
    EXPECT_EQ(Text(Details::kIdServer), *serverName);
    EXPECT_EQ(Text(Details::kIdApplication), L"Deployment");
    EXPECT_FALSE(Text(Details::kIdDate).empty());
    EXPECT_NE(Text(Details::kIdDate), L"N/A");
    EXPECT_EQ(Text(Details::kIdSystemID), kez::utils::NarrowToWide(object.ToString(CUUID::uuidFmt), true));
    EXPECT_EQ(Text(Details::kIdSubject), L"Copy failed");
    EXPECT_EQ(Text(Details::kIdDescription), L"A file was not copied.");
    // Looks for a fragment only, so the layout in which the pane shows the data is left open.
    EXPECT_NE(Text(Details::kIdDetails).find(L"a.scn"), std::wstring::npos);
    EXPECT_TRUE(pane->IsPropertiesEnabled());
    EXPECT_EQ(pane->asked, std::vector<CUUID>{object});

    // The properties button shows the object's properties.
    pane->OnBnClickedPbSystemID();
    EXPECT_EQ(pane->shown, std::vector<CUUID>{object});

    // The same row again asks nothing; the other one clears what it lacks.
    pane->DisplayRow(*rows[0]);
    EXPECT_EQ(pane->asked.size(), 1u);
    // An application and alert the caches lack show nothing.
    pane->DisplayRow(*rows[1]);
    EXPECT_EQ(Text(Details::kIdApplication), L"");
    EXPECT_EQ(Text(Details::kIdSubject), L"");
    EXPECT_EQ(Text(Details::kIdDescription), L"");
    EXPECT_EQ(Text(Details::kIdSystemID), L"");
    EXPECT_EQ(Text(Details::kIdDetails), L"<other/>");
    EXPECT_FALSE(pane->IsPropertiesEnabled());
    // The second row has a null object id, so there is nothing to look up and the count stays at
    // 1.
    EXPECT_EQ(pane->asked.size(), 1u);
}

TEST_F(JournalDetailsTest, RowsWithoutDataOrUnknownObjects)
{
    // The first row does have an object id, but the lookup now answers no, so the button must stay
    // disabled.
    pane->exists = false;
    auto rows = Search(false);
    ASSERT_EQ(rows.size(), 2u);
    pane->DisplayRow(*rows[0]);
    EXPECT_EQ(Text(Details::kIdDetails), Details::kDetailsNotAvailable);
    EXPECT_FALSE(pane->IsPropertiesEnabled());

    // A row without a server before any other is ignored; after one it clears the pane.
    auto fresh = std::make_unique<TestDetails>();
    ASSERT_TRUE(fresh->Create(nullptr, nullptr, WS_CHILD, RECT{0, 0, 400, 400}, &frameWnd, 2));
    fresh->SendInitialUpdate();
    // A row built from nothing but a null id carries no server. It is shown twice, first to an
    // unused pane and then after a real row, because the second time it has texts to remove.
    const CJournalRow empty{CUUID()};
    fresh->DisplayRow(empty);
    EXPECT_EQ(fresh->GetControlText(Details::kIdServer), L"");
    fresh->DisplayRow(*rows[0]);
    EXPECT_EQ(fresh->GetControlText(Details::kIdServer), *serverName);
    fresh->DisplayRow(empty);
    EXPECT_EQ(fresh->GetServerId(), 0);
    EXPECT_EQ(fresh->GetControlText(Details::kIdServer), L"");
    fresh->DestroyWindow();
    fresh.release(); // a view deletes itself when destroyed
}

TEST_F(JournalDetailsTest, FollowsTheCachesWhileShown)
{
    auto rows = Search(true);
    ASSERT_EQ(rows.size(), 2u);
    pane->DisplayRow(*rows[0]);
    // The row is not displayed again after these updates. The new texts can reach the pane only
    // through the change notices of the caches.
    ASSERT_TRUE(Run("UPDATE [sys_Application] SET Name = 'Rollout' WHERE [ApplicationID] = {" +
                    std::string(kDeployment) + "}"));
    ASSERT_TRUE(Run("UPDATE [sys_Alert] SET Subject = 'Copy broke', Description = 'Nothing copied.' WHERE "
                    "[ApplicationID] = {" +
                    std::string(kDeployment) + "} AND Level = 7"));
    EXPECT_TRUE(IdleUntil([&] {
        return Text(Details::kIdApplication) == L"Rollout" && Text(Details::kIdSubject) == L"Copy broke" &&
               Text(Details::kIdDescription) == L"Nothing copied.";
    })) << kez::utils::WideToNarrow(Text(Details::kIdApplication), true);

    // Only the shown entry's application and alert are wanted.
    const CUUID deployment(kDeployment);
    const CUUID other(kUnknownApplication);
    // Subject and description belong to one alert, so server, application and level must all
    // match. The name depends on server and application alone, which is why level 8 gives false
    // for the alert but true for the name.
    const struct
    {
        std::uint16_t server;
        CUUID application;
        short level;
        bool wanted;
        bool nameWanted;
    } keys[] = {
        {serverId, deployment, 7, true, true},
        {serverId, deployment, 8, false, true},
        {serverId, other, 7, false, false},
        {static_cast<std::uint16_t>(serverId + 1), deployment, 7, false, false},
    };
    for (const auto& k : keys) {
        SCOPED_TRACE(testing::Message() << k.server << " " << k.level);
        const CVRowSysAlertPrimaryKey alert(k.application, k.level);
        EXPECT_EQ(pane->WantsSubjectChange(k.server, alert), k.wanted);
        EXPECT_EQ(pane->WantsDescriptionChange(k.server, alert), k.wanted);
        EXPECT_EQ(pane->WantsNameChange(k.server, CVRowSysApplicationPrimaryKey(k.application)), k.nameWanted);
        pane->OnSubjectChanged(k.server, alert, L"changed");
    }
    EXPECT_EQ(Text(Details::kIdSubject), L"changed");
    // A text of its own is needed here: the loop sent the same "changed" for each key, so it could
    // not tell an ignored notice from an accepted one.
    pane->OnSubjectChanged(serverId, {deployment, 8}, L"not this one");
    EXPECT_EQ(Text(Details::kIdSubject), L"changed");

    // A pane that left the caches hears nothing more.
    EXPECT_TRUE(pane->DetachFromServerCaches(serverId));
    EXPECT_FALSE(pane->DetachFromServerCaches(serverId));
    ASSERT_TRUE(
        Run("UPDATE [sys_Application] SET Name = 'Again' WHERE [ApplicationID] = {" + std::string(kDeployment) + "}"));
    // Waiting until the cache holds the new name gives the check below its meaning. Before that,
    // the pane would show the old name even if it were still attached.
    EXPECT_TRUE(
        IdleUntil([&] { return CVQZServersData::GetApplicationName(serverId, CUUID(kDeployment)) == L"Again"; }));
    EXPECT_EQ(Text(Details::kIdApplication), L"Rollout");
}

} // namespace
