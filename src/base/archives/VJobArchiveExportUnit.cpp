#include "base/archives/VJobArchiveExportUnit.h"

#include "base/abstractdata/VJobMessageArchiveUnitExported.h"
#include "base/abstractdata/VThreadJobsBase.h"
#include "base/archives/ArchiveJobSteps.h"
#include "base/platform/kezarchive/ADBFile.h"
#include "base/platform/kezarchive/VDBArchive.h"
#include "base/utilities/TextConversion.h"

#include <atomic>
#include <cerrno>
#include <exception>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The target's content under a temporary name in the target's folder; Commit renames it into
// place, anything else removes it.
class CTargetFile
{
public:
    CTargetFile() = default;
    CTargetFile(const CTargetFile&) = delete;
    CTargetFile& operator=(const CTargetFile&) = delete;
    ~CTargetFile() { Discard(); }

    // False when the target is not a regular file or no temporary file can be made beside it.
    bool Create(const std::string& target)
    {
        if (target.empty() || target.back() == '/')
            return false;
        struct stat status = {};
        if (::lstat(target.c_str(), &status) == 0 && !S_ISREG(status.st_mode))
            return false;
        static std::atomic<unsigned> s_counter{0};
        const std::size_t slash = target.rfind('/');
        const std::string folder = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
        const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
        for (int attempt = 0; attempt < 100; ++attempt) {
            const std::string temporary =
                folder + "." + name + "." + std::to_string(::getpid()) + "." + std::to_string(s_counter++) + ".part";
            m_fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
            if (m_fd >= 0) {
                m_temporary = temporary;
                m_target = target;
                return true;
            }
            if (errno != EEXIST)
                return false;
        }
        return false;
    }

    bool Write(const std::uint8_t* data, std::size_t size)
    {
        while (size > 0) {
            const ssize_t written = ::write(m_fd, data, size);
            if (written < 0 && errno == EINTR)
                continue;
            if (written <= 0)
                return false;
            data += written;
            size -= static_cast<std::size_t>(written);
        }
        return true;
    }

    bool Commit()
    {
        const bool synced = ::fsync(m_fd) == 0;
        const bool closed = ::close(m_fd) == 0;
        m_fd = -1;
        if (!synced || !closed || ::rename(m_temporary.c_str(), m_target.c_str()) != 0) {
            Discard();
            return false;
        }
        m_temporary.clear();
        return true;
    }

    void Discard()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
        if (!m_temporary.empty())
            ::unlink(m_temporary.c_str());
        m_temporary.clear();
    }

private:
    int m_fd = -1;
    std::string m_temporary;
    std::string m_target;
};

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
    CVDBArchive* pArchive = m_vecUuids.empty() ? nullptr : KezArchiveJobs::OpenLoadedArchive(m_pOwner);
    if (pArchive == nullptr)
        return;
    CVDBArchive& archive = *pArchive;

    auto* message = new CVJobMessageArchiveUnitExported(m_uiJobType, m_Archive, m_pUserData);
    message->m_FileUuid = m_vecUuids.front();
    message->m_TargetPath = m_TargetPath;
    try {
        CTargetFile target;
        if (!target.Create(kez::utils::WideToUtf8(m_TargetPath))) {
            message->m_ErrorText = L"Failed to create file " + m_TargetPath;
        } else if (CAFileHeader* header = archive.GetFileTable()[m_vecUuids.front()]; header == nullptr) {
            message->m_ErrorText = L"Failed locate file " + kez::utils::FromUtf8(m_vecUuids.front().ToString(15));
            // The target is created (emptied) as it is when the unit cannot be read.
            if (!target.Commit())
                message->m_ErrorText = L"Failed to create file " + m_TargetPath;
        } else {
            CADBFile data;
            bool copied = false;
            bool failed = false;
            const CAFileUnitHeader* unit = header->GetUnitHeader(m_uiUnit);
            if (data.Open(header, true) && data.Seek(m_uiUnit, 0, false) != -1) {
                data.ReadForTokens(false);
                for (std::size_t chunk = 0; !data.IsEOU(); ++chunk) {
                    const std::uint8_t* bytes = nullptr;
                    const long size = data.ARRawRead(unit, chunk, &bytes, 0);
                    if (size < 0)
                        failed = true;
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
                target.Discard();
                message->m_ErrorText = L"Failed to write file " + m_TargetPath;
            } else if (!target.Commit())
                message->m_ErrorText = L"Failed to write file " + m_TargetPath;
            else
                message->m_bExported = copied;
        }
    } catch (const std::exception&) {
        message->m_bExported = false;
        message->m_ErrorText = L"Unknown exception";
    }
    PostMessage(m_pOwner->GetMessageId(), message);
}
