#include "base/servers/ProfileExportTempFile.h"

#include "base/platform/singles/KnownFolders.h"
#include "base/utilities/TextConversion.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

CProfileExportTempFile::CProfileExportTempFile(const std::wstring& fileName)
{
    const std::filesystem::path base = KezSingles::GetPrivateTempFolder();
    if (base.empty() || fileName.empty() || fileName.find(L'/') != std::wstring::npos)
        return;
    std::string pattern = (base / (std::string(kFolderPrefix) + "XXXXXX")).string();
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    // mkdtemp makes the folder with mode 0700 and a name nobody else can have chosen.
    if (::mkdtemp(buffer.data()) == nullptr)
        return;
    m_strFolder = kez::utils::FromUtf8(std::string(buffer.data()));
    m_strPath = m_strFolder + L"/" + fileName;
}

CProfileExportTempFile::~CProfileExportTempFile()
{
    if (m_strFolder.empty())
        return;
    // Only what the export put there: the file and the writer's own temporary files. The
    // folder is ours alone, so nothing in it can be a link planted by someone else.
    std::error_code error;
    std::filesystem::remove_all(std::filesystem::path(kez::utils::ToUtf8(m_strFolder)), error);
}
