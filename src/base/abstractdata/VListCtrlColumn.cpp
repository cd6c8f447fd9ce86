#include "base/abstractdata/VListCtrlColumn.h"

SVListCtrlColumnADInfo::SVListCtrlColumnADInfo()
    : m_pTexter(KezAD::GetPlainTexter().Clone()), m_pNullTexter(KezAD::GetGlobalDefaultNullTexter().Clone())
{
}

SVListCtrlColumnADInfo::SVListCtrlColumnADInfo(const KezAD::ADTexterBase& texter,
                                               const KezAD::ADTexterNullBase& nullTexter, std::wstring missingText)
    : m_pTexter(texter.Clone()), m_pNullTexter(nullTexter.Clone()), m_strMissingText(std::move(missingText))
{
}

SVListCtrlColumnADInfo::SVListCtrlColumnADInfo(const SVListCtrlColumnADInfo& other)
    : m_pTexter(other.m_pTexter ? other.m_pTexter->Clone() : nullptr),
      m_pNullTexter(other.m_pNullTexter ? other.m_pNullTexter->Clone() : nullptr),
      m_strMissingText(other.m_strMissingText)
{
}

SVListCtrlColumnADInfo& SVListCtrlColumnADInfo::operator=(const SVListCtrlColumnADInfo& other)
{
    if (this != &other) {
        SVListCtrlColumnADInfo copy(other);
        *this = std::move(copy);
    }
    return *this;
}

std::wstring& SVListCtrlColumnADInfo::GetText(std::wstring& out, const KezAD::ADBase* value, bool present) const
{
    if (!present) {
        out = m_strMissingText;
        return out;
    }
    return KezAD::GetText(value, out, m_pTexter ? *m_pTexter : KezAD::GetPlainTexter(),
                          m_pNullTexter ? *m_pNullTexter : KezAD::GetGlobalDefaultNullTexter());
}

SVListCtrlColumnNullInfo::SVListCtrlColumnNullInfo()
    : m_pLesser(KezAD::GetPlainLesser().Clone()), m_pNullLesser(KezAD::GetGlobalDefaultNullLesser().Clone())
{
}

SVListCtrlColumnNullInfo::SVListCtrlColumnNullInfo(const KezAD::ADLesserBase& lesser,
                                                   const KezAD::ADLesserNullBase& nullLesser)
    : m_pLesser(lesser.Clone()), m_pNullLesser(nullLesser.Clone())
{
}

SVListCtrlColumnNullInfo::SVListCtrlColumnNullInfo(const SVListCtrlColumnNullInfo& other)
    : m_pLesser(other.m_pLesser ? other.m_pLesser->Clone() : nullptr),
      m_pNullLesser(other.m_pNullLesser ? other.m_pNullLesser->Clone() : nullptr)
{
}

SVListCtrlColumnNullInfo& SVListCtrlColumnNullInfo::operator=(const SVListCtrlColumnNullInfo& other)
{
    if (this != &other) {
        SVListCtrlColumnNullInfo copy(other);
        *this = std::move(copy);
    }
    return *this;
}

bool SVListCtrlColumnNullInfo::IsLess(const KezAD::ADBase* a, const KezAD::ADBase* b) const
{
    return KezAD::IsLess(a, b, m_pLesser ? *m_pLesser : KezAD::GetPlainLesser(),
                         m_pNullLesser ? *m_pNullLesser : KezAD::GetGlobalDefaultNullLesser());
}

SVListCtrlColumn::SVListCtrlColumn(std::int32_t id, std::wstring name, std::uint32_t width, std::uint32_t alignment,
                                   bool removable, const SVListCtrlColumnADInfo& valueText,
                                   const SVListCtrlColumnNullInfo& valueOrder, bool ownTextColor,
                                   std::uint32_t textColor, bool ownBackgroundColor, std::uint32_t backgroundColor,
                                   bool shadeAsSortColumn, bool shadeAlternateRows, bool sortable)
    : m_strName(std::move(name)), m_uiWidth(width), m_uiAlignment(alignment), m_bRemovable(removable), m_iId(id),
      m_ValueText(valueText), m_ValueOrder(valueOrder), m_bOwnTextColor(ownTextColor), m_uiTextColor(textColor),
      m_bOwnBackgroundColor(ownBackgroundColor), m_uiBackgroundColor(backgroundColor),
      m_bShadeAsSortColumn(shadeAsSortColumn), m_bShadeAlternateRows(shadeAlternateRows), m_bSortable(sortable)
{
}

SVListCtrlColumn SVListCtrlColumn::Plain(std::int32_t id, std::wstring name, std::uint32_t width,
                                         std::uint32_t alignment, bool removable, const KezAD::ADTexterBase& texter,
                                         const KezAD::ADLesserBase& lesser)
{
    const KezAD::ADTexterNullGlobalDefault nullTexter;
    const KezAD::ADLesserNullGlobalDefault nullLesser;
    const SVListCtrlColumn common;
    return SVListCtrlColumn(
        id, std::move(name), width, alignment, removable, SVListCtrlColumnADInfo(texter, nullTexter, L"N/A"),
        SVListCtrlColumnNullInfo(lesser, nullLesser), false, common.m_uiTextColor, false, common.m_uiBackgroundColor,
        common.m_bShadeAsSortColumn, common.m_bShadeAlternateRows, common.m_bSortable);
}
