#pragma once

// The temporary settings file of a profile export. The file holds every setting, stored
// passwords included, so it lives in a folder of its own (mode 0700, a unique name) inside
// the user's private temp folder and is removed with that folder when the object ends,
// whichever way the export went.

#include <string>

class CProfileExportTempFile
{
public:
    // The start of every such folder's name.
    static constexpr const char* kFolderPrefix = "profile-export-";

    // Makes the folder; IsValid tells whether that worked.
    explicit CProfileExportTempFile(const std::wstring& fileName);
    ~CProfileExportTempFile();
    CProfileExportTempFile(const CProfileExportTempFile&) = delete;
    CProfileExportTempFile& operator=(const CProfileExportTempFile&) = delete;

    bool IsValid() const noexcept { return !m_strFolder.empty(); }
    // The file's path inside the folder (it need not exist); empty when not valid.
    const std::wstring& GetPath() const noexcept { return m_strPath; }
    const std::wstring& GetFolder() const noexcept { return m_strFolder; }

private:
    std::wstring m_strFolder;
    std::wstring m_strPath;
};
