#pragma once

#include "gui/controls/SpecialComboBox.h"
#include "gui/platform/ui/Gdi.h"

#include <cstdint>
#include <map>

// The line under a combo item: colour, pen style and width, the inset from both item
// edges and the line's distance from the item's bottom edge.
struct SComboItemSeparator
{
    COLORREF crColor = 0;
    std::int32_t nPenStyle = PS_SOLID;
    std::int32_t nPenWidth = 1;
    std::int32_t nInset = 0;
    std::int32_t nBottomDistance = 0;
};

// An owner-drawn combo with a style per item: background and text colour, bold, italic,
// underline and a separator line under the item. The selected item's style is carried
// to the edit part. 0xFF000000 as a colour means the item has none of its own. Styles
// belong to their items: they move with them when items are inserted or deleted before
// them, and go with their item.
class CVComboBox : public CSpecialStringComboBox
{
public:
    static constexpr COLORREF kNoColor = 0xFF000000;

    // Null pointers give no colour, the empty separator and plain text.
    CVComboBox(const COLORREF* pDefaultBkColor = nullptr, const COLORREF* pDefaultTextColor = nullptr,
               const SComboItemSeparator* pDefaultSeparator = nullptr, const bool* pDefaultBold = nullptr,
               const bool* pDefaultItalic = nullptr, const bool* pDefaultUnderline = nullptr);

    // Colours: null or 0xFF000000 for the default. Flags: null or -1 for the default, 0
    // off, anything else on. Answer the index, or CB_ERR / CB_ERRSPACE unchanged, and
    // then set nothing.
    int AddItem(LPCWSTR lpszText, const COLORREF* pBkColor = nullptr, const COLORREF* pTextColor = nullptr,
                const std::int32_t* pBold = nullptr, const std::int32_t* pItalic = nullptr,
                const std::int32_t* pUnderline = nullptr);
    int InsertItem(int nIndex, LPCWSTR lpszText, const COLORREF* pBkColor = nullptr,
                   const COLORREF* pTextColor = nullptr, const std::int32_t* pBold = nullptr,
                   const std::int32_t* pItalic = nullptr, const std::int32_t* pUnderline = nullptr);
    // Null gives the default separator. Fails for an index past the last item and for an
    // item that has a separator already; the item grows by the separator's distance.
    bool SetItemSeparator(int nIndex, const SComboItemSeparator* pSeparator = nullptr);
    // Carries the item's style (index -1: none) to the edit part, and with bSetText its
    // text. Answers false for index -1 and for an index out of range.
    bool ApplyItemStyle(int nIndex, bool bSetText);

    // The style an item is drawn with, its own or the default.
    COLORREF GetItemBkColor(int nIndex) const;
    COLORREF GetItemTextColor(int nIndex) const;
    bool IsItemBold(int nIndex) const;
    bool IsItemItalic(int nIndex) const;
    bool IsItemUnderline(int nIndex) const;
    const SComboItemSeparator* GetItemSeparator(int nIndex) const;

    void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;
    void MeasureItem(LPMEASUREITEMSTRUCT lpMeasureItemStruct) override;
    void DeleteItem(LPDELETEITEMSTRUCT lpDeleteItemStruct) override;
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    BOOL OnSelChange();
    // The inner edit's look: font bits (1 bold, 2 italic, 4 underline) to set and to
    // clear, text and background colour (0xFF000000 = the default).
    virtual void SetEditPartStyle(UINT nSetBits, UINT nClearBits, COLORREF crText, COLORREF crBk);

    LRESULT OnCreateWindow(WPARAM wParam, LPARAM lParam);

    DECLARE_MESSAGE_MAP()

private:
    template <class T> static void Shift(std::map<UINT, T>& map, int nFrom, int nBy);
    void ShiftEntries(int nFrom, int nBy);
    void SetAttributes(int nIndex, const COLORREF* pBkColor, const COLORREF* pTextColor, const std::int32_t* pBold,
                       const std::int32_t* pItalic, const std::int32_t* pUnderline);
    bool SetUpHeights();
    int TextHeight() const;

    COLORREF m_crDefaultBk;
    COLORREF m_crDefaultText;
    SComboItemSeparator m_defaultSeparator;
    bool m_bDefaultBold;
    bool m_bDefaultItalic;
    bool m_bDefaultUnderline;

    std::map<UINT, COLORREF> m_bkColors;
    std::map<UINT, COLORREF> m_textColors;
    std::map<UINT, bool> m_bold;
    std::map<UINT, bool> m_italic;
    std::map<UINT, bool> m_underline;
    std::map<UINT, SComboItemSeparator> m_separators;
};
