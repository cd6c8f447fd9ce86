#pragma once

#include "gui/controls/VListCtrl.h"
#include "gui/platform/ui/Menu.h"
#include "gui/shell/panes/FrameWndExStandard.h"
#include "gui/shell/panes/ListFillThread.h"
#include "gui/shell/panes/ViewWithFrameBase.h"

#include <memory>
#include <string>

class CMFCStatusBar;

namespace kez::shell {

// The screen point of a list's context menu: the cursor for the menu key's (-1, -1);
// false when the point lies outside the list's window.
bool ResolveListContextMenuPoint(CWnd& list, CPoint& point);
// The context menu of a standard list view: the first popup of the menu resource (an
// empty popup without one) with the toggle items of the inner frame appended. The menu
// owns the popup returned; null when no popup can be made.
CMenu* BuildStandardListContextMenu(CMenu& menu, UINT menuId, CVFrameWndExInnerStandardBase* innerFrame);
// The registry key of a list's column settings: the program's root, "\" and the layout
// key; empty for an empty key or one that would leave the root.
std::wstring ListSettingsKey(const std::wstring& layoutKey);

} // namespace kez::shell

// The list view of a standard list window: one owner-data list filled by a FillThread
// (a CVListFillThread with the static message ids m_stcuiStartFillList,
// m_stcuiAddEntryToList and m_stcuiEndFillList), the count and progress in the inner
// frame's status bar, the context menu with the toggle items, and the column settings
// under the layout's key.
template <class Frame, class FillThread> class CVStandardListViewBase : public CVViewWithFrameInnerStandardBase<Frame>
{
    using ThisMapClass = CVStandardListViewBase<Frame, FillThread>;
    using BaseMapClass = CVViewWithFrameInnerStandardBase<Frame>;

public:
    explicit CVStandardListViewBase(UINT nIDTemplate) : CVViewWithFrameInnerStandardBase<Frame>(nIDTemplate) {}
    ~CVStandardListViewBase() override = default;

    // Stops a running fill (waiting for it), empties the list and starts a new fill
    // thread; the thread start's result.
    bool StartFilling()
    {
        CVListCtrl* list = GetListCtrl();
        if (!list || !this->GetSafeHwnd())
            return false;
        return m_filler.Start(*list, GetStatusBar(), std::unique_ptr<CVListFillThread>(CreateFillThread()));
    }
    // Stops a running fill; the list keeps the rows it has.
    void StopFilling() { m_filler.Stop(); }
    bool IsFilling() const { return m_filler.IsFilling(); }

    void LoadListSettings(const std::wstring& layoutKey)
    {
        const std::wstring key = kez::shell::ListSettingsKey(layoutKey);
        if (CVListCtrl* list = GetListCtrl(); list && !key.empty() && GetListSettingsName())
            list->LoadSettingsFromRegistry(key, GetListSettingsSubKey());
    }
    void SaveListSettings(const std::wstring& layoutKey)
    {
        const std::wstring key = kez::shell::ListSettingsKey(layoutKey);
        if (CVListCtrl* list = GetListCtrl(); list && !key.empty() && GetListSettingsName())
            list->SaveSettingsToRegistry(key, GetListSettingsSubKey());
    }

    virtual CVListCtrl* GetListCtrl() = 0;

protected:
    // A new fill thread for this view's window; null when none can be made.
    virtual FillThread* CreateFillThread() = 0;
    // The window's name in the settings' sub-key ("journal"); null keeps no settings.
    virtual const wchar_t* GetListSettingsName() const { return nullptr; }
    // The menu resource of the list's context menu; 0 for the toggle items alone.
    virtual UINT GetContextMenuId() const { return 0; }

    std::wstring GetListSettingsSubKey() const { return std::wstring(GetListSettingsName()) + L"\\listcontrols\\main"; }
    CMFCStatusBar* GetStatusBar()
    {
        Frame* frame = this->GetFrame();
        return frame ? frame->GetStatusBar() : nullptr;
    }

    LRESULT OnStartFillList(WPARAM wParam, LPARAM lParam)
    {
        m_filler.OnStartFillList(GetStatusBar(), wParam, lParam);
        return 0;
    }
    LRESULT OnAddEntryToList(WPARAM wParam, LPARAM lParam)
    {
        if (CVListCtrl* list = GetListCtrl())
            m_filler.OnAddEntryToList(*list, GetStatusBar(), wParam, lParam);
        else
            delete reinterpret_cast<CRowForVListCtrl*>(wParam);
        return 0;
    }
    LRESULT OnEndFillList(WPARAM /*wParam*/, LPARAM lParam)
    {
        if (CVListCtrl* list = GetListCtrl())
            m_filler.OnEndFillList(*list, GetStatusBar(), lParam);
        return 0;
    }
    void OnDestroy()
    {
        m_filler.Stop();
        CResizableFormView::OnDestroy();
    }
    void OnContextMenu(CWnd* pWnd, CPoint point)
    {
        CVListCtrl* list = GetListCtrl();
        if (!list || pWnd != list || !kez::shell::ResolveListContextMenuPoint(*list, point))
            return;
        CMenu menu;
        auto* inner = dynamic_cast<CVFrameWndExInnerStandardBase*>(this->GetFrame());
        if (CMenu* popup = kez::shell::BuildStandardListContextMenu(menu, GetContextMenuId(), inner))
            popup->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, point.x, point.y, this);
    }

    CVListFiller m_filler;

    KEZ_BEGIN_TEMPLATE_MESSAGE_MAP(ThisMapClass, BaseMapClass)
    ON_REGISTERED_MESSAGE(FillThread::m_stcuiStartFillList, &ThisClass::OnStartFillList)
    ON_REGISTERED_MESSAGE(FillThread::m_stcuiAddEntryToList, &ThisClass::OnAddEntryToList)
    ON_REGISTERED_MESSAGE(FillThread::m_stcuiEndFillList, &ThisClass::OnEndFillList)
    ON_WM_DESTROY()
    ON_WM_CONTEXTMENU()
    KEZ_END_TEMPLATE_MESSAGE_MAP()
};
