/*
 * Drives the journal filter pane in a real frame window but without a server. The fixture creates
 * the frame, gives the pane a fake host and only then creates its window as a child. A test
 * changes a control, calls the pane's handler by hand where the control does not report the change
 * itself, and then reads the filter values, the label colours and the shown or hidden controls.
 * The fake host answers from plain fields, so a test can change the state of the view between two
 * steps.
 */
#include "gui/journalwin/filter/JournalFilterHost.h"
#include "gui/journalwin/filter/JournalViewFilter.h"

#include "gui/platform/ui/WindowDefs.h"

#include <QFontMetrics>
#include <QWidget>

#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <vector>

namespace {

using Filter = CVJournalViewFilter;

// The journal window as the pane sees it, recording what the pane asks of it.
class CFakeHost : public IVJournalFilterHost
{
public:
    // The defaults describe a view that is ready for a search. The fields are read at the time of
    // each call, so a change takes effect at once.
    bool canSearch = true;
    bool fillThread = false;
    bool feedMode = false;
    int searches = 0;
    std::vector<unsigned int> commands;

    bool CanSearch() override { return canSearch; }
    bool HasFillThread() override { return fillThread; }
    bool IsFeedMode() override { return feedMode; }
    void StartSearch() override { ++searches; }
    void OnViewCommand(unsigned int command) override { commands.push_back(command); }
    CCbServerBase* GetToolBarServerCombo() override { return nullptr; }
};

class CTestFilter : public Filter
{
public:
    // Not owned. SetUp fills it before Create, so that a GetHost call during creation already
    // finds the host; before that GetHost returns null.
    CFakeHost* host = nullptr;

protected:
    IVJournalFilterHost* GetHost() override { return host; }
};

// The weekday and the milliseconds stay zero whatever the date, so the result suits setting a
// picker but not reading the day of the week.
SYSTEMTIME LocalTime(int year, int month, int day, int hour, int minute, int second)
{
    SYSTEMTIME time{};
    time.wYear = static_cast<WORD>(year);
    time.wMonth = static_cast<WORD>(month);
    time.wDay = static_cast<WORD>(day);
    time.wHour = static_cast<WORD>(hour);
    time.wMinute = static_cast<WORD>(minute);
    time.wSecond = static_cast<WORD>(second);
    return time;
}

// Gives the expected bound as seconds since the epoch for a local wall-clock minute. The seconds
// stay zero from the initialisation, so a picker set to 14:25:47 is compared with 14:25:00.
std::int64_t Seconds(int year, int month, int day, int hour, int minute)
{
    std::tm parts{};
    // The struct counts years from 1900 and months from 0: March 2024 becomes 124 and 2.
    parts.tm_year = year - 1900;
    parts.tm_mon = month - 1;
    parts.tm_mday = day;
    parts.tm_hour = hour;
    parts.tm_min = minute;
    // Lets mktime find out whether summer time applies on that date. A fixed 0 would put the
    // result an hour off in zones where it does.
    parts.tm_isdst = -1;
    return static_cast<std::int64_t>(std::mktime(&parts));
}

class JournalFilterPaneTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A failed assertion here skips the test body, but TearDown still runs, then with a null
        // pane or one without a window.
        ASSERT_TRUE(frame.CreateEx(0, L"Frame", L"Frame", WS_VISIBLE, RECT{0, 0, 320, 600}, nullptr, 0));
        pane = new CTestFilter;
        pane->host = &host;
        ASSERT_TRUE(pane->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, RECT{0, 0, 320, 600}, &frame, 1));
        pane->SendInitialUpdate();
    }
    void TearDown() override
    {
        // Destroying the window also deletes the pane, so there is no delete, and it happens while
        // the frame and the host still exist.
        if (pane && pane->GetSafeHwnd())
            pane->DestroyWindow();
    }
    COLORREF Color(UINT id) { return pane->GetLabel(id)->GetTextColor(); }
    // Asks for the widget's own hidden flag, because isVisible would also be false when a parent
    // is not shown. A missing control or one without a widget counts as not shown.
    bool Shown(UINT id)
    {
        CWnd* control = pane->GetDlgItem(static_cast<int>(id));
        return control && control->GetWidget() && !control->GetWidget()->isHidden();
    }
    // The edit reports the change to the pane as typing does.
    void Type(CEdit& edit, const std::wstring& text) { edit.SetWindowText(text.c_str()); }
    void ChooseDateMode(Filter::EDateMode mode)
    {
        // The enum value doubles as the index in the combo, so both must keep the same order.
        // SetCurSel does not notify the pane, hence the direct call of the handler.
        pane->GetDateCombo().SetCurSel(static_cast<int>(mode));
        pane->OnSelchangeCbDate();
    }

    CWnd frame;
    CFakeHost host;
    CTestFilter* pane = nullptr; // deletes itself with its window
};

// Each label shows its text whole and ends before the field on its row.
TEST_F(JournalFilterPaneTest, LabelsShowTheirTextsWholeBeforeTheirFields)
{
    const struct
    {
        UINT label;
        UINT field; // 0: a heading without a field
        const wchar_t* text;
    } cases[] = {
        {Filter::kIdStServer, Filter::kIdCbServer, L"Server:"},
        {Filter::kIdStApplication, Filter::kIdCbApplication, L"Application:"},
        {Filter::kIdStSystemId, Filter::kIdEdSystemId, L"UUID:"},
        {Filter::kIdStDate, Filter::kIdCbDate, L"Date:"},
        {Filter::kIdStDetails, 0, L"Details:"},
        {Filter::kIdStLike, Filter::kIdEdLike, L"Like:"},
        {Filter::kIdStUnlike, Filter::kIdEdUnlike, L"Unlike:"},
        {Filter::kIdStAlerts, Filter::kIdChkFilterByAlerts, L"Alerts:"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        CWnd* label = pane->GetDlgItem(static_cast<int>(c.label));
        ASSERT_NE(label, nullptr);
        std::wstring text;
        label->GetWindowText(text);
        EXPECT_EQ(text, c.text);
        QWidget* widget = label->GetWidget();
        ASSERT_NE(widget, nullptr);
        // Measured with the label's own font against the space inside its margins, so a text that
        // is set correctly but cut off on screen still fails.
        EXPECT_LE(QFontMetrics(widget->font()).horizontalAdvance(QString::fromStdWString(text)),
                  widget->contentsRect().width());
        if (c.field == 0)
            continue;
        CWnd* field = pane->GetDlgItem(static_cast<int>(c.field));
        ASSERT_NE(field, nullptr);
        ASSERT_NE(field->GetWidget(), nullptr);
        // QRect::right() is left plus width minus one: a label at 0 with width 60 ends at 59, so a
        // field starting at 60 passes.
        EXPECT_LE(widget->geometry().right(), field->GetWidget()->geometry().left());
    }
}

TEST_F(JournalFilterPaneTest, StartsWithoutCriteria)
{
    const SJournalFilterValues values = pane->GetFilterValues();
    EXPECT_TRUE(values.m_vecAlertKeys.empty());
    EXPECT_TRUE(values.m_strSystemId.empty());
    EXPECT_EQ(values.m_i64From, 0);
    EXPECT_EQ(values.m_i64Until, 0);
    EXPECT_TRUE(values.m_strLike.empty());
    EXPECT_TRUE(values.m_strUnlike.empty());
    EXPECT_TRUE(values.m_strApplicationId.empty());
    EXPECT_FALSE(JournalFilterCriteria(values).m_bActive);
    EXPECT_EQ(pane->GetServerId(), 0);
    EXPECT_EQ(pane->GetServer(), nullptr);
    EXPECT_FALSE(pane->GetApplicationCombo().IsWindowEnabled());
    EXPECT_FALSE(pane->GetDateFrom().IsWindowEnabled());
    EXPECT_FALSE(pane->GetDateTo().IsWindowEnabled());
    EXPECT_FALSE(Shown(Filter::kIdLcAlerts));
    EXPECT_FALSE(Shown(Filter::kIdStLikeAnd));
    for (UINT id : {Filter::kIdStApplication, Filter::kIdStSystemId, Filter::kIdStDate, Filter::kIdStDetails,
                    Filter::kIdStLike, Filter::kIdStUnlike, Filter::kIdStAlerts})
        EXPECT_EQ(Color(id), Filter::kDefaultColor) << id;
    // Starts with a key in it to prove that the call empties the vector even when it returns
    // false.
    std::vector<SAlertKey> keys{{CUUID(), 1}};
    EXPECT_FALSE(pane->GetVectorOfAlertKeys(keys));
    EXPECT_TRUE(keys.empty());
}

TEST_F(JournalFilterPaneTest, TextsAreHandedOnAsTypedAndMarkTheirLabels)
{
    // The apostrophe and the percent sign have a meaning in SQL; the pane must hand them on
    // without doubling or escaping them.
    Type(pane->GetEdLike(), L"it's 100%");
    EXPECT_EQ(Color(Filter::kIdStLike), Filter::kInUseColor);
    // The heading has no field of its own. It is marked as soon as one of the two texts is filled
    // and goes back once both are empty.
    EXPECT_EQ(Color(Filter::kIdStDetails), Filter::kInUseColor);
    EXPECT_EQ(Color(Filter::kIdStUnlike), Filter::kDefaultColor);
    EXPECT_FALSE(Shown(Filter::kIdStLikeAnd));
    Type(pane->GetEdUnlike(), L"Backup");
    EXPECT_TRUE(Shown(Filter::kIdStLikeAnd));
    EXPECT_EQ(Color(Filter::kIdStUnlike), Filter::kInUseColor);

    const SJournalFilterValues values = pane->GetFilterValues();
    EXPECT_EQ(values.m_strLike, L"it's 100%");
    EXPECT_EQ(values.m_strUnlike, L"Backup");
    EXPECT_EQ(pane->GetLikeText(), L"it's 100%");
    EXPECT_EQ(pane->GetUnlikeText(), L"Backup");

    Type(pane->GetEdLike(), L"");
    Type(pane->GetEdUnlike(), L"");
    EXPECT_FALSE(Shown(Filter::kIdStLikeAnd));
    EXPECT_EQ(Color(Filter::kIdStDetails), Filter::kDefaultColor);
}

TEST_F(JournalFilterPaneTest, DateModesGiveTheBoundsWithoutSeconds)
{
    const SYSTEMTIME first = LocalTime(2024, 3, 10, 14, 25, 47);
    const SYSTEMTIME second = LocalTime(2024, 3, 11, 9, 5, 13);
    const std::int64_t from = Seconds(2024, 3, 10, 14, 25);
    const std::int64_t until = Seconds(2024, 3, 11, 9, 5);
    // A bound of 0 is open. In the until mode the first picker supplies the upper bound, so that
    // row expects its time under until and leaves the second picker disabled.
    const struct
    {
        Filter::EDateMode mode;
        std::int64_t from;
        std::int64_t until;
        bool firstEnabled;
        bool secondEnabled;
        COLORREF label;
    } cases[] = {
        {Filter::eDateAnytime, 0, 0, false, false, Filter::kDefaultColor},
        {Filter::eDateFrom, from, 0, true, false, Filter::kInUseColor},
        {Filter::eDateUntil, 0, from, true, false, Filter::kInUseColor},
        {Filter::eDateBetween, from, until, true, true, Filter::kInUseColor},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        ChooseDateMode(c.mode);
        // Both pickers get a time in each mode, so a bound that leaks from a picker the mode does
        // not use would show.
        pane->GetDateFrom().SetTime(&first);
        pane->GetDateTo().SetTime(&second);
        // Neither bound may keep -1: the call has to write both, also the open one.
        std::int64_t gotFrom = -1;
        std::int64_t gotUntil = -1;
        pane->GetFromAndUntilDates(gotFrom, gotUntil);
        EXPECT_EQ(gotFrom, c.from);
        EXPECT_EQ(gotUntil, c.until);
        EXPECT_EQ(pane->GetDateFrom().IsWindowEnabled() != FALSE, c.firstEnabled);
        EXPECT_EQ(pane->GetDateTo().IsWindowEnabled() != FALSE, c.secondEnabled);
        EXPECT_EQ(Color(Filter::kIdStDate), c.label);
        EXPECT_TRUE(kez::journalwin::CheckJournalFilterValues(pane->GetFilterValues()).empty());
    }
}

TEST_F(JournalFilterPaneTest, SystemIdIsNormalisedAndItsLabelTellsItsState)
{
    // Braces, line breaks and surplus characters are dropped and missing dashes put in: 0123456789
    // gets one after the eighth digit. A lone line break leaves an empty text, which has the
    // default colour although it was corrected.
    const struct
    {
        const wchar_t* typed;
        const wchar_t* shown;
        COLORREF label;
    } cases[] = {
        {L"", L"", Filter::kDefaultColor},
        {L"49dee533-c6fb-4837-9841-b0bf403e0c89", L"49dee533-c6fb-4837-9841-b0bf403e0c89", Filter::kInUseColor},
        // Corrected texts stay red until the next change.
        {L"{49DEE533-C6FB-4837-9841-B0BF403E0C89}", L"49DEE533-C6FB-4837-9841-B0BF403E0C89", Filter::kInvalidColor},
        {L"0123456789", L"01234567-89", Filter::kInvalidColor},
        {L"49DEE533-C6FB-4837-9841-B0BF403E0C89x", L"49DEE533-C6FB-4837-9841-B0BF403E0C89", Filter::kInvalidColor},
        {L"49DEE533-C6FB-4837-9841-B0BF403E0C8\r\n", L"49DEE533-C6FB-4837-9841-B0BF403E0C8", Filter::kInvalidColor},
        {L"\r\n", L"", Filter::kDefaultColor},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.typed)));
        Type(pane->GetEdSystemId(), c.typed);
        EXPECT_EQ(pane->GetSystemIdText(), c.shown);
        EXPECT_EQ(Color(Filter::kIdStSystemId), c.label);
    }
}

TEST_F(JournalFilterPaneTest, BadValuesFromTheControlsGetAMessage)
{
    // The pane hands on an incomplete id as it is; the check of the values finds it and returns a
    // message, where an empty string means no objection.
    Type(pane->GetEdSystemId(), L"49DEE533-C6FB");
    EXPECT_NE(kez::journalwin::CheckJournalFilterValues(pane->GetFilterValues()).find(L"not a valid UUID"),
              std::wstring::npos);
    Type(pane->GetEdSystemId(), L"49DEE533-C6FB-4837-9841-B0BF403E0C89");
    EXPECT_TRUE(kez::journalwin::CheckJournalFilterValues(pane->GetFilterValues()).empty());
}

TEST_F(JournalFilterPaneTest, EnterStartsASearchOnlyWhenTheViewMay)
{
    const struct
    {
        bool canSearch;
        bool fillThread;
        int searches;
    } cases[] = {{true, false, 1}, {false, false, 0}, {true, true, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.canSearch << c.fillThread);
        host.canSearch = c.canSearch;
        host.fillThread = c.fillThread;
        // The host is shared by the cases, so the count has to start afresh.
        host.searches = 0;
        MSG message{};
        message.hwnd = pane->GetEdLike().GetSafeHwnd();
        message.message = WM_KEYDOWN;
        message.wParam = VK_RETURN;
        // The message is built by hand and goes straight to the pane, as a message loop would
        // offer it before dispatch.
        const BOOL consumed = pane->PreTranslateMessage(&message);
        EXPECT_EQ(host.searches, c.searches);
        // Enter is consumed exactly when it starts a search; otherwise it is left for normal
        // handling.
        EXPECT_EQ(consumed != FALSE, c.searches == 1);
    }
}

} // namespace
