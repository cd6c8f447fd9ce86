#include "base/options/OptionsArchivesGeneral.h"

#include "base/options/OptionsNumberedList.h"
#include "base/utilities/CaseFold.h"
#include "base/utilities/RegistryAccess.h"

#include <vector>

bool COptionsArchivesGeneral::WatchedFolderLess::operator()(const std::wstring& a, const std::wstring& b) const
{
    return kez::utils::CompareNoCase(a, b) < 0;
}

COptionsArchivesGeneral::COptionsArchivesGeneral(HKEY rootKey)
    : COptionsRegistryBased(GetRegistryRootKeyPath() + L"\\options\\archives\\general", rootKey),
      m_strSetKey(GetKeyPath())
{
    AddOption<bool>(idDoDisplayEmptyWatchedFolders, L"DoDisplayEmptyWatchedFolders", true);
    AddOption<bool>(idDoDisplayNotExistingWatchedFolders, L"DoDisplayNotExistingWatchedFolders", true);
    AddOption<unsigned int>(idAutoCloseInSeconds, L"AutoCloseInSeconds", 300);
}

COptionsArchivesGeneral::COptionsArchivesGeneral(const COptionsArchivesGeneral& other)
    : COptionsRegistryBased(other), m_setWatchedFolders(other.m_setWatchedFolders), m_strSetKey(other.m_strSetKey)
{
}

COptionsArchivesGeneral& COptionsArchivesGeneral::operator=(const COptionsArchivesGeneral& other)
{
    COptionsRegistryBased::operator=(other);
    m_setWatchedFolders = other.m_setWatchedFolders;
    return *this;
}

COptionsArchivesGeneral::~COptionsArchivesGeneral() = default;

bool COptionsArchivesGeneral::Load()
{
    if (!COptionsRegistryBased::Load())
        return false;
    KezOptions::ReadNumberedList(GetRegistry(), m_strSetKey + g_szWatchedFoldersSubKey, g_szWatchedFolderValueName,
                                 true, [this](const std::wstring& path) { m_setWatchedFolders.insert(path); });
    GetRegistry().SetSubKey(m_strSetKey);
    return true;
}

bool COptionsArchivesGeneral::Write(CRow* lastWritten)
{
    if (!COptionsRegistryBased::Write(lastWritten))
        return false;
    auto* written = dynamic_cast<COptionsArchivesGeneral*>(lastWritten);
    if (!written)
        return false;
    // Compares the exact texts, so a change of letter case is written.
    if (written->m_setWatchedFolders == m_setWatchedFolders)
        return true;
    written->m_setWatchedFolders = m_setWatchedFolders;
    KezOptions::WriteNumberedList(GetRegistry(), m_strSetKey + g_szWatchedFoldersSubKey, g_szWatchedFolderValueName,
                                  std::vector<std::wstring>(m_setWatchedFolders.begin(), m_setWatchedFolders.end()));
    GetRegistry().SetSubKey(m_strSetKey);
    return true;
}
