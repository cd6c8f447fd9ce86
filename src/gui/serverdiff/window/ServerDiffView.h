#pragma once

// The view of the server diff window's inner frame: one tab per compared kind, in kind
// order, each backed by a CServerDiffTabFrame that hosts the kind's comparison frame. The
// run thread calls PrepareAndRunAndFinish for every kind of a run; the tab texts report
// each kind's row count and whether the run was cancelled.

#include "gui/platform/ui/FrameWnd.h"
#include "gui/platform/ui/ImageList.h"
#include "gui/platform/ui/ResizableFormView.h"
#include "gui/platform/ui/TabCtrlEx.h"

#include <cstdint>
#include <string>
#include <vector>

class CServerDiffTabFrame;
class CServerDiffTypeBaseFrame;

class CServerDiffView : public CResizableFormView
{
    DECLARE_DYNCREATE(CServerDiffView)

public:
    // Where AddPane takes each kind's client class; the default is GetKindFrameClass. Null
    // restores it; answers the previous source.
    using KindFrameClassSource = const CRuntimeClass* (*)(std::uint32_t kind);
    static KindFrameClassSource SetKindFrameClassSource(KindFrameClassSource source);

    static constexpr UINT IDD = 451;
    static constexpr UINT kIdTabCtrl = 1812;
    static constexpr UINT kIconRunning = 447;

    CServerDiffView();
    ~CServerDiffView() override;

    void AddPane(std::uint32_t kind);
    void SelectPane(int newIndex, int previousIndex, bool byUser);
    CServerDiffTabFrame* GetpTabFrame(int index) const;
    // The tab frame's kind frame; null without either.
    CServerDiffTypeBaseFrame* GetpKindFrame(int index) const;
    static std::wstring GetPaneText(std::uint32_t kind);

    // Selects the tab in the control, then as TCN_SELCHANGE by the user.
    void OnSelchangeTabCtrl(int index);

    // Run thread only: the step of one kind of a run (see the window's run thread).
    CServerDiffTypeBaseFrame* PrepareAndRunAndFinish(std::uint32_t index, bool first, std::uint32_t previous);
    void CancelPane(std::uint32_t index) const;
    void ResetAllPanes() const;
    void SelectPaneAndShowColumns(int index, const std::vector<std::uint32_t>& columnIds, bool reset);
    // key: the program's registry key path, "\" and the layout section.
    void LoadStateOfListControls(const std::wstring& key) const;
    void SaveStateOfListControls(const std::wstring& key) const;

    CTabCtrlEx& GetTabCtrl() { return m_tabCtrl; }
    int GetCurrentTab() const { return m_nCurrentTab; }
    int GetUserChosenTab() const { return m_nUserChosenTab; }
    bool AreColumnsSetByCaller() const { return m_bColumnsSetByCaller; }

    void OnInitialUpdate() override;

protected:
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    int OnCreate(LPCREATESTRUCT lpCreateStruct);
    void OnInitDialog();
    void OnSize(UINT nType, int cx, int cy);
    BOOL OnEraseBkgnd(CDC* pDC);
    void OnSelchangeTabCtrl(NMHDR* pNMHDR, LRESULT* pResult);

    DECLARE_MESSAGE_MAP()

private:
    RECT GetDisplayArea() const;
    void FitToParent();
    // UI-thread parts of the step, run through SendMessage from the run thread.
    void SetTabTextAndImage(int index, const std::wstring& text, int image);
    std::wstring GetTabText(int index) const;
    void SelectTabNotByUser(int index);

    CTabCtrlEx m_tabCtrl;
    CImageList m_imageList;
    bool m_bInitialized = false;
    int m_nCurrentTab = -1;
    int m_nUserChosenTab = -1;
    int m_nFirstTabWithRows = -1;
    bool m_bColumnsSetByCaller = false;
};
