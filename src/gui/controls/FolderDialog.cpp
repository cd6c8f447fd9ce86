/*
 * Sets up the toolkit's file dialog to pick a folder, starting from one derived from the given
 * path. The constructor also stores that start folder as the first result. DoModal notes whether
 * the run ended with IDOK, and GetFolderPath takes the dialog's path only in that case.
 */
#include "gui/controls/FolderDialog.h"

#include <filesystem>
#include <system_error>

namespace {

// Filters out every file type, so the file list shows folders only.
constexpr const wchar_t* kNoFileTypes = L" | ||";
constexpr const wchar_t* kDefaultTitle = L"Select folder";

std::wstring StartFolderOf(const std::wstring& path)
{
    if (path.empty())
        return {};
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(std::filesystem::path(path), error);
    if (error || !std::filesystem::exists(status) || std::filesystem::is_directory(status))
        return path;
    const auto slash = path.find_last_of(L'/');
    if (slash == std::wstring::npos)
        return path;
    // An existing file /data/in/a.txt gives /data/in; /a.txt gives / because cutting at position 0
    // would leave nothing.
    return slash == 0 ? std::wstring(L"/") : path.substr(0, slash);
}

} // namespace

CFolderDialog::CFolderDialog(LPCWSTR lpszFolder, LPCWSTR lpszTitle, DWORD dwFlags)
    : CFileDialog(TRUE, nullptr, nullptr, dwFlags, kNoFileTypes, nullptr, 0, TRUE)
{
    m_bPickFoldersMode = true;
    m_strTitle = lpszTitle ? lpszTitle : L"";
    m_strDefaultTitle = kDefaultTitle;
    m_strStartFolder = StartFolderOf(lpszFolder ? lpszFolder : L"");
    m_strFolder = m_strStartFolder;
    // Points into m_strStartFolder, so that string must stay unchanged while the dialog can use
    // it.
    m_ofn.lpstrInitialDir = m_strStartFolder.empty() ? nullptr : m_strStartFolder.c_str();
}

CFolderDialog::~CFolderDialog() = default;

INT_PTR CFolderDialog::DoModal()
{
    m_ofn.lpstrTitle = m_strTitle.empty() ? nullptr : m_strTitle.c_str();
    m_ofn.lpstrFilter = nullptr;
    const INT_PTR result = CFileDialog::DoModal();
    m_bChosen = result == IDOK;
    return result;
}

std::wstring CFolderDialog::GetFolderPath()
{
    if (m_bChosen)
        m_strFolder = GetPathName();
    return m_strFolder;
}
