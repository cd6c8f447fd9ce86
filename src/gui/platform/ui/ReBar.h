#pragma once

#include "gui/platform/ui/BarDefs.h"
#include "gui/platform/ui/Pane.h"

#include <QPointer>
#include <QWidget>

#include <array>
#include <string>
#include <vector>

// Band styles and the fields a band record carries.
constexpr UINT RBBS_BREAK = 0x0001;
constexpr UINT RBBS_FIXEDSIZE = 0x0002;
constexpr UINT RBBS_CHILDEDGE = 0x0004;
constexpr UINT RBBS_HIDDEN = 0x0008;
constexpr UINT RBBS_FIXEDBMP = 0x0020;
constexpr UINT RBBS_GRIPPERALWAYS = 0x0080;
constexpr UINT RBBS_NOGRIPPER = 0x0100;

constexpr UINT RBBIM_STYLE = 0x0001;
constexpr UINT RBBIM_COLORS = 0x0002;
constexpr UINT RBBIM_TEXT = 0x0004;
constexpr UINT RBBIM_IMAGE = 0x0008;
constexpr UINT RBBIM_CHILD = 0x0010;
constexpr UINT RBBIM_CHILDSIZE = 0x0020;
constexpr UINT RBBIM_SIZE = 0x0040;
constexpr UINT RBBIM_BACKGROUND = 0x0080;
constexpr UINT RBBIM_ID = 0x0100;
constexpr UINT RBBIM_IDEALSIZE = 0x0200;
constexpr UINT RBBIM_LPARAM = 0x0400;
constexpr UINT RBBIM_HEADERSIZE = 0x0800;

constexpr DWORD RBS_BANDBORDERS = 0x0400;

// One band of a rebar: a child window (by handle, so a band never points at a window
// that is gone) with its sizes.
struct REBARBANDINFOW
{
    UINT cbSize = 0;
    UINT fMask = 0;
    UINT fStyle = 0;
    COLORREF clrFore = 0;
    COLORREF clrBack = 0;
    std::wstring text;
    int iImage = -1;
    HWND hwndChild = nullptr;
    UINT cxMinChild = 0;
    UINT cyMinChild = 0;
    UINT cx = 0;
    HBITMAP hbmBack = nullptr;
    UINT wID = 0;
    UINT cyChild = 0;
    UINT cyMaxChild = 0;
    UINT cyIntegral = 0;
    UINT cxIdeal = 0;
    LPARAM lParam = 0;
    UINT cxHeader = 0;
};

// A rebar: a pane that holds other bars as bands in a row. It never floats.
class CMFCReBar : public CPane
{
    DECLARE_SERIAL(CMFCReBar)

public:
    CMFCReBar();
    ~CMFCReBar() override;

    using CBasePane::CreateEx;
    using CWnd::Create;
    virtual BOOL Create(CWnd* pParentWnd, DWORD dwCtrlStyle = RBS_BANDBORDERS,
                        DWORD dwStyle = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | CBRS_TOP,
                        UINT nID = AFX_IDW_REBAR);

    // Adds the window as the last band; FALSE for a window that does not exist.
    BOOL AddBar(CWnd* pBar, LPCWSTR pszText = nullptr, HBITMAP hbmp = nullptr,
                DWORD dwStyle = RBBS_GRIPPERALWAYS | RBBS_FIXEDBMP);
    BOOL AddBar(CWnd* pBar, COLORREF clrFore, COLORREF clrBack, LPCWSTR pszText = nullptr,
                DWORD dwStyle = RBBS_GRIPPERALWAYS);

    UINT GetBandCount() const { return static_cast<UINT>(m_bands.size()); }
    // FALSE for an index out of range.
    BOOL GetBandInfo(UINT uBand, REBARBANDINFOW& info) const;
    // Sets the fields fMask names.
    BOOL SetBandInfo(UINT uBand, const REBARBANDINFOW& info);
    // Moves a band to another position; FALSE for an index out of range.
    BOOL MoveBand(UINT uFrom, UINT uTo);
    // The band whose child window has the id; -1 when none.
    int IDToIndex(UINT uBandID) const;

    BOOL CanFloat() const override { return FALSE; }
    BOOL DoesAllowDynInsertBefore() const override { return FALSE; }

protected:
    QWidget* CreateWidget(const CREATESTRUCT& cs, QWidget* parentWidget) override;
    LPCWSTR GetDefaultClassName() const override { return L"ReBarWindow32"; }
    void Relayout();

    std::vector<REBARBANDINFOW> m_bands;
    DWORD m_dwCtrlStyle = RBS_BANDBORDERS;
    QPointer<QWidget> m_holder;
};

namespace kez::ui {

// The size of one band record of "RBI" and of one child id of "IDs".
constexpr size_t kReBarBandRecordSize = 128;
constexpr size_t kReBarBandIdSize = 8;

// The record of a band as "RBI" stores it, the child window left out.
std::array<BYTE, kReBarBandRecordSize> EncodeReBarBand(const REBARBANDINFOW& info);
// FALSE for a record whose size field is not the record size.
bool DecodeReBarBand(const BYTE* record, size_t size, REBARBANDINFOW& info);

// For each rebar among the frame's children, stores the layout of its bands under the
// profile's "Rebar-<id>" section ("RBI" and "IDs"). FALSE when a rebar could not be
// stored.
BOOL StoreReBarBandLayout(CWnd* pFrame, LPCWSTR lpszProfileName);
// Restores what StoreReBarBandLayout wrote. A rebar is left as it is unless both values
// are there and hold exactly one record and one id per band it has; each band goes back
// to its saved place (found by its child's id) and takes its saved sizes and style, not
// its text, child, background or application data. FALSE when a rebar was left alone.
BOOL RestoreReBarBandLayout(CWnd* pFrame, LPCWSTR lpszProfileName);

} // namespace kez::ui
