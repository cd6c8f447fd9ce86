#pragma once

#include "base/abstractdata/RowFilesForVListCtrl.h"
#include "base/platform/kezdbi/VDBFD.h"

#include <cstdint>
#include <vector>

namespace kez::explore {

// The folders-and-files list's request flags always asked for, whatever is displayed:
// checksum, folder links, locked by, checked out by and expiration (icons and colours).
inline constexpr std::uint32_t kAlwaysRequestedColumns[] = {23, 20, 15, 13, 10};

// A list row of one enumerated object: the columns of the request, the icons and, for a
// file without content, the light red background. The counts of the kind are raised.
// With keywordIds given, a file's keyword ids go there instead of into the row, whose
// keyword names come from the server's cache on the GUI thread (AddKeywordsOfRow); the
// row is then built on any thread, as it reads no cache.
struct SListRowCounts
{
    std::uint64_t projects = 0;
    std::uint64_t folders = 0;
    std::uint64_t files = 0;
};
CRowFilesForVListCtrlIIS* BuildListRow(std::uint16_t serverId, const CUUID& folder, std::uint32_t request,
                                       const VDBFD& record, bool colourEmptyFiles, SListRowCounts& counts,
                                       std::vector<std::uint16_t>* keywordIds = nullptr);
// The keyword column of a file row built with its ids set aside. GUI thread.
void AddKeywordsOfRow(CRowFilesForVListCtrlIIS& row, const std::vector<std::uint16_t>& keywordIds);

} // namespace kez::explore
