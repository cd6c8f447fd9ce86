#pragma once

// The resizable-window kit: anchored layouts, track-size limits, a size grip and a saved
// window rectangle, combined with dialogs, property pages and property sheets. All of it
// touches widgets and runs on the GUI thread.

#include "gui/platform/ui/GdiDefs.h"
#include "gui/platform/ui/PropertyPage.h"
#include "gui/platform/ui/PropertySheet.h"

#include <QPointer>
#include <QSizeGrip>

#include <optional>
#include <string>
#include <vector>

// A point of the parent's client area as percentages of its width and height.
struct ANCHOR
{
    int x = 0;
    int y = 0;

    constexpr ANCHOR() = default;
    constexpr ANCHOR(int percentX, int percentY) : x(percentX), y(percentY) {}
    constexpr bool operator==(const ANCHOR& other) const = default;
};

inline constexpr ANCHOR TOP_LEFT{0, 0};
inline constexpr ANCHOR TOP_CENTER{50, 0};
inline constexpr ANCHOR TOP_RIGHT{100, 0};
inline constexpr ANCHOR MIDDLE_LEFT{0, 50};
inline constexpr ANCHOR MIDDLE_CENTER{50, 50};
inline constexpr ANCHOR MIDDLE_RIGHT{100, 50};
inline constexpr ANCHOR BOTTOM_LEFT{0, 100};
inline constexpr ANCHOR BOTTOM_CENTER{50, 100};
inline constexpr ANCHOR BOTTOM_RIGHT{100, 100};
// As a bottom-right anchor: the control keeps its size.
inline constexpr ANCHOR NOANCHOR{-1, -1};

namespace kez::ui {

// A window's rectangle relative to the client area of one of its ancestors, and the
// move back; the window layer keeps geometry in the widgets.
CRect GetRectInAncestor(const CWnd& wnd, const CWnd& ancestor);
void MoveInAncestor(CWnd& wnd, const CWnd& ancestor, const RECT& rect);

// Runs addAnchors while the window stands at the size its controls were laid out for, then
// gives the window back its own size: the anchors keep the layout's margins also when the
// window is smaller by now (made inside a pane or frame not laid out yet).
template <class AddAnchors> void AnchorAtLayoutSize(CWnd& window, CSize layout, AddAnchors addAnchors)
{
    CRect own;
    window.GetClientRect(&own);
    constexpr UINT kResize = SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE;
    window.SetWindowPos(nullptr, 0, 0, layout.cx, layout.cy, kResize);
    addAnchors();
    window.SetWindowPos(nullptr, 0, 0, own.Width(), own.Height(), kResize);
}

} // namespace kez::ui

// Keeps child controls in place as their parent resizes. Each control's margins are
// taken, when it is added, from its rectangle relative to the parent's client area and
// the anchor points; ArrangeLayout then moves each corner by its anchor's percentage of
// the change of the client size. Adding a control again replaces its anchors and takes
// its margins anew (after the program moved it, say).
class CResizableLayout
{
public:
    virtual ~CResizableLayout() = default;

    // The parent's child with the id; nothing happens when there is none.
    void AddAnchor(UINT nID, ANCHOR topLeft, ANCHOR bottomRight = NOANCHOR);
    void AddAnchor(HWND hWnd, ANCHOR topLeft, ANCHOR bottomRight = NOANCHOR);
    void AddAnchor(CWnd* pWnd, ANCHOR topLeft, ANCHOR bottomRight = NOANCHOR);
    // FALSE when the control had no anchors.
    BOOL RemoveAnchor(UINT nID);
    BOOL RemoveAnchor(HWND hWnd);
    void RemoveAllAnchors() { m_anchors.clear(); }
    int GetAnchorCount() const { return static_cast<int>(m_anchors.size()); }
    // Takes the control's current rectangle as the one its anchors keep, after it was
    // moved or sized outside the layout; nothing for a control without anchors.
    void UpdateAnchor(HWND hWnd);

    // Places every anchored control for the parent's current client size; controls that
    // were destroyed since are dropped.
    void ArrangeLayout();

protected:
    virtual CWnd* GetResizableWnd() const = 0;
    // The area the anchors refer to, in the window's client coordinates: the client area,
    // or for a scrolled window its whole scrolled area (whose origin moves with the scroll).
    virtual void GetTotalClientRect(LPRECT lpRect) const;

private:
    struct Anchored
    {
        HWND hWnd = nullptr;
        ANCHOR topLeft;
        ANCHOR bottomRight;
        // Offsets of the corners from their anchor points; with NOANCHOR the size instead.
        CSize marginTopLeft;
        CSize marginBottomRight;
    };

    std::vector<Anchored> m_anchors;
};

// Limits of the window's size as the user drags it (the widget's minimum and maximum
// size). Sizes are of the window rectangle; set before the window exists they apply
// once ApplyTrackSizes runs.
class CResizableMinMax
{
public:
    virtual ~CResizableMinMax() = default;

    void SetMinTrackSize(const CSize& size);
    void SetMaxTrackSize(const CSize& size);
    void ResetMinTrackSize();
    void ResetMaxTrackSize();
    BOOL HasMinTrackSize() const { return m_minTrack.has_value() ? TRUE : FALSE; }
    void ApplyTrackSizes();

protected:
    virtual CWnd* GetResizableWnd() const = 0;

private:
    std::optional<CSize> m_minTrack;
    std::optional<CSize> m_maxTrack;
};

// A size grip kept in the bottom-right corner of the window's client area.
class CResizableGrip
{
public:
    virtual ~CResizableGrip() = default;

    void ShowSizeGrip(BOOL bShow = TRUE);
    BOOL IsSizeGripShown() const { return m_showGrip ? TRUE : FALSE; }
    // Moves the grip back into the corner; the owner calls it on every WM_SIZE.
    void UpdateSizeGrip();
    QSizeGrip* GetSizeGrip() const { return m_grip.data(); }

protected:
    virtual CWnd* GetResizableWnd() const = 0;

private:
    QPointer<QSizeGrip> m_grip;
    bool m_showGrip = false;
};

// The window's rectangle (and, unless rect-only, whether it was maximised) kept in
// HKEY_CURRENT_USER\<section> as the text "left,top,right,bottom,flags", flag 1 standing
// for maximised. It is the rectangle of the restored (normal) window, so a window saved
// maximised comes back maximised over its old normal place.
class CResizableState
{
public:
    virtual ~CResizableState() = default;

    // Restores the saved rectangle now (the window exists) and saves it when the
    // window is destroyed. FALSE when nothing usable was stored.
    BOOL EnableSaveRestore(LPCWSTR pszSection, BOOL bRectOnly = FALSE);
    BOOL SaveWindowRect(LPCWSTR pszSection, BOOL bRectOnly);
    BOOL LoadWindowRect(LPCWSTR pszSection, BOOL bRectOnly);

    static std::wstring FormatWindowState(const RECT& rect, bool maximized);
    // FALSE for a text that does not read as a non-empty rectangle and flags.
    static bool ParseWindowState(const std::wstring& text, RECT& rect, bool& maximized);

protected:
    virtual CWnd* GetResizableWnd() const = 0;
    // The owner calls it on WM_DESTROY.
    void SaveStateOnDestroy();

private:
    std::wstring m_section;
    bool m_rectOnly = false;
    bool m_enabled = false;
};

// A dialog with the whole kit. The window is made resizable (WS_THICKFRAME); at
// OnInitDialog its size becomes the minimum track size unless one was set, and the grip
// shows unless the style lacks WS_THICKFRAME or the dialog is a child.
class CResizableDialog : public CDialog,
                         public CResizableLayout,
                         public CResizableGrip,
                         public CResizableMinMax,
                         public CResizableState
{
public:
    CResizableDialog();
    explicit CResizableDialog(UINT nIDTemplate, CWnd* pParentWnd = nullptr);

    BOOL OnInitDialog() override;

protected:
    CWnd* GetResizableWnd() const override { return const_cast<CResizableDialog*>(this); }

    // Derived handlers of WM_SIZE or WM_DESTROY call these.
    void OnSize(UINT nType, int cx, int cy);
    void OnDestroy();
    LRESULT HandleSize(WPARAM wParam, LPARAM lParam);

    DECLARE_MESSAGE_MAP()
};

// A property page whose controls follow its size inside the sheet's page area.
class CResizablePage : public CPropertyPage, public CResizableLayout, public CResizableMinMax
{
public:
    CResizablePage();
    explicit CResizablePage(UINT nIDTemplate, UINT nIDCaption = 0);

protected:
    CWnd* GetResizableWnd() const override { return const_cast<CResizablePage*>(this); }

    void OnSize(UINT nType, int cx, int cy);
    LRESULT HandleSize(WPARAM wParam, LPARAM lParam);

    DECLARE_MESSAGE_MAP()
};

// A property sheet with the kit. The page area and the button row already follow the
// sheet's size (the page area grows with it, the buttons stay at the bottom right);
// anchors added here place further controls of the sheet's own.
class CResizableSheet : public CPropertySheet,
                        public CResizableLayout,
                        public CResizableGrip,
                        public CResizableMinMax,
                        public CResizableState
{
public:
    CResizableSheet();
    explicit CResizableSheet(LPCWSTR pszCaption, CWnd* pParentWnd = nullptr, UINT iSelectPage = 0);

    BOOL OnInitDialog() override;

protected:
    CWnd* GetResizableWnd() const override { return const_cast<CResizableSheet*>(this); }

    void OnSize(UINT nType, int cx, int cy);
    void OnDestroy();
    LRESULT HandleSize(WPARAM wParam, LPARAM lParam);

    DECLARE_MESSAGE_MAP()
};
