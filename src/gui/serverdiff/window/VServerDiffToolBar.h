#pragma once

// The server diff window's toolbar (271, resource 616): Diff all (33394), Diff selected
// (33412) and the options toggle (33392), whose commands the inner frame handles; and the
// inner frame's bars manager (no status bar). While a run is in progress the button of
// the other run reads "Cancel".

#include "gui/controls/FMFCStatusBar.h"
#include "gui/controls/FMFCToolBar.h"
#include "gui/shell/panes/PanesManager.h"

#include <string>

namespace kez::serverdiff {

inline constexpr UINT kIdToolBar = 271;
inline constexpr UINT kToolBarResource = 616;
inline constexpr UINT kIdPbDiffAll = 33394;
inline constexpr UINT kIdPbDiffSelected = 33412;
inline constexpr UINT kIdPbOptions = 33392;
inline constexpr const wchar_t* kTextDiffAll = L"Diff all!";
inline constexpr const wchar_t* kTextDiffSelected = L"Diff selected!";
inline constexpr const wchar_t* kTextCancel = L"Cancel";

} // namespace kez::serverdiff

class CVServerDiffToolBar : public CFMFCToolBarNonFloatable
{
    DECLARE_SERIAL(CVServerDiffToolBar)

public:
    CVServerDiffToolBar();
    ~CVServerDiffToolBar() override;

    // Both run buttons as text buttons with their idle texts.
    void OnReset() override;

    void SetDiffAllText(const std::wstring& text);
    void SetDiffSelectedText(const std::wstring& text);
    std::wstring GetDiffAllText();
    std::wstring GetDiffSelectedText();
    bool IsDiffAllCancel() { return GetDiffAllText() == kez::serverdiff::kTextCancel; }
    bool IsDiffSelectedCancel() { return GetDiffSelectedText() == kez::serverdiff::kTextCancel; }
    bool IsOptionsChecked() const;

private:
    CMFCToolBarButton* FindButton(UINT id, CMFCToolBarButton*& cache);
    void SetText(UINT id, CMFCToolBarButton*& cache, const std::wstring& text);
    std::wstring GetText(UINT id, CMFCToolBarButton*& cache);

    CMFCToolBarButton* m_pDiffAll = nullptr;
    CMFCToolBarButton* m_pDiffSelected = nullptr;
};

class CVServerDiffDockablePanesManagerToolBarAndStatusBar
    : public CVDockablePanesManagerInnerStandard<CVServerDiffToolBar, CFMFCStatusBar>
{
public:
    ~CVServerDiffDockablePanesManagerToolBarAndStatusBar() override;
    unsigned GetToolBarId() override { return kez::serverdiff::kIdToolBar; }
    unsigned GetToolBarResourceId() override { return kez::serverdiff::kToolBarResource; }
    unsigned GetStatusBarId() override { return 0; }
};
