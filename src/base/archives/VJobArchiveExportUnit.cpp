/*
 * Copies one unit of an archived file to disk, chunk by chunk, and reports the outcome in a single
 * message. Run opens the archive, then the target, then the unit; the target takes its final name
 * only at Commit. Once the message exists, failures are written into it rather than returned, so
 * the receiver gets an answer.
 */
#include "base/archives/VJobArchiveExportUnit.h"

#include "base/abstractdata/VJobMessageArchiveUnitExported.h"
#include "base/abstractdata/VThreadJobsBase.h"
#include "base/archives/ArchiveJobSteps.h"
#include "base/platform/kezarchive/ADBFile.h"
#include "base/platform/kezarchive/VDBArchive.h"
#include "base/platform/win/SafeFile.h"
#include "base/utilities/TextConversion.h"

#include <exception>
#include <string>
#include <sys/stat.h>

namespace {

// The target's new content goes through a temporary file renamed into place; a target that is
// there and is not a regular file (a folder, a link, a device) is refused.
bool OpenTarget(kez::win::SafeFile& target, const std::string& path)
{
    // A path that is empty or ends in a slash names no file.
    if (path.empty() || path.back() == '/')
        return false;
    struct stat status = {};
    // lstat looks at a link itself, where stat would follow it and let a link to a regular file
    // pass. When lstat fails, for example because nothing is there yet, the decision is left to
    // Open.
    if (::lstat(path.c_str(), &status) == 0 && !S_ISREG(status.st_mode))
        return false;
    return target.Open(path);
}

} // namespace

CVJobArchiveExportUnit::CVJobArchiveExportUnit(const SFilePathParts& archive, HWND hWndReceiver,
                                               CVJobUserData* pUserData, const std::vector<CUUID>& uuids,
                                               std::uint32_t unit, const std::wstring& targetPath)
    : CVJobArchiveClonable<CVJobArchiveExportUnit>(archive, kJobType, hWndReceiver, pUserData),
      CVJobArchiveGetStuffForUUIDs(uuids), m_uiUnit(unit), m_TargetPath(targetPath)
{
}

void CVJobArchiveExportUnit::Run()
{
    // The empty list is tested first, since front() below needs an element. Both early exits post
    // no message.
    CVDBArchive* pArchive = m_vecUuids.empty() ? nullptr : KezArchiveJobs::OpenLoadedArchive(m_pOwner);
    if (pArchive == nullptr)
        return;
    CVDBArchive& archive = *pArchive;

    auto* message = new CVJobMessageArchiveUnitExported(m_uiJobType, m_Archive, m_pUserData);
    message->m_FileUuid = m_vecUuids.front();
    message->m_TargetPath = m_TargetPath;
    try {
        kez::win::SafeFile target;
        if (!OpenTarget(target, kez::utils::WideToUtf8(m_TargetPath))) {
            message->m_ErrorText = L"Failed to create file " + m_TargetPath;
        } else if (CAFileHeader* header = archive.GetFileTable()[m_vecUuids.front()]; header == nullptr) {
            message->m_ErrorText = L"Failed locate file " + kez::utils::FromUtf8(m_vecUuids.front().ToString(15));
            // The target is created (emptied) as it is when the unit cannot be read.
            if (!target.Commit())
                message->m_ErrorText = L"Failed to create file " + m_TargetPath;
        } else {
            CADBFile data;
            bool copied = false;
            // copied and failed are separate because a unit that cannot be opened sets neither:
            // the empty target is then committed and m_bExported stays false without an error
            // text.
            bool failed = false;
            const CAFileUnitHeader* unit = header->GetUnitHeader(m_uiUnit);
            if (data.Open(header, true) && data.Seek(m_uiUnit, 0, false) != -1) {
                data.ReadForTokens(false);
                for (std::size_t chunk = 0; !data.IsEOU(); ++chunk) {
                    const std::uint8_t* bytes = nullptr;
                    const long size = data.ARRawRead(unit, chunk, &bytes, 0);
                    if (size < 0)
                        failed = true;
                    // Zero ends the copy normally, a negative size as a failure. Sizes 4096, 100,
                    // 0 give a target of 4196 bytes; 4096, -1 discards it.
                    if (size < 1)
                        break;
                    if (!target.Write(bytes, static_cast<std::size_t>(size))) {
                        failed = true;
                        break;
                    }
                }
                copied = !failed;
            }
            if (failed) {
                // Discarding drops the partial copy, so a target that existed before keeps its
                // content.
                target.Discard();
                message->m_ErrorText = L"Failed to write file " + m_TargetPath;
            } else if (!target.Commit())
                message->m_ErrorText = L"Failed to write file " + m_TargetPath;
            else
                message->m_bExported = copied;
        }
    } catch (const std::exception&) {
        // An exception may come at any step of the copy, so the result is set back to failed
        // before the message goes out.
        message->m_bExported = false;
        message->m_ErrorText = L"Unknown exception";
    }
    PostMessage(m_pOwner->GetMessageId(), message);
}
