#pragma once

#include "gui/platform/ui/Wnd.h"

#include <QPointer>

#include <string>
#include <vector>

constexpr UINT SB_SETTEXTW = WM_USER + 11;
constexpr UINT SB_GETTEXTLENGTHW = WM_USER + 12;
constexpr UINT SB_SETPARTS = WM_USER + 4;
constexpr UINT SB_GETPARTS = WM_USER + 6;
constexpr UINT SB_GETRECT = WM_USER + 10;
constexpr int SB_MAXPARTS = 256;

namespace kez::ui {
class StatusBarWidget;
}

// A status bar control: a row of parts, each with a text, at the bottom of its parent.
// A part ends at its right edge in client coordinates; -1 lets it reach the right edge of
// the bar. The messages SB_SETPARTS, SB_GETPARTS, SB_SETTEXTW,
// SB_GETTEXTLENGTHW and SB_GETRECT do what the members of the same names do, so a worker
// can update the bar by sending them; the members themselves run on the GUI thread too.
class CStatusBarCtrl : public CWnd
{
public:
    CStatusBarCtrl() = default;
    ~CStatusBarCtrl() override;

    virtual BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
    using CWnd::Create;

    // FALSE for a count outside 1..SB_MAXPARTS or without edges.
    BOOL SetParts(int nParts, const int* pWidths);
    // The edges of at most nParts parts copied; answers the number of parts.
    int GetParts(int nParts, int* pParts) const;
    // FALSE for a part that does not exist.
    BOOL SetText(LPCWSTR lpszText, int nPane, int nType);
    std::wstring GetText(int nPane) const;
    // The part's rectangle in the bar's client coordinates; FALSE for a part that does not exist.
    BOOL GetRect(int nPane, LPRECT lpRect) const;
    // The width the part needs to show its whole text, frame included; 0 for a part that
    // does not exist.
    int GetTextExtent(int nPane) const;

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    QWidget* CreateWidget(const CREATESTRUCT& cs, QWidget* parentWidget) override;
    LPCWSTR GetDefaultClassName() const override { return L"msctls_statusbar32"; }

private:
    template <class F> void OnUiThread(F&& fn) const;
    void Relayout();
    RECT PartRect(std::size_t index) const;

    QPointer<kez::ui::StatusBarWidget> m_bar;
    std::vector<int> m_edges{-1};
    std::vector<std::wstring> m_texts{std::wstring()};
};
