// The overview view: the initial choice of the two servers, the lists as servers come and go,
// the overview grid and its icons, the server events and the command state.

#include "TavikDiffOverviewFixture.h"

#include "base/platform/engineapi/TavikTables.h"
#include "gui/tavikdiff/TavikDiffDefs.h"
#include "gui/tavikdiff/TavikDiffIcon.h"

#include <QImage>
#include <QWidget>

#include <array>

namespace kez::tavikdiff::test {
namespace {

using TavikDiffOverview = OverviewTest;
using KezQZTavikDiff::OverviewMap;
using KezQZTavikDiff::STavikOverview;

// The grid test compares each field's background with this colour to tell a marked field from an
// unmarked one.
constexpr COLORREF kOrange = kColorDiffers;

// The roles are set in the prepare callback because the view chooses its two servers while it
// initialises. Set after OpenView, they would come too late for the initial choice.
TEST_F(TavikDiffOverview, AMainServerStartsLeftWithItsDeployPartnerRight)
{
    // The standard server "Left" comes first in the lists.
    ASSERT_NO_FATAL_FAILURE(OpenView([&](CTestOverview& overview) {
        // Only "Right" gets an entry. The fixture answers standard for an id missing from the map,
        // so "Left" and "Third" stay ordinary servers and "Right" has to win although it isn't
        // first in the list.
        overview.types[right.id] = CKezDbI::eServerTypeMain;
        // Partner pairs have a direction, so the relation is entered both ways and holds whichever
        // of the two servers the view asks about first.
        overview.partners = {{right.id, third.id}, {third.id, right.id}};
    }));
    CCbServer& leftList = view->GetCbServerLeft();
    CCbServer& rightList = view->GetCbServerRight();
    EXPECT_EQ(leftList.GetServerOfItem(0), left.id);
    EXPECT_EQ(Entries(leftList), (std::set<std::uint16_t>{left.id, right.id, third.id}));
    EXPECT_EQ(Selected(leftList), right.id);
    // The right list leaves out the server chosen on the left, so a server can't be compared with
    // itself.
    EXPECT_EQ(Entries(rightList), (std::set<std::uint16_t>{left.id, third.id}));
    EXPECT_EQ(Selected(rightList), third.id);
    EXPECT_TRUE(leftList.IsWindowEnabled());
    EXPECT_TRUE(rightList.IsWindowEnabled());

    // The current right server again: nothing changes.
    EXPECT_FALSE(view->SelectRightServer(third.id));
    // Both select methods return false for a server that is selected already as well as for one
    // that isn't in the list. The fixture's Choose therefore looks at the current selection before
    // it asserts success.
    EXPECT_FALSE(view->SelectLeftServer(right.id));
    EXPECT_FALSE(view->SelectRightServer(right.id)); // not in the right list
    EXPECT_FALSE(view->SelectLeftServer(250));
    EXPECT_EQ(Selected(rightList), third.id);
    EXPECT_TRUE(view->SelectRightServer(left.id));
    EXPECT_EQ(Selected(rightList), left.id);

    // Another left server refills the right list without it.
    EXPECT_TRUE(view->SelectLeftServer(left.id));
    // "Left" has no partner pair, so once it is the left server the refilled right list falls back
    // to its first entry, and the earlier choice of "Left" on the right is gone.
    EXPECT_EQ(Entries(rightList), (std::set<std::uint16_t>{right.id, third.id}));
    EXPECT_EQ(Selected(rightList), rightList.GetServerOfItem(0));
    // The refused selections above must stay silent: false is the only answer, with no message
    // box.
    EXPECT_EQ(boxes.Count(), 0u);
}

// With the maps empty, each server answers as standard and none as a partner, so nothing outranks
// list order and both lists take their first entry.
TEST_F(TavikDiffOverview, WithoutMainServersTheFirstEntryStartsLeft)
{
    ASSERT_NO_FATAL_FAILURE(OpenView());
    EXPECT_EQ(Selected(view->GetCbServerLeft()), view->GetCbServerLeft().GetServerOfItem(0));
    EXPECT_EQ(Selected(view->GetCbServerRight()), view->GetCbServerRight().GetServerOfItem(0));
    // Three servers less the one chosen on the left.
    EXPECT_EQ(view->GetCbServerRight().GetCount(), 2);
}

TEST_F(TavikDiffOverview, WithOneServerLeftTheRightListIsEmptyAndBothAreDisabled)
{
    // "Third" starts on the left as the only main server, which lets the first detach below hit a
    // server that isn't the left one and the second hit the left one itself.
    ASSERT_NO_FATAL_FAILURE(
        OpenView([&](CTestOverview& overview) { overview.types[third.id] = CKezDbI::eServerTypeMain; }));
    ASSERT_EQ(Selected(view->GetCbServerLeft()), third.id);
    // A detaching server leaves both lists; the left one moves to a main server first.
    ASSERT_TRUE(view->DetachServer(right.id, true));
    EXPECT_EQ(Entries(view->GetCbServerLeft()), (std::set<std::uint16_t>{left.id, third.id}));
    EXPECT_EQ(Selected(view->GetCbServerLeft()), third.id);
    // "Right" is detached and "Third" is the left server, so only "Left" remains for this side.
    EXPECT_EQ(Entries(view->GetCbServerRight()), std::set<std::uint16_t>{left.id});

    // Now the selected left server goes. The last server, "Left", moves up to the left side, and
    // since a server isn't offered against itself the right list has nothing to hold.
    ASSERT_TRUE(view->DetachServer(third.id, true));
    EXPECT_EQ(Entries(view->GetCbServerLeft()), std::set<std::uint16_t>{left.id});
    EXPECT_EQ(Selected(view->GetCbServerLeft()), left.id);
    EXPECT_EQ(view->GetCbServerRight().GetCount(), 0);
    EXPECT_FALSE(view->GetCbServerLeft().IsWindowEnabled());
    EXPECT_FALSE(view->GetCbServerRight().IsWindowEnabled());
    // Without a right server there is no pair to work on, so locking and comparing are disabled
    // along with the lists.
    EXPECT_FALSE(view->GetPbLock().IsWindowEnabled());
    EXPECT_FALSE(view->GetPbCompare().IsWindowEnabled());

    // A server that logs in again is attached through the message.
    EXPECT_EQ(view->OnMsgAttachServer(third.id, 0), 0);
    EXPECT_EQ(Entries(view->GetCbServerRight()), std::set<std::uint16_t>{third.id});
    // The message answers 0 when it attaches the server. A server already in the lists and the id
    // 0 both give 1.
    EXPECT_EQ(view->OnMsgAttachServer(third.id, 0), 1);
    EXPECT_EQ(view->OnMsgAttachServer(0, 0), 1);
}

// Builds one side's values for a grid row. The checksum has none of the three text fields, so a
// difference in it can show only in the icon.
STavikOverview Entry(std::int64_t differences, std::uint64_t count, std::int64_t time, std::uint64_t checksum)
{
    STavikOverview overview;
    overview.differences = differences;
    overview.count = count;
    overview.time = CTimeVQZA(time);
    overview.checksum = CCRC64(checksum);
    return overview;
}

TEST_F(TavikDiffOverview, TheGridMarksWhatDiffers)
{
    ASSERT_NO_FATAL_FAILURE(OpenView());
    // The colour request is made by hand so that the background can be read without waiting for a
    // paint.
    view->AskStaticColors();
    const COLORREF background = view->GetBackgroundColor();
    ASSERT_NE(background, 0u);
    // If the two colours were equal, an unmarked field would pass as a marked one and the checks
    // below would prove nothing.
    ASSERT_NE(background, kOrange);
    // Every icon draws over the form's background.
    for (bool isLeft : {true, false})
        for (int row = 0; row < CVTavikDiffOverviewView::kRows; ++row)
            EXPECT_NE(view->GetGridRow(isLeft, row).icon.GetBrush(), nullptr);

    struct Case
    {
        const char* name;
        // An empty optional means that the row is left out of that side's map, which is different
        // from an entry full of zeros.
        std::optional<STavikOverview> left;
        std::optional<STavikOverview> right;
        // The same icon is expected on both sides, also when only one side has the row.
        int icon;
        std::array<bool, 3> orange; // differences, count, date
    };
    // An empty brace for the orange marks sets all three to false. The last two cases show that a
    // row missing on one side isn't marked as different: the icon is the equal one and no field is
    // orange, even though the side that has the row reports 2 differences.
    const Case cases[] = {
        {"equal", Entry(0, 3, 1000, 7), Entry(0, 3, 1000, 7), CIcon::eStateEqual, {false, false, false}},
        {"other checksum only", Entry(1, 3, 1000, 7), Entry(1, 3, 1000, 8), CIcon::eStateDifferent, {}},
        {"other count", Entry(1, 3, 1000, 7), Entry(1, 4, 1000, 7), CIcon::eStateDifferent, {false, true, false}},
        {"other differences and time",
         Entry(2, 3, 1000, 7),
         Entry(1, 3, 1001, 7),
         CIcon::eStateDifferent,
         {true, false, true}},
        {"missing right", Entry(2, 3, 1000, 7), std::nullopt, CIcon::eStateEqual, {}},
        {"missing left", std::nullopt, Entry(2, 3, 1000, 7), CIcon::eStateEqual, {}},
    };
    for (const Case& run : cases) {
        SCOPED_TRACE(run.name);
        // One row at a time, on the data elements' row; the other rows stay missing.
        constexpr int kRow = KezQZTavikDiff::eTavikDataElements;
        // Clears the texts, colours and icons of the case before, so a mark that stays can't
        // satisfy the next case by accident.
        view->ResetResults();
        OverviewMap leftMap;
        OverviewMap rightMap;
        // The key is entered only for a side that has the row, because a missing key is what makes
        // the view show N/A.
        if (run.left)
            leftMap[KezQZTavikDiff::eTavikDataElements] = *run.left;
        if (run.right)
            rightMap[KezQZTavikDiff::eTavikDataElements] = *run.right;
        view->ShowOverview(leftMap, rightMap);
        for (bool isLeft : {true, false}) {
            SCOPED_TRACE(isLeft ? "left" : "right");
            CVTavikDiffOverviewView::SGridRow& row = view->GetGridRow(isLeft, kRow);
            EXPECT_EQ(row.icon.GetState(), run.icon);
            const CColorCtrl<CEdit>* fields[] = {&row.differences, &row.count, &row.date};
            // Compares two booleans, so a field that is orange without reason fails just like one
            // that should be orange and isn't.
            for (int field = 0; field < 3; ++field)
                EXPECT_EQ(fields[field]->GetBkColor() == kOrange, run.orange[field]) << field;
            const bool shown = isLeft ? run.left.has_value() : run.right.has_value();
            if (shown) {
                const STavikOverview& entry = isLeft ? *run.left : *run.right;
                EXPECT_EQ(TextOf(row.differences), std::to_wstring(entry.differences));
                EXPECT_EQ(TextOf(row.count), std::to_wstring(entry.count));
                // The date's wording is left open. The test asks only that some date is shown and
                // that it isn't the N/A text.
                EXPECT_FALSE(TextOf(row.date).empty());
                EXPECT_NE(TextOf(row.date), L"N/A");
            } else {
                for (CWnd* text : {static_cast<CWnd*>(&row.differences), static_cast<CWnd*>(&row.count),
                                   static_cast<CWnd*>(&row.date)})
                    EXPECT_EQ(TextOf(*text), L"N/A");
            }
            // A row missing on both sides shows N/A and check marks too.
            CVTavikDiffOverviewView::SGridRow& other = view->GetGridRow(isLeft, KezQZTavikDiff::eTavikTotalItems);
            // The total items row is never entered in either map, so it stands for a row that
            // neither server has.
            EXPECT_EQ(TextOf(other.count), L"N/A");
            EXPECT_EQ(other.icon.GetState(), CIcon::eStateEqual);
        }
    }

    // The reset empties the grid and blanks the icons.
    view->ResetResults();
    // The right side is checked because the last case filled it with 2 differences and a count of
    // 3. An empty text here therefore shows that the reset removed something.
    CVTavikDiffOverviewView::SGridRow& row = view->GetGridRow(false, KezQZTavikDiff::eTavikDataElements);
    EXPECT_EQ(TextOf(row.count), L"");
    EXPECT_EQ(row.count.GetBkColor(), background);
    // After a reset the icon has no state, which keeps "no result" apart from a row missing on
    // both sides, where the icon shows equal.
    EXPECT_EQ(row.icon.GetState(), CIcon::eStateNone);
}

TEST_F(TavikDiffOverview, TheIconDrawsItsStateAtTheCentre)
{
    ASSERT_NO_FATAL_FAILURE(OpenView());
    view->AskStaticColors();
    CIcon& icon = view->GetGridRow(true, 0).icon;
    const COLORREF background = view->GetBackgroundColor();
    // Grabbing renders the widget straight into an image, so no paint event has to be awaited. The
    // conversion to one fixed format lets the images be compared as a whole and pixel by pixel.
    const auto draw = [&](int state) {
        icon.SetState(state);
        return icon.GetWidget()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    };
    const QImage none = draw(CIcon::eStateNone);
    ASSERT_FALSE(none.isNull());
    // A COLORREF keeps red in its lowest byte, while Qt's packed colours keep blue there, so the
    // three parts are taken out one by one.
    const QColor fill(GetRValue(background), GetGValue(background), GetBValue(background));
    // Without a state each pixel must have the form's background. The assert stops at the first
    // wrong pixel instead of reporting one failure per pixel.
    for (int y = 0; y < none.height(); ++y)
        for (int x = 0; x < none.width(); ++x)
            ASSERT_EQ(QColor(none.pixel(x, y)), fill) << x << "," << y;
    const QImage equal = draw(CIcon::eStateEqual);
    const QImage different = draw(CIcon::eStateDifferent);
    // The three states must differ pairwise, or two of them couldn't be told apart in the grid.
    EXPECT_NE(equal, none);
    EXPECT_NE(different, none);
    EXPECT_NE(equal, different);
}

TEST_F(TavikDiffOverview, ServerEventsOfTheComparedServers)
{
    ASSERT_NO_FATAL_FAILURE(OpenView());
    ASSERT_NO_FATAL_FAILURE(Choose(left.id, third.id));
    // No comparison is run in this case, so the ids of the compared servers are set by hand. The
    // handlers go by these ids and not by which servers are in the lists.
    view->m_uiLeftServerId = left.id;
    view->m_uiRightServerId = third.id;
    const std::wstring leftName = *CKezDbServers::Instance()->GetServerName(left.id);

    // A change kind above 1, and a server that is not compared, are ignored.
    EXPECT_EQ(view->OnMsgServerChanged(left.id, 2), 0);
    // "Right" is in the lists but isn't one of the two compared servers, so neither a change nor a
    // loss of it may touch the lists or the texts.
    EXPECT_EQ(view->OnMsgServerChanged(right.id, 1), 0);
    EXPECT_EQ(view->OnMsgConnectionLost(right.id, 0), 0);
    EXPECT_EQ(view->GetCbServerLeft().GetCount(), 3);
    EXPECT_EQ(view->GetModificationText(), L"");

    // A changed server leaves both lists; the results stay.
    view->m_bDifferencesKnown = true;
    // Change kind 1 is acted on for a compared server, while kind 2 was ignored above for the same
    // one.
    view->OnMsgServerChanged(left.id, 1);
    EXPECT_EQ(Entries(view->GetCbServerLeft()), (std::set<std::uint16_t>{right.id, third.id}));
    // The right list keeps both remaining servers here, whereas after DetachServer it lacks the
    // server that is on the left.
    EXPECT_EQ(Entries(view->GetCbServerRight()), (std::set<std::uint16_t>{right.id, third.id}));
    // The id is cleared to 0, so the view no longer counts this server among the compared ones.
    EXPECT_EQ(view->GetLeftServerId(), 0);
    EXPECT_EQ(view->GetModificationText(), L"Server changed.");
    EXPECT_EQ(view->GetModificationTimeText(), L"'" + leftName + L"' has changed!");
    EXPECT_EQ(TextOf(view->GetStModifications()), L"Server changed.");
    // A change keeps the known differences, unlike the loss of a server further down, which drops
    // them.
    EXPECT_TRUE(view->AreDifferencesKnown());

    // A lost server resets the results.
    EXPECT_EQ(view->OnMsgConnectionLost(third.id, 0), 0);
    EXPECT_EQ(view->GetRightServerId(), 0);
    // "Left" went with the change and "Third" with the loss, which leaves "Right" as the only
    // entry on both sides.
    EXPECT_EQ(Entries(view->GetCbServerRight()), std::set<std::uint16_t>{right.id});
    EXPECT_EQ(Entries(view->GetCbServerLeft()), std::set<std::uint16_t>{right.id});
    EXPECT_FALSE(view->AreDifferencesKnown());
    EXPECT_EQ(view->GetModificationText(), L"Server not available.");
    EXPECT_EQ(TextOf(view->GetStModifications()), L"Server not available.");
}

TEST_F(TavikDiffOverview, TheCommandStateFollowsTheView)
{
    ASSERT_NO_FATAL_FAILURE(OpenView());
    struct Case
    {
        const char* name;
        bool locked;
        bool running;
        bool cancellable;
        bool differencesExist;
        // The cases use 0, 2 and 3. With 0 the deploy buttons stay disabled even when differences
        // are known to exist, while 2 and 3 let them through.
        std::int32_t resultState;
        bool known;
        // Turned into a first modification time below: the clock's current time if set, 0 if not.
        bool modified;
        // Texts and enabled states of lock, compare, deploy right, deploy left.
        const wchar_t* lockText;
        // In these texts a single ampersand marks the shortcut letter and a double one shows as
        // one ampersand.
        const wchar_t* compareText;
        const wchar_t* deployRightText;
        const wchar_t* deployLeftText;
        std::array<bool, 4> enabled;
        // Follows the lock alone in these cases: the lists are off when the database is locked,
        // and a running operation without a lock leaves them on.
        bool listsEnabled;
    };
    // Deploying needs known and existing differences, a result state other than 0 and no running
    // operation. The compare button reads "Cancel" while a cancellable operation runs, and
    // otherwise "Refresh" if differences are known and a modification came later. In the last case
    // the operation can't be cancelled, so the button reads "Refresh" but is disabled.
    const Case cases[] = {
        {"idle",
         false,
         false,
         true,
         false,
         0,
         false,
         false,
         L"&Lock database",
         L"Check for differences",
         L"Lock && deploy >>",
         L"<< Lock && deploy",
         {true, true, false, false},
         true},
        {"compared with differences",
         false,
         false,
         true,
         true,
         2,
         true,
         false,
         L"&Lock database",
         L"Check for differences",
         L"Lock && deploy >>",
         L"<< Lock && deploy",
         {true, true, true, true},
         true},
        {"modified since",
         false,
         false,
         true,
         true,
         2,
         true,
         true,
         L"&Lock database",
         L"Refresh",
         L"Lock && deploy >>",
         L"<< Lock && deploy",
         {true, true, true, true},
         true},
        {"modified, not compared",
         false,
         false,
         true,
         true,
         2,
         false,
         true,
         L"&Lock database",
         L"Check for differences",
         L"Lock && deploy >>",
         L"<< Lock && deploy",
         {true, true, false, false},
         true},
        {"no differences",
         false,
         false,
         true,
         false,
         2,
         true,
         false,
         L"&Lock database",
         L"Check for differences",
         L"Lock && deploy >>",
         L"<< Lock && deploy",
         {true, true, false, false},
         true},
        {"no result yet",
         false,
         false,
         true,
         true,
         0,
         true,
         false,
         L"&Lock database",
         L"Check for differences",
         L"Lock && deploy >>",
         L"<< Lock && deploy",
         {true, true, false, false},
         true},
        {"locked",
         true,
         false,
         true,
         true,
         3,
         true,
         false,
         L"Un&lock database",
         L"Check for differences",
         L"Deploy >>",
         L"<< Deploy",
         {true, true, true, true},
         false},
        {"running",
         false,
         true,
         true,
         true,
         2,
         true,
         false,
         L"&Lock database",
         L"Cancel",
         L"Lock && deploy >>",
         L"<< Lock && deploy",
         {false, true, false, false},
         true},
        {"running, not cancellable",
         true,
         true,
         false,
         true,
         2,
         true,
         true,
         L"Un&lock database",
         L"Refresh",
         L"Deploy >>",
         L"<< Deploy",
         {false, false, false, false},
         false},
    };
    for (const Case& run : cases) {
        SCOPED_TRACE(run.name);
        // All seven inputs are set in each pass, so no case depends on the one before it.
        view->m_bDatabaseLocked = run.locked;
        view->m_bOperationRunning = run.running;
        view->m_bCancellable = run.cancellable;
        view->m_bDifferencesExist = run.differencesExist;
        view->m_iResultState = run.resultState;
        view->m_bDifferencesKnown = run.known;
        view->m_tFirstModification = run.modified ? Now() : 0;
        view->UpdateCommandState();
        EXPECT_EQ(TextOf(view->GetPbLock()), run.lockText);
        EXPECT_EQ(TextOf(view->GetPbCompare()), run.compareText);
        EXPECT_EQ(TextOf(view->GetPbDeployRight()), run.deployRightText);
        EXPECT_EQ(TextOf(view->GetPbDeployLeft()), run.deployLeftText);
        const std::array<bool, 4> enabled = {
            view->GetPbLock().IsWindowEnabled() != FALSE, view->GetPbCompare().IsWindowEnabled() != FALSE,
            view->GetPbDeployRight().IsWindowEnabled() != FALSE, view->GetPbDeployLeft().IsWindowEnabled() != FALSE};
        EXPECT_EQ(enabled, run.enabled);
        EXPECT_EQ(view->GetCbServerLeft().IsWindowEnabled() != FALSE, run.listsEnabled);
        // The field that shows since when the database is locked stays enabled in each of the
        // states.
        EXPECT_TRUE(view->GetEdLockedSince().IsWindowEnabled());
    }
    // The last case leaves both flags set with no lock or operation behind them, so they are
    // cleared before the fixture closes the view.
    view->m_bDatabaseLocked = false;
    view->m_bOperationRunning = false;
}

TEST_F(TavikDiffOverview, LockingAndDeployingNeedAdministratorsAndTheRightPartner)
{
    ASSERT_NO_FATAL_FAILURE(OpenView());
    ASSERT_NO_FATAL_FAILURE(Choose(left.id, right.id));
    EXPECT_TRUE(view->CanLockDatabase());
    EXPECT_TRUE(view->CanDeploy(true));
    EXPECT_TRUE(view->CanDeploy(false));

    // The right server is a replication server whose partner is the third one.
    view->replication = {right.id};
    // The pair says that "Right" belongs to the deploy partner of "Third", so "Left" isn't the
    // server it takes deployments from.
    view->partners = {{third.id, right.id}};
    EXPECT_TRUE(view->CanLockDatabase());
    // True means from left to right. The target is the replication server and the source isn't its
    // partner, so this direction is refused.
    EXPECT_FALSE(view->CanDeploy(true));
    // In the other direction the target is "Left", which isn't a replication server, so the
    // partner rule doesn't apply.
    EXPECT_TRUE(view->CanDeploy(false));
    view->partners = {{left.id, right.id}};
    EXPECT_TRUE(view->CanDeploy(true));

    // A user outside the administrators' group on either side.
    view->groups[right.id] = 2;
    // One side is enough: only the group of "Right" was changed, yet locking and both deploy
    // directions are refused.
    EXPECT_FALSE(view->CanLockDatabase());
    EXPECT_FALSE(view->CanDeploy(true));
    EXPECT_FALSE(view->CanDeploy(false));
    // Changing the fixture's maps tells the view nothing, so the buttons have to be updated by
    // hand.
    view->UpdateCommandState();
    EXPECT_FALSE(view->GetPbLock().IsWindowEnabled());
    // Comparing stays open to users outside the administrators' group.
    EXPECT_TRUE(view->GetPbCompare().IsWindowEnabled());
}

} // namespace
} // namespace kez::tavikdiff::test
