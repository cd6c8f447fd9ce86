#pragma once

#include "base/abstractdata/VJobMessageArchiveGeneral.h"

#include <vector>

struct SUUIDAndBitmap;

// A batch of at most 20 icons of an archive's files; the message owns the items.
class CVJobMessageArchiveGotIcon : public CVJobMessageArchiveGeneral
{
public:
    static constexpr std::uint32_t kJobType = 19;
    static constexpr std::uint32_t kMessageType = 20;
    static constexpr std::size_t kBatchSize = 20;

    CVJobMessageArchiveGotIcon(const SFilePathParts& archive, CVJobUserData* pUserData)
        : CVJobMessageArchiveGeneral(kJobType, kMessageType, archive, pUserData)
    {
        m_vecIcons.reserve(kBatchSize);
    }
    ~CVJobMessageArchiveGotIcon() override;

    std::vector<SUUIDAndBitmap*> m_vecIcons;
};
