#pragma once

#include "gui/platform/ui/CommonDialogs.h"

#include <string>

// The folder picker: the toolkit's file dialog choosing folders only. Its title is the
// one given, "Select folder" while that is empty. Only the modern look exists here (the
// system reports version 6 or later), so the classic dialog's adaptations are not built.
class CFolderDialog : public CFileDialog
{
public:
    // The start folder: none for an empty path; a folder, or a path whose attributes
    // cannot be read, whole; any other path is cut to its folder.
    CFolderDialog(LPCWSTR lpszFolder = nullptr, LPCWSTR lpszTitle = nullptr,
                  DWORD dwFlags = OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_FILEMUSTEXIST | OFN_EXPLORER |
                                  OFN_ENABLESIZING);
    ~CFolderDialog() override;

    // IDOK when a folder was chosen.
    INT_PTR DoModal() override;
    // The chosen folder after a run that ended with IDOK; the start folder before.
    std::wstring GetFolderPath();
    const std::wstring& GetTitle() const { return m_strTitle; }
    const std::wstring& GetStartFolder() const { return m_strStartFolder; }

private:
    std::wstring m_strTitle;
    std::wstring m_strFolder;
    std::wstring m_strStartFolder;
    bool m_bChosen = false;
};
