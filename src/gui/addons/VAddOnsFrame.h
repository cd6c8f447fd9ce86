#pragma once

// The add-ons window "Administer add-ons" (managed window 720, at most one): an outer frame
// with the dockable panes "Add-ons" (1), "Properties" (2) and "XML" (3) around an inner frame
// whose toolbar holds the server combo and the three pane switches and whose view previews
// the selected template. The "Add-ons" pane hosts the view the info-view factory makes, by
// default the template tree, which reports its selection to the window; without a factory
// the pane stays empty. UI thread only.

#include "gui/addons/VAddOnsToolBar.h"
#include "gui/addons/VAddOnsView.h"
#include "gui/addons/VAddOnsViewInfo.h"
#include "gui/addons/VAddOnsViewProperties.h"
#include "gui/addons/VAddOnsViewXML.h"
#include "gui/controls/WindowsManager.h"
#include "gui/platform/ui/MinMaxInfo.h"
#include "gui/shell/panes/FrameWndExStandard.h"
#include "gui/shell/panes/PaneTemplates.h"

#include <cstdint>
#include <string>

class CVQZTemplate;
class CVQZTemplateEntry;

namespace kez::addons {

// Pane keys of the outer panes manager.
inline constexpr unsigned kPaneAddOns = 1;
inline constexpr unsigned kPaneProperties = 2;
inline constexpr unsigned kPaneXML = 3;

// What the window asks of the view in its "Add-ons" pane.
class IAddOnsInfoView
{
public:
    virtual ~IAddOnsInfoView() = default;
    // Shows the templates of the server; 0 shows none.
    virtual void SetServer(std::uint16_t serverId) = 0;
    // Renders the selected template into the "XML" pane again.
    virtual void ShowTemplateXML() = 0;
};

// Makes the view of the "Add-ons" pane as the first pane of frame (sending it its initial
// update) and answers it; null when it cannot be made. The view should implement
// IAddOnsInfoView.
using AddOnsInfoViewFactory = CWnd* (*)(CFrameWnd* frame);
// Installs the factory (null removes it) and answers the previous one. The default makes the
// template tree.
AddOnsInfoViewFactory SetAddOnsInfoViewFactory(AddOnsInfoViewFactory factory);
AddOnsInfoViewFactory GetAddOnsInfoViewFactory();

} // namespace kez::addons

// The frame inside the "Add-ons" pane: its view comes from the info-view factory.
class CVAddOnsInfoViewFrame : public CVFrameWndBase
{
public:
    virtual bool CanClosePane() { return true; }
    virtual void OnPaneBeforeHide() {}
    virtual void OnPaneAfterHide() {}
    virtual void OnPaneBeforeShow() {}
    virtual void OnPaneAfterShow() {}

    CView* GetView() override { return dynamic_cast<CView*>(m_pView); }
    CWnd* GetViewWnd() override { return m_pView; }

protected:
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    BOOL OnCreateClient(LPCREATESTRUCT lpcs, CCreateContext* pContext) override;

private:
    CWnd* m_pView = nullptr;
};

using CVAddOnsPaneAddOns = CVDockablePane<CVAddOnsInfoViewFrame>;
using CVAddOnsPaneProperties = CVDockablePane<CVFrameWnd<CVAddOnsViewProperties>>;
using CVAddOnsPaneXML = CVDockablePane<CVFrameWnd<CVAddOnsViewXML>>;

// Makes the three panes: "Properties", then "Add-ons" with "Properties" docked below it in the
// left column, then "XML" at the bottom. Fails as soon as one pane cannot be made.
class CVAddOnsDockablePanesManager : public CVDockablePanesManagerBase
{
public:
    ~CVAddOnsDockablePanesManager() override;
    bool DoCreateDockablePanes(CFrameWndEx* frame) override;
};

class CVAddOnsFrame;

class CVAddOnsFrameInner : public CVFrameWndExInner<CVAddOnsView, CVAddOnsDockablePanesManagerToolBarAndStatusBar>
{
public:
    using InnerBase = CVFrameWndExInner<CVAddOnsView, CVAddOnsDockablePanesManagerToolBarAndStatusBar>;

    CVAddOnsFrameInner();
    ~CVAddOnsFrameInner() override;

    // The outer frame, looked up once and kept.
    CVAddOnsFrame* GetpAddOnsFrame();
    CVAddOnsToolBar* GetAddOnsToolBar();

    // True with the tip of the server combo and the three pane switches; false for others.
    BOOL GetToolbarButtonToolTipText(CMFCToolBarButton* pButton, std::wstring& strTTText) override;

    void OnSelchangeCbServer();
    void OnShowHideAddOns();
    void OnShowHideProperties();
    void OnShowHideXML();
    void OnUpdateCbServer(CCmdUI* pCmdUI);
    void OnUpdateShowHideAddOns(CCmdUI* pCmdUI);
    void OnUpdateShowHideProperties(CCmdUI* pCmdUI);
    void OnUpdateShowHideXML(CCmdUI* pCmdUI);

protected:
    DECLARE_MESSAGE_MAP()

private:
    CVAddOnsFrame* FindAddOnsFrame();
    bool IsButtonChecked(UINT id);
    static void SetCheckIfChanged(CCmdUI* pCmdUI, bool current, bool wanted);

    CVAddOnsFrame* m_pAddOnsFrame = nullptr;
};

class CVAddOnsFrame
    : public CVFrameWndExWithInnerStuff<CVAddOnsView, CVAddOnsDockablePanesManager,
                                        CVAddOnsDockablePanesManagerToolBarAndStatusBar, CVAddOnsFrameInner>,
      public IVWindowManaged,
      public IAddOnsInfoViewHost
{
public:
    static constexpr unsigned kWindowId = IDW_MANAGED_ADDONS;
    static constexpr const wchar_t* kCaption = L"Administer add-ons";
    static constexpr const wchar_t* kLayoutKey = L"settings\\addons\\layout";
    static constexpr int kDefaultWidth = 1000;
    static constexpr int kDefaultHeight = 800;
    static constexpr int kMinimumWidth = 500;
    static constexpr int kMinimumHeight = 400;

    CVAddOnsFrame();
    ~CVAddOnsFrame() override;

    // Opens the window, or brings the open one forward (restored when minimised, else
    // focused). A null parent is the application's main window.
    static void Display(CWnd* pParent);
    // The open window; null when there is none.
    static CVAddOnsFrame* FindOpen();

    CVAddOnsFrameInner* GetpFrameInner();
    CVAddOnsToolBar* GetpToolBar();
    CVAddOnsPaneAddOns* GetpPaneAddOns() const;
    CVAddOnsPaneProperties* GetpPaneProperties() const;
    CVAddOnsPaneXML* GetpPaneXML() const;

    // The views of the panes and the central view; null while a link is missing.
    kez::addons::IAddOnsInfoView* GetInfoView() const;
    CWnd* GetInfoViewWnd() const;
    CVAddOnsViewProperties* GetViewProperties() const;
    CVAddOnsViewXML* GetViewXML() const;
    CVAddOnsView* GetViewMain();

    // What the template tree tells the panes and the central view. The property lists of the
    // template and the entry are made here (null for none; keep leaves that half as it is);
    // the modifying user's name comes from the server the toolbar shows.
    void UpdateProperties(const CVQZTemplate* addOnTemplate, const CVQZTemplateEntry* entry, bool keepEntry,
                          bool keepTemplate) override;
    // Whether the "XML" pane asks for the readable layout; true without the pane.
    bool IsXMLReadable() override;
    void ShowXML(const std::wstring& xml) override;
    void BuildMainView(const CVQZTemplate* addOnTemplate, std::uint16_t serverId) override;

    // IVWindowManaged
    bool OnServerAttached(const HWND* windowHandleLocation, const unsigned short* serverHandle, bool flag) override;
    bool OnServerDetached(const unsigned short* serverHandle, bool flag) override;

    // The layout is saved under the layout key and the window destroyed.
    void OnClose();

protected:
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    int OnCreate(LPCREATESTRUCT lpCreateStruct);
    void OnGetMinMaxInfo(MINMAXINFO* lpMMI);

    DECLARE_MESSAGE_MAP()
};
