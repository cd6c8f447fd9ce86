#include "AgentConfigStore.h"

#include "base/deploy/config/VDeployAgentConfigFile.h"
#include "base/utilities/TextConversion.h"

#include <sys/stat.h>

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
    if (result != CTokenFileUtility::eReadOk)
        return result;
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
    const int result = file.Write();
    if (result != CTokenFileUtility::eWriteOk) {
        problem = "writing failed";
        return result;
    }
    if (::chmod(ToUtf8(m_path).c_str(), kWrittenConfigMode) != 0) {
        problem = "the written file's mode cannot be set";
        return CTokenFileUtility::eWriteFailed;
    }
    return result;
}

} // namespace kez::qzagent
