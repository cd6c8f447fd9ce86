#pragma once

#include "base/abstractdata/VJobArchiveClonable.h"

#include <cstdint>
#include <string>

// Replaces the archive's comment (an empty one removes it), then posts the archive's fresh
// header and the result (CVJobMessageCommentSet).
class CVJobArchiveSetComment : public CVJobArchiveClonable<CVJobArchiveSetComment>
{
public:
    static constexpr std::uint32_t kOpenMode = 0x10020002;

    CVJobArchiveSetComment(const SFilePathParts& archive, std::uint32_t jobType, HWND hWndReceiver,
                           CVJobUserData* pUserData, const std::wstring& comment)
        : CVJobArchiveClonable<CVJobArchiveSetComment>(archive, jobType, hWndReceiver, pUserData), m_Comment(comment)
    {
    }
    CVJobArchiveSetComment(const CVJobArchiveSetComment&) = default;

    void Run() override;

    std::wstring m_Comment;
};
