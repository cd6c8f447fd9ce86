#pragma once

// A list box of text lines whose horizontal scroll extent follows its widest line, so that
// every line can be scrolled into view whatever its length. Lines are shown as plain text,
// never interpreted. Not sorted; LBS_NOSEL shows no selection, though the current (caret)
// line is still kept.

#include "gui/platform/ui/ComboBoxDefs.h"
#include "gui/platform/ui/Wnd.h"

#include <string>
#include <vector>

class QListView;

namespace kez::ui {
class HScrollListModel;
} // namespace kez::ui

inline constexpr DWORD LBS_NOTIFY = 0x0001;
inline constexpr DWORD LBS_SORT = 0x0002;
inline constexpr DWORD LBS_NOINTEGRALHEIGHT = 0x0100;
inline constexpr DWORD LBS_NOSEL = 0x4000;

class CHScrollListBox : public CWnd
{
public:
    CHScrollListBox();
    ~CHScrollListBox() override;

    // The new line's index, or LB_ERR without a window.
    int AddString(LPCWSTR lpszItem);
    // Appends the lines in one step, the view laid out once; the index of the last, or
    // LB_ERR without a window or lines.
    int AddStrings(const std::vector<std::wstring>& lines);
    // LB_ERR without a window.
    int GetCount() const;
    // The line's length, or LB_ERR for an index out of range.
    int GetText(int nIndex, std::wstring& text) const;
    void ResetContent();

    // The current line; LB_ERR for an index out of range (-1 clears it).
    int SetCurSel(int nSelect);
    int GetCurSel() const;
    // Makes the line the caret line and scrolls it into view; LB_ERR out of range.
    int SetCaretIndex(int nIndex, BOOL bScroll = TRUE);
    int GetCaretIndex() const;
    // The pixels the widest line takes, margins included; what the horizontal scroll covers.
    int GetHorizontalExtent() const;

    QListView* GetListView() const { return m_view; }

protected:
    QWidget* CreateWidget(const CREATESTRUCT& cs, QWidget* parentWidget) override;
    LPCWSTR GetDefaultClassName() const override { return L"ListBox"; }

private:
    QListView* m_view = nullptr;
    kez::ui::HScrollListModel* m_model = nullptr;
    int m_caret = LB_ERR;
};
