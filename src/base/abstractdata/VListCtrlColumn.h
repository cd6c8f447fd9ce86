#pragma once

// The definition of one list column: header, width, alignment, the policies that make
// and order its cells, its colours and flags. Every copy clones the policies.

#include "base/abstractdata/ADPolicies.h"

#include <cstdint>
#include <memory>
#include <string>

// How a cell's text is made: the texter of present values, the null texter of null
// values, and the text of a row that lacks the column.
struct SVListCtrlColumnADInfo
{
    SVListCtrlColumnADInfo();
    SVListCtrlColumnADInfo(const KezAD::ADTexterBase& texter, const KezAD::ADTexterNullBase& nullTexter,
                           std::wstring missingText);
    SVListCtrlColumnADInfo(const SVListCtrlColumnADInfo& other);
    SVListCtrlColumnADInfo(SVListCtrlColumnADInfo&&) noexcept = default;
    SVListCtrlColumnADInfo& operator=(const SVListCtrlColumnADInfo& other);
    SVListCtrlColumnADInfo& operator=(SVListCtrlColumnADInfo&&) noexcept = default;
    ~SVListCtrlColumnADInfo() = default;

    // The text of a row's cell: the missing text for a missing column.
    std::wstring& GetText(std::wstring& out, const KezAD::ADBase* value, bool present) const;

    std::unique_ptr<KezAD::ADTexterBase> m_pTexter;
    std::unique_ptr<KezAD::ADTexterNullBase> m_pNullTexter;
    std::wstring m_strMissingText;
};

// How cells are ordered: the lesser of present values and the null lesser.
struct SVListCtrlColumnNullInfo
{
    SVListCtrlColumnNullInfo();
    SVListCtrlColumnNullInfo(const KezAD::ADLesserBase& lesser, const KezAD::ADLesserNullBase& nullLesser);
    SVListCtrlColumnNullInfo(const SVListCtrlColumnNullInfo& other);
    SVListCtrlColumnNullInfo(SVListCtrlColumnNullInfo&&) noexcept = default;
    SVListCtrlColumnNullInfo& operator=(const SVListCtrlColumnNullInfo& other);
    SVListCtrlColumnNullInfo& operator=(SVListCtrlColumnNullInfo&&) noexcept = default;
    ~SVListCtrlColumnNullInfo() = default;

    bool IsLess(const KezAD::ADBase* a, const KezAD::ADBase* b) const;

    std::unique_ptr<KezAD::ADLesserBase> m_pLesser;
    std::unique_ptr<KezAD::ADLesserNullBase> m_pNullLesser;
};

struct SVListCtrlColumn
{
    static constexpr std::uint32_t kAlignLeft = 0;
    static constexpr std::uint32_t kAlignCenter = 1;
    static constexpr std::uint32_t kAlignRight = 2;
    // Width 0: measured from the header text when displayed; this value: the rest of the client width.
    static constexpr std::uint32_t kWidthFill = 0xFFFFFFFF;

    SVListCtrlColumn() = default;
    SVListCtrlColumn(std::int32_t id, std::wstring name, std::uint32_t width, std::uint32_t alignment, bool removable,
                     const SVListCtrlColumnADInfo& valueText, const SVListCtrlColumnNullInfo& valueOrder,
                     bool ownTextColor, std::uint32_t textColor, bool ownBackgroundColor, std::uint32_t backgroundColor,
                     bool shadeAsSortColumn, bool shadeAlternateRows, bool sortable);
    // A sortable column of the lists' usual look: the texter's text, "N/A" for a null value,
    // the lesser's order with nulls by the global default, no colours of its own.
    static SVListCtrlColumn Plain(std::int32_t id, std::wstring name, std::uint32_t width, std::uint32_t alignment,
                                  bool removable, const KezAD::ADTexterBase& texter, const KezAD::ADLesserBase& lesser);

    std::wstring m_strName;
    std::uint32_t m_uiWidth = 0;
    std::uint32_t m_uiAlignment = kAlignLeft;
    bool m_bRemovable = true;
    std::int32_t m_iId = 0;
    SVListCtrlColumnADInfo m_ValueText;
    SVListCtrlColumnNullInfo m_ValueOrder;
    bool m_bOwnTextColor = false;
    std::uint32_t m_uiTextColor = 0x000000;
    bool m_bOwnBackgroundColor = false;
    std::uint32_t m_uiBackgroundColor = 0xF7F7F7;
    bool m_bShadeAsSortColumn = true;
    bool m_bShadeAlternateRows = true;
    bool m_bSortable = true;
};
