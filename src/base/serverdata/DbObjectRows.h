#pragma once

// Reading the loaded rows of users, groups, keywords and types (CRowDbUser and its siblings:
// 1 id, 3 name, 4 active, 5 rights, 6 full name, 7 group id) and walking a cache's snapshot
// of such entries. A missing column reads as the shared default (empty text, 0, false).

#include "base/abstractdata/ADNumbers.h"
#include "base/abstractdata/ADUShort.h"
#include "base/abstractdata/Row.h"
#include "base/platform/dbcommon/UUID.h"
#include "base/serverdata/VQZServerDataBase.h"
#include "base/serverdata/VRowDbData.h"

#include <map>
#include <string>

namespace KezServerData {

enum ELoadedColumn : unsigned int
{
    eLoadedId = 1,
    eLoadedName = 3,
    eLoadedActive = 4,
    eLoadedRights = 5,
    eLoadedFullName = 6,
    eLoadedGroupId = 7,
};

inline unsigned short LoadedId(const CRow* row)
{
    return row ? row->GetColumn<unsigned short>(eLoadedId) : 0;
}
inline const std::wstring& LoadedText(const CRow& row, unsigned int column)
{
    return row.GetColumn<std::wstring>(column);
}
inline bool LoadedBool(const CRow& row, unsigned int column)
{
    return row.GetColumn<bool>(column);
}
inline unsigned short LoadedUShort(const CRow& row, unsigned int column)
{
    return row.GetColumn<unsigned short>(column);
}

// The key of an entry: the id in the first field, everything else 0.
inline CUUID KeyOfId(unsigned short id)
{
    return CUUID(static_cast<std::uint32_t>(id));
}

// The id as the placeholders and purpose texts show it: a signed 16-bit number.
std::wstring IdText(const CVRowBaseForPrimaryKey* key);

// Snapshot walk: each (id, data row) in key order; an entry without key or data ends it.
template <class TFunction> void ForEachEntry(const CVQZServerDataBase::KeyMap& snapshot, TFunction&& function)
{
    for (const auto& [key, data] : snapshot) {
        if (key == nullptr || data == nullptr)
            return;
        function(LoadedId(key), *key, *data);
    }
}

// The first id, in id order, whose text is exactly name; 0 when there is none.
unsigned short FindIdByName(const std::map<unsigned short, std::wstring>& names, const std::wstring& name);

} // namespace KezServerData
