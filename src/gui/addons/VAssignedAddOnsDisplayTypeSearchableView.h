#pragma once

#include "base/platform/dbcommon/UUID.h"
#include "gui/addons/VAssignedAddOnsDisplayType.h"
#include "gui/controls/VRichEditCtrlTextSearchAdapter.h"
#include "gui/controls/VTextSearchCtrl.h"
#include "gui/platform/ui/Resizable.h"
#include "gui/platform/ui/RichEditCtrl.h"
#include "gui/platform/ui/Static.h"

#include <algorithm>
#include <string>

// The common part of the Text and XML display types: a read-only rich edit under a find bar
// and a separator line, and the object whose add-ons it shows (null: none).
template <class Frame>
class CVAssignedAddOnsDisplayTypeSearchableView : public CVAssignedAddOnsDisplayTypeBaseView<Frame>
{
public:
    // The find bar's window id.
    static constexpr UINT kIdSearchBar = 1;

    CVAssignedAddOnsDisplayTypeSearchableView(UINT nIDTemplate, UINT idRichEdit, UINT idSeparator)
        : CVAssignedAddOnsDisplayTypeBaseView<Frame>(nIDTemplate), m_idRichEdit(idRichEdit), m_idSeparator(idSeparator),
          m_searchAdapter(m_reText), m_searchBar(&m_searchAdapter)
    {
    }
    ~CVAssignedAddOnsDisplayTypeSearchableView() override
    {
        // The bar searches the rich edit: it goes first.
        if (m_searchBar.GetSafeHwnd())
            m_searchBar.DestroyWindow();
    }

    // Forgets the shown object, so that the next display builds the text again.
    void Init() { m_uuidShownObject = CUUID(); }

    const CUUID& GetShownObject() const { return m_uuidShownObject; }
    CRichEditCtrl& GetRichEdit() { return m_reText; }
    CVTextSearchCtrl& GetSearchBar() { return m_searchBar; }
    CVRichEditCtrlTextSearchAdapter& GetSearchAdapter() { return m_searchAdapter; }
    CStatic& GetSeparator() { return m_stSeparator; }
    std::wstring GetText() const
    {
        std::wstring text;
        m_reText.GetWindowText(text);
        return text;
    }

protected:
    // The separator line at the top, the rich edit below it, then the find bar above both.
    bool CreateSearchAndText(const CREATESTRUCT& cs)
    {
        constexpr int kTop = 2;
        const int cx = std::max(cs.cx, 100);
        const int cy = std::max(cs.cy, 60);
        m_layoutSize = CSize(cx, cy);
        if (!m_stSeparator.Create(L"Static", L"", WS_CHILD | WS_VISIBLE | SS_ETCHEDHORZ, RECT{0, kTop, cx, kTop + 1},
                                  this, m_idSeparator) ||
            !m_reText.Create(L"RichEdit", L"",
                             WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_HSCROLL | WS_VSCROLL | ES_MULTILINE | ES_READONLY |
                                 ES_AUTOHSCROLL | ES_AUTOVSCROLL | ES_NOHIDESEL,
                             RECT{0, kTop + 1, cx, cy}, this, m_idRichEdit))
            return false;
        m_reText.SetReadOnly(TRUE);

        SIZE bar{};
        CVTextSearchCtrl::GetSizeMin(bar);
        const CRect line = kez::ui::GetRectInAncestor(m_stSeparator, *this);
        if (!m_searchBar.Create(WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN,
                                RECT{line.left, line.top, line.right, line.top + bar.cy}, this, kIdSearchBar))
            return false;
        const int shift = static_cast<int>(bar.cy) + line.top;
        m_stSeparator.SetWindowPos(nullptr, line.left, line.top + shift, line.Width(), 1, SWP_NOZORDER);
        CRect text = kez::ui::GetRectInAncestor(m_reText, *this);
        text.top += shift;
        m_reText.SetWindowPos(&m_searchBar, text.left, text.top, text.Width(), text.Height(), 0);
        return true;
    }

    void AnchorSearchAndText()
    {
        kez::ui::AnchorAtLayoutSize(*this, m_layoutSize, [this] {
            this->AddAnchor(&m_searchBar, TOP_LEFT, TOP_RIGHT);
            this->AddAnchor(&m_stSeparator, TOP_LEFT, TOP_RIGHT);
            this->AddAnchor(&m_reText, TOP_LEFT, BOTTOM_RIGHT);
        });
    }

    // Empties the rich edit with the caret at the start.
    void ClearText()
    {
        m_reText.SetWindowText(L"");
        m_reText.SetSel(0, 0);
    }
    // Shows the text unchanged, the caret at the start, and looks for the search text in it.
    void ShowTextAndSearch(const std::wstring& text, const std::wstring& search)
    {
        m_reText.SetWindowText(text.c_str());
        m_reText.SetSel(0, 0);
        if (!search.empty() && m_searchBar.GetSafeHwnd())
            m_searchBar.InitiateSearch(search, 0, 0);
    }

    CUUID m_uuidShownObject;
    // The controls come before the find bar that searches them, so they outlive it.
    CRichEditCtrl m_reText;
    CStatic m_stSeparator;
    UINT m_idRichEdit;
    UINT m_idSeparator;
    CSize m_layoutSize;
    CVRichEditCtrlTextSearchAdapter m_searchAdapter;
    CVTextSearchCtrl m_searchBar;
};
