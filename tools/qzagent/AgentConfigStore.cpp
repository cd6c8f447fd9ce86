/*
 * Loads and saves the agent's configuration through a token file object that is made anew for each
 * call. Read also keeps the text of two tokens that are not part of the content, and Write puts
 * them back, so a save does not lose them. One mutex covers both, which keeps a save from mixing
 * with a read. After a failed read, DescribeReadFault turns the result code into words, for some
 * codes by looking at the path again or using the port text Read kept.
 */
#include "AgentConfigStore.h"

#include "base/deploy/config/VDeployAgentConfigFile.h"
#include "base/utilities/TextConversion.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace kez::qzagent {

namespace {

using F = CVDeployAgentConfigFile;
using kez::utils::ToUtf8;

} // namespace

CAgentConfigStore::CAgentConfigStore(std::wstring path, std::wstring folder)
    : m_path(std::move(path)), m_folder(std::move(folder))
{
}

int CAgentConfigStore::Read(SAgentConfigFileContent& content)
{
    std::lock_guard lock(m_mutex);
    F file(m_path);
    const int result = file.Read();
    // Returns before anything is stored: the caller's content and the two kept texts stay as the
    // last good read left them.
    if (result != CTokenFileUtility::eReadOk)
        return result;
    // Checked before the configuration is filled, so a port that does not fit never reaches
    // content. The token's text is kept for DescribeReadFault.
    if (std::string port = file.FindPortOutOfRange(); !port.empty()) {
        m_portFault = std::move(port);
        return kReadPortOutOfRange;
    }
    // Filled apart and moved over only when complete, so the caller never sees a half-filled
    // record.
    SAgentConfigFileContent read;
    file.FillConfiguration(read.config, read.servers, m_folder);
    content = std::move(read);
    m_knownServers = file.GetTokenText(F::eTokenKnownServers);
    m_replicationMapping = file.GetTokenText(F::eTokenMainReplicationMapping);
    return result;
}

int CAgentConfigStore::Write(const SAgentConfigFileContent& content, std::string& problem)
{
    std::lock_guard lock(m_mutex);
    // A fresh file object: every token the record does not set keeps its default.
    F file(m_path);
    // A value the file cannot hold (a number beyond 31 bits, a text with '=' or a line break)
    // would make the next read fail: nothing is written.
    if (!file.SetFromConfiguration(content.config, content.servers) ||
        !file.SetTokenText(F::eTokenKnownServers, m_knownServers) ||
        !file.SetTokenText(F::eTokenMainReplicationMapping, m_replicationMapping)) {
        problem = "a value the file cannot hold";
        return CTokenFileUtility::eWriteInvalidValue;
    }
    // Cleared so that a value found after a failed write comes from that write and not from an
    // earlier call.
    errno = 0;
    const int result = file.Write();
    if (result != CTokenFileUtility::eWriteOk) {
        const int error = errno;
        problem = result == CTokenFileUtility::eWriteCannotOpen ? "the file cannot be made" : "writing failed";
        // Without a system error the problem ends after the general wording, rather than naming an
        // unrelated "Success".
        if (error != 0)
            problem += std::string(": ") + std::strerror(error);
        return result;
    }
    // Set after the write, on the file now at the path. If this fails the result is a failure
    // although the new content has already been written.
    if (::chmod(ToUtf8(m_path).c_str(), kWrittenConfigMode) != 0) {
        problem = "the written file's mode cannot be set";
        return CTokenFileUtility::eWriteFailed;
    }
    return result;
}

bool CAgentConfigStore::IsMissing() const
{
    struct stat status = {};
    // lstat does not follow links, so a symbolic link whose target is gone counts as present. Only
    // ENOENT means missing; a refused search of a parent folder, for example, does not.
    return ::lstat(ToUtf8(m_path).c_str(), &status) != 0 && errno == ENOENT;
}

std::string CAgentConfigStore::DescribeReadFault(int result) const
{
    switch (result) {
    case CTokenFileUtility::eReadCannotOpen: {
        struct stat status = {};
        const std::string path = ToUtf8(m_path);
        // A folder gets its own wording, because opening one for reading succeeds on Linux and the
        // attempt below would then give no reason.
        if (::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode))
            return "is a folder, not a file";
        // The result code carries no errno, so the file is opened once more just to learn the
        // reason. O_NOCTTY keeps a terminal device at the path from becoming the controlling
        // terminal.
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
        if (fd >= 0) {
            ::close(fd);
            // The second attempt worked, so the cause has passed and no reason can be given.
            return "cannot be opened";
        }
        return std::string("cannot be opened: ") + std::strerror(errno);
    }
    case CTokenFileUtility::eReadTooManyOpenFiles:
        return "cannot be opened: too many files are open";
    case CTokenFileUtility::eReadNoLength:
        return "has a length that cannot be read";
    case CTokenFileUtility::eReadEmpty:
        return "is empty";
    case CTokenFileUtility::eReadFailedOrInvalidValue:
        return "holds a value that does not read, is larger than 4 MiB or cannot be read to its end";
    case CTokenFileUtility::eReadNoVersion:
        return "has no $TOKEN_FILE_VERSION$ line";
    case CTokenFileUtility::eReadWrongVersion:
        return "is not of version 1 ($TOKEN_FILE_VERSION$)";
    case kReadPortOutOfRange:
        // m_portFault belongs to this result code alone; a later read with another result does not
        // clear it.
        return "holds " + m_portFault + ", a port outside 0 to 65535";
    default:
        return "does not read";
    }
}

} // namespace kez::qzagent
