#pragma once

#include "gui/platform/ui/CommonDialogs.h"

#include <string>
#include <vector>

// The file dialog for choosing many files at once.
class CVFileDialog : public CFileDialog
{
public:
    explicit CVFileDialog(BOOL bOpenFileDialog, LPCWSTR lpszDefExt = nullptr, LPCWSTR lpszFileName = nullptr,
                          DWORD dwFlags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, LPCWSTR lpszFilter = nullptr,
                          CWnd* pParentWnd = nullptr, DWORD dwSize = 0, BOOL bVistaStyle = TRUE);
    ~CVFileDialog() override;

    // A file-name buffer of 522 characters per file. The results are not limited by it
    // here, so it succeeds at once unless the dialog is missing or the size cannot be
    // had; callers that retry with fewer files then stop at the first try.
    static bool SetMultiSelectBufferSize(CFileDialog* pDialog, int nFiles);
    // Clears the list and adds each chosen path in the dialog's order; answers their
    // number, 0 without a dialog or results.
    static int GetSelectedPaths(const CFileDialog* pDialog, std::vector<std::wstring>& paths);
};
