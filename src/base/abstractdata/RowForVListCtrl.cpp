#include "base/abstractdata/RowForVListCtrl.h"

#include "base/utilities/KezDebug.h"

int CRowForVListCtrl::GetImage(CImageList*, CVListCtrl*)
{
    return 0;
}
void CRowForVListCtrl::SetImage(const int&) {}
int CRowForVListCtrl::GetImageSmall(CImageList*, CVListCtrl*)
{
    return 0;
}
void CRowForVListCtrl::SetImageSmall(const int&) {}
bool CRowForVListCtrl::IsChecked() const
{
    return false;
}
void CRowForVListCtrl::SetCheck(const bool&) {}
void CRowForVListCtrl::SetColor(const CVListCtrlColor&, unsigned int, int) {}
bool CRowForVListCtrl::GetColor(CVListCtrlColor&, unsigned int, int, bool) const
{
    return false;
}
bool CRowForVListCtrl::RemoveColor(unsigned int, int, const unsigned long*)
{
    return false;
}
bool CRowForVListCtrl::HasColor(unsigned int, int, const unsigned long*) const
{
    return false;
}

bool CRowForVListCtrl::RemoveColorAll(int kind, bool includeWholeRow, const unsigned long* colorValue)
{
    bool removed = false;
    if (includeWholeRow)
        removed = RemoveColor(0, kind, colorValue);
    for (std::size_t i = 0; i < GetColumnCount(); ++i) {
        if (RemoveColor(GetColumnIdAt(i), kind, colorValue))
            removed = true;
    }
    return removed;
}

CColorable::CColorable(const CColorable& other)
    : m_pColors(other.m_pColors ? std::make_unique<Colors>(*other.m_pColors) : nullptr)
{
}

CColorable& CColorable::operator=(const CColorable& other)
{
    if (this != &other)
        m_pColors = other.m_pColors ? std::make_unique<Colors>(*other.m_pColors) : nullptr;
    return *this;
}

const CColorable::Colors& CColorable::GetColors() const
{
    static const Colors s_none;
    return m_pColors ? *m_pColors : s_none;
}

void CColorable::SetColor(const CVListCtrlColor& color, unsigned int columnId, int kind)
{
    if (!m_pColors)
        m_pColors = std::make_unique<Colors>();
    auto found = m_pColors->find(columnId);
    if (found != m_pColors->end()) {
        found->second.SetColor(color, kind);
        return;
    }
    if (!m_pColors->emplace(columnId, CVListCtrlColorInfo(color, kind)).second)
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", true);
}

bool CColorable::GetColor(CVListCtrlColor& color, unsigned int columnId, int kind, bool columnOnly) const
{
    const Colors& colors = GetColors();
    auto found = colors.find(columnId);
    if (found != colors.end()) {
        if (const CRow* stored = found->second.GetColor(kind)) {
            static_cast<CRow&>(color) = *stored;
            return true;
        }
    }
    if (columnOnly || columnId == 0)
        return false;
    return GetColor(color, 0, kind, true);
}

bool CColorable::HasColor(unsigned int columnId, int kind, const unsigned long* colorValue) const
{
    const Colors& colors = GetColors();
    auto found = colors.find(columnId);
    if (found == colors.end())
        return false;
    const CRow* stored = found->second.GetColor(kind);
    if (!stored)
        return false;
    if (!colorValue)
        return true;
    return stored->GetColumn<unsigned long>(CVListCtrlColor::kColorColumn) == *colorValue;
}

bool CColorable::RemoveColor(unsigned int columnId, int kind, const unsigned long* colorValue)
{
    if (!m_pColors)
        return false;
    auto found = m_pColors->find(columnId);
    if (found == m_pColors->end())
        return false;
    if (colorValue && !HasColor(columnId, kind, colorValue))
        return false;
    if (!found->second.RemoveColor(kind))
        return false;
    if (found->second.IsEmpty())
        m_pColors->erase(found);
    return true;
}
