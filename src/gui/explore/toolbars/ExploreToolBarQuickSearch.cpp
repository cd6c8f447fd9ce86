/*
 * Runs free-text searches from a toolbar and keeps its combos in step with the attached servers
 * and the search history. OnReset builds the buttons, binds the server combo to the inherited
 * server list, fills in the history and attaches the servers; later servers arrive through a
 * registered message. Enter and the start button both pass CanStartQuickSearch and end in
 * StartQuickSearch, which stores the text and hands it to the main frame with the chosen server.
 * Whether a click starts or stops a search depends on the search's own state, which is asked anew
 * at each click.
 */
#include "gui/explore/toolbars/ExploreToolBarQuickSearch.h"

#include "gui/controls/CbServerInToolBar.h"
#include "gui/controls/VMFCToolBarComboBoxButtonCS.h"
#include "gui/controls/VMFCToolbarLabel.h"
#include "gui/explore/search/ExploreSearchHistory.h"
#include "gui/platform/ui/CmdUI.h"
#include "gui/platform/ui/ComboBox.h"
#include "gui/platform/ui/Edit.h"
#include "gui/shell/frame/MainFrame.h"
#include "gui/shell/seams/ShellSeams.h"
#include "gui/shell/startup/KezDbManagerShellApp.h"

IMPLEMENT_SERIAL(CVExploreToolBarQuickSearch, "CVExploreToolBarQuickSearch", CVExploreToolBarsBase, 1)

namespace {

// Reading, comparing and adding history entries use the same kind, so Enter compares against what
// StartQuickSearch stored.
constexpr std::uint32_t kFreeTextKind = 1;
constexpr int kServerComboWidth = 210;
constexpr int kTextComboWidth = 126;

} // namespace

BEGIN_MESSAGE_MAP(CVExploreToolBarQuickSearch, CVExploreToolBarsBase)
ON_WM_DESTROY()
ON_REGISTERED_MESSAGE(CKezDbServerList::m_msgAttachServer, &CVExploreToolBarQuickSearch::OnAttachServerMessage)
ON_COMMAND(ID_EXPLORE_QUICK_SEARCH_TEXT, &CVExploreToolBarQuickSearch::OnEnterInText)
ON_COMMAND(ID_EXPLORE_QUICK_SEARCH_START, &CVExploreToolBarQuickSearch::OnStartButton)
ON_UPDATE_COMMAND_UI(ID_EXPLORE_QUICK_SEARCH_LABEL, &CVExploreToolBarQuickSearch::OnUpdateNeedsServerEntry)
ON_UPDATE_COMMAND_UI(ID_EXPLORE_QUICK_SEARCH_SERVER, &CVExploreToolBarQuickSearch::OnUpdateServerCombo)
ON_UPDATE_COMMAND_UI(ID_EXPLORE_QUICK_SEARCH_TEXT, &CVExploreToolBarQuickSearch::OnUpdateNeedsServerEntry)
ON_UPDATE_COMMAND_UI(ID_EXPLORE_QUICK_SEARCH_START, &CVExploreToolBarQuickSearch::OnUpdateStartButton)
END_MESSAGE_MAP()

CVExploreToolBarQuickSearch::CVExploreToolBarQuickSearch()
    : CKezDbServerListForCbServer(nullptr, /*doCallOnPostAttachServer=*/false, /*doCallOnPreDetachServer=*/false,
                                  /*doCallOnBeforeChangingServer=*/false, /*supportAllServers=*/true)
{
}

CVExploreToolBarQuickSearch::~CVExploreToolBarQuickSearch() = default;

CCbServerInToolBar* CVExploreToolBarQuickSearch::GetServerComboButton() const
{
    return kez::explore::FindToolBarButton<CCbServerInToolBar>(this, ID_EXPLORE_QUICK_SEARCH_SERVER);
}

CVMFCToolBarComboBoxButtonCS* CVExploreToolBarQuickSearch::GetTextComboButton() const
{
    return kez::explore::FindToolBarButton<CVMFCToolBarComboBoxButtonCS>(this, ID_EXPLORE_QUICK_SEARCH_TEXT);
}

void CVExploreToolBarQuickSearch::OnReset()
{
    if (!GetSafeHwnd())
        return;
    ReplaceButton(ID_EXPLORE_QUICK_SEARCH_LABEL, CVMFCToolbarLabel(ID_EXPLORE_QUICK_SEARCH_LABEL, L"Search in:"));
    ReplaceButton(ID_EXPLORE_QUICK_SEARCH_SERVER,
                  CCbServerInToolBar(ID_EXPLORE_QUICK_SEARCH_SERVER, -1, CBS_DROPDOWNLIST, kServerComboWidth));
    // ReplaceButton puts a copy of its argument into the toolbar, so the combo is looked up again
    // by id; it must be bound before servers are attached below.
    SetComboBox(GetServerComboButton());
    ReplaceButton(ID_EXPLORE_QUICK_SEARCH_TEXT,
                  CVMFCToolBarComboBoxButtonCS(ID_EXPLORE_QUICK_SEARCH_TEXT, -1, CBS_DROPDOWN, kTextComboWidth));
    if (CVMFCToolBarComboBoxButtonCS* text = GetTextComboButton(); text && kez::explore::GetMainFrameOfApp()) {
        std::deque<std::wstring> strings;
        if (kez::explore::GetSearchHistoryStrings(kFreeTextKind, strings)) {
            for (const std::wstring& string : strings)
                text->AddItemSorted(string.c_str(), 0);
        }
    }
    // While the main frame is being made no server is logged in; later logins post their
    // attach message.
    if (CKezDbManagerShellApp* app = GetKezDbManagerShellApp(); app && app->GetMainFrame()) {
        if (const std::set<std::uint16_t>* servers = app->GetSetOfGlobalServers())
            AttachServers(*servers, app->GetCurrentServerHandle(), false);
    }
}

LRESULT CVExploreToolBarQuickSearch::OnAttachServerMessage(WPARAM wParam, LPARAM lParam)
{
    const auto serverId = static_cast<std::uint16_t>(wParam);
    // The whole wParam is tested, since the cast keeps the low 16 bits: 0x10001 would become
    // server 1. The message returns 0 when the server was attached and 1 when not.
    if (serverId == 0 || wParam > 0xFFFF)
        return 1;
    return AttachServer(serverId, lParam != 0) ? 0 : 1;
}

void CVExploreToolBarQuickSearch::OnDestroy()
{
    // The servers are detached first, before the base class handles the destruction of the toolbar
    // that shows them.
    DetachAllServers();
    CVExploreToolBarsBase::OnDestroy();
}

std::wstring CVExploreToolBarQuickSearch::GetSearchText() const
{
    CVMFCToolBarComboBoxButtonCS* text = GetTextComboButton();
    if (!text)
        return {};
    if (CComboBox* combo = text->GetComboBox(); combo && combo->GetSafeHwnd()) {
        std::wstring typed;
        combo->GetWindowText(typed);
        return typed;
    }
    return text->GetText();
}

void CVExploreToolBarQuickSearch::SetSearchText(const std::wstring& text)
{
    CVMFCToolBarComboBoxButtonCS* combo = GetTextComboButton();
    if (!combo)
        return;
    combo->AddSortedItem(text.c_str(), 0);
    combo->SetText(text.c_str());
    // The edit control is set as well, so that GetSearchText, which reads the window, returns the
    // new text at once.
    if (CEdit* edit = combo->GetEditCtrl(); edit && edit->GetSafeHwnd())
        edit->SetWindowTextW(text.c_str());
}

bool CVExploreToolBarQuickSearch::IsSameAsLastSearch(const std::wstring& text)
{
    if (!GetSafeHwnd() || text.empty() || !kez::explore::GetMainFrameOfApp())
        return false;
    std::wstring last;
    kez::explore::GetLastSearchHistoryString(kFreeTextKind, last);
    // With no earlier search the last text stays empty, which counts as different, so a first
    // search goes ahead.
    return !last.empty() && kez::explore::IsSameSearchText(last, text);
}

void CVExploreToolBarQuickSearch::StartQuickSearch()
{
    if (!GetSafeHwnd())
        return;
    CVMFCToolBarComboBoxButtonCS* textButton = GetTextComboButton();
    CComboBox* combo = textButton ? textButton->GetComboBox() : nullptr;
    if (!combo || !combo->GetSafeHwnd())
        return;
    std::wstring text;
    combo->GetWindowText(text);
    if (text.empty())
        return;
    CCbServerInToolBar* servers = GetServerComboButton();
    CMainFrame* main = kez::explore::GetMainFrameOfApp();
    // All checks come before the first change, so a search that cannot start leaves the list and
    // the history as they were.
    if (!servers || !main)
        return;
    textButton->AddSortedItem(text.c_str(), 0);
    if (main->GetExploreFrame())
        main->SetSearchText(text, true);
    kez::explore::AddSearchHistoryString(kFreeTextKind, text);
    const int selected = servers->GetCurSel();
    // No selection gives a negative index and server id 0 here.
    const std::uint16_t serverId = selected >= 0 ? servers->GetServerOfItem(selected) : 0;
    CEdit* edit = combo->GetEditCtrl();
    const HWND editWindow = edit ? edit->GetSafeHwnd() : nullptr;
    // Both pointers lead to locals of this method and are valid just for the duration of the call;
    // without an edit window the second one is null.
    main->StartFreeTextSearch(text, &serverId, editWindow ? &editWindow : nullptr, false);
}

// Changes the picture alone; what a click does is decided in OnStartButton from the search state.
void CVExploreToolBarQuickSearch::ShowStartImage()
{
    if (GetSafeHwnd())
        kez::explore::SetToolBarButtonImage(*this, ID_EXPLORE_QUICK_SEARCH_START, kStartImage);
}

void CVExploreToolBarQuickSearch::ShowCancelImage()
{
    if (GetSafeHwnd())
        kez::explore::SetToolBarButtonImage(*this, ID_EXPLORE_QUICK_SEARCH_START, kCancelImage);
}

bool CVExploreToolBarQuickSearch::CanStartQuickSearch()
{
    kez::shell::IExploreSearch& search = kez::shell::GetExploreSearch();
    // A search being cancelled blocks both starting and stopping, so a second click during the
    // cancellation does nothing.
    if (!CVExploreFrame::GetDockablePaneSearch(kez::explore::GetExploreFrameOfApp()) || !search.HasSearchForm() ||
        search.IsCancellingSearch() || !GetSafeHwnd())
        return false;
    CCbServerInToolBar* combo = GetServerComboButton();
    return combo && combo->GetCount() > 0;
}

void CVExploreToolBarQuickSearch::OnEnterInText()
{
    if (!CanStartQuickSearch())
        return;
    const std::wstring text = GetSearchText();
    // Enter on the text searched last does nothing; the start button has no such check and repeats
    // the search.
    if (text.empty() || IsSameAsLastSearch(text))
        return;
    StartQuickSearch();
}

void CVExploreToolBarQuickSearch::OnStartButton()
{
    if (!CanStartQuickSearch())
        return;
    kez::shell::IExploreSearch& search = kez::shell::GetExploreSearch();
    if (search.IsSearchRunning())
        search.StopSearch();
    else
        StartQuickSearch();
}

void CVExploreToolBarQuickSearch::OnUpdateNeedsServerEntry(CCmdUI* pCmdUI)
{
    CCbServerInToolBar* combo = GetServerComboButton();
    pCmdUI->Enable(combo && combo->GetCount() > 0 ? TRUE : FALSE);
}

void CVExploreToolBarQuickSearch::OnUpdateServerCombo(CCmdUI* pCmdUI)
{
    CCbServerInToolBar* combo = GetServerComboButton();
    // Unlike the label and the text combo, which need an entry in the server list, this one is
    // enabled by the server combo's own rule.
    pCmdUI->Enable(combo && CCbServerBase::IsEnableable(combo) ? TRUE : FALSE);
}

void CVExploreToolBarQuickSearch::OnUpdateStartButton(CCmdUI* pCmdUI)
{
    // A running search keeps the button enabled even with an empty text, because the click then
    // stops the search.
    const bool enable =
        CanStartQuickSearch() && (kez::shell::GetExploreSearch().IsSearchRunning() || !GetSearchText().empty());
    pCmdUI->Enable(enable ? TRUE : FALSE);
}
