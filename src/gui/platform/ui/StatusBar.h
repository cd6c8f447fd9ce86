#pragma once

#include "gui/platform/ui/BarDefs.h"
#include "gui/platform/ui/Pane.h"
#include "gui/platform/ui/Resources.h"

#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QStatusBar>

#include <string>
#include <vector>

class QWidget;

// A status bar: a pane over a QStatusBar with a row of panes, one per indicator. An
// indicator's text comes from the string table entry of its id; id 0 makes a separator
// pane with no text of its own. SBPS_STRETCH lets a pane take the room left over,
// SBPS_DISABLED shows no text, SBPS_NOBORDERS drops the frame and SBPS_POPOUT raises it.
// The idle update-UI pass asks the owner's route for each pane with an id (Enable,
// SetText, SetCheck for the raised look); a pane without a handler keeps its state.
class CMFCStatusBar : public CPane
{
    DECLARE_SERIAL(CMFCStatusBar)

public:
    CMFCStatusBar();
    ~CMFCStatusBar() override;

    using CBasePane::CreateEx;
    using CWnd::Create;
    virtual BOOL Create(CWnd* pParentWnd, DWORD dwStyle = WS_CHILD | WS_VISIBLE | CBRS_BOTTOM,
                        UINT nID = AFX_IDW_STATUS_BAR);
    virtual BOOL CreateEx(CWnd* pParentWnd, DWORD dwCtrlStyle = 0, DWORD dwStyle = WS_CHILD | WS_VISIBLE | CBRS_BOTTOM,
                          UINT nID = AFX_IDW_STATUS_BAR);

    // One pane per id; FALSE (and no panes) for a negative count, a null array with a
    // count, or more than kMaxPanes panes.
    BOOL SetIndicators(const UINT* lpIDArray, int nIDCount);
    static constexpr int kMaxPanes = 256;

    int GetCount() const { return static_cast<int>(m_panes.size()); }
    // The first pane of the id; -1 when none.
    int CommandToIndex(UINT nIDFind) const;
    UINT GetItemID(int nIndex) const;

    // A width below 0 counts as 0. Out-of-range indexes are ignored (Get answers zeros).
    void SetPaneInfo(int nIndex, UINT nID, UINT nStyle, int cxWidth);
    void GetPaneInfo(int nIndex, UINT& nID, UINT& nStyle, int& cxWidth) const;
    using CBasePane::GetPaneStyle;
    using CBasePane::SetPaneStyle;
    UINT GetPaneStyle(int nIndex) const;
    void SetPaneStyle(int nIndex, UINT nStyle);
    int GetPaneWidth(int nIndex) const;
    void SetPaneWidth(int nIndex, int cx);

    BOOL SetPaneText(int nIndex, LPCWSTR lpszNewText, BOOL bUpdate = TRUE);
    std::wstring GetPaneText(int nIndex) const;
    void GetPaneText(int nIndex, std::wstring& rString) const;
    // The icon stays the caller's; null removes it.
    void SetPaneIcon(int nIndex, HICON hIcon, BOOL bUpdate = TRUE);
    HICON GetPaneIcon(int nIndex) const;

    // A progress bar over the pane; nTotal -1 switches it off again.
    void EnablePaneProgressBar(int nIndex, long nTotal = 100, BOOL bDisplayText = FALSE, COLORREF clrBar = 0xFFFFFFFF,
                               COLORREF clrBarDest = 0xFFFFFFFF, COLORREF clrProgressText = 0xFFFFFFFF);
    // The position is clamped to 0..total; nothing without a progress bar.
    void SetPaneProgress(int nIndex, long nCurr, BOOL bUpdate = TRUE);
    long GetPaneProgress(int nIndex) const;
    BOOL IsPaneProgressBarEnabled(int nIndex) const;

    // The pane's rectangle in the bar's client coordinates; empty before the window
    // exists or for an index out of range.
    void GetItemRect(int nIndex, LPRECT lpRect) const;

    BOOL DoesAllowDynInsertBefore() const override { return FALSE; }

    void SetOwner(CWnd* pOwnerWnd) { m_pOwner = pOwnerWnd; }
    // The owner set, else the frame that holds the bar, else its parent.
    CWnd* GetOwner() const;

    // The update-UI pass over the panes with an id.
    virtual void OnUpdateCmdUI(CCmdTarget* pTarget, BOOL bDisableIfNoHndler);

    // The pane's label, for the layer and tests; null before the window exists.
    QLabel* GetPaneLabel(int nIndex) const;
    QStatusBar* GetStatusBarWidget() const { return m_bar.data(); }

protected:
    QWidget* CreateWidget(const CREATESTRUCT& cs, QWidget* parentWidget) override;
    LPCWSTR GetDefaultClassName() const override { return L"msctls_statusbar32"; }
    LRESULT OnIdleUpdateCmdUI(WPARAM wParam, LPARAM lParam);

    struct Pane
    {
        UINT nID = 0;
        UINT nStyle = SBPS_NORMAL;
        int cxText = 0;
        std::wstring strText;
        HICON hImage = nullptr;
        bool bProgress = false;
        long nTotal = 0;
        long nCurr = 0;
        bool bProgressText = false;
        int appliedStretch = -1;
        QPointer<QWidget> box;
        QPointer<QLabel> icon;
        QPointer<QLabel> label;
        QPointer<QProgressBar> progress;
    };

    bool Valid(int nIndex) const { return nIndex >= 0 && nIndex < static_cast<int>(m_panes.size()); }
    // Makes the pane widgets anew from the pane records.
    void RebuildWidgets();
    // Brings one pane's widgets in line with its record.
    void SyncPane(int nIndex);

    std::vector<Pane> m_panes;
    CWnd* m_pOwner = nullptr;
    QPointer<QStatusBar> m_bar;

    DECLARE_MESSAGE_MAP()
};
