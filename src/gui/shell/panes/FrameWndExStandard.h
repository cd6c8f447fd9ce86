#pragma once

#include "gui/platform/ui/Accelerators.h"
#include "gui/platform/ui/CmdUI.h"
#include "gui/platform/ui/Menu.h"
#include "gui/platform/ui/ToolBarButton.h"
#include "gui/shell/panes/DockablePanesManagerStandard.h"
#include "gui/shell/panes/FrameWndBase.h"
#include "gui/shell/panes/StandardListIds.h"
#include "gui/shell/panes/TemplateMessageMap.h"
#include "gui/shell/panes/ViewInner.h"

#include <new>
#include <string>

class CMFCStatusBar;
class CMFCToolBar;

// What the standard inner frame does with the four parts around its list: the filter and
// details panes of the outer frame, its own toolbar and status bar. Parts that do not
// exist or have no window are skipped everywhere.
class CVFrameWndExInnerStandardBase
{
public:
    virtual ~CVFrameWndExInnerStandardBase() = default;

    // Show the part when it is hidden, hide it when it is shown.
    void ToggleFilterPane();
    void ToggleDetailsPane();
    void ToggleStatusBar();
    void ToggleToolBar();

    // True when the part exists, has a window and is visible.
    bool IsStatusBarVisible();
    bool IsToolBarVisible();
    bool IsFilterPaneVisible();
    bool IsDetailsPaneVisible();

    // Appends the show/hide items of the parts that exist to a list view's context menu,
    // with separators between its own items and the pane items and the bar items.
    void AppendToggleItems(CMenu& popup);

    // The tip of one of the four toggle buttons; false for any other id.
    bool GetToggleToolTipText(UINT id, std::wstring& text);

    // The toolbar button of a toggle command follows its part: pressed exactly when it is
    // visible, with the matching "Hide ..." or "Show ..." text. Other sources are left alone.
    void UpdateToggleButton(CCmdUI* pCmdUI);

    // The outer frame's panes manager, the inner frame's bars; null when missing.
    virtual CVDockablePanesManagerStandard* GetOuterPanesManager() = 0;
    virtual CMFCToolBar* GetInnerToolBar() = 0;
    virtual CMFCStatusBar* GetInnerStatusBar() = 0;
};

namespace kez::shell {
// The standard panes manager of the frame the placeholder view (the inner frame's
// parent) sits in; null when any link is missing.
CVDockablePanesManagerStandard* GetStandardPanesOfOuterFrame(CWnd* innerFrame);
} // namespace kez::shell

// The inner frame of a standard list window: its client is the list view, its manager
// (InnerManager) makes the toolbar and status bar. It handles the four toggle commands
// and their toolbar updates and tips; a concrete inner frame answers for its own buttons
// first and passes the others on.
template <class View, class OuterFrame, class InnerManager>
class CVFrameWndExInnerStandard : public CVFrameWndExInner<View, InnerManager>, public CVFrameWndExInnerStandardBase
{
    using ThisMapClass = CVFrameWndExInnerStandard<View, OuterFrame, InnerManager>;
    using BaseMapClass = CVFrameWndExInner<View, InnerManager>;

public:
    ~CVFrameWndExInnerStandard() override = default;

    BOOL GetToolbarButtonToolTipText(CMFCToolBarButton* pButton, std::wstring& strTTText) override
    {
        return pButton && GetToggleToolTipText(pButton->m_nID, strTTText) ? TRUE : FALSE;
    }

    CVDockablePanesManagerStandard* GetOuterPanesManager() override
    {
        auto* placeholder = dynamic_cast<CVViewInner*>(this->GetParent());
        auto* outer = placeholder ? dynamic_cast<OuterFrame*>(placeholder->GetOuterFrame()) : nullptr;
        return outer ? dynamic_cast<CVDockablePanesManagerStandard*>(outer->GetPanesManager()) : nullptr;
    }
    CMFCToolBar* GetInnerToolBar() override { return this->GetToolBar(); }
    CMFCStatusBar* GetInnerStatusBar() override { return this->GetStatusBar(); }

protected:
    void OnToggleStatusBar() { ToggleStatusBar(); }
    void OnToggleToolBar() { ToggleToolBar(); }
    void OnToggleDetailsPane() { ToggleDetailsPane(); }
    void OnToggleFilterPane() { ToggleFilterPane(); }
    void OnUpdateToggle(CCmdUI* pCmdUI) { UpdateToggleButton(pCmdUI); }

    KEZ_BEGIN_TEMPLATE_MESSAGE_MAP(ThisMapClass, BaseMapClass)
    ON_COMMAND(kez::shell::kIdToggleStatusBar, &ThisClass::OnToggleStatusBar)
    ON_COMMAND(kez::shell::kIdToggleToolBar, &ThisClass::OnToggleToolBar)
    ON_COMMAND(kez::shell::kIdToggleDetailsPane, &ThisClass::OnToggleDetailsPane)
    ON_COMMAND(kez::shell::kIdToggleFilterPane, &ThisClass::OnToggleFilterPane)
    ON_UPDATE_COMMAND_UI(kez::shell::kIdToggleStatusBar, &ThisClass::OnUpdateToggle)
    ON_UPDATE_COMMAND_UI(kez::shell::kIdToggleToolBar, &ThisClass::OnUpdateToggle)
    ON_UPDATE_COMMAND_UI(kez::shell::kIdToggleDetailsPane, &ThisClass::OnUpdateToggle)
    ON_UPDATE_COMMAND_UI(kez::shell::kIdToggleFilterPane, &ThisClass::OnUpdateToggle)
    KEZ_END_TEMPLATE_MESSAGE_MAP()
};

namespace kez::shell {
// Creates the inner frame inside the placeholder view, which takes over the frame
// manager; true when the frame's window exists.
bool CreateInnerFrameIn(CVViewInner& placeholder, CVFrameManagerBase* frameManager);
// Whether the message is Shift+Ctrl+letter without Alt; key is the letter, upper-case.
bool IsShiftCtrlKey(const MSG* pMsg, wchar_t& key);
} // namespace kez::shell

// The outer frame of a window whose content is an inner frame: its client is a
// placeholder view that holds an InnerFrame, its panes manager (Manager) makes the panes
// docked around it.
template <class View, class Manager, class InnerManager, class InnerFrame>
class CVFrameWndExWithInnerStuff : public CVFrameWndEx<CVViewInner, Manager>
{
public:
    ~CVFrameWndExWithInnerStuff() override = default;

    CVViewInner* GetPlaceholderView() { return this->GetViewTyped(); }
    // The inner frame's window; null before it exists.
    CWnd* GetInnerFrameWnd()
    {
        CVViewInner* placeholder = GetPlaceholderView();
        CVFrameManagerBase* manager = placeholder ? placeholder->GetFrameManager() : nullptr;
        return manager ? manager->window : nullptr;
    }
    InnerFrame* GetInnerFrame() { return dynamic_cast<InnerFrame*>(GetInnerFrameWnd()); }
    // The list view: the inner frame's client.
    View* GetListView()
    {
        auto* inner = dynamic_cast<CVFrameWndExBase*>(GetInnerFrameWnd());
        return inner ? dynamic_cast<View*>(inner->GetViewWnd()) : nullptr;
    }

protected:
    BOOL OnCreateClient(LPCREATESTRUCT lpcs, CCreateContext* pContext) override
    {
        return CreateClientWith<InnerFrame>(lpcs, pContext);
    }

    // The placeholder view first, then a frame manager of Inner that creates the inner
    // frame inside it.
    template <class Inner> BOOL CreateClientWith(LPCREATESTRUCT lpcs, CCreateContext* pContext)
    {
        if (!CVFrameWndEx<CVViewInner, Manager>::OnCreateClient(lpcs, pContext))
            return FALSE;
        CVViewInner* placeholder = GetPlaceholderView();
        if (!placeholder)
            return FALSE;
        return kez::shell::CreateInnerFrameIn(*placeholder, new (std::nothrow) CVFrameManager<Inner>) ? TRUE : FALSE;
    }
};

// The outer frame of a standard list window, with the shortcuts Shift+Ctrl+D, F, S and T
// for the details pane, the filter pane, the status bar and the toolbar.
template <class View, class Manager, class InnerManager>
class CVFrameWndExStandard
    : public CVFrameWndExWithInnerStuff<View, Manager, InnerManager, CVFrameWndExInner<View, InnerManager>>
{
public:
    using InnerStandardFrame = CVFrameWndExInnerStandard<View, CVFrameWndExStandard, InnerManager>;

    ~CVFrameWndExStandard() override = default;

    BOOL PreTranslateMessage(MSG* pMsg) override
    {
        wchar_t key = 0;
        if (kez::shell::IsShiftCtrlKey(pMsg, key) && (key == L'D' || key == L'F' || key == L'S' || key == L'T')) {
            if (auto* inner = dynamic_cast<CVFrameWndExInnerStandardBase*>(this->GetInnerFrameWnd())) {
                switch (key) {
                case L'D':
                    inner->ToggleDetailsPane();
                    break;
                case L'F':
                    inner->ToggleFilterPane();
                    break;
                case L'S':
                    inner->ToggleStatusBar();
                    break;
                default:
                    inner->ToggleToolBar();
                    break;
                }
            }
            return TRUE;
        }
        return CFrameWndEx::PreTranslateMessage(pMsg);
    }

protected:
    BOOL OnCreateClient(LPCREATESTRUCT lpcs, CCreateContext* pContext) override
    {
        return this->template CreateClientWith<InnerStandardFrame>(lpcs, pContext);
    }
};
