/*
 * Gives the toolbar's two run buttons their texts and reads them back, so that the text itself is
 * the state: a button reading "Cancel" marks a run in progress. Every read and write goes through
 * FindButton, which looks the command up again on each call. OnReset brings back the idle texts
 * after the bar is rebuilt.
 */
#include "gui/serverdiff/window/VServerDiffToolBar.h"

#include "base/utilities/KezDebug.h"
#include "gui/platform/ui/ToolBarButton.h"
#include "gui/platform/ui/ToolBarTemplate.h"

IMPLEMENT_SERIAL(CVServerDiffToolBar, "CVServerDiffToolBar", CFMFCToolBarNonFloatable, 1)

using namespace kez::serverdiff;

namespace {

const kez::ui::CToolBarTemplateRegistrar g_toolBar(kToolBarResource,
                                                   {{kIdPbDiffAll, 0, kIdPbDiffSelected, 0, kIdPbOptions}});

} // namespace

CVServerDiffToolBar::CVServerDiffToolBar() = default;

CVServerDiffToolBar::~CVServerDiffToolBar() = default;

void CVServerDiffToolBar::OnReset()
{
    // The cached pointers are dropped first, because the loop below puts other button objects in
    // their place.
    m_pDiffAll = nullptr;
    m_pDiffSelected = nullptr;
    for (const auto& [id, text] :
         {std::pair{kIdPbDiffAll, kTextDiffAll}, std::pair{kIdPbDiffSelected, kTextDiffSelected}}) {
        // Image index -1 with m_bImage off leaves a button that shows its text only.
        CMFCToolBarButton button(id, -1, text);
        button.m_bText = TRUE;
        button.m_bImage = FALSE;
        ReplaceButton(id, button);
    }
    if (GetSafeHwnd())
        AdjustLayout();
}

CMFCToolBarButton* CVServerDiffToolBar::FindButton(UINT id, CMFCToolBarButton*& cache)
{
    // The lookup runs on every call, so on return cache equals the button now on the bar, or null
    // when the id is not there.
    const int index = CommandToIndex(id);
    CMFCToolBarButton* button = index >= 0 ? GetButton(index) : nullptr;
    // A reset replaces the buttons: the cached one is taken only while it is still there.
    if (!cache || cache != button)
        cache = button;
    return cache;
}

void CVServerDiffToolBar::SetText(UINT id, CMFCToolBarButton*& cache, const std::wstring& text)
{
    CMFCToolBarButton* button = FindButton(id, cache);
    if (!button) {
        KEZ_REPORT_ERROR(KezDebug::eInvalidCaseValue, L"", true);
        return;
    }
    // An unchanged text returns early and spares the layout and repaint.
    if (button->m_strText == text)
        return;
    button->m_strText = text;
    if (GetSafeHwnd()) {
        AdjustLayout();
        Invalidate();
    }
}

std::wstring CVServerDiffToolBar::GetText(UINT id, CMFCToolBarButton*& cache)
{
    CMFCToolBarButton* button = FindButton(id, cache);
    if (!button) {
        KEZ_REPORT_ERROR(KezDebug::eInvalidCaseValue, L"", true);
        // The empty text differs from "Cancel", so a missing button counts as idle.
        return {};
    }
    return button->m_strText;
}

void CVServerDiffToolBar::SetDiffAllText(const std::wstring& text)
{
    SetText(kIdPbDiffAll, m_pDiffAll, text);
}

void CVServerDiffToolBar::SetDiffSelectedText(const std::wstring& text)
{
    SetText(kIdPbDiffSelected, m_pDiffSelected, text);
}

std::wstring CVServerDiffToolBar::GetDiffAllText()
{
    return GetText(kIdPbDiffAll, m_pDiffAll);
}

std::wstring CVServerDiffToolBar::GetDiffSelectedText()
{
    return GetText(kIdPbDiffSelected, m_pDiffSelected);
}

bool CVServerDiffToolBar::IsOptionsChecked() const
{
    const int index = CommandToIndex(kIdPbOptions);
    return index >= 0 && (GetButtonStyle(index) & TBBS_CHECKED) != 0;
}

CVServerDiffDockablePanesManagerToolBarAndStatusBar::~CVServerDiffDockablePanesManagerToolBarAndStatusBar() = default;
