#pragma once

#include "gui/controls/VListCtrl.h"
#include "gui/platform/ui/Button.h"
#include "gui/platform/ui/Resizable.h"

#include <set>
#include <string>
#include <vector>

// "Maintenance of layouts": every layout with its lock state; loads, saves under another
// name, locks or unlocks, removes and initialises the selected ones. The protected system
// layouts are refused with a note.
class CVDlgMaintainLayouts : public CResizableDialog
{
public:
    static constexpr UINT IDD = 631;
    static constexpr int IDC_LC_LAYOUTS = 2762;
    static constexpr int IDC_PB_LOAD = 2763;
    static constexpr int IDC_PB_SAVE_AS = 2764;
    static constexpr int IDC_PB_TOGGLE_LOCK = 2766;
    static constexpr int IDC_PB_REMOVE = 2767;
    static constexpr int IDC_PB_INITIALIZE = 2768;

    explicit CVDlgMaintainLayouts(CWnd* pParent = nullptr);
    ~CVDlgMaintainLayouts() override;

    BOOL OnInitDialog() override;

    void OnItemchangedLcLayouts(NMHDR* pNMHDR, LRESULT* pResult);
    void OnBnClickedPbLoadSelectedLayout();
    void OnBnClickedPbSaveSelectedLayoutAs();
    void OnBnClickedPbToggleIsLockedForSelectedLayouts();
    void OnBnClickedPbRemoveSelectedLayouts();
    void OnBnClickedPbInitializeSelectedLayouts();

    CVListCtrl& GetList() { return m_lcLayouts; }

protected:
    void FillLcLayouts();
    void AdaptPushButtons(bool disableAll);
    // Over the selected rows with a name: whether they all share the first one's lock flag
    // (given back), and whether none of them may be removed or initialised.
    bool AreAllSelectedLayoutsTheSameConcerningLocked(bool& firstLocked, bool& noneRemovable, bool& noneInitializable);
    // The row's name and lock flag; false, with an empty name, for a row that is no layout.
    bool GetLayoutInfo(int index, std::wstring& name, bool* locked);
    // The selected rows in list order.
    std::vector<int> GetSelectedIndices() const;
    // Its own runner, so tests can answer it.
    virtual INT_PTR RunSaveLayoutAs(const std::wstring& name);

    void OnDestroy();

    DECLARE_MESSAGE_MAP()

private:
    void CreateControls();
    void MakeCloseDefault();
    int Ask(const std::wstring& text, UINT type) const;

    std::set<std::wstring> m_selectedKeys;
    CVListCtrl m_lcLayouts;
    CButton m_pbLoad;
    CButton m_pbSaveAs;
    CButton m_pbLock;
    CButton m_pbRemove;
    CButton m_pbInitialize;
    CButton m_pbClose;
};
