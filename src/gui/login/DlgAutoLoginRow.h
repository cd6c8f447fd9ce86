#pragma once

// Column writers of the auto-login dialog's server rows, which change only a column that
// exists, and the dialog's own "Info" column. The readers are the auto-login list's.

#include "base/abstractdata/RowServer.h"

#include <string>

namespace KezAutoLoginRow {

constexpr unsigned int kColInfo = 10;
// Colour kinds of the list rows.
constexpr int kColorKindText = 1;
constexpr int kColorKindBackground = 2;

inline const std::wstring& GetInfo(const CRow& row)
{
    return row.GetColumn<std::wstring>(kColInfo);
}

inline bool ModifyType(CRowServer& row, unsigned char type)
{
    return row.SetColumn<unsigned char>(CRowServer::eColType, type);
}
inline bool ModifyUserId(CRowServer& row, unsigned short userId)
{
    return row.SetColumn<unsigned short>(CRowServer::eColUserId, userId);
}
inline bool ModifyUserName(CRowServer& row, const std::wstring& userName)
{
    return row.SetColumn<std::wstring>(CRowServer::eColUserName, userName);
}
inline bool ModifyAsSysAdmin(CRowServer& row, bool asSysAdmin)
{
    return row.SetColumn<bool>(CRowServer::eColAsSysAdmin, asSysAdmin);
}
// An absent column is added; an empty version removes it.
inline void ModifyVersion(CRowServer& row, const DBVERSION& version)
{
    if (version.IsEmpty())
        row.RemoveValue(CRowServer::eColVersion);
    else
        row.SetOrAddColumn<DBVERSION>(CRowServer::eColVersion, version);
}
// Adds the column or replaces its value.
inline void SetInfo(CRow& row, const std::wstring& info)
{
    row.SetOrAddColumn<std::wstring>(kColInfo, info);
}
// Only an existing column takes the text; false without one.
inline bool ModifyInfo(CRow& row, const std::wstring& info)
{
    return row.SetColumn<std::wstring>(kColInfo, info);
}

} // namespace KezAutoLoginRow
