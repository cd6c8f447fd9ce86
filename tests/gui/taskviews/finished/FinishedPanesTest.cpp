/*
 * Tests the details pane, the filter pane and the list layouts of finished deploy tasks without
 * connecting to a server. The text tests feed tables of input to static formatting functions. The
 * pane tests put a real pane in a bare frame window, send the initial update and then call the
 * handlers directly. For the details pane a subclass answers the server lookups from a map, so the
 * servers tried and their order can be read back. The last test saves column widths under a layout
 * key, changes them and loads them again.
 */
#include "base/utilities/RecordingErrorReportUi.h"
#include "gui/platform/ui/CheckButton.h"
#include "gui/shell/panes/FrameWndBase.h"
#include "gui/taskviews/finished/DeployTasksFinishedView.h"
#include "gui/taskviews/finished/DeployTasksFinishedViewDetails.h"
#include "gui/taskviews/finished/DeployTasksFinishedViewFilter.h"
#include "gui/taskviews/finished/RowDeployTaskFinishedError.h"
#include "support/MessageBoxResponder.h"
#include "support/UiTestSupport.h"

#include <QWidget>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

using Details = CVDeployTasksFinishedViewDetails;
using Filter = CVDeployTasksFinishedViewFilter;
using Outcome = Details::EOutcome;

// Covers the texts that are computed from plain values, so no window is needed. A change of
// wording, plural or punctuation in the panes has to be repeated here.
TEST(FinishedDetailsTexts, StatusProcessedObjectsAndDuration)
{
    // Statuses 97, 0 and 150 share one status text and differ in the processed text: 97 names the
    // vanished task, 0 reads Invalid reason and 150 gives an empty string. Their file count of 5
    // appears nowhere. Statuses 1 to 4 do show the count, and the singular is used for exactly 1,
    // so 0 reads "0 objects".
    const struct
    {
        std::int32_t status;
        std::int32_t files;
        const wchar_t* statusText;
        const wchar_t* processed;
    } cases[] = {
        {4, 1, L"Canceled by user", L"1 object processed until cancellation"},
        {1, 0, L"Still running", L"At least 0 objects processed so far"},
        {2, 12, L"Finished successfully", L"12 objects processed"},
        {3, 1, L"Finished with warnings", L"1 object processed"},
        {97, 5, L"Finished unexpectedly",
         L"Task finished unexpected because task does not exist on source server anymore"},
        {0, 5, L"Finished unexpectedly", L"Invalid reason"},
        {150, 5, L"Finished unexpectedly", L""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        EXPECT_EQ(Details::FormatStatusText(c.status), c.statusText);
        EXPECT_EQ(Details::FormatProcessedText(c.status, c.files), c.processed);
    }
    // Only the first digit and the ending are compared, so the test passes with or without
    // separators between the digits of 1234567.
    EXPECT_EQ(Details::FormatProcessedText(2, 1234567).substr(0, 1), L"1");
    EXPECT_NE(Details::FormatProcessedText(2, 1234567).find(L" objects processed"), std::wstring::npos);

    // A zero start, a zero end or an end before the start has no duration and reads Unavailable,
    // while equal non-zero times are a valid 0s. From 100 to 3765 are 3665 seconds, that is 3600 +
    // 60 + 5, hence 1h, 1m, 5s.
    const struct
    {
        std::int64_t start;
        std::int64_t end;
        const wchar_t* text;
    } durations[] = {
        {0, 100, L"Unavailable"}, {100, 0, L"Unavailable"},   {200, 100, L"Unavailable"},
        {100, 100, L"0s"},        {100, 3765, L"1h, 1m, 5s"},
    };
    for (const auto& d : durations) {
        SCOPED_TRACE(d.end - d.start);
        EXPECT_EQ(Details::FormatDuration(d.start, d.end), d.text);
    }
    // An empty type falls back to the neutral word. The match is case-sensitive: "Folder" is a
    // folder, but "folder" is not recognised and ends up as a file like other unknown types.
    EXPECT_EQ(Details::GetObjectKindText(L""), L"object");
    EXPECT_EQ(Details::GetObjectKindText(L"Project"), L"project");
    EXPECT_EQ(Details::GetObjectKindText(L"Folder"), L"folder");
    EXPECT_EQ(Details::GetObjectKindText(L"folder"), L"file");
    // Zero takes the plural; only 1 drops the s.
    EXPECT_EQ(CVDeployTasksFinishedView::FormatCountText(0), L"0 finished deploy tasks");
    EXPECT_EQ(CVDeployTasksFinishedView::FormatCountText(1), L"1 finished deploy task");
    EXPECT_EQ(CVDeployTasksFinishedView::FormatCountText(2), L"2 finished deploy tasks");
}

// The sentence depends on two outcomes, the one on the source server and the optional one on the
// destination server. The six rows are the combinations of not logged in and not there on the
// source with no destination, not there and not logged in on the destination.
TEST(FinishedDetailsTexts, FailureMessagesNameWhatWasTried)
{
    // These are variables and not plain enumerators because the table below stores their
    // addresses.
    const Outcome notLoggedIn = Outcome::eNotLoggedIn;
    const Outcome notThere = Outcome::eNotThere;
    const std::wstring open = L"Sorry,\nthe folder 'F' cannot be opened in explorer,\nbecause ";
    const struct
    {
        Outcome onSource;
        // Null means that the destination server was not tried. The message then speaks of the
        // source server alone, even though the loop passes the name 'D' in every case.
        const Outcome* onDestination;
        std::wstring expected;
    } cases[] = {
        {notLoggedIn, nullptr, open + L"you are not logged into the source server\n'S'."},
        {notLoggedIn, &notThere,
         open + L"it does not exist on the destination server\n'D'\nand you are not logged into the source "
                L"server\n'S'."},
        {notLoggedIn, &notLoggedIn,
         open + L"you are neither logged into the destination server\n'D'\nnor into the source server\n'S'."},
        {notThere, nullptr, open + L"it does not exist on the source server\n'S'\nanymore."},
        {notThere, &notThere,
         open + L"it does neither exist on the destination server\n'D'\nnor on the source server\n'S'\nanymore."},
        {notThere, &notLoggedIn,
         open + L"you are not logged into the destination server\n'D'\nand it does not exist on the source "
                L"server\n'S'\nanymore."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.expected));
        // The leading true picks the wording for opening in explorer; the call after the loop
        // passes false and gets the one for showing properties. The object kind and name are
        // inserted as given.
        EXPECT_EQ(Details::FormatFailureMessage(true, L"folder", L"F", c.onSource, L"S", c.onDestination, L"D"),
                  c.expected);
    }
    EXPECT_EQ(Details::FormatFailureMessage(false, L"file", L"a.scn", notThere, L"S", nullptr, L""),
              L"Sorry,\nthe properties of the file 'a.scn' cannot be displayed,\nbecause it does not exist on the "
              L"source server\n'S'\nanymore.");
}

// The pane with scripted outcomes per server name.
class CScriptedDetails : public Details
{
public:
    // Holds one entry for each lookup in call order, which is how a test sees that the destination
    // came before the source.
    std::vector<std::pair<bool, std::wstring>> tried; // explorer?, server
    std::map<std::wstring, Outcome> outcomes;

protected:
    // Both overrides note the call before they answer, so failed attempts are recorded as well.
    // The file's id and name are ignored; the answer depends on the server name alone.
    Outcome OpenInExplorerOnServer(const std::wstring& server, const CUUID&, const std::wstring&) override
    {
        tried.emplace_back(true, server);
        // A server that is missing from the map counts as not logged in, so an empty map scripts a
        // user without any login. Asking count first keeps operator[] from adding an entry for an
        // unknown name.
        return outcomes.count(server) ? outcomes[server] : Outcome::eNotLoggedIn;
    }
    Outcome ShowPropertiesOnServer(const std::wstring& server, const CUUID&, const std::wstring&,
                                   const std::wstring&) override
    {
        tried.emplace_back(false, server);
        return outcomes.count(server) ? outcomes[server] : Outcome::eNotLoggedIn;
    }
    // Collects the caption instead of passing it on, because the bare frame of these tests has no
    // pane title to show it in.
    void SetPaneCaption(const std::wstring& caption) override { captions.push_back(caption); }

public:
    // The newest caption is at the back.
    std::vector<std::wstring> captions;
};

// Gives each test a created and initialised details pane, plus a finished record with status 2
// that it may alter before calling Set.
class FinishedDetailsPaneTest : public ::testing::Test
{
protected:
    // The frame has to exist before the pane, which becomes its child. The initial update follows
    // the creation, and the tests call Set and Init only after it.
    void SetUp() override
    {
        ASSERT_TRUE(frame.CreateEx(0, L"Frame", L"Frame", WS_VISIBLE, RECT{0, 0, 500, 400}, nullptr, 0));
        pane = new CScriptedDetails;
        ASSERT_TRUE(pane->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, RECT{0, 0, 500, 400}, &frame, 1));
        pane->SendInitialUpdate();
        record.taskName = L"Nightly";
        record.sourceServer = L"Source";
        record.taskStatus = 2;
    }
    // Destroying the window also deletes the pane, so there is no delete here. The handle check
    // covers a SetUp that stopped before the window was created.
    void TearDown() override
    {
        if (pane && pane->GetSafeHwnd())
            pane->DestroyWindow();
    }

    // Builds one failed file with defaults for what a test does not care about. The flag
    // onDestination and the server name are independent, so a file can be marked as being on the
    // destination while the name is empty.
    static SDeployTaskUnsuccessfulFile File(const wchar_t* name, std::uint32_t id, bool onDestination,
                                            const wchar_t* destination = L"Target", const wchar_t* type = L"Folder")
    {
        SDeployTaskUnsuccessfulFile file;
        file.fileName = name;
        file.fileType = type;
        file.destinationServer = destination;
        // An id of 0 yields a default CUUID, which the pane reports as an invalid UUID.
        file.fileId = id ? CUUID(id) : CUUID();
        file.errorMessage = L"Failed";
        file.onDestinationServer = onDestination;
        return file;
    }

    // A control that does not exist reads as an empty text, the same as an empty control.
    std::wstring Text(UINT id) const
    {
        std::wstring value;
        if (CWnd* control = pane->GetDlgItem(static_cast<int>(id)))
            control->GetWindowText(value);
        return value;
    }

    CWnd frame;
    CScriptedDetails* pane = nullptr; // deletes itself with its window
    SDeployTaskFinishedData record;
    kez::test::MessageBoxResponder boxes;
};

// Follows the pane from empty to filled and back. The entry's UUID decides whether Set does
// anything, so the test tries the same UUID twice before it calls Init.
TEST_F(FinishedDetailsPaneTest, SetShowsAnEntryOnceAndInitEmptiesThePane)
{
    EXPECT_TRUE(pane->GetEntryUuid().IsNull());
    EXPECT_FALSE(pane->GetList().IsWindowEnabled());
    // Files a and b share id 1 and still get a row each: the list counts failures, not distinct
    // objects.
    std::vector<SDeployTaskUnsuccessfulFile> files{File(L"a", 1, false), File(L"b", 1, false), File(L"c", 2, true)};
    pane->Set(CUUID(0x10u), record, &files);
    // Set takes the files out of the caller's vector, so a caller that needs them afterwards has
    // to keep a copy.
    EXPECT_TRUE(files.empty());
    EXPECT_EQ(pane->GetList().GetRowCount(), 3u);
    // The doubled ampersand is part of the stored text; in a control's caption a single one would
    // mark a shortcut key.
    EXPECT_EQ(Text(Details::kIdGbErrors), L"Errors && Warnings (3)");
    EXPECT_TRUE(pane->GetList().IsWindowEnabled());
    EXPECT_TRUE(pane->GetDlgItem(Details::kIdPbProperties)->IsWindowEnabled());

    // The same entry again changes nothing, whatever the record says.
    SDeployTaskFinishedData other = record;
    other.taskName = L"Other";
    std::vector<SDeployTaskUnsuccessfulFile> none;
    // The UUID 0x10 is already shown, so both the new name and the empty list are ignored. New
    // data for an entry on display needs an Init first.
    pane->Set(CUUID(0x10u), other, &none);
    EXPECT_EQ(Text(Details::kIdName), L"Nightly");
    EXPECT_EQ(pane->GetList().GetRowCount(), 3u);

    pane->Init();
    EXPECT_TRUE(pane->GetEntryUuid().IsNull());
    EXPECT_EQ(pane->captions.back(), Details::kNoneSelectedCaption);
    for (UINT id : {Details::kIdName, Details::kIdDuration, Details::kIdStatus, Details::kIdProcessed})
        EXPECT_EQ(Text(id), L"");
    EXPECT_EQ(pane->GetList().GetRowCount(), 0u);
    // Without an entry the heading has no number at all. That differs from an entry without
    // failures, which reads (0) further down and leaves the list enabled.
    EXPECT_EQ(Text(Details::kIdGbErrors), L"Errors && Warnings");
    EXPECT_FALSE(pane->GetList().IsWindowEnabled());
    EXPECT_FALSE(pane->GetDlgItem(Details::kIdPbProperties)->IsWindowEnabled());

    // No list counts as an empty one.
    pane->Set(CUUID(0x11u), record, nullptr);
    EXPECT_EQ(Text(Details::kIdGbErrors), L"Errors && Warnings (0)");
    EXPECT_TRUE(pane->GetList().IsWindowEnabled());
}

// Runs the lookup from row to message box. A file marked as being on the destination is looked up
// there first and on the source only if that fails; other files go straight to the source.
TEST_F(FinishedDetailsPaneTest, FileCommandsTryTheDestinationFirstAndTellWhatFailed)
{
    const std::wstring prefix = L"Sorry,\nthe folder 'f' cannot be opened in explorer,\nbecause ";
    // An empty destination name skips the destination although the flag is set. With both servers
    // failing, the message combines both reasons. A file without a UUID is refused before any
    // server is asked, so its list of tried servers stays empty.
    const struct
    {
        const char* name;
        SDeployTaskUnsuccessfulFile file;
        std::map<std::wstring, Outcome> outcomes;
        std::vector<std::wstring> tried;
        std::wstring message; // empty: none
    } cases[] = {
        {"on the source only", File(L"f", 5, false), {{L"Source", Outcome::eDone}}, {L"Source"}, L""},
        {"found on the destination", File(L"f", 5, true), {{L"Target", Outcome::eDone}}, {L"Target"}, L""},
        {"the destination without a name", File(L"f", 5, true, L""), {{L"Source", Outcome::eDone}}, {L"Source"}, L""},
        {"on neither",
         File(L"f", 5, true),
         {{L"Target", Outcome::eNotThere}, {L"Source", Outcome::eNotThere}},
         {L"Target", L"Source"},
         prefix + L"it does neither exist on the destination server\n'Target'\nnor on the source "
                  L"server\n'Source'\nanymore."},
        {"logged into neither",
         File(L"f", 5, true),
         {},
         {L"Target", L"Source"},
         prefix + L"you are neither logged into the destination server\n'Target'\nnor into the source "
                  L"server\n'Source'."},
        {"no UUID", File(L"f", 0, true), {}, {}, prefix + L"it has an invalid UUID."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<SDeployTaskUnsuccessfulFile> files{c.file};
        // Needed because each case uses the UUID 0x20 again: without the reset, Set would take the
        // second case for the entry already shown and keep the file of the first.
        pane->Init();
        pane->Set(CUUID(0x20u), record, &files);
        // The pane lives through all cases, so the calls and boxes of the case before have to be
        // cleared or they would be counted again.
        pane->tried.clear();
        pane->outcomes = c.outcomes;
        boxes.Clear();
        pane->DoOpenInExplorer(0);
        std::vector<std::wstring> tried;
        for (const auto& [explorer, server] : pane->tried) {
            EXPECT_TRUE(explorer);
            tried.push_back(server);
        }
        EXPECT_EQ(tried, c.tried);
        // Success is silent; a failure brings one box, also when two servers were tried.
        EXPECT_EQ(boxes.Count(), c.message.empty() ? 0u : 1u);
        if (!c.message.empty()) {
            EXPECT_EQ(boxes.Last().text, c.message);
        }
    }

    // Properties go the same way; an unknown source server is said so.
    record.sourceServer.clear();
    std::vector<SDeployTaskUnsuccessfulFile> files{File(L"a.scn", 6, false, L"Target", L"Scene")};
    pane->Init();
    pane->Set(CUUID(0x21u), record, &files);
    boxes.Clear();
    pane->tried.clear();
    pane->DoShowFileProperties(0);
    // With an empty source name there is nothing to look up, so the box must appear without a
    // single attempt.
    EXPECT_TRUE(pane->tried.empty());
    EXPECT_EQ(boxes.Last().text, L"Sorry,\nthe properties of the file 'a.scn' cannot be displayed,\nbecause the "
                                 L"source server is not known.");
}

// Creates the filter pane the same way as the details pane, but uses the real class, since these
// tests need no server answers.
class FinishedFilterPaneTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(frame.CreateEx(0, L"Frame", L"Frame", WS_VISIBLE, RECT{0, 0, 300, 500}, nullptr, 0));
        pane = new Filter;
        ASSERT_TRUE(pane->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, RECT{0, 0, 300, 500}, &frame, 1));
        pane->SendInitialUpdate();
    }
    void TearDown() override
    {
        if (pane && pane->GetSafeHwnd())
            pane->DestroyWindow();
    }
    COLORREF Color(UINT id) { return pane->GetLabel(id)->GetTextColor(); }
    // Asks isHidden and not isVisible: the latter is also false when a parent window is not shown,
    // while isHidden reflects the state of the control itself.
    bool Shown(UINT id)
    {
        CWnd* control = pane->GetDlgItem(static_cast<int>(id));
        return control && control->GetWidget() && !control->GetWidget()->isHidden();
    }
    // Sets the text and then calls the matching change handler, which is what updates the label
    // colours.
    void Type(CEdit& edit, const wchar_t* text)
    {
        edit.SetWindowText(text);
        if (&edit == &pane->GetEdDataLike())
            pane->OnChangeEdDataLike();
        else
            pane->OnChangeEdDataNotLike();
    }

    CWnd frame;
    Filter* pane = nullptr; // deletes itself with its window
};

// Goes from the initial state through text, date and outcome. A label has the in-use colour while
// its criterion restricts the search and returns to the default once it is cleared.
TEST_F(FinishedFilterPaneTest, StartsWithoutCriteriaAndHighlightsTheOnesInUse)
{
    EXPECT_EQ(pane->GetServerId(), 0);
    EXPECT_EQ(pane->GetDateCombo().GetCurSel(), 0);
    EXPECT_FALSE(pane->GetDateFrom().IsWindowEnabled());
    EXPECT_FALSE(pane->GetDateTo().IsWindowEnabled());
    EXPECT_EQ(pane->GetRbBoth().GetCheck(), BST_CHECKED);
    EXPECT_EQ(pane->GetStatusFilter(), 0);
    for (UINT id : {Filter::kIdStServer, Filter::kIdStDate, Filter::kIdStDetails, Filter::kIdStDataLike,
                    Filter::kIdStDataNotLike, Filter::kIdStStatus})
        EXPECT_EQ(Color(id), Filter::kDefaultColor) << id;
    EXPECT_FALSE(Shown(Filter::kIdStDataAnd));
    // Starting from -1 proves that GetDateRange writes both values; a result of 0 stands for no
    // limit.
    std::int64_t from = -1;
    std::int64_t until = -1;
    pane->GetDateRange(from, until);
    EXPECT_EQ(from, 0);
    EXPECT_EQ(until, 0);

    Type(pane->GetEdDataLike(), L"*x*");
    EXPECT_EQ(Color(Filter::kIdStDataLike), Filter::kInUseColor);
    EXPECT_EQ(Color(Filter::kIdStDetails), Filter::kInUseColor);
    EXPECT_EQ(Color(Filter::kIdStDataNotLike), Filter::kDefaultColor);
    // The word between the two text fields appears only when both are filled, so with one pattern
    // it stays hidden.
    EXPECT_FALSE(Shown(Filter::kIdStDataAnd));
    Type(pane->GetEdDataNotLike(), L"*y*");
    EXPECT_TRUE(Shown(Filter::kIdStDataAnd));
    Type(pane->GetEdDataLike(), L"");
    Type(pane->GetEdDataNotLike(), L"");
    EXPECT_EQ(Color(Filter::kIdStDetails), Filter::kDefaultColor);
    EXPECT_FALSE(Shown(Filter::kIdStDataAnd));

    // Entry 3 is the mode with two dates, so both pickers become usable. The handler is called by
    // hand after the selection is set.
    pane->GetDateCombo().SetCurSel(3);
    pane->OnSelchangeCbDate();
    EXPECT_EQ(Color(Filter::kIdStDate), Filter::kInUseColor);
    EXPECT_TRUE(pane->GetDateFrom().IsWindowEnabled());
    EXPECT_TRUE(pane->GetDateTo().IsWindowEnabled());
    pane->GetDateRange(from, until);
    EXPECT_GT(from, 0);
    // With the pickers left as they are, the range spans 3600 seconds, one hour.
    EXPECT_EQ(until - from, 3600);

    // The outcome radios: each one clicked in turn, the others cleared.
    const struct
    {
        int radio;
        int status;
        COLORREF color;
    } outcomes[] = {
        {0, 20, Filter::kInUseColor},
        {1, 10, Filter::kInUseColor},
        {2, 0, Filter::kDefaultColor},
    };
    // The order has to match the radio index in the table above: 0 is only unsuccessful with
    // status filter 20, 1 is only successful with 10, and 2 is both with 0, which counts as no
    // criterion.
    CRadioButton* radios[] = {&pane->GetRbOnlyNotSuccessfully(), &pane->GetRbOnlySuccessfully(), &pane->GetRbBoth()};
    for (const auto& o : outcomes) {
        SCOPED_TRACE(o.status);
        // The checks are set directly, so the two other buttons are cleared explicitly before the
        // handler reads the state.
        for (int i = 0; i < 3; ++i)
            radios[i]->SetCheck(i == o.radio ? BST_CHECKED : BST_UNCHECKED);
        if (o.radio == 0)
            pane->OnBnClickedRbOnlyNotSuccessfully();
        else if (o.radio == 1)
            pane->OnBnClickedRbOnlySuccessfully();
        else
            pane->OnBnClickedRbBoth();
        EXPECT_EQ(pane->GetStatusFilter(), o.status);
        EXPECT_EQ(Color(Filter::kIdStStatus), o.color);
    }
}

// Hosts the list view in a frame of its own, without the filter and details panes, so the layout
// test needs nothing else around it.
class CStandaloneFinishedFrame : public CVFrameWnd<CVDeployTasksFinishedView>
{
};

// Checks that the view's list and the details list each restore a column width, and that an empty
// key is reported and changes nothing.
TEST(FinishedListLayouts, SavedAndLoadedUnderTheLayoutKey)
{
    // The empty keys below add reports on purpose, so echoing is switched off first.
    KezDebug::GetRecordingErrorReportUi().SetEcho(false);
    auto* frame = new CStandaloneFinishedFrame;
    ASSERT_TRUE(
        frame->Create(nullptr, L"Finished", WS_OVERLAPPEDWINDOW, CRect(0, 0, 800, 500), nullptr, nullptr, 0, nullptr));
    CVDeployTasksFinishedView* view = frame->GetViewTyped();
    ASSERT_NE(view, nullptr);
    CWnd host;
    ASSERT_TRUE(host.CreateEx(0, L"Frame", L"Frame", WS_VISIBLE, RECT{0, 0, 500, 400}, nullptr, 0));
    auto* details = new Details;
    ASSERT_TRUE(details->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, RECT{0, 0, 500, 400}, &host, 1));
    details->SendInitialUpdate();

    const auto width = [](CVListCtrl& list) { return list.GetColumnWidth(0); };
    // Width 77 is saved and 150 is set afterwards, so a later 77 can only come from the stored
    // layout.
    for (CVListCtrl* list : {&view->GetList(), &details->GetList()}) {
        list->SetColumnWidth(0, 77);
    }
    view->SaveListSettings(L"layouts\\finished test");
    details->SaveListSettings(L"layouts\\finished test");
    for (CVListCtrl* list : {&view->GetList(), &details->GetList()}) {
        list->SetColumnWidth(0, 150);
    }
    // The recorder is shared, so the test compares with the count taken here and does not expect
    // an absolute number.
    const std::size_t reports = KezDebug::GetRecordingErrorReportUi().GetReportCount();
    view->LoadListSettings(L"");
    details->LoadListSettings(L"");
    // One report comes from each of the two calls with an empty key. The width stays at 150, which
    // shows that the failed load left the column alone.
    EXPECT_EQ(KezDebug::GetRecordingErrorReportUi().GetReportCount(), reports + 2);
    EXPECT_EQ(width(view->GetList()), 150);
    view->LoadListSettings(L"layouts\\finished test");
    details->LoadListSettings(L"layouts\\finished test");
    EXPECT_EQ(width(view->GetList()), 77);
    EXPECT_EQ(width(details->GetList()), 77);
    // The pane goes before its host window, which is a local and ends with the function.
    details->DestroyWindow();
    frame->DestroyWindow();
}

} // namespace
