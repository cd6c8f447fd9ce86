/*
 * Runs file, folder and colour choices through Qt's own dialogs while keeping the Windows-style
 * interface of flags, buffers and result codes. For files, the constructor fills m_ofn, callers
 * may change it, and DoModal translates it into QFileDialog settings. An accepted choice goes
 * through StoreResults into m_results, which the path getters read, and into the buffer m_ofn
 * names. The folder of the last accepted choice is kept per kind of dialog and shared by all file
 * dialogs of the process.
 */
#include "gui/platform/ui/CommonDialogs.h"

#include "gui/platform/ui/Stacking.h"
#include "gui/platform/ui/Wnd.h"

#include <QColorDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>

#include <algorithm>
#include <cwchar>
#include <limits>
#include <map>

namespace {

// Strips spaces and tabs at both ends; text made only of them gives an empty string.
std::wstring Trimmed(const std::wstring& text)
{
    const auto first = text.find_first_not_of(L" \t");
    if (first == std::wstring::npos)
        return {};
    const auto last = text.find_last_not_of(L" \t");
    return text.substr(first, last - first + 1);
}

// Keeps empty fields, so the result has one part more than there are separators: "a||b" gives "a",
// "" and "b", and empty text gives one empty part.
std::vector<std::wstring> SplitAt(const std::wstring& text, wchar_t separator)
{
    std::vector<std::wstring> parts;
    std::wstring::size_type start = 0;
    while (true) {
        const auto end = text.find(separator, start);
        parts.push_back(text.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start));
        if (end == std::wstring::npos)
            break;
        start = end + 1;
    }
    return parts;
}

// The last element of a '/'-separated path.
std::wstring NamePart(const std::wstring& path)
{
    const auto slash = path.find_last_of(L'/');
    return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

QWidget* ParentWidget(CWnd* parent)
{
    return parent ? parent->GetWidget() : nullptr;
}

// The folder each kind of file (its filter and default extension, or folders) was last
// chosen in.
std::map<std::wstring, QString>& LastFolders()
{
    // Created on first use and held only in memory, so the remembered folders end with the
    // process.
    static std::map<std::wstring, QString> folders;
    return folders;
}

// Where a dialog starts that is given no folder: the last one of its kind, else the user's
// documents, else home; never the program's working folder.
QString DefaultFolder(const std::wstring& kind)
{
    const auto last = LastFolders().find(kind);
    // A remembered folder may have been deleted or unmounted since, so it is checked again before
    // use.
    if (last != LastFolders().end() && QFileInfo(last->second).isDir())
        return last->second;
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documents.isEmpty() && QFileInfo(documents).isDir())
        return documents;
    return QDir::homePath();
}

} // namespace

CFileDialog::CFileDialog(BOOL bOpenFileDialog, LPCWSTR lpszDefExt, LPCWSTR lpszFileName, DWORD dwFlags,
                         LPCWSTR lpszFilter, CWnd* pParentWnd, DWORD dwSize, BOOL bVistaStyle)
    : m_bOpenFileDialog(bOpenFileDialog), m_bVistaStyle(bVistaStyle), m_pParentWnd(pParentWnd)
{
    m_strDefExt = lpszDefExt ? lpszDefExt : L"";
    m_strFilter = lpszFilter ? lpszFilter : L"";
    // The buffer must exist before the name is copied. With 260 characters, a longer start name is
    // cut to 259 and the NUL.
    SetFileNameBufferSize(260);
    if (lpszFileName) {
        const std::wstring name = lpszFileName;
        const std::size_t count = std::min<std::size_t>(name.size(), m_fileBuffer.size() - 1);
        std::copy_n(name.begin(), count, m_fileBuffer.begin());
        m_fileBuffer[count] = L'\0';
    }
    m_ofn.Flags = dwFlags;
    // These pointers refer to the member strings, not to copies; changing m_strFilter or
    // m_strDefExt later requires setting them again. An empty string becomes null.
    m_ofn.lpstrFilter = m_strFilter.empty() ? nullptr : m_strFilter.c_str();
    m_ofn.lpstrDefExt = m_strDefExt.empty() ? nullptr : m_strDefExt.c_str();
    m_ofn.hwndOwner = pParentWnd ? pParentWnd->GetSafeHwnd() : nullptr;
}

CFileDialog::~CFileDialog() = default;

BOOL CFileDialog::SetFileNameBufferSize(std::size_t nChars)
{
    if (nChars == 0 || nChars > std::numeric_limits<DWORD>::max())
        return FALSE;
    try {
        // The new buffer is built before the swap, so a failed allocation leaves the old buffer
        // and m_ofn as they were. A start name in the old buffer is not carried over.
        std::vector<wchar_t> buffer(nChars, L'\0');
        m_fileBuffer.swap(buffer);
    } catch (const std::bad_alloc&) {
        return FALSE;
    }
    m_ofn.lpstrFile = m_fileBuffer.data();
    m_ofn.nMaxFile = static_cast<DWORD>(nChars);
    return TRUE;
}

// "All|*.*|Text|*.txt;*.csv||" gives "All (*)" and "Text (*.txt *.csv)". Fields are taken in
// pairs, and a last field without a partner is ignored.
std::vector<std::wstring> CFileDialog::ConvertFilter(LPCWSTR lpszFilter)
{
    std::vector<std::wstring> filters;
    if (!lpszFilter)
        return filters;
    const std::vector<std::wstring> parts = SplitAt(lpszFilter, L'|');
    for (std::size_t i = 0; i + 1 < parts.size(); i += 2) {
        const std::wstring name = Trimmed(parts[i]);
        // An empty field is the platform's end of the list (two NULs in a row).
        if (name.empty() || parts[i + 1].empty())
            break;
        std::wstring patterns;
        for (const std::wstring& raw : SplitAt(parts[i + 1], L';')) {
            std::wstring pattern = Trimmed(raw);
            if (pattern.empty())
                continue;
            // "*.*" matches every name on the platform, also names without a dot.
            if (pattern == L"*.*")
                pattern = L"*";
            if (!patterns.empty())
                patterns += L' ';
            patterns += pattern;
        }
        // A field of only separators or blanks, such as " ; ", holds no pattern; the pair is
        // skipped and the later ones are still read.
        if (patterns.empty())
            continue;
        filters.push_back(name + L" (" + patterns + L")");
    }
    return filters;
}

void CFileDialog::OnFileNameChange() {}

void CFileDialog::OnFolderChange() {}

void CFileDialog::OnPrepare(QFileDialog& dialog) {}

void CFileDialog::StoreResults(const std::vector<std::wstring>& paths)
{
    // Set before anything else because GetFolderPath below reads the folder from m_results.
    m_results = paths;
    // Writes go through m_ofn rather than m_fileBuffer, so a buffer the caller has put there is
    // the one filled. It must really hold nMaxFile characters.
    if (!m_ofn.lpstrFile || m_ofn.nMaxFile == 0)
        return;
    // The description's buffer as the platform fills it, as far as it fits.
    std::wstring text;
    if (paths.size() == 1) {
        text = paths.front();
        text.push_back(L'\0');
    } else if (!paths.empty()) {
        // For /a/x.txt and /a/y.txt the text is "/a", "x.txt" and "y.txt", each followed by a NUL,
        // then one more NUL to end the list.
        const std::wstring folder = GetFolderPath();
        text = folder;
        text.push_back(L'\0');
        for (const std::wstring& path : paths) {
            text += NamePart(path);
            text.push_back(L'\0');
        }
        text.push_back(L'\0');
    }
    const std::size_t count = std::min<std::size_t>(text.size(), m_ofn.nMaxFile);
    std::copy_n(text.begin(), count, m_ofn.lpstrFile);
    // When the text is cut, the last character is overwritten with a NUL: with nMaxFile 5,
    // "/a/b.txt" is stored as "/a/b".
    m_ofn.lpstrFile[std::min<std::size_t>(count, m_ofn.nMaxFile - 1)] = L'\0';
    if (paths.size() == 1) {
        const std::wstring& path = paths.front();
        const auto slash = path.find_last_of(L'/');
        const std::size_t nameStart = slash == std::wstring::npos ? 0 : slash + 1;
        // For /home/a/x.txt the name starts at 8 and the extension at 10. A dot before the name
        // belongs to a folder, as in /a.b/x, and gives 0.
        const auto dot = path.find_last_of(L'.');
        m_ofn.nFileOffset = static_cast<WORD>(std::min<std::size_t>(nameStart, 0xFFFF));
        m_ofn.nFileExtension = dot == std::wstring::npos || dot < nameStart
                                   ? 0
                                   : static_cast<WORD>(std::min<std::size_t>(dot + 1, 0xFFFF));
    }
}

// Applies m_ofn first, then the start folder and file, then the subclass's OnPrepare, and runs the
// dialog last. Results are cleared at the start, so after IDCANCEL the getters answer empty
// strings even if an earlier run succeeded.
INT_PTR CFileDialog::DoModal()
{
    m_results.clear();
    QFileDialog dialog(ParentWidget(m_pParentWnd));
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setOption(QFileDialog::HideNameFilterDetails, true);
    dialog.setAcceptMode(m_bOpenFileDialog ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    const DWORD flags = m_ofn.Flags;
    if (m_bPickFoldersMode) {
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly, true);
    } else if (m_bOpenFileDialog) {
        if (flags & OFN_ALLOWMULTISELECT)
            dialog.setFileMode(QFileDialog::ExistingFiles);
        else if (flags & OFN_FILEMUSTEXIST)
            dialog.setFileMode(QFileDialog::ExistingFile);
        else
            dialog.setFileMode(QFileDialog::AnyFile);
    } else {
        dialog.setFileMode(QFileDialog::AnyFile);
        // Qt's option is the reverse of the flag: without OFN_OVERWRITEPROMPT the confirmation is
        // switched off.
        dialog.setOption(QFileDialog::DontConfirmOverwrite, (flags & OFN_OVERWRITEPROMPT) == 0);
    }
    if (m_ofn.lpstrDefExt && *m_ofn.lpstrDefExt)
        dialog.setDefaultSuffix(QString::fromWCharArray(m_ofn.lpstrDefExt));

    QStringList filters;
    for (const std::wstring& filter : ConvertFilter(m_ofn.lpstrFilter))
        filters.push_back(QString::fromStdWString(filter));
    if (!filters.isEmpty()) {
        dialog.setNameFilters(filters);
        // nFilterIndex counts from 1, so 2 selects filters.at(1). With 0 or a number past the end,
        // no filter is selected here.
        const auto index = static_cast<qsizetype>(m_ofn.nFilterIndex);
        if (index >= 1 && index <= filters.size())
            dialog.selectNameFilter(filters.at(index - 1));
    }

    const std::wstring title = m_ofn.lpstrTitle && *m_ofn.lpstrTitle ? m_ofn.lpstrTitle : m_strDefaultTitle;
    if (!title.empty())
        dialog.setWindowTitle(QString::fromStdWString(title));

    // The key for remembered folders. A "txt" extension with the filter "Text|*.txt||" gives
    // "txt|Text|*.txt||", so dialogs with the same pair share a folder.
    const std::wstring kind = m_bPickFoldersMode ? std::wstring(L"|folders")
                                                 : std::wstring(m_ofn.lpstrDefExt ? m_ofn.lpstrDefExt : L"") + L"|" +
                                                       (m_ofn.lpstrFilter ? m_ofn.lpstrFilter : L"");
    // The start file may carry its folder; the initial folder is used otherwise.
    QString startFile;
    // The buffer must contain a NUL, since wcslen does not look at nMaxFile.
    if (m_ofn.lpstrFile && m_ofn.nMaxFile > 0)
        startFile = QString::fromWCharArray(m_ofn.lpstrFile, static_cast<qsizetype>(std::wcslen(m_ofn.lpstrFile)));
    const QString initialDir = m_ofn.lpstrInitialDir ? QString::fromWCharArray(m_ofn.lpstrInitialDir) : QString();
    // An absolute start file brings its own folder, which wins over lpstrInitialDir. The directory
    // is set before the file is selected, so the name is picked in that folder.
    if (!startFile.isEmpty() && QFileInfo(startFile).isAbsolute()) {
        dialog.setDirectory(QFileInfo(startFile).absolutePath());
        dialog.selectFile(QFileInfo(startFile).fileName());
    } else {
        dialog.setDirectory(initialDir.isEmpty() ? DefaultFolder(kind) : initialDir);
        if (!startFile.isEmpty())
            dialog.selectFile(startFile);
    }

    QObject::connect(&dialog, &QFileDialog::currentChanged, &dialog, [this](const QString&) { OnFileNameChange(); });
    QObject::connect(&dialog, &QFileDialog::directoryEntered, &dialog, [this](const QString&) { OnFolderChange(); });
    // Runs after the settings and connections, so an override sees the prepared dialog and its
    // changes are the last ones before it is shown.
    OnPrepare(dialog);

    kez::ui::KeepOverBlockedWindow(dialog, m_pParentWnd);
    if (dialog.exec() != QDialog::Accepted)
        return IDCANCEL;
    std::vector<std::wstring> paths;
    for (const QString& file : dialog.selectedFiles()) {
        // Cleaning resolves "." and ".." and drops a trailing '/', which would otherwise leave
        // NamePart with an empty name.
        QString path = QDir::cleanPath(file);
        // The folder's own existence is all a path must have when the file may be new.
        if ((flags & OFN_PATHMUSTEXIST) && !QFileInfo(path).absoluteDir().exists())
            continue;
        paths.push_back(path.toStdWString());
    }
    // An accepted dialog still counts as cancelled when the path check has dropped every file,
    // which keeps IDOK tied to at least one result.
    if (paths.empty())
        return IDCANCEL;
    StoreResults(paths);
    const QString chosen = QString::fromStdWString(paths.front());
    // A chosen folder is remembered itself; for files it is the folder holding the first one.
    // Cancelled runs never get here.
    LastFolders()[kind] = m_bPickFoldersMode ? chosen : QFileInfo(chosen).absolutePath();
    return IDOK;
}

std::wstring CFileDialog::GetPathName() const
{
    return m_results.empty() ? std::wstring() : m_results.front();
}

std::wstring CFileDialog::GetFileName() const
{
    return NamePart(GetPathName());
}

// Only the last dot counts: x.tar.gz has the extension "gz" and the title "x.tar". For a name like
// .profile the extension is "profile" and the title is empty.
std::wstring CFileDialog::GetFileExt() const
{
    const std::wstring name = GetFileName();
    const auto dot = name.find_last_of(L'.');
    return dot == std::wstring::npos ? std::wstring() : name.substr(dot + 1);
}

std::wstring CFileDialog::GetFileTitle() const
{
    const std::wstring name = GetFileName();
    const auto dot = name.find_last_of(L'.');
    return dot == std::wstring::npos ? name : name.substr(0, dot);
}

std::wstring CFileDialog::GetFolderPath() const
{
    const std::wstring path = GetPathName();
    const auto slash = path.find_last_of(L'/');
    if (slash == std::wstring::npos)
        return {};
    // For a file directly under the root, such as /x.txt, cutting at the slash would leave
    // nothing, so "/" is returned.
    return slash == 0 ? std::wstring(L"/") : path.substr(0, slash);
}

POSITION CFileDialog::GetStartPosition() const
{
    // Positions are result indices plus one, so the first is not null.
    return m_results.empty() ? nullptr : reinterpret_cast<POSITION>(static_cast<std::uintptr_t>(1));
}

// With two results, position 1 returns the first and becomes 2; position 2 returns the second and
// becomes null. A null position or one past the results gives an empty string and null.
std::wstring CFileDialog::GetNextPathName(POSITION& pos) const
{
    const auto index = reinterpret_cast<std::uintptr_t>(pos);
    if (index == 0 || index > m_results.size()) {
        pos = nullptr;
        return {};
    }
    pos = index < m_results.size() ? reinterpret_cast<POSITION>(index + 1) : nullptr;
    return m_results[index - 1];
}

CMFCColorDialog::CMFCColorDialog(COLORREF clrInit, DWORD dwFlags, CWnd* pParentWnd)
    : m_color(clrInit), m_pParentWnd(pParentWnd)
{
}

CMFCColorDialog::~CMFCColorDialog() = default;

INT_PTR CMFCColorDialog::DoModal()
{
    // COLORREF is 0x00BBGGRR.
    const QColor initial(static_cast<int>(m_color & 0xFF), static_cast<int>((m_color >> 8) & 0xFF),
                         static_cast<int>((m_color >> 16) & 0xFF));
    QColorDialog dialog(initial, ParentWidget(m_pParentWnd));
    dialog.setOption(QColorDialog::DontUseNativeDialog, true);
    kez::ui::KeepOverBlockedWindow(dialog, m_pParentWnd);
    if (dialog.exec() != QDialog::Accepted)
        return IDCANCEL;
    // Reached only on acceptance, so m_color keeps its earlier value after a cancel.
    const QColor chosen = dialog.currentColor();
    m_color = static_cast<COLORREF>(chosen.red()) | (static_cast<COLORREF>(chosen.green()) << 8) |
              (static_cast<COLORREF>(chosen.blue()) << 16);
    return IDOK;
}
