#pragma once

#include "base/abstractdata/VJobMessageArchiveGeneral.h"

#include <vector>

class CRowFiles;

// A batch of file rows for the receiver to take over. Destroying the message frees the
// list, not the rows: a receiver moves them into its list; whoever throws the message
// away unread calls ClearRows first.
class CVJobMessageArchiveRowFiles : public CVJobMessageArchiveGeneral
{
public:
    static constexpr std::size_t kBatchSize = 100;

    CVJobMessageArchiveRowFiles(std::uint32_t jobType, std::uint32_t messageType, const SFilePathParts& archive,
                                CVJobUserData* pUserData)
        : CVJobMessageArchiveGeneral(jobType, messageType, archive, pUserData)
    {
        m_vecRows.reserve(kBatchSize);
    }

    // Deletes the rows still held and empties the list.
    void ClearRows();

    std::vector<CRowFiles*> m_vecRows;
};
