#pragma once

#include "base/abstractdata/VJobArchiveClonable.h"
#include "base/platform/kezdbi/VPWD.h"

#include <cstdint>
#include <string>

// Changes the password of the archive: the old password must open it (Approve), then the new
// one protects it; an empty new password removes the protection. Posts the result
// (CVJobMessageArchivePwdSet). The passwords are kept as UTF-8 in wiped buffers and dropped
// when the job has run; they never enter a message.
class CVJobArchiveSetPwd : public CVJobArchiveClonable<CVJobArchiveSetPwd>
{
public:
    // Results besides 0 (changed) and the library's error numbers.
    static constexpr std::int32_t kRefused = -32653;
    static constexpr std::int32_t kFailed = -32768;
    static constexpr std::uint32_t kOpenMode = 0x10020002;

    CVJobArchiveSetPwd(const SFilePathParts& archive, std::uint32_t jobType, HWND hWndReceiver,
                       CVJobUserData* pUserData, const std::wstring& newPassword, const std::wstring& oldPassword);
    CVJobArchiveSetPwd(const CVJobArchiveSetPwd&) = default;

    void Run() override;

    CVPWD m_NewPassword;
    CVPWD m_OldPassword;
};
