#pragma once

// The change handling that the users, groups, keywords and types caches share: which changes
// a cache takes, and how an added, deleted or modified object changes the cache and is
// announced to the cache's own receivers.

#include "base/serverdata/VQZServerDataBase.h"
#include "base/serverdata/VQZServerDataChangedUsersEtcDistributor.h"

#include <cstdint>
#include <memory>
#include <set>
#include <utility>
#include <vector>

namespace KezServerData {

// Operations of the change records: 0 added, 1 modified, 2 deleted, 3 logged in, 4 logged out.
bool IsDbObjectChangeWanted(CVQZServerDataBase& cache, IVUpdateDistributor& own, std::uint32_t operation,
                            std::uint16_t id);
void ApplyDbObjectAdded(CVQZServerDataBase& cache, CVQZServerDataChangedUsersEtcDistributor& own,
                        const std::uint16_t& serverId, const CRow& loadedRow);
void ApplyDbObjectDeleted(CVQZServerDataBase& cache, CVQZServerDataChangedUsersEtcDistributor& own,
                          const std::uint16_t& serverId, const CVRowBaseForPrimaryKey& key);

// One compared data column and the loaded-row column it is announced as.
struct SComparedColumn
{
    unsigned int dataColumn;
    int changedColumn;
    bool isText;
};

// before and after: empty data rows of the cache's kind; key: a key row of the cache's kind.
void ApplyDbObjectModified(CVQZServerDataBase& cache, CVQZServerDataChangedUsersEtcDistributor& own,
                           const std::uint16_t& serverId, const CRow& loadedRow,
                           std::unique_ptr<CVRowBaseForPrimaryKey> key, std::unique_ptr<CRow> before,
                           std::unique_ptr<CRow> after, const std::vector<SComparedColumn>& columns);

} // namespace KezServerData
