/*
 * Converts between access masks and one write value each for user, group and world. A table made
 * from a first mask can take in further masks through Merge, and Apply carries the values over to
 * another mask. WriteBit is the one place that ties a row to a mask bit. Get and Set check their
 * arguments, while the loops index directly because the table is always created with kClassCount
 * rows.
 */
#include "gui/actionlog/AccessRightsTable.h"

#include "base/utilities/AccessRights.h"
#include "base/utilities/KezDebug.h"

// One element is enough, since kRightWrite, index 0, is the only right.
CAccessRightsRow::CAccessRightsRow() : m_vecValues(1, CAccessRightsTable::kMixed) {}

CAccessRightsTable::CAccessRightsTable() : m_vecRows(kClassCount) {}

CAccessRightsTable::CAccessRightsTable(unsigned short mask) : m_vecRows(kClassCount)
{
    for (int row = 0; row < kClassCount; ++row)
        m_vecRows[static_cast<std::size_t>(row)].m_vecValues[kRightWrite] = (mask & WriteBit(row)) != 0 ? kSet : kClear;
}

bool CAccessRightsTable::IsValid(int row, int right)
{
    return row >= 0 && row < kClassCount && right == kRightWrite;
}

int CAccessRightsTable::Get(int row, int right) const
{
    if (!IsValid(row, right)) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"No such access right!", true);
        return kMixed;
    }
    return m_vecRows[static_cast<std::size_t>(row)].m_vecValues[static_cast<std::size_t>(right)];
}

void CAccessRightsTable::Set(int row, int right, int value)
{
    if (!IsValid(row, right) || value < 0) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"No such access right or value!", true);
        return;
    }
    m_vecRows[static_cast<std::size_t>(row)].m_vecValues[static_cast<std::size_t>(right)] = value;
}

bool CAccessRightsTable::operator==(const CAccessRightsTable& other) const
{
    if (m_vecRows.size() != other.m_vecRows.size())
        return false;
    for (std::size_t row = 0; row < m_vecRows.size(); ++row) {
        const std::vector<int>& mine = m_vecRows[row].m_vecValues;
        const std::vector<int>& theirs = other.m_vecRows[row].m_vecValues;
        // m_vecValues is public, so its length can be changed from outside; the check reports that
        // instead of treating it as an ordinary difference.
        if (mine.size() != theirs.size()) {
            KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"Access rights of different shapes!", true);
            return false;
        }
        if (mine != theirs)
            return false;
    }
    return true;
}

bool CAccessRightsTable::IsAllMixed() const
{
    for (const CAccessRightsRow& row : m_vecRows)
        for (int value : row.m_vecValues)
            if (value != kMixed)
                return false;
    return true;
}

void CAccessRightsTable::Reset()
{
    m_vecRows.assign(kClassCount, CAccessRightsRow());
}

void CAccessRightsTable::Merge(unsigned short mask)
{
    for (int row = 0; row < kClassCount; ++row) {
        int& value = m_vecRows[static_cast<std::size_t>(row)].m_vecValues[kRightWrite];
        const int bit = (mask & WriteBit(row)) != 0 ? kSet : kClear;
        // Mixed is final: once a class is 2, no later mask changes it. A table made from 0x0022
        // and merged with 0x0002 keeps user at 1, turns group to 2 and keeps world at 0. A default
        // table starts at 2 and so stays mixed.
        if (value != kMixed && value != bit)
            value = kMixed;
    }
}

unsigned short CAccessRightsTable::Apply(unsigned short mask) const
{
    // Values other than 0 and 1 leave their bit as it is. With user 1, group 0 and world 2, the
    // mask 0x0220 gains 0x0002, loses 0x0020 and keeps 0x0200, which gives 0x0202.
    unsigned result = mask;
    for (int row = 0; row < kClassCount; ++row) {
        const int value = m_vecRows[static_cast<std::size_t>(row)].m_vecValues[kRightWrite];
        if (value == kSet)
            result |= WriteBit(row);
        else if (value == kClear)
            result &= ~static_cast<unsigned>(WriteBit(row));
    }
    return static_cast<unsigned short>(result);
}

unsigned short CAccessRightsTable::WriteBit(int row)
{
    switch (row) {
    case eUser:
        return KezUtilities::g_usAccessUserWrite;
    case eGroup:
        return KezUtilities::g_usAccessGroupWrite;
    case eWorld:
        return KezUtilities::g_usAccessWorldWrite;
    default:
        return 0;
    }
}
