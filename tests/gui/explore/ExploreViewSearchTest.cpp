/*
 * Exercises the search form from its controls to the finished result panes. One part works the
 * controls with the messages a user's action would send and checks which groups are enabled, the
 * layout, the rules for values and the filter the form builds for a server. The other part adds
 * files to the engine and runs searches on their own threads, then reads names and texts from the
 * result view. To act in the middle of such a run, a case can block the search threads with
 * CHeldFeatures and let them go later.
 */
#include "gui/explore/search/ExploreViewSearch.h"

#include "ExploreViewFixture.h"
#include "base/abstractdata/AD.h"
#include "base/abstractdata/RowFiles.h"
#include "base/abstractdata/RowKeyword.h"
#include "base/abstractdata/RowServer.h"
#include "base/platform/win/WinTypes.h"
#include "gui/controls/FMFCToolBarComboBoxButton.h"
#include "gui/controls/KezDbServerList.h"
#include "gui/explore/search/DeployTaskSearchCriteria.h"
#include "gui/explore/search/ExploreFrameSearch.h"
#include "gui/explore/search/ExploreSearch.h"
#include "gui/explore/search/ExploreSearchPanes.h"
#include "gui/explore/search/ExploreToolBarSearch.h"
#include "gui/explore/search/ExploreViewSearchResultMain.h"
#include "gui/explore/search/SearchCriteria.h"
#include "gui/explore/search/VThreadDBSearchEx.h"
#include "gui/explore/toolbars/ExploreToolBarsBase.h"
#include "gui/platform/ui/Beep.h"
#include "gui/platform/ui/ComboBoxDefs.h"
#include "gui/platform/ui/Resizable.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDate>
#include <QDateTime>
#include <QFontMetrics>
#include <QStyle>
#include <QStyleOptionComboBox>

#include <algorithm>
#include <array>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

// Reaches the form's controls and data for the tests.
class CVExploreViewSearchTestAccess
{
public:
    explicit CVExploreViewSearchTestAccess(CVExploreViewSearch& form) : f(form) {}

    CVExploreViewSearch& f;

    CCheckComboBox& Type() { return f.m_ccbType; }
    CComboBox& Where() { return f.m_cbWhere; }
    CWnd& WhereLabel() { return f.m_stWhere; }
    CColorCtrl<CStatic>& TypeLabel() { return f.m_StType; }
    CVListCtrl& Servers() { return f.m_LcServers; }
    CTreeCtrl& Folders() { return f.m_TcFolders; }
    CVListCtrl& Keywords() { return f.m_LcKeywords; }
    CVListCtrl& References() { return f.m_LcReferences; }
    CEdit& Size1() { return f.m_EdSize1; }
    CEdit& Size2() { return f.m_EdSize2; }
    CSpinButtonCtrl& Spin1() { return f.m_SpSize1; }
    CSpinButtonCtrl& Spin2() { return f.m_SpSize2; }
    CComboBox& SizeMode() { return f.m_CbSize; }
    CComboBox& CreateMode() { return f.m_CbCreateDate; }
    CComboBox& ModifyMode() { return f.m_CbModifyDate; }
    CComboBox& ExpMode() { return f.m_cbExpDate; }
    CDateTimeCtrl& Create1() { return f.m_DpCreateDate1; }
    CDateTimeCtrl& Create2() { return f.m_DpCreateDate2; }
    CDateTimeCtrl& Exp1() { return f.m_dpExpDate1; }
    CComboBox& OwnedBy() { return f.m_CbOwnedBy; }
    CCheckButton& AccessRights() { return f.m_CbSearchByAccessRights; }
    CCheckButton& UserWrite() { return f.m_CbUserWrite; }
    CCheckButton& GroupWrite() { return f.m_CbGroupWrite; }
    CCheckButton& WorldWrite() { return f.m_CbWorldWrite; }
    CCheckButton& AllKeywords() { return f.m_CbSearchByAllKeywords; }
    CCheckButton& AllReferences() { return f.m_CbSearchByAllReferences; }
    CComboBox& Direction() { return f.m_CbSearchByReferenced; }
    CWnd& MoreBox() { return f.m_GbMoreProperties; }
    CWnd& KeywordsBox() { return f.m_GbSearchByKeywords; }
    CWnd& AddOnsBox() { return f.m_GbSearchInAddOns; }
    CWnd& CreateDate2() { return f.m_DpCreateDate2; }

    // The use box and the expand button of a group by its use box's id.
    CCheckButton& Use(UINT id) { return *dynamic_cast<CCheckButton*>(f.GetDlgItem(static_cast<int>(id))); }
    // The form must have a control with this id, since the result is dereferenced without a test.
    CWnd& Item(UINT id) { return *f.GetDlgItem(static_cast<int>(id)); }

    // Checks or unchecks the box and tells the form, as a click does.
    void Click(UINT id, bool checked)
    {
        // Setting the check sends no notification, so the command has to follow by hand. The state
        // comes first, so that the form's handler finds the new one.
        Use(id).SetCheck(checked ? BST_CHECKED : BST_UNCHECKED);
        f.SendMessage(WM_COMMAND, MAKEWPARAM(id, 0), reinterpret_cast<LPARAM>(Item(id).GetSafeHwnd()));
    }
    void Select(CComboBox& combo, int index)
    {
        // As in MFC, setting the selection from code does not raise the change notification, so it
        // is sent separately.
        combo.SetCurSel(index);
        f.SendMessage(WM_COMMAND, MAKEWPARAM(combo.GetDlgCtrlID(), CBN_SELCHANGE),
                      reinterpret_cast<LPARAM>(combo.GetSafeHwnd()));
    }
    void SetTypeStates(const std::vector<std::pair<const wchar_t*, int>>& states)
    {
        // All boxes are cleared and set before the form hears of it, so its rules judge one
        // complete change and not a row of steps. A state is 0 for unchecked, 1 for included and 2
        // for excluded.
        f.m_ccbType.CheckAll(0);
        for (const auto& [name, state] : states)
            f.m_ccbType.SetCheck(f.m_ccbType.FindStringExact(-1, name), state);
        f.SendMessage(WM_COMMAND, MAKEWPARAM(CVExploreViewSearch::kIdCcbType, CBN_SELCHANGE),
                      reinterpret_cast<LPARAM>(f.m_ccbType.GetSafeHwnd()));
    }
    std::vector<std::wstring> CheckedTypes(int state)
    {
        // The names come in the order of the combo, not in the order in which they were checked.
        std::vector<std::wstring> names;
        for (int i = 0; i < f.m_ccbType.GetCount(); ++i) {
            if (f.m_ccbType.GetCheck(i) != state)
                continue;
            std::wstring name;
            f.m_ccbType.GetLBText(i, name);
            names.push_back(name);
        }
        return names;
    }
    int Height(CWnd& wnd) { return kez::ui::GetRectInAncestor(wnd, f).Height(); }
    int Top(CWnd& wnd) { return kez::ui::GetRectInAncestor(wnd, f).top; }
    // Switches the references list to its file layout and fills it with rows of new UUIDs.
    void FillReferences(std::size_t count)
    {
        CVListCtrl& list = f.m_LcReferences;
        // The rows go before the columns they are shown in, and both go before the new layout.
        // This allows a case to fill the list twice, as with 2 and then 3012 rows.
        list.DeleteAllRows();
        list.RemoveAllColumns();
        const SVListCtrlColumnADInfo text(KezAD::GetPlainTexter(), KezAD::GetGlobalDefaultNullTexter(), L"N/A");
        const SVListCtrlColumnNullInfo order(KezAD::GetPlainLesser(), KezAD::GetGlobalDefaultNullLesser());
        CVListCtrl::ColumnDefinitions columns;
        for (std::int32_t id : {2, 4})
            columns.emplace_back(id, SVListCtrlColumn(id, id == 2 ? L"File" : L"Type", 80, 0, false, text, order, false,
                                                      0, false, 0, true, true, true));
        list.SetColumns(columns);
        list.DisplayAllColumns();
        for (std::size_t i = 0; i < count; ++i) {
            // The counter goes into the last two bytes, so every row up to 65,536 has a UUID of
            // its own: row 3011 ends in 0x0B and 0xC3. The leading 1 keeps row 0 from getting a
            // UUID of zeros only.
            std::array<std::uint8_t, 16> bytes{1};
            bytes[14] = static_cast<std::uint8_t>(i >> 8);
            bytes[15] = static_cast<std::uint8_t>(i);
            auto* row = new CRowFiles(1, CUUID::FromBytes(bytes), L"file" + std::to_wstring(i), 49, 1, false);
            // The list takes the row over only if it accepts it, so a refused one has to be
            // deleted here.
            if (!list.AddRow(row, false))
                delete row;
        }
    }
    void FillKeywords(const std::vector<std::pair<unsigned short, bool>>& keywords)
    {
        f.m_LcKeywords.DeleteAllRows();
        // Unchecked keywords go into the list as well. They let a case prove that only the checked
        // ones reach the filter.
        for (const auto& [id, checked] : keywords) {
            auto* row = new CRowKeyword(id);
            row->SetCheck(checked);
            if (!f.m_LcKeywords.AddRow(row, false))
                delete row;
        }
    }
};

namespace {

using Form = CVExploreViewSearch;

// Gives the cases a form with an empty server list. For that it swaps two settings that outlive a
// case, the installed explore search and the application's main window, and puts both back in
// TearDown.
class ExploreViewSearchTest : public kez::test::ExploreViewFixture
{
protected:
    void SetUp() override
    {
        ExploreViewFixture::SetUp();
        previousSearch = kez::explore::InstallExploreSearch();
        previousMain = app->m_pMainWnd;
        app->m_pMainWnd = mainFrame;
        // The search pane makes its form when it is first shown.
        ASSERT_TRUE(CVExploreFrame::GetDockablePaneSearch(explore)->EnsureInnerWindow());
        CVExploreFrameSearch* frame = kez::explore::GetExploreFrameSearch(explore);
        ASSERT_NE(frame, nullptr);
        form = frame->GetSearchForm();
        ASSERT_NE(form, nullptr);
        toolBar = frame->GetSearchToolBar();
        ASSERT_NE(toolBar, nullptr);
        // The form took the server logged in before it; the cases attach their servers themselves.
        form->RemoveServer(serverId);
        access = std::make_unique<CVExploreViewSearchTestAccess>(*form);
        ASSERT_EQ(access->Servers().GetRowCount(), 0u);
    }
    void TearDown() override
    {
        // The object holds a reference to the form, which goes with the frame in the base
        // tear-down, so it is dropped first.
        access.reset();
        app->m_pMainWnd = previousMain;
        // The main frame deletes every registered server as it goes.
        ExploreViewFixture::TearDown();
        // Hence release and not reset: deleting the server here would free it a second time.
        // Without a second server this does nothing.
        static_cast<void>(second.release());
        // Put back only after the frame is gone, so that closing it still finds the search it was
        // opened with.
        kez::shell::SetExploreSearch(previousSearch);
    }

    void Attach(std::uint16_t id) { EXPECT_EQ(form->SendMessage(CKezDbServerList::m_msgAttachServer, id, 0), 0); }
    // A second logged-in server, "Vault".
    std::uint16_t AddSecondServer()
    {
        CVDBConstants::DBERROR error;
        EXPECT_TRUE(kez::engine::ServerConnector::CreateServer(
            {"LOCALHOST", "Vault", kez::test::kPort, kez::test::kAdminPassword}, error))
            << error.GetText();
        second = std::make_unique<CKezDbServer>(L"", L"", 0, CKezDbI::ePriorityHigh, L"NULL", CKezDbI::eAccessReadWrite,
                                                static_cast<CKezDbI::eReceiveNotification>(kLoginMask), L"NULL", 15000,
                                                true);
        EXPECT_TRUE(second->OpenServerAny(L"Vault", L"localhost", kez::test::kPort));
        // Each character is widened on its own, which is right only for a password of plain ASCII
        // characters.
        const std::string password = kez::test::kAdminPassword;
        EXPECT_TRUE(second->DoLogin(L"Administrator", std::wstring(password.begin(), password.end())));
        // The server is registered once it is open and logged in. The id returned is what the
        // attach message takes, and 0 would mean that none was given.
        const std::uint16_t id = CKezDbServers::Instance()->RegisterServer(second.get());
        EXPECT_NE(id, 0);
        return id;
    }
    void SetFreeText(bool freeText)
    {
        // The toolbar is switched before the form is told, so that the form finds the new type
        // when it reacts.
        ASSERT_TRUE(toolBar->SetSearchType(freeText));
        form->OnSearchTypeChanged();
    }
    bool Enabled(UINT id) { return access->Item(id).IsWindowEnabled() != FALSE; }
    // Looks at the control's own visible style and not at the screen. The result thus does not
    // depend on whether the pane or the frame around it is shown.
    bool Shown(UINT id) { return (access->Item(id).GetStyle() & WS_VISIBLE) != 0; }
    void SetSizes(const wchar_t* first, const wchar_t* second)
    {
        access->Size1().SetWindowText(first);
        access->Size2().SetWindowText(second);
    }
    // Asks the form for the filter without starting a search. The number of servers is passed in
    // and has nothing to do with the rows in the list, so a case can get the rules for several
    // servers with only one attached.
    CVDBSearchEx::FILTER Build(bool freeText, int servers, const std::wstring& text = L"car",
                               Form::SServerFilterOutcome* outcome = nullptr)
    {
        Form::SServerFilterInput input;
        input.text = text;
        input.freeText = freeText;
        input.serverCount = servers;
        CVDBSearchEx::FILTER filter;
        // Takes the outcome for callers that pass none, since the form needs an object to write
        // to.
        Form::SServerFilterOutcome local;
        form->BuildServerFilter(input, filter, outcome ? *outcome : local);
        return filter;
    }

    kez::shell::IExploreSearch* previousSearch = nullptr;
    CWnd* previousMain = nullptr;
    std::unique_ptr<CKezDbServer> second;
    Form* form = nullptr;
    CVExploreToolBarSearch* toolBar = nullptr;
    std::unique_ptr<CVExploreViewSearchTestAccess> access;
};

// The room a combo's field or a label has for its text, and the text's width there.
int TextRoom(QWidget& widget)
{
    // The contents of a combo include the drop-down arrow, so its text room has to come from the
    // style. A label can use all of its contents rectangle.
    if (auto* combo = qobject_cast<QComboBox*>(&widget)) {
        // Filled by hand because QComboBox keeps its own function for this protected. Whether the
        // combo is editable and has a frame changes the rectangle the style gives for the field.
        QStyleOptionComboBox option;
        option.initFrom(combo);
        option.editable = combo->isEditable();
        option.frame = combo->hasFrame();
        return combo->style()
            ->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo)
            .width();
    }
    return widget.contentsRect().width();
}

TEST_F(ExploreViewSearchTest, TheTopRowsAndTheToolBarShowTheirTextsWhole)
{
    struct Case
    {
        const char* name;
        CWnd* control;
    };
    CComboBox* searchType = kez::explore::ComboWindowOf(toolBar->GetSearchTypeComboButton());
    ASSERT_NE(searchType, nullptr);
    const Case cases[] = {
        {"where list", &access->Where()},
        {"where label", &access->WhereLabel()},
        {"type label", &access->TypeLabel()},
        {"search type on the toolbar", searchType},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget* widget = c.control->GetWidget();
        ASSERT_NE(widget, nullptr);
        const QFontMetrics metrics(widget->font());
        std::vector<QString> texts;
        if (auto* combo = qobject_cast<QComboBox*>(widget)) {
            // An empty combo would pass the loop below without a single text having been measured.
            ASSERT_GT(combo->count(), 0);
            for (int i = 0; i < combo->count(); ++i)
                texts.push_back(combo->itemText(i));
        } else {
            std::wstring text;
            c.control->GetWindowText(text);
            // The ampersand marks the access key and is not drawn as a character of its own, so it
            // must not add to the width.
            texts.push_back(QString::fromStdWString(text).remove(QLatin1Char('&')));
        }
        for (const QString& text : texts)
            EXPECT_LE(metrics.horizontalAdvance(text), TextRoom(*widget)) << text.toStdString();
    }
}

// The form is laid out to its pane's width, at the default layout and wider: no control
// reaches past the pane's right edge, the where list keeps its margin to it and no
// horizontal scroll bar shows, with the groups collapsed or expanded, also when expanding
// them brings the vertical scroll bar.
TEST_F(ExploreViewSearchTest, TheFormFitsThePaneWidthAtTheDefaultLayout)
{
    struct Case
    {
        const char* name;
        int extraWidth;
        bool tall;
        bool expanded;
    };
    const Case cases[] = {
        {"default width, groups collapsed", 0, false, false},   {"default width, groups expanded", 0, false, true},
        {"pane as tall as the collapsed form", 0, true, false}, {"the groups expanded in it", 0, true, true},
        {"wider pane, groups expanded", 120, false, true},
    };
    Attach(serverId);
    // Taken once before the first resize, so each case starts from the default place and not from
    // the size the case before has left.
    const CRect defaultPlace = kez::ui::GetRectInAncestor(*form, *form->GetParent());
    std::optional<int> whereMargin;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The order of the cases matters here, since the total height is read before the groups
        // are switched below. The fourth case finds the groups still collapsed by the third. Its
        // pane is 40 taller than the collapsed form, too little once the groups expand, so the
        // vertical scroll bar has to appear.
        const int height = c.tall ? form->GetTotalSize().cy + 40 : defaultPlace.Height();
        form->SetWindowPos(nullptr, 0, 0, defaultPlace.Width() + c.extraWidth, height,
                           SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        for (UINT id : {Form::kIdPbExpandSelectedServersOnly, Form::kIdPbExpandMoreProperties})
            access->Click(id, c.expanded);
        if (c.tall) {
            EXPECT_EQ(form->IsScrollBarShown(SB_VERT) != FALSE, c.expanded);
        }
        CRect client;
        form->GetViewClientRect(&client);
        ASSERT_GT(client.Width(), 0);
        EXPECT_FALSE(form->IsScrollBarShown(SB_HORZ));
        EXPECT_LE(form->GetTotalSize().cx, client.Width());
        for (CWnd* control : form->GetChildren()) {
            QWidget* widget = control->GetWidget();
            // Hidden controls and those that are windows of their own are left out, as their
            // rectangles say nothing about what the pane shows.
            if (!widget || widget->isWindow() || widget->isHidden())
                continue;
            EXPECT_LE(kez::ui::GetRectInAncestor(*control, *form).right, client.right) << control->GetDlgCtrlID();
        }
        const int margin = client.right - kez::ui::GetRectInAncestor(access->Where(), *form).right;
        EXPECT_GE(margin, 0);
        // The first case only provides the margin. Each later one is held against the case before
        // it, so the margin has to be the same for all of them.
        if (whereMargin) {
            EXPECT_EQ(margin, *whereMargin);
        }
        whereMargin = margin;
    }
}

TEST_F(ExploreViewSearchTest, WithoutServersOnlyTheTypeWhereAndAdvancedCaptionAreEnabled)
{
    form->UpdateControls();
    // 0 means that there is no single server the form works for. That holds without any server,
    // and in the cases below also with two of them.
    EXPECT_EQ(form->GetFormServerId(), 0);
    for (UINT id : {Form::kIdCcbType, Form::kIdCbWhere, Form::kIdStMoreProperties, Form::kIdCbUseMoreProperties})
        EXPECT_TRUE(Enabled(id)) << id;
    for (UINT id : {Form::kIdCbUseSearchInFolder, Form::kIdCbUseSearchByKeywords, Form::kIdCbUseSearchByReferences,
                    Form::kIdCbUseSearchInAddOns, Form::kIdGbMoreProperties, Form::kIdCbSize, Form::kIdCbCreateDate,
                    Form::kIdCbExpDate, Form::kIdCbOwnedBy, Form::kIdCbSearchByAccessRights})
        EXPECT_FALSE(Enabled(id)) << id;
    // Every group starts collapsed.
    for (UINT id :
         {Form::kIdPbExpandSelectedServersOnly, Form::kIdPbExpandSearchInFolder, Form::kIdPbExpandMoreProperties,
          Form::kIdPbExpandSearchByKeywords, Form::kIdPbExpandSearchByReferences, Form::kIdPbExpandSearchInAddOns}) {
        std::wstring text;
        access->Item(id).GetWindowText(text);
        EXPECT_EQ(text, L"+") << id;
    }
}

TEST_F(ExploreViewSearchTest, OneServerEnablesItsGroupsByTheSearchType)
{
    SetFreeText(false);
    Attach(serverId);
    ASSERT_EQ(access->Servers().GetRowCount(), 1u);
    EXPECT_EQ(form->GetFormServerId(), serverId);
    for (UINT id : {Form::kIdCbUseSearchInFolder, Form::kIdCbUseSearchByKeywords, Form::kIdCbUseSearchByReferences})
        EXPECT_TRUE(Enabled(id)) << id;
    EXPECT_FALSE(Enabled(Form::kIdCbUseSearchInAddOns)) << "the add-ons control has no content";
    EXPECT_FALSE(Shown(Form::kIdCbWhere));
    // The owner combos hold the server's users after "anyone".
    ASSERT_GT(access->OwnedBy().GetCount(), 1);
    std::wstring first;
    access->OwnedBy().GetLBText(0, first);
    EXPECT_EQ(first, L"anyone");

    access->Click(Form::kIdCbUseMoreProperties, true);
    for (UINT id : {Form::kIdCbSize, Form::kIdCbCreateDate, Form::kIdCbModifyDate, Form::kIdCbExpDate,
                    Form::kIdCbOwnedBy, Form::kIdCbSearchByAccessRights})
        EXPECT_TRUE(Enabled(id)) << id;

    // Free text: the lists' groups go, the advanced group keeps only its dates of creation and
    // modification, the where row shows.
    SetFreeText(true);
    EXPECT_TRUE(Shown(Form::kIdCbWhere));
    // The use box of the advanced group is still checked, so its rows are off here because of the
    // search type alone.
    for (UINT id : {Form::kIdCbUseSearchByKeywords, Form::kIdCbUseSearchByReferences, Form::kIdCbSize,
                    Form::kIdCbExpDate, Form::kIdCbOwnedBy, Form::kIdCbSearchByAccessRights})
        EXPECT_FALSE(Enabled(id)) << id;
    for (UINT id : {Form::kIdCbUseSearchInFolder, Form::kIdCbCreateDate, Form::kIdCbModifyDate})
        EXPECT_TRUE(Enabled(id)) << id;
}

TEST_F(ExploreViewSearchTest, TwoServersKeepTheAdvancedRowsButNotTheServerBoundGroups)
{
    SetFreeText(false);
    Attach(serverId);
    Attach(AddSecondServer());
    ASSERT_EQ(access->Servers().GetRowCount(), 2u);
    // Two servers leave no single one whose folders, keywords or references could be offered. The
    // groups that need one go off, while the rows for size, dates and rights apply to any number
    // of servers.
    EXPECT_EQ(form->GetFormServerId(), 0);
    access->Click(Form::kIdCbUseMoreProperties, true);
    for (UINT id : {Form::kIdCbUseSearchInFolder, Form::kIdCbUseSearchByKeywords, Form::kIdCbUseSearchByReferences,
                    Form::kIdCbUseSearchInAddOns})
        EXPECT_FALSE(Enabled(id)) << id;
    for (UINT id : {Form::kIdCbSize, Form::kIdCbCreateDate, Form::kIdCbExpDate, Form::kIdCbOwnedBy,
                    Form::kIdCbSearchByAccessRights})
        EXPECT_TRUE(Enabled(id)) << id;

    // Only the checked one counts once "Search on checked servers only" is used.
    access->Click(Form::kIdCbUseSelectedServersOnly, true);
    // The check is changed in the list directly, so the form is asked to look at its controls
    // again. One server is left to count then, and the rules for a single server apply once more.
    access->Servers().SetRowCheck(1, false);
    form->UpdateControls();
    EXPECT_EQ(form->GetFormServerId(), serverId);
    EXPECT_TRUE(Enabled(Form::kIdCbUseSearchInFolder));

    // The removed server's row goes.
    form->RemoveServer(serverId);
    EXPECT_EQ(access->Servers().GetRowCount(), 1u);
}

TEST_F(ExploreViewSearchTest, ServersWithoutFreeTextAreRedAndUncheckedInFreeTextMode)
{
    SetFreeText(false);
    Attach(serverId);
    const auto* attached = dynamic_cast<CRowServerCheckable*>(access->Servers().GetRowAt(0));
    ASSERT_NE(attached, nullptr);
    ASSERT_TRUE(attached->IsChecked());
    // The row as a server from before free-text searching shows it.
    auto* row = new CRowServerCheckable(attached->GetServer(), 0, DBVERSION(2, 1, 0, 0, false), 1, L"Administrator",
                                        L"", true, static_cast<unsigned char>(serverId));
    row->SetCheck(true);
    // The new row was built from values of the attached one, so that one may go only now. It must
    // not be used after this line.
    ASSERT_TRUE(access->Servers().DeleteRowAt(0));
    // The list takes the row over. The pointer stays in use below only to look at the row's check
    // and colour.
    ASSERT_TRUE(access->Servers().AddRow(row));

    SetFreeText(true);
    EXPECT_FALSE(row->IsChecked());
    EXPECT_TRUE(row->HasColor(0, 2));
    std::wstring text;
    access->Item(Form::kIdPbExpandSelectedServersOnly).GetWindowText(text);
    EXPECT_EQ(text, L"-") << "the servers group opens";
    // The server is still in the list, but unchecked it no longer counts.
    EXPECT_EQ(form->GetFormServerId(), 0);

    SetFreeText(false);
    EXPECT_FALSE(row->HasColor(0, 2));
    EXPECT_FALSE(row->IsChecked()) << "name search does not check it again";
}

TEST_F(ExploreViewSearchTest, TheTypeComboKeepsItsRules)
{
    // The before states are what the combo holds when the change comes. The after states are what
    // a click leaves, before the form has applied its rules.
    struct Case
    {
        const char* name;
        std::vector<std::pair<const wchar_t*, int>> before;
        std::vector<std::pair<const wchar_t*, int>> after;
        std::vector<std::wstring> included;
        std::vector<std::wstring> excluded;
        bool orange;
    };
    // The first two cases end in the same two checks, IMAGE and Any type, and still differ in
    // their result. The type that was added last wins: Any type displaces IMAGE, and IMAGE
    // displaces Any type. The form therefore has to remember the states from before the change.
    const Case cases[] = {
        {"checking Any type with IMAGE", {{L"IMAGE", 1}}, {{L"IMAGE", 1}, {L"Any type", 1}}, {L"Any type"}, {}, false},
        {"including IMAGE with Any type alone", {}, {{L"Any type", 1}, {L"IMAGE", 1}}, {L"IMAGE"}, {}, true},
        {"unchecking the last type", {{L"IMAGE", 1}}, {}, {L"Any type"}, {}, false},
        {"excluding Any type", {{L"IMAGE", 1}}, {{L"Any type", 2}}, {L"Any type"}, {}, false},
        {"excluding FONT with Any type alone", {}, {{L"Any type", 1}, {L"FONT", 2}}, {}, {L"FONT"}, true},
        {"adding SCENE to IMAGE", {{L"IMAGE", 1}}, {{L"IMAGE", 1}, {L"SCENE", 1}}, {L"IMAGE", L"SCENE"}, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Puts every case on the same start, Any type alone. Where a case has no before states,
        // this is the state its change meets.
        access->SetTypeStates({{L"Any type", 1}});
        if (!c.before.empty())
            access->SetTypeStates(c.before);
        access->SetTypeStates(c.after);
        EXPECT_EQ(access->CheckedTypes(1), c.included);
        EXPECT_EQ(access->CheckedTypes(2), c.excluded);
        // The label is orange as long as the types limit the search, by an included or an excluded
        // one. With Any type alone it is not.
        EXPECT_EQ(access->TypeLabel().GetTextColor() == kez::search::kCriterionInUseColor, c.orange);
    }
}

TEST_F(ExploreViewSearchTest, SizeFieldsTakeOnlyValuesUpToTheLargest)
{
    struct Case
    {
        const wchar_t* typed;
        const wchar_t* shown;
        int beeps;
    };
    // The cases build on each other, because a refused value leaves the text that was there:
    // 3000000 still shows the 12 of the case before. A letter does not refuse the whole text, so
    // 12a4 beeps and becomes 124. The largest value is 2097151, and one more is refused. An empty
    // text becomes 0 without a beep.
    const Case cases[] = {
        {L"0012", L"12", 0},         {L"3000000", L"12", 1}, {L"", L"0", 0},
        {L"2097151", L"2097151", 0}, {L"12a4", L"124", 1},   {L"2097152", L"124", 1},
    };
    int beeps = 0;
    kez::ui::SetBeepHook([&beeps](UINT) { ++beeps; });
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::string(c.typed, c.typed + wcslen(c.typed)));
        beeps = 0;
        access->Size1().SetWindowText(c.typed);
        std::wstring shown;
        access->Size1().GetWindowText(shown);
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(beeps, c.beeps);
    }
    // The hook refers to the local counter, so it must not stay installed when the case returns.
    kez::ui::SetBeepHook(nullptr);
}

TEST_F(ExploreViewSearchTest, BetweenRaisesTheSecondSizeAboveTheFirst)
{
    SetFreeText(false);
    Attach(serverId);
    access->Click(Form::kIdCbUseMoreProperties, true);
    // Index 3 is the between mode, in which both fields count.
    access->Select(access->SizeMode(), 3);
    SetSizes(L"500", L"200");
    // The correction hangs on the first field losing the focus, which is sent by hand here. The
    // 200 lies below the 500, so the second field becomes 500 + 1 = 501.
    form->SendMessage(WM_COMMAND, MAKEWPARAM(Form::kIdEdSize1, EN_KILLFOCUS),
                      reinterpret_cast<LPARAM>(access->Size1().GetSafeHwnd()));
    std::wstring text;
    access->Size2().GetWindowText(text);
    EXPECT_EQ(text, L"501");
    int lower = 0;
    int upper = 0;
    access->Spin2().GetRange32(lower, upper);
    EXPECT_EQ(lower, 501);
    EXPECT_EQ(upper, 2097151);
    // The two ranges must not overlap. The second field starts at 501, so the first one ends at
    // 500.
    access->Spin1().GetRange32(lower, upper);
    EXPECT_EQ(upper, 500);
}

TEST_F(ExploreViewSearchTest, CollapsingAndExpandingTheAdvancedGroupRestoresItsLayout)
{
    SetFreeText(false);
    Attach(serverId);
    access->Click(Form::kIdCbUseMoreProperties, true);
    // The between mode and the access rights bring in controls that are not always shown.
    // Expanding has to bring these back as well, not only the fixed rows.
    access->Select(access->SizeMode(), 3);
    access->Click(Form::kIdCbSearchByAccessRights, true);
    const int boxHeight = access->Height(access->MoreBox());
    const int keywordsTop = access->Top(access->KeywordsBox());
    const int addOnsTop = access->Top(access->AddOnsBox());
    const CSize total = form->GetTotalSize();

    access->Click(Form::kIdPbExpandMoreProperties, false);
    const int collapsed = access->Height(access->MoreBox());
    EXPECT_LT(collapsed, boxHeight);
    // The groups below move up by just what the box loses: one that shrinks from 300 to 20 lifts
    // them by 280.
    EXPECT_EQ(keywordsTop - access->Top(access->KeywordsBox()), boxHeight - collapsed);
    EXPECT_FALSE(Shown(Form::kIdEdSize2));
    EXPECT_FALSE(Shown(Form::kIdCbWorldWrite));

    access->Click(Form::kIdPbExpandMoreProperties, true);
    EXPECT_EQ(access->Height(access->MoreBox()), boxHeight);
    EXPECT_EQ(access->Top(access->KeywordsBox()), keywordsTop);
    EXPECT_EQ(access->Top(access->AddOnsBox()), addOnsTop);
    EXPECT_EQ(form->GetTotalSize(), total);
    EXPECT_TRUE(Shown(Form::kIdEdSize2));
    EXPECT_TRUE(Shown(Form::kIdCbWorldWrite));
    // Expanding must not simply show everything. The second creation date is not in use yet and
    // has to stay hidden.
    EXPECT_FALSE(Shown(Form::kIdDpCreateDate2));

    // A second date row opens and closes the group by its height.
    access->Select(access->CreateMode(), 3);
    EXPECT_TRUE(Shown(Form::kIdDpCreateDate2));
    EXPECT_GT(access->Height(access->MoreBox()), boxHeight);
    access->Select(access->CreateMode(), 0);
    EXPECT_EQ(access->Height(access->MoreBox()), boxHeight);
}

QDate Day(int year, int month, int day)
{
    return QDate(year, month, day);
}

std::int64_t LocalMidnight(const QDate& date)
{
    // Qt works out midnight in the local time zone for each date. Adding 86,400 seconds to the day
    // before would be wrong where the clocks change on that day.
    return QDateTime(date, QTime(0, 0)).toSecsSinceEpoch();
}

// Sets the picker's date and tells the form, as the user's change does.
void SetDate(CWnd& form, CDateTimeCtrl& picker, const QDate& date)
{
    // Only the date is filled in, so the time of day stays 0.
    SYSTEMTIME time{};
    time.wYear = static_cast<WORD>(date.year());
    time.wMonth = static_cast<WORD>(date.month());
    time.wDay = static_cast<WORD>(date.day());
    ASSERT_TRUE(picker.SetTime(&time));
    // Setting the picker from code does not tell the form, so the notification is built here. It
    // takes date and flags from the picker itself, and the form thus gets what the control really
    // holds.
    NMDATETIMECHANGE change{};
    change.nmhdr.hwndFrom = picker.GetSafeHwnd();
    change.nmhdr.idFrom = static_cast<UINT_PTR>(picker.GetDlgCtrlID());
    change.nmhdr.code = DTN_DATETIMECHANGE;
    change.dwFlags = picker.GetTime(&change.st);
    form.SendMessage(WM_NOTIFY, change.nmhdr.idFrom, reinterpret_cast<LPARAM>(&change));
}

TEST_F(ExploreViewSearchTest, TheFilterOfOneServerFollowsTheControls)
{
    SetFreeText(false);
    Attach(serverId);
    access->Click(Form::kIdCbUseMoreProperties, true);

    // Text and types.
    CVDBSearchEx::FILTER filter = Build(false, 1);
    EXPECT_EQ(filter.searchText, "car");
    EXPECT_TRUE(filter.includedTypes.empty()) << "Any type adds no type";
    // Free text has no field of its own in the filter but goes in front of the text as a mark.
    // Index 1 of the where list adds a second mark behind the first. A name search passes the text
    // as it is.
    EXPECT_EQ(Build(true, 1).searchText, "$freetext$car");
    access->Select(access->Where(), 1);
    EXPECT_EQ(Build(true, 1).searchText, "$freetext$TreeViewOnly$car");
    EXPECT_TRUE(Build(false, 1, L"").searchText.empty());
    access->SetTypeStates({{L"Any type", 1}, {L"IMAGE", 2}});
    filter = Build(false, 1);
    EXPECT_TRUE(filter.includedTypes.empty());
    // An excluded type goes into its own list, and the included types stay empty, as Any type adds
    // none.
    EXPECT_EQ(filter.excludedTypes, std::vector<std::uint16_t>{49});
    access->SetTypeStates({{L"IMAGE", 1}, {L"SCENE", 1}});
    // IMAGE is 49 and SCENE is 48, so the types are not sorted by number.
    EXPECT_EQ(Build(false, 1).includedTypes, (std::vector<std::uint16_t>{49, 48}));

    // Size, expiration, access and owners.
    access->Select(access->SizeMode(), 2);
    // Mode 2 uses the first field as the upper bound and ignores the second. The field is
    // multiplied by 1024: 2097151 x 1024 = 2147482624, which still fits into a signed number of 32
    // bits, while 2097152 would not.
    SetSizes(L"2097151", L"1");
    access->Select(access->ExpMode(), 2);
    SetDate(*form, access->Exp1(), Day(2024, 3, 10));
    access->Click(Form::kIdCbSearchByAccessRights, true);
    access->GroupWrite().SetCheck(BST_UNCHECKED);
    ASSERT_GT(access->OwnedBy().GetCount(), 1);
    access->Select(access->OwnedBy(), 1);
    const auto owner = static_cast<std::uint16_t>(access->OwnedBy().GetItemData(1));
    filter = Build(false, 1);
    EXPECT_EQ(filter.sizeAtLeast, 0u);
    EXPECT_EQ(filter.sizeAtMost, 2147482624u);
    // The lower bound is 1 because 0 is what an unused bound holds. The upper one is the midnight
    // after the chosen day, so 10 March counts as a whole.
    EXPECT_EQ(filter.expirationFrom, 1);
    EXPECT_EQ(filter.expirationUntil, LocalMidnight(Day(2024, 3, 11)));
    // With group write unchecked two bits are left, 0x200 and 0x002.
    EXPECT_EQ(filter.accessMask, 0x202);
    EXPECT_EQ(filter.owner, owner);
    // Several servers: no owners; free text: none of these.
    EXPECT_EQ(Build(false, 2).owner, 0);
    // The controls still hold their values, so the zeros below come from the free-text flag alone.
    filter = Build(true, 1);
    EXPECT_EQ(filter.sizeAtMost, 0u);
    EXPECT_EQ(filter.accessMask, 0);
    EXPECT_EQ(filter.expirationUntil, 0);

    // Creation dates, also with free text.
    access->Select(access->CreateMode(), 3);
    SetDate(*form, access->Create1(), Day(2024, 3, 10));
    SetDate(*form, access->Create2(), Day(2024, 3, 10));
    filter = Build(true, 1);
    // The same day in both pickers is a valid range of one whole day, from its own midnight to the
    // next.
    EXPECT_EQ(filter.createdFrom, LocalMidnight(Day(2024, 3, 10)));
    EXPECT_EQ(filter.createdUntil, LocalMidnight(Day(2024, 3, 11)));

    // Unused advanced group: nothing of it.
    access->Click(Form::kIdCbUseMoreProperties, false);
    filter = Build(false, 1);
    EXPECT_EQ(filter.createdFrom, 0);
    EXPECT_EQ(filter.sizeAtMost, 0u);
    EXPECT_EQ(filter.accessMask, 0);
}

TEST_F(ExploreViewSearchTest, TheStartFolderIsTheSelectedFolderOfOneServer)
{
    // The folder is made before the group is used, because using the group is what fills the tree.
    const CUUID folder = AddContainer(CUUID(), "Cars", 1);
    SetFreeText(false);
    Attach(serverId);
    access->Click(Form::kIdCbUseSearchInFolder, true);
    ASSERT_TRUE(form->IsSearchInFolderUsed());
    CTreeCtrl& tree = access->Folders();
    HTREEITEM item = tree.GetChildItem(TVI_ROOT);
    ASSERT_NE(item, nullptr) << "using the group fills the tree's top level";
    ASSERT_TRUE(tree.SelectItem(item));

    Form::SServerFilterOutcome outcome;
    Build(false, 1, L"car", &outcome);
    EXPECT_TRUE(outcome.hasStartFolder);
    EXPECT_EQ(outcome.startFolder, folder);
    EXPECT_TRUE(outcome.recursive);

    access->Use(Form::kIdCbSearchInSubfolders).SetCheck(BST_UNCHECKED);
    Build(false, 1, L"car", &outcome);
    EXPECT_FALSE(outcome.recursive);
    // The folder is still selected, so only the server count of 2 takes it away. The outcome
    // object is the one used before, which means the form has to clear the flag and not merely
    // leave it unset.
    Build(false, 2, L"car", &outcome);
    EXPECT_FALSE(outcome.hasStartFolder) << "several servers have no start folder";
}

TEST_F(ExploreViewSearchTest, KeywordsCarryTheAllStateAndAskWhenTheyDoNotFit)
{
    SetFreeText(false);
    Attach(serverId);
    access->Click(Form::kIdCbUseSearchByKeywords, true);
    ASSERT_TRUE(form->IsSearchByKeywordsUsed());

    // Keyword 8 is not checked, so 7 is the only one that may reach the filter.
    access->FillKeywords({{7, true}, {8, false}});
    access->AllKeywords().SetCheck(BST_UNCHECKED);
    CVDBSearchEx::FILTER filter = Build(false, 1);
    ASSERT_EQ(filter.keywords.size(), 1u);
    EXPECT_EQ(filter.keywords[0].connector, 1u) << "one keyword always has connector 1";

    access->FillKeywords({{1, true}, {2, true}, {3, true}});
    filter = Build(false, 1);
    ASSERT_EQ(filter.keywords.size(), 3u);
    // The box for all keywords is as unchecked as before. Three keywords show its state with
    // connector 0, while the single one above got 1 in spite of it.
    for (const auto& keyword : filter.keywords)
        EXPECT_EQ(keyword.connector, 0u);

    // 17,066 keywords take 51,198 of the budget of 51,200: the next one does not fit.
    std::vector<std::pair<unsigned short, bool>> many;
    // A keyword takes 3 of the budget, 17,066 x 3 = 51,198, and the 2 that remain are too few for
    // another. With 17,068 the list holds two more than fit.
    for (unsigned short id = 1; id <= 17068; ++id)
        many.emplace_back(id, true);
    access->FillKeywords(many);
    // The answer is queued before the call, since the message box comes up inside it and the call
    // returns only after an answer.
    boxes.QueueAnswer(IDNO);
    Form::SServerFilterOutcome outcome;
    Build(false, 1, L"car", &outcome);
    EXPECT_TRUE(outcome.keywordQuestionAsked);
    EXPECT_TRUE(outcome.abandoned);
    std::wstring count;
    // The number is formatted by the library, so that the expected text does not depend on how
    // thousands are separated.
    KezAD::detail::FormatIntegerText(count, 17066ULL);
    EXPECT_EQ(boxes.Last().text, L"Warning:\nNot enough space, to add all keywords to search filter!\nDo you want to "
                                 L"continue search, using only first " +
                                     count + L" selected keywords instead?");

    // With yes the search goes on with the keywords that fit and drops the other two. The outcome
    // is used again, so its abandoned state from the first answer has to go back to false.
    boxes.QueueAnswer(IDYES);
    filter = Build(false, 1, L"car", &outcome);
    EXPECT_FALSE(outcome.abandoned);
    EXPECT_EQ(filter.keywords.size(), 17066u);
}

TEST_F(ExploreViewSearchTest, ReferencesAskWhenTheyDoNotFitAndStoreTheDirection)
{
    SetFreeText(false);
    Attach(serverId);
    access->Click(Form::kIdCbUseSearchByReferences, true);
    ASSERT_TRUE(form->IsSearchByReferencesUsed());

    access->FillReferences(2);
    access->Select(access->Direction(), 1);
    CVDBSearchEx::FILTER filter = Build(false, 1);
    ASSERT_EQ(filter.references.size(), 2u);
    EXPECT_EQ(filter.references[0].connector, 1u);
    EXPECT_EQ(filter.references[1].connector, 1u);
    // The filter does not store the index of the combo: index 1 arrives as 2.
    EXPECT_EQ(filter.referenceDirection, 2);

    // One more than fits, so the question has to name 3,011 and a yes has to leave exactly that
    // many.
    access->FillReferences(3012);
    boxes.QueueAnswer(IDYES);
    Form::SServerFilterOutcome outcome;
    filter = Build(false, 1, L"car", &outcome);
    EXPECT_TRUE(outcome.referenceQuestionAsked);
    EXPECT_FALSE(outcome.abandoned);
    EXPECT_EQ(filter.references.size(), 3011u);
    std::wstring count;
    KezAD::detail::FormatIntegerText(count, 3011ULL);
    EXPECT_EQ(boxes.Last().text, L"Warning:\nNot enough space, to add all references to search filter!\nDo you want "
                                 L"to continue search, using the first " +
                                     count + L" references instead?");

    // The list is unchanged, so the same question comes again, and this time the no gives up the
    // whole search.
    boxes.QueueAnswer(IDNO);
    Build(false, 1, L"car", &outcome);
    EXPECT_TRUE(outcome.abandoned);
}

TEST_F(ExploreViewSearchTest, TextsOf245CharactersAskFirst)
{
    struct Case
    {
        std::size_t length;
        int answer;
        bool goesOn;
        std::size_t kept;
        std::size_t questions;
    };
    // The question comes at 245 already, although nothing has to be cut there, and 244 passes
    // without one. A yes cuts 300 characters to 245. A no makes the call return false, and the
    // caller must not search then.
    const Case cases[] = {
        {244, IDNO, true, 244, 0},
        {245, IDYES, true, 245, 1},
        {300, IDYES, true, 245, 1},
        {245, IDNO, false, 245, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        // This also drops an answer nobody asked for. The case with 244 characters raises no
        // question, so its no would otherwise be taken as the answer of the next case.
        boxes.Clear();
        boxes.QueueAnswer(c.answer);
        std::wstring text(c.length, L'x');
        EXPECT_EQ(Form::LimitSearchText(text, form), c.goesOn);
        EXPECT_EQ(text.size(), c.kept);
        EXPECT_EQ(boxes.Count(), c.questions);
    }
    EXPECT_EQ(boxes.Last().text, L"Warning: The search string is limited to 245 characters!\nContinue the search with "
                                 L"the first 245 characters you entered?");
}

TEST_F(ExploreViewSearchTest, DeployTaskCriteriaWarnOnceAboutTheTypes)
{
    SetFreeText(false);
    Attach(serverId);
    // Two included types and one excluded type break both limits at once, and a single box has to
    // carry both warnings.
    access->SetTypeStates({{L"IMAGE", 1}, {L"SCENE", 1}, {L"FONT", 2}});
    boxes.Clear();
    SDeployTaskSearchCriteria criteria;
    form->GetDeployTaskSearchCriteria(criteria);
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Last().text, L"Warning: Search based deploy task supports only 1 object type!\nWarning: Search "
                                 L"based deploy task does not support exclude types!");
    // Of the two included types only the first is kept, IMAGE with 49.
    EXPECT_EQ(criteria.objectType, 49);
    EXPECT_FALSE(criteria.freeText);

    access->SetTypeStates({{L"IMAGE", 1}});
    boxes.Clear();
    SDeployTaskSearchCriteria single;
    form->GetDeployTaskSearchCriteria(single);
    EXPECT_EQ(boxes.Count(), 0u);
    EXPECT_EQ(single.objectType, 49);
}

TEST_F(ExploreViewSearchTest, TheSearchSeamReachesTheForm)
{
    // The object that SetUp installed. Its answers have to come from the form under test, and
    // dropping a server through it has to act on the form's list.
    kez::shell::IExploreSearch& search = kez::shell::GetExploreSearch();
    EXPECT_TRUE(search.HasSearchForm());
    EXPECT_EQ(search.GetSearchFormWindow(), form->GetSafeHwnd());
    EXPECT_FALSE(search.IsSearchRunning());
    SetFreeText(false);
    Attach(serverId);
    search.DropServer(serverId);
    EXPECT_EQ(access->Servers().GetRowCount(), 0u);
}

} // namespace

// ---- The search runs ----

namespace {

// Holds every search thread that asks for the multi-type feature until released, so that a
// test acts while the searches run; answers true.
class CHeldFeatures : public kez::search::ISearchServerFeatures
{
public:
    bool Supports(const CKezDbI&, CVDBConstants::EFeature) override
    {
        // Runs on the search threads. A caller is counted before it blocks, so a case can wait
        // until a known number of searches hang here. The released state is never taken back, so
        // later calls pass at once.
        std::unique_lock lock(m_mutex);
        ++m_waiting;
        // The case waiting for the count and the threads waiting for the release share one
        // condition variable. Waking a single waiter could pick the wrong one, so all of them are
        // woken and test their own condition.
        m_changed.notify_all();
        m_changed.wait(lock, [this] { return m_released; });
        return true;
    }
    bool WaitForWaiting(int count)
    {
        std::unique_lock lock(m_mutex);
        // Gives up with false after 20 seconds, so a search that never asks for the feature fails
        // the case and does not hang it.
        return m_changed.wait_for(lock, std::chrono::seconds(20), [&] { return m_waiting >= count; });
    }
    void Release()
    {
        std::lock_guard lock(m_mutex);
        m_released = true;
        m_changed.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_waiting = 0;
    bool m_released = false;
};

class ExploreViewSearchRunTest : public ExploreViewSearchTest
{
protected:
    void SetUp() override
    {
        ExploreViewSearchTest::SetUp();
        if (HasFatalFailure())
            return;
        bool found = false;
        CVDBConstants::DBERROR error;
        ASSERT_TRUE(engine->ResolvePath(session, "/data", 3, data, found, error));
        // Two files of type 49 start with car and one of type 48 does not. The pattern car*
        // therefore finds two files and *.* all three, also when the types are limited to 49 and
        // 48.
        AddFiles(data, {File("car01.png", 49, 10), File("car02.png", 49, 20), File("tree.max", 48, 30)});
        SetFreeText(false);
        Attach(serverId);
    }
    void TearDown() override
    {
        // Threads that are still blocked have to be let go first, or the tear-down could wait for
        // them without end. Releasing a second time does no harm. The object itself lives until
        // the fixture is destroyed, after the frame is gone.
        if (held) {
            held->Release();
            kez::search::SetSearchServerFeatures(nullptr);
        }
        ExploreViewSearchTest::TearDown();
    }

    // Searches the toolbar's text as a name search and waits for the run's end.
    bool Search(const std::wstring& pattern)
    {
        // The form takes the pattern from the toolbar, so the text has to be there before the
        // request.
        toolBar->SetSearchText(pattern);
        form->RequestSearch();
        return WaitForIdle();
    }
    bool WaitForIdle()
    {
        // The search reports to the form by messages, so the loop of this thread has to keep
        // running while the case waits, and the idle step is called by hand in each round. The
        // result is false if the run does not end within the limit.
        return kez::ui::test::RunLoopUntil(
            [this] {
                app->OnIdle(0);
                return !form->IsSearchRunning();
            },
            20000);
    }
    CVExploreViewSearchResultMain* Results() { return kez::explore::GetSearchResultMainView(explore); }
    std::vector<std::wstring> ResultNames()
    {
        std::vector<std::wstring> names;
        if (CVExploreViewSearchResultMain* results = Results())
            for (const CRowForVListCtrl* row : results->GetListCtrl().GetRows())
                if (const auto* file = dynamic_cast<const CRowFiles*>(row))
                    names.push_back(file->GetName().GetText());
        // Sorted, so that the comparisons do not depend on the order in which the rows arrive. A
        // missing view gives an empty list, just as a search without results does.
        std::sort(names.begin(), names.end());
        return names;
    }
    std::wstring StatusText(int pane)
    {
        CFMFCStatusBar* bar = kez::explore::GetStatusBarOfResultPane(CVExploreFrame::GetSearchResultMainPane(explore));
        return bar ? bar->GetPaneText(pane) : std::wstring();
    }
    std::wstring MainCaption()
    {
        std::wstring caption;
        if (CWnd* pane = CVExploreFrame::GetSearchResultMainPane(explore))
            pane->GetWindowText(caption);
        return caption;
    }
    // Two included types make every search ask for the multi-type feature on its thread.
    void HoldSearches()
    {
        // The object has to be in place before a search starts. A case then calls WaitForWaiting
        // before it acts, since the request alone does not mean that the thread is already
        // blocked.
        held = std::make_unique<CHeldFeatures>();
        kez::search::SetSearchServerFeatures(held.get());
        access->SetTypeStates({{L"IMAGE", 1}, {L"SCENE", 1}});
    }

    CUUID data;
    std::unique_ptr<CHeldFeatures> held;
};

} // namespace

TEST_F(ExploreViewSearchRunTest, WithoutACheckedServerNothingStarts)
{
    // The checks of the rows count only while this box is used. Without it, unchecking all of them
    // would still leave a server to search.
    access->Click(Form::kIdCbUseSelectedServersOnly, true);
    access->Servers().SetAllRowsCheck(false);
    form->UpdateControls();
    // Drops the boxes shown so far, so that the count below belongs to this request alone.
    boxes.Clear();
    toolBar->SetSearchText(L"car*");
    form->RequestSearch();
    EXPECT_FALSE(form->IsSearchRunning());
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Last().text, L"Sorry,\nno search can be performed, because no server is checked.");
    // The toolbar keeps its idle face and a later search starts normally.
    access->Servers().SetAllRowsCheck(true);
    form->UpdateControls();
    ASSERT_TRUE(Search(L"car*"));
    EXPECT_EQ(ResultNames(), (std::vector<std::wstring>{L"car01.png", L"car02.png"}));
}

TEST_F(ExploreViewSearchRunTest, OneServerFillsTheCombinedPaneBoundToIt)
{
    ASSERT_TRUE(Search(L"car*"));
    EXPECT_EQ(ResultNames(), (std::vector<std::wstring>{L"car01.png", L"car02.png"}));
    ASSERT_NE(Results(), nullptr);
    // With one server the combined view carries that server's own id, and no pane for a single
    // server is made beside it.
    EXPECT_EQ(Results()->GetServerId(), serverId);
    // The rows name their type for the "Type" column.
    for (const CRowForVListCtrl* row : Results()->GetListCtrl().GetRows()) {
        if (const auto* file = dynamic_cast<const CRowFiles*>(row)) {
            EXPECT_TRUE(file->HasTypeName()) << file->GetName().GetText();
        }
    }
    EXPECT_TRUE(Results()->IsFinished());
    EXPECT_NE(MainCaption().find(L"Search result '"), std::wstring::npos);
    EXPECT_TRUE(explore->GetSearchResultsServerManager().GetPanes().empty());
    // A search finding nothing empties the pane; no server stays awaited.
    ASSERT_TRUE(Search(L"nothing*"));
    EXPECT_TRUE(ResultNames().empty());
    EXPECT_FALSE(form->IsSearchStopping());
}

TEST_F(ExploreViewSearchRunTest, AMalformedPatternShowsTheEnginesRefusal)
{
    ASSERT_TRUE(Search(L"[a"));
    EXPECT_TRUE(ResultNames().empty());
    const std::wstring failure = StatusText(1);
    // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
    EXPECT_EQ(failure.rfind(L"Search failed (", 0), 0u) << failure;
    // A refused pattern must not be passed off as a busy server, for which trying again could
    // help. The engine's own reason about the bracket has to reach the status bar.
    EXPECT_EQ(failure.find(L"Search failed (server busy"), std::wstring::npos) << failure;
    EXPECT_NE(failure.find(L"unclosed '['"), std::wstring::npos) << failure;
}

TEST_F(ExploreViewSearchRunTest, TwoServersGetAPaneEachAndOneLeavingEndsItsPart)
{
    const std::uint16_t vault = AddSecondServer();
    ASSERT_NE(vault, 0);
    Attach(vault);
    ASSERT_NO_FATAL_FAILURE(HoldSearches());
    toolBar->SetSearchText(L"*.*");
    form->RequestSearch();
    ASSERT_TRUE(form->IsSearchRunning());
    // Each server has a thread of its own. Once both of them wait here, the run is sure to be
    // under way for the checks that follow.
    ASSERT_TRUE(held->WaitForWaiting(2));
    EXPECT_EQ(MainCaption(), L"Search result (All servers)");
    EXPECT_EQ(explore->GetSearchResultsServerManager().GetPanes().size(), 2u);

    // The second server leaves while its search runs: its thread is stopped and waited for.
    std::thread release([this] {
        // Removing the server waits for its thread, which hangs until the release, so the release
        // has to come from a different thread. The pause gives the removal time to ask for the
        // stop first.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        held->Release();
    });
    form->RemoveServer(vault);
    // A thread object that is destroyed without having been joined ends the program.
    release.join();
    ASSERT_TRUE(WaitForIdle());
    // The three files are those of the first server, whose part of the search runs on to its end.
    // The server that left must have no thread registered any more.
    EXPECT_EQ(ResultNames(), (std::vector<std::wstring>{L"car01.png", L"car02.png", L"tree.max"}));
    DWORD threadId = 0;
    EXPECT_FALSE(form->GetThreadManager()->GetThreadIdForServer(vault, &threadId));
}

TEST_F(ExploreViewSearchRunTest, ARequestWhileRunningRestartsOnceAfterTheLastServerEnded)
{
    ASSERT_NO_FATAL_FAILURE(HoldSearches());
    toolBar->SetSearchText(L"car*");
    form->RequestSearch();
    ASSERT_TRUE(held->WaitForWaiting(1));
    form->RequestSearch();
    form->RequestSearch(); // a second request before the restart changes nothing
    // The release holds for good. The restarted search asks for the feature as well and passes
    // without being held.
    held->Release();
    ASSERT_TRUE(WaitForIdle());
    // Each name comes once, so no rows of the first run stay beside those of the restarted one.
    EXPECT_EQ(ResultNames(), (std::vector<std::wstring>{L"car01.png", L"car02.png"}));
    EXPECT_TRUE(Results()->IsFinished());
}

TEST_F(ExploreViewSearchRunTest, StoppingEndsTheRunAsCanceled)
{
    ASSERT_NO_FATAL_FAILURE(HoldSearches());
    toolBar->SetSearchText(L"car*");
    form->RequestSearch();
    ASSERT_TRUE(held->WaitForWaiting(1));
    std::thread release([this] {
        // Stopping can wait for the blocked thread too, so the release again comes from a second
        // thread and only after a pause, when the stop should have been asked for.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        held->Release();
    });
    form->StopSearch();
    release.join();
    ASSERT_TRUE(WaitForIdle());
    // The pattern matches two files. That none of them is listed shows that the stop was noticed
    // after the release and the search was not simply carried through.
    EXPECT_TRUE(ResultNames().empty());
    EXPECT_EQ(StatusText(1), L"Search has been canceled");
}

TEST_F(ExploreViewSearchRunTest, PrepareSearchChecksTheServerAndStartsAFreeTextSearch)
{
    // No server is checked at the start, so the search can find something only if PrepareSearch
    // itself checks the server it is given.
    access->Servers().SetAllRowsCheck(false);
    // The caller puts the text into the toolbar first, as the quick search does.
    toolBar->SetSearchText(L"car");
    form->PrepareSearch(serverId, CUUID(), L"car", true, nullptr);
    ASSERT_TRUE(WaitForIdle());
    // The fixture had set the name search, so the switch to free text is the work of PrepareSearch
    // as well. The text car finds both files here without a wildcard.
    EXPECT_TRUE(form->IsFreeTextSearch());
    EXPECT_TRUE(form->IsSelectedServersOnlyUsed());
    EXPECT_EQ(ResultNames(), (std::vector<std::wstring>{L"car01.png", L"car02.png"}));
}
