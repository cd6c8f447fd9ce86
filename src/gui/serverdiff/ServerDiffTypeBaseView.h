#pragma once

// One half of a compared kind's tab: the title of the side, its difference list and a status
// bar with a progress bar. Clicks go to the kinds' virtual operations; scrolling, selection
// and sorting are kept together with the other side's list through the frame. The shared
// operations serve the kinds' actions: the side check before a copy, the copy entry's text
// and the test whether all selected entries are missing on a side.

#include "gui/controls/VListCtrl.h"
#include "gui/platform/ui/ColorCtrl.h"
#include "gui/platform/ui/FrameWnd.h"
#include "gui/platform/ui/ResizableFormView.h"
#include "gui/platform/ui/Static.h"
#include "gui/platform/ui/StatusBarCtrl.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

class CKezDbServerBase;
class CMenu;
class CProgressCtrl;
class CServerDiffTypeBaseFrame;
struct NMITEMACTIVATE;

class CServerDiffTypeBaseView : public CResizableFormView
{
    DECLARE_DYNCREATE(CServerDiffTypeBaseView)

public:
    static constexpr UINT IDD = 497;
    static constexpr UINT kTitleId = 2143;
    static constexpr UINT kListId = 2063;
    static constexpr UINT kStatusBarId = 59646;
    static constexpr UINT kProgressId = 4750;
    // The shared context menu "Popup ServerDiff BothLcDiffs" and its commands.
    static constexpr UINT kContextMenuId = 451;
    static constexpr UINT kCmdCopy = 33130;
    static constexpr UINT kCmdVerifyRestore = 33582;
    static constexpr UINT kCmdDelete = 33131;
    static constexpr UINT kCmdRemoveCorrupt = 33132;
    static constexpr UINT kCmdProperties = 33133;
    // Notification codes the list sends its parent.
    static constexpr UINT kNotifyVertScroll = 32001;
    static constexpr UINT kNotifyHorzScroll = 32002;
    static constexpr UINT kNotifySortStarted = 32003;
    static constexpr UINT kNotifySortEnded = 32004;

    CServerDiffTypeBaseView();
    ~CServerDiffTypeBaseView() override;

    // Empty here; the kinds' views override them.
    virtual void ProcessClickLcDiff(NMITEMACTIVATE* notification);
    virtual void ProcessRclickLcDiff(NMITEMACTIVATE* notification);
    virtual void ProcessDblclkLcDiff(NMITEMACTIVATE* notification);
    virtual void OnBeforeDDC(UINT command, std::uint16_t source, std::uint16_t target);

    // For the frame.
    void ScrollHorzLike(CVListCtrl& other);
    void ScrollVertLike(CVListCtrl& other, int index, bool select);
    void SuspendSorting();
    void TakeRowsFrom(CVListCtrl& other);
    void RepositionProgress(int cx);
    // The right edges of the status bar's two parts for a view cx pixels wide.
    static std::pair<int, int> GetStatusBarParts(int cx);

    // For the kinds' actions.
    bool AreAllSelectedMissing(std::uint32_t columnId);
    // Handles up to 256 are servers here; the outputs may be null.
    bool CheckSourceAndTarget(const std::uint16_t* source, const std::uint16_t* target, bool forDDC,
                              CKezDbServerBase** sourceServer = nullptr, CKezDbServerBase** targetServer = nullptr);
    // The refusal of a DDC between two connected servers ("Sorry, ..."), empty when allowed.
    static std::wstring GetDDCRefusal(bool partners, bool mainInRecovery, int targetType);
    bool GetSelectedItemAndSides(bool forDDC, int* index = nullptr, std::uint16_t* source = nullptr,
                                 CKezDbServerBase** sourceServer = nullptr, std::uint16_t* target = nullptr,
                                 CKezDbServerBase** targetServer = nullptr);
    void SetCopyMenuText(CMenu* menu);
    // The text of the copy entry from source to target; targetName is the target server's
    // name or the target archive's path, null when unknown (the entry keeps its text: empty).
    static std::wstring GetCopyMenuText(std::uint16_t source, std::uint16_t target, const std::wstring* targetName);

    // The side handles of this view and of the other one (0 when the manager is missing).
    std::uint16_t GetOwnSide() const;
    std::uint16_t GetOtherSide() const;

    CServerDiffTypeBaseFrame* GetFrame() const { return m_pFrame; }
    bool IsLeft() const { return m_bIsLeft; }
    CVListCtrl& GetList() { return m_lcDiff; }
    CColorCtrl<CStatic>& GetTitle() { return m_stTitle; }
    CStatusBarCtrl& GetStatusBar() { return m_wndStatusBar; }
    CProgressCtrl* GetProgress() const { return m_pProgress.get(); }
    // The offset of this view's columns: 0 left, 200 right.
    std::uint32_t GetColumnOffset() const;

    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    void OnInitialUpdate() override;

protected:
    int OnCreate(LPCREATESTRUCT lpCreateStruct);
    void OnDestroy();
    void OnSize(UINT nType, int cx, int cy);
    void OnClickLcDiff(NMHDR* pNMHDR, LRESULT* pResult);
    void OnRclickLcDiff(NMHDR* pNMHDR, LRESULT* pResult);
    void OnDblclkLcDiff(NMHDR* pNMHDR, LRESULT* pResult);
    void OnLcDiffVertScroll(NMHDR* pNMHDR, LRESULT* pResult);
    void OnLcDiffHorzScroll(NMHDR* pNMHDR, LRESULT* pResult);
    void OnCbDiffSortingStarted(NMHDR* pNMHDR, LRESULT* pResult);
    void OnCbDiffSortingEnded(NMHDR* pNMHDR, LRESULT* pResult);
    bool IsFromList(const NMHDR* pNMHDR) const;

    DECLARE_MESSAGE_MAP()

    CServerDiffTypeBaseFrame* m_pFrame = nullptr;
    bool m_bIsLeft = true;
    CColorCtrl<CStatic> m_stTitle;
    CStatusBarCtrl m_wndStatusBar;
    std::unique_ptr<CProgressCtrl> m_pProgress;
    CVListCtrl m_lcDiff;
};
