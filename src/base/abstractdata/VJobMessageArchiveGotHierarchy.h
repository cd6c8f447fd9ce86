#pragma once

#include "base/abstractdata/VJobMessageArchiveGeneral.h"

#include <vector>

class CRowFiles;

// The chain of folders from a folder asked for up to the top of an archive, each level
// with the other folders and projects beside it. The message owns the chain.
class CVJobMessageArchiveGotHierarchy : public CVJobMessageArchiveGeneral
{
public:
    static constexpr std::uint32_t kJobType = 18;
    static constexpr std::uint32_t kMessageType = 19;

    // One level of the chain; owns its row, the rows beside it and the levels above.
    class CVHierarchy
    {
    public:
        CVHierarchy() = default;
        CVHierarchy(const CVHierarchy&) = delete;
        CVHierarchy& operator=(const CVHierarchy&) = delete;
        virtual ~CVHierarchy();

        CRowFiles* m_pRow = nullptr; // none in the head node
        std::vector<CRowFiles*> m_vecOthers;
        CVHierarchy* m_pParent = nullptr; // none at the top
    };

    CVJobMessageArchiveGotHierarchy(const SFilePathParts& archive, CVJobUserData* pUserData)
        : CVJobMessageArchiveGeneral(kJobType, kMessageType, archive, pUserData)
    {
    }
    ~CVJobMessageArchiveGotHierarchy() override;

    CVHierarchy* m_pHierarchy = nullptr;
};
