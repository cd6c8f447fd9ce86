#pragma once

#include "gui/platform/ui/ColorCtrl.h"
#include "gui/platform/ui/Edit.h"
#include "gui/platform/ui/FontCtrl.h"
#include "gui/platform/ui/Resizable.h"
#include "gui/platform/ui/Static.h"

// The resizable kit keeps its grip in a guarded pointer.
#include <QSizeGrip>

#include <string>

class CBitmap;
class CDlgPropertySheet;
class CKezDbServer;
class CRowFiles;

// The colour-and-font statics and edits of the pages.
using CPropLabel = CColorCtrl<CFontCtrl<CStatic>>;
using CPropEdit = CColorCtrl<CFontCtrl<CEdit>>;

// The text colour of the pages' field labels, and of a label whose field differs from the
// value loaded from the server.
constexpr COLORREF kPropLabelColor = RGB(233, 131, 0);
constexpr COLORREF kPropChangedColor = RGB(255, 0, 0);

// The common header of a page: the object's icon, its name, type and UUID under three
// orange descriptor labels. The page creates it at the top of its client area with
// Create, then shows the first row with Fill.
struct SPropPageHeader
{
    enum : UINT
    {
        IDC_ST_ICON = 0x7E00,
        IDC_ST_NAME_LABEL,
        IDC_ST_TYPE_LABEL,
        IDC_ST_UUID_LABEL,
        IDC_ST_NAME,
        IDC_ST_TYPE,
        IDC_ED_UUID,
    };
    // The height of the header in dialog units; page controls start below it.
    static constexpr int kHeightDlu = 44;
    // The icon's frame in dialog units.
    static constexpr int kIconLeftDlu = 7;
    static constexpr int kIconTopDlu = 7;
    static constexpr int kIconSideDlu = 20;

    CStatic stIcon;
    CPropLabel stNameLabel;
    CPropLabel stTypeLabel;
    CPropLabel stUUIDLabel;
    CPropLabel stName;
    CPropLabel stType;
    CPropEdit edUUID;

    // Makes the controls in the page, anchored to stretch with its width.
    void Create(CWnd& page, int width = 300);
    // Anchors the labels to the left, the values to both sides and the icon at icon.
    static void AddAnchors(CResizableLayout& page, ANCHOR icon);
    // The icon's frame in pixels.
    static CSize IconSize();
    // The picture as the icon's frame shows it: scaled to the frame, its proportions kept,
    // centred on a clear canvas of the frame's size.
    static QPixmap FitToIcon(const QPixmap& picture);
};

// The base of every page of a properties sheet: the page's mnemonic letter, the header, the
// label colour, and the focus given back to the control that had it when the page was left.
class CDlgPropertyPageBase : public CResizablePage
{
public:
    // The caption is the page's text in the sheet's tree ("&General"); nIDTreeIcon its icon.
    // A null sheet is reported as a failed assertion.
    CDlgPropertyPageBase(CDlgPropertySheet* pSheet, char cMnemonic, UINT nIDTemplate, const std::wstring& caption,
                         UINT nIDTreeIcon);
    ~CDlgPropertyPageBase() override;

    BOOL OnSetActive() override;
    BOOL OnKillActive() override;

    char GetMnemonic() const { return m_cMnemonic; }
    CDlgPropertySheet* GetPropertySheet() const { return m_pSheet; }

    // The size in dialog units that a page's controls are laid out for, unless it sets another.
    static constexpr int kPageWidthDlu = 298;
    static constexpr int kPageHeightDlu = 313;

    // The private message that gives the focus back after activation.
    static constexpr UINT WM_SET_PAGE_FOCUS = WM_APP + 2;

    CWnd* m_pWndLastFocus = nullptr;
    CDlgPropertySheet* m_pSheet = nullptr;
    char m_cMnemonic = 0;

protected:
    // Any argument may be null: that control is left alone.
    void SetHeaderControls(CStatic* pIcon, CWnd* pName, CWnd* pType, CWnd* pUUID) const;
    void SetFontColorForHeaderDescriptors(CPropLabel* pName, CPropLabel* pType, CPropLabel* pUUID) const;
    // The header's controls, colours and texts at once; the values turn red for a damaged
    // object (the sheet's defect flag).
    void FillHeader(SPropPageHeader& header) const;
    // On each activation: the header's texts; on the first one (bFirst) all of FillHeader.
    void ShowHeader(SPropPageHeader& header, bool bFirst) const;
    // The start of a page that a set of controls (header, Create, AddAnchors) fills: the
    // controls, the base's initialisation, the header's icon and the anchors; focus gets the
    // focus when the page is shown. False, nothing made, once the sheet failed to load.
    template <class Controls> bool CreateControlsPage(Controls& controls, CWnd& focus)
    {
        if (IsLoadFailed())
            return false;
        controls.Create(*this);
        CDlgPropertyPageBase::OnInitDialog();
        SetHeaderControls(&controls.header.stIcon, nullptr, nullptr, nullptr);
        controls.AddAnchors(*this);
        m_pWndLastFocus = &focus;
        return true;
    }
    // The first row of the sheet: the object the page describes; null when there is none.
    CRowFiles* GetFirstRow() const;
    // The sheet takes the bitmap, fitted to the header's icon frame, and frees the one it had.
    void SetHeaderBitmap(CBitmap* pBitmap) const;
    // SetHeaderBitmap, then the header's icon shows the sheet's bitmap.
    void ShowHeaderBitmap(SPropPageHeader& header, CBitmap* pBitmap) const;
    // The sheet's load-failed flag: set once a page found the object unusable.
    bool IsLoadFailed() const;
    void SetLoadFailed() const;
    bool IsObjectDefect() const;

    // The connection of the object's server when its id is 1 to 254 and it is still
    // connected; otherwise null after "The server is not available anymore!" was shown
    // (unless bQuiet).
    CKezDbServer* GetConnectedServer(bool bQuiet = false) const;

    LRESULT OnSetPageFocus(WPARAM wParam, LPARAM lParam);

    DECLARE_MESSAGE_MAP()
};
