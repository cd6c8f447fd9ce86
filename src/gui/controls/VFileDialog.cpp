/*
 * Adds two static helpers that work on any CFileDialog: one asks for a name buffer sized by a file
 * count, the other copies the chosen paths out.
 */
#include "gui/controls/VFileDialog.h"

#include <cstddef>
#include <limits>

namespace {

// What one file name may take in the platform's multi-selection buffer.
constexpr std::size_t kCharsPerFile = 522;

} // namespace

CVFileDialog::CVFileDialog(BOOL bOpenFileDialog, LPCWSTR lpszDefExt, LPCWSTR lpszFileName, DWORD dwFlags,
                           LPCWSTR lpszFilter, CWnd* pParentWnd, DWORD dwSize, BOOL bVistaStyle)
    : CFileDialog(bOpenFileDialog, lpszDefExt, lpszFileName, dwFlags, lpszFilter, pParentWnd, dwSize, bVistaStyle)
{
}

CVFileDialog::~CVFileDialog() = default;

bool CVFileDialog::SetMultiSelectBufferSize(CFileDialog* pDialog, int nFiles)
{
    if (!pDialog || nFiles <= 0)
        return false;
    const auto files = static_cast<std::size_t>(nFiles);
    // Dividing the limit first keeps the product below from overflowing a DWORD: 10 files ask for
    // 5220 characters, while a count whose product would not fit is refused.
    if (files > std::numeric_limits<DWORD>::max() / kCharsPerFile)
        return false;
    return pDialog->SetFileNameBufferSize(files * kCharsPerFile) != FALSE;
}

int CVFileDialog::GetSelectedPaths(const CFileDialog* pDialog, std::vector<std::wstring>& paths)
{
    paths.clear();
    if (!pDialog)
        return 0;
    for (const std::wstring& path : pDialog->GetResults()) {
        if (!path.empty())
            paths.push_back(path);
    }
    return static_cast<int>(paths.size());
}
