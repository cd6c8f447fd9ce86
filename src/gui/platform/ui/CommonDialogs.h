#pragma once

#include "gui/platform/ui/ControlDefs.h"
#include "gui/platform/ui/Dialog.h"

#include <string>
#include <vector>

class CWnd;
class QFileDialog;

// Flags of the file dialogs' description (OPENFILENAMEW::Flags).
constexpr DWORD OFN_READONLY = 0x00000001;
constexpr DWORD OFN_OVERWRITEPROMPT = 0x00000002;
constexpr DWORD OFN_HIDEREADONLY = 0x00000004;
constexpr DWORD OFN_NOCHANGEDIR = 0x00000008;
constexpr DWORD OFN_ALLOWMULTISELECT = 0x00000200;
constexpr DWORD OFN_PATHMUSTEXIST = 0x00000800;
constexpr DWORD OFN_FILEMUSTEXIST = 0x00001000;
constexpr DWORD OFN_SHAREAWARE = 0x00004000;
constexpr DWORD OFN_NOREADONLYRETURN = 0x00008000;
constexpr DWORD OFN_EXPLORER = 0x00080000;
constexpr DWORD OFN_ENABLESIZING = 0x00800000;

// An iteration position over a dialog's results; null past the last.
struct POSITION_t;
using POSITION = POSITION_t*;

// The description of a file dialog, as callers read and change it before DoModal.
// lpstrFile is the file-name buffer of nMaxFile characters: it holds the start file
// name before the run and the chosen path (or, with several files, the folder, each
// name and an empty name, each ended by a NUL) after it, as far as it fits; the results
// themselves are never limited by it.
struct OPENFILENAMEW
{
    DWORD lStructSize = sizeof(OPENFILENAMEW);
    HWND hwndOwner = nullptr;
    LPCWSTR lpstrFilter = nullptr;
    DWORD nFilterIndex = 0;
    LPWSTR lpstrFile = nullptr;
    DWORD nMaxFile = 0;
    LPCWSTR lpstrInitialDir = nullptr;
    LPCWSTR lpstrTitle = nullptr;
    DWORD Flags = 0;
    WORD nFileOffset = 0;
    WORD nFileExtension = 0;
    LPCWSTR lpstrDefExt = nullptr;
};

// The open and save dialog over the toolkit's own file dialog (never the desktop's, so
// it looks and behaves the same everywhere). OFN_NOCHANGEDIR needs nothing: the working
// folder is never changed. The filter is the platform's form, pairs of a name and its
// patterns separated by '|' and ended by "||".
class CFileDialog
{
public:
    explicit CFileDialog(BOOL bOpenFileDialog, LPCWSTR lpszDefExt = nullptr, LPCWSTR lpszFileName = nullptr,
                         DWORD dwFlags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, LPCWSTR lpszFilter = nullptr,
                         CWnd* pParentWnd = nullptr, DWORD dwSize = 0, BOOL bVistaStyle = TRUE);
    virtual ~CFileDialog();
    CFileDialog(const CFileDialog&) = delete;
    CFileDialog& operator=(const CFileDialog&) = delete;

    // IDOK with at least one result, or IDCANCEL.
    virtual INT_PTR DoModal();

    // The first result; empty before a run that ended with IDOK.
    std::wstring GetPathName() const;
    // Its last element, its extension (without the dot) and its name without extension.
    std::wstring GetFileName() const;
    std::wstring GetFileExt() const;
    std::wstring GetFileTitle() const;
    // The folder of the first result, without a trailing '/'.
    std::wstring GetFolderPath() const;
    POSITION GetStartPosition() const;
    // The result at pos; pos moves to the next one, null after the last.
    std::wstring GetNextPathName(POSITION& pos) const;
    // Every result, in the dialog's order.
    const std::vector<std::wstring>& GetResults() const { return m_results; }

    // Gives the description a file-name buffer of its own with nChars characters, the
    // first one NUL; FALSE when it cannot be had.
    BOOL SetFileNameBufferSize(std::size_t nChars);

    // The platform's filter text as the toolkit's name filters, one per usable pair
    // ("Text (*.txt)|*.txt|" gives "Text (*.txt) (*.txt)"; "*.*" becomes "*").
    static std::vector<std::wstring> ConvertFilter(LPCWSTR lpszFilter);

    OPENFILENAMEW m_ofn;

protected:
    // Called while the dialog runs; the modern look reaches only these two.
    virtual void OnFileNameChange();
    virtual void OnFolderChange();
    // Prepares the toolkit's dialog after the description has been applied.
    virtual void OnPrepare(QFileDialog& dialog);

    // The title while the description has none.
    std::wstring m_strDefaultTitle;
    BOOL m_bOpenFileDialog;
    BOOL m_bVistaStyle;
    // Chooses folders instead of files.
    bool m_bPickFoldersMode = false;
    std::wstring m_strFilter;

private:
    void StoreResults(const std::vector<std::wstring>& paths);

    CWnd* m_pParentWnd;
    std::wstring m_strDefExt;
    std::vector<wchar_t> m_fileBuffer;
    std::vector<std::wstring> m_results;
};

// The colour chooser over the toolkit's own colour dialog.
class CMFCColorDialog
{
public:
    explicit CMFCColorDialog(COLORREF clrInit = 0, DWORD dwFlags = 0, CWnd* pParentWnd = nullptr);
    virtual ~CMFCColorDialog();
    CMFCColorDialog(const CMFCColorDialog&) = delete;
    CMFCColorDialog& operator=(const CMFCColorDialog&) = delete;

    // IDOK with the chosen colour kept, or IDCANCEL with the colour unchanged.
    virtual INT_PTR DoModal();
    COLORREF GetColor() const { return m_color; }
    void SetCurrentColor(COLORREF color) { m_color = color; }

private:
    COLORREF m_color;
    CWnd* m_pParentWnd;
};
