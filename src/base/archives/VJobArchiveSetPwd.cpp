/*
 * Runs a password change on the owner's archive handle: reopen the file, approve the old password,
 * set the new one, close, post the result. The constructor turns both passwords into UTF-8 CVPWD
 * members, and Run unscrambles each one just for the call that needs it. Each return path of Run
 * clears both members, so one job object can do the change once.
 */
#include "base/archives/VJobArchiveSetPwd.h"

#include "base/abstractdata/ArchiveJobHandle.h"
#include "base/abstractdata/VJobMessageArchivePwdSet.h"
#include "base/abstractdata/VThreadJobsBase.h"
#include "base/platform/kezarchive/KzaCrypto.h"
#include "base/platform/kezarchive/VDBArchive.h"
#include "base/utilities/TextConversion.h"

namespace {

// A password text that is wiped when it goes.
class CWipedText
{
public:
    // The texts are made in place, so that no copy is left behind unwiped.
    explicit CWipedText(const CVPWD& password) : m_text(password.Unscrambled()) {}
    explicit CWipedText(const std::wstring& password) : m_text(kez::utils::ToUtf8(password)) {}
    CWipedText(const CWipedText&) = delete;
    CWipedText& operator=(const CWipedText&) = delete;
    ~CWipedText()
    {
        // Growing to the capacity stays in the same buffer, so the wipe also covers bytes beyond
        // the text's length.
        m_text.resize(m_text.capacity());
        kez::kza::crypto::Wipe(m_text.data(), m_text.size());
    }
    const char* c_str() const noexcept { return m_text.c_str(); }
    const std::string& str() const noexcept { return m_text; }

private:
    std::string m_text;
};

CVPWD WipedCopy(const std::wstring& password)
{
    const CWipedText text(password);
    return CVPWD(text.str());
}

} // namespace

CVJobArchiveSetPwd::CVJobArchiveSetPwd(const SFilePathParts& archive, std::uint32_t jobType, HWND hWndReceiver,
                                       CVJobUserData* pUserData, const std::wstring& newPassword,
                                       const std::wstring& oldPassword)
    : CVJobArchiveClonable<CVJobArchiveSetPwd>(archive, jobType, hWndReceiver, pUserData),
      m_NewPassword(WipedCopy(newPassword)), m_OldPassword(WipedCopy(oldPassword))
{
}

void CVJobArchiveSetPwd::Run()
{
    IArchiveJobHandle* handle = m_pOwner != nullptr ? m_pOwner->GetArchiveHandle() : nullptr;
    if (handle == nullptr || m_pOwner->ShouldStopJob()) {
        m_NewPassword.Clear();
        m_OldPassword.Clear();
        return;
    }
    const bool open = handle->ReOpenArchive(kOpenMode);
    CVDBArchive& archive = handle->GetArchive();
    // Asked again because a stop can arrive during the reopen; such a run posts no result.
    if (m_pOwner->ShouldStopJob()) {
        if (open)
            archive.CloseFile();
        m_NewPassword.Clear();
        m_OldPassword.Clear();
        return;
    }
    auto* message = new CVJobMessageArchivePwdSet(m_uiJobType, m_Archive, m_pUserData);
    // A failure without an error number becomes kFailed, since 0 would read as changed.
    const auto failure = [&archive] {
        const int error = archive.GetLastError();
        return error != 0 ? error : kFailed;
    };
    // Each CWipedText lives until its condition is evaluated, so c_str() stays valid for the call
    // and the text is wiped before the branch runs.
    if (!open)
        message->m_iResult = failure();
    else if (!archive.Approve(CWipedText(m_OldPassword).c_str()))
        message->m_iResult = kRefused;
    else if (archive.SetCrypted(CWipedText(m_NewPassword).c_str()))
        message->m_iResult = 0;
    else
        message->m_iResult = failure();
    m_NewPassword.Clear();
    m_OldPassword.Clear();
    archive.CloseFile();
    PostMessage(m_pOwner->GetMessageId(), message);
}
