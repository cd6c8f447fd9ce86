#pragma once

// The archives window's options and its watched folders (the folders whose archive
// files it shows): "\options\archives\general", the folders below its
// "\watched folders" key. Folder paths are kept as the user gave them.

#include "base/options/OptionsRegistryBased.h"

#include <set>
#include <string>

class COptionsArchivesGeneral : public COptionsRegistryBased
{
public:
    static constexpr unsigned int idDoDisplayEmptyWatchedFolders = 1;
    static constexpr unsigned int idDoDisplayNotExistingWatchedFolders = 2;
    static constexpr unsigned int idAutoCloseInSeconds = 3;

    static constexpr wchar_t g_szWatchedFoldersSubKey[] = L"\\watched folders";
    static constexpr wchar_t g_szWatchedFolderValueName[] = L"Path";

    // Paths that differ only in letter case are one folder; the first one inserted stays.
    struct WatchedFolderLess
    {
        bool operator()(const std::wstring& a, const std::wstring& b) const;
    };
    using WatchedFolders = std::set<std::wstring, WatchedFolderLess>;

    explicit COptionsArchivesGeneral(HKEY rootKey);
    COptionsArchivesGeneral(const COptionsArchivesGeneral& other);
    COptionsArchivesGeneral& operator=(const COptionsArchivesGeneral& other);
    ~COptionsArchivesGeneral() override;

    // Loads the folders after the options, in the order of their entry names.
    bool Load() override;
    // Writes the changed options, then the folders when they differ (exact texts, same
    // order) from lastWritten's. False without touching the folders when lastWritten is
    // null or no archives-general set.
    bool Write(CRow* lastWritten) override;

    WatchedFolders m_setWatchedFolders;

private:
    std::wstring m_strSetKey;
};
