/*
 * Supplies the do-nothing display hooks of plain list rows and the colour store that coloured rows
 * forward to. The base hooks report image 0, unchecked and no colour, and their setters drop the
 * value, so a row class overrides just the hooks it has state for. CColorable holds either one
 * packed colour for the whole row or a map from column id to colours. SetColor moves from the
 * first form to the second once the packed one cannot hold a request, and lookups read whichever
 * is in use.
 */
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

// Goes through the virtual RemoveColor, so it works on whatever store the row class forwards to.
// Only ids of columns the row currently holds are visited, and a whole-row colour stays unless
// includeWholeRow is set.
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

// The map is owned by a unique_ptr, so it is copied in depth; a cloned row can then be recoloured
// without touching its source.
CColorable::CColorable(const CColorable& other)
    : m_rowColor(other.m_rowColor), m_pColors(other.m_pColors ? std::make_unique<Colors>(*other.m_pColors) : nullptr)
{
}

CColorable& CColorable::operator=(const CColorable& other)
{
    if (this != &other) {
        m_rowColor = other.m_rowColor;
        m_pColors = other.m_pColors ? std::make_unique<Colors>(*other.m_pColors) : nullptr;
    }
    return *this;
}

// Const because GetColors needs it on a const object; the two members it changes are mutable.
void CColorable::MakeMap() const
{
    if (m_pColors)
        return;
    m_pColors = std::make_unique<Colors>();
    if (m_rowColor.set) {
        m_pColors->emplace(
            0, CVListCtrlColorInfo(CVListCtrlColor(m_rowColor.value, m_rowColor.hasValue), m_rowColor.kind));
        // Clearing the packed colour keeps the rule that at most one form is set; the lookups test
        // it first and would otherwise never reach the map.
        m_rowColor = {};
    }
}

const CColorable::Colors& CColorable::GetColors() const
{
    static const Colors s_none;
    if (m_rowColor.set)
        MakeMap();
    return m_pColors ? *m_pColors : s_none;
}

void CColorable::SetColor(const CVListCtrlColor& color, unsigned int columnId, int kind)
{
    // A colour record that holds nothing but its value fits the row colour.
    const bool plain = color.GetColumnCount() == (color.HasColor() ? 1u : 0u);
    // The packed fields are 32 and 8 bits wide. Without this test a kind of 256 would be stored as
    // 0.
    const bool fits = color.GetColor() <= UINT32_MAX && kind >= 0 && kind <= UINT8_MAX;
    // A background colour (kind 2) for column 0 is packed, and another of kind 2 replaces it. A
    // text colour (kind 1) then no longer fits, so both end up in the map under id 0.
    if (!m_pColors && columnId == 0 && plain && fits && (!m_rowColor.set || m_rowColor.kind == kind)) {
        m_rowColor = SRowColor{static_cast<std::uint32_t>(color.GetColor()), static_cast<std::uint8_t>(kind),
                               color.HasColor(), true};
        return;
    }
    MakeMap();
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
    if (m_rowColor.set) {
        if (m_rowColor.kind != kind || (columnId != 0 && columnOnly))
            return false;
        static_cast<CRow&>(color) = CVListCtrlColor(m_rowColor.value, m_rowColor.hasValue);
        return true;
    }
    const Colors& colors = GetColors();
    auto found = colors.find(columnId);
    if (found != colors.end()) {
        // An entry for the column may lack this kind. A column with only a text colour still takes
        // its background from the whole row.
        if (const CRow* stored = found->second.GetColor(kind)) {
            static_cast<CRow&>(color) = *stored;
            return true;
        }
    }
    if (columnOnly || columnId == 0)
        return false;
    // Passing columnOnly as true ends the recursion after this one step.
    return GetColor(color, 0, kind, true);
}

bool CColorable::HasColor(unsigned int columnId, int kind, const unsigned long* colorValue) const
{
    // Unlike GetColor there is no fallback: with only a row colour set, column 3 reports none.
    if (m_rowColor.set)
        return columnId == 0 && m_rowColor.kind == kind &&
               (!colorValue || (m_rowColor.hasValue ? m_rowColor.value : 0) == *colorValue);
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
    if (m_rowColor.set) {
        if (!HasColor(columnId, kind, colorValue))
            return false;
        m_rowColor = {};
        return true;
    }
    if (!m_pColors)
        return false;
    auto found = m_pColors->find(columnId);
    if (found == m_pColors->end())
        return false;
    if (colorValue && !HasColor(columnId, kind, colorValue))
        return false;
    if (!found->second.RemoveColor(kind))
        return false;
    // An entry without colours is dropped, but the map itself stays, so later row colours go into
    // it and not into the packed form.
    if (found->second.IsEmpty())
        m_pColors->erase(found);
    return true;
}
