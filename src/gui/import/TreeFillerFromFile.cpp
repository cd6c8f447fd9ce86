#include "gui/import/TreeFillerFromFile.h"

#include "base/import2x/BackupLists.h"
#include "base/utilities/KezDebug.h"
#include "base/utilities/TextConversion.h"
#include "gui/controls/KezDbManagerApp.h"
#include "gui/controls/VTreeCtrl.h"
#include "gui/import/ImportHelpers.h"
#include "gui/platform/ui/ControlDefs.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <utility>

using kez::utils::FromUtf8;
using kez::utils::ToUtf8;

namespace {

void NormaliseFolder(std::string& folder)
{
    for (char& c : folder)
        if (c == '\\')
            c = '/';
    while (!folder.empty() && folder.back() == '/')
        folder.pop_back();
}

void ShowPlainMessage(const wchar_t* text)
{
    CTreeFillerBase::OnUiThread([text] { ShowAppMessageBox(text, nullptr, MB_OK, 0); });
}

bool ParseLine(const std::string& line, CTreeFillerFromFile::SEntry& entry)
{
    kez::import2x::SAnalyzeListLine parsed;
    if (!kez::import2x::ParseFilesToAnalyzeLine(line, parsed))
        return false;
    entry.strRelativePath = ToUtf8(parsed.strPath);
    entry.uiSize = parsed.uiSize;
    entry.ucType = parsed.ucType;
    entry.bPending = !parsed.bDone;
    return true;
}

bool StartsWith(const std::string& text, const std::string& prefix)
{
    return text.size() >= prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}

} // namespace

CTreeFillerFromFile::CTreeFillerFromFile(int listFile, std::string baseFolder)
    : m_iListFile(listFile), m_strBaseFolder(std::move(baseFolder))
{
    NormaliseFolder(m_strBaseFolder);
    if (m_iListFile < 0)
        KEZ_REPORT_ERROR(KezDebug::eFailedPrecondition, L"The list file is not open.", false);
    if (m_strBaseFolder.empty())
        KEZ_REPORT_ERROR(KezDebug::eFailedPrecondition, L"The list's base folder is empty.", false);
}

std::vector<CTreeFillerFromFile::SEntry> CTreeFillerFromFile::ParseList(const std::string& content)
{
    std::vector<SEntry> entries;
    std::size_t start = 0;
    while (start < content.size()) {
        std::size_t end = content.find("\r\n", start);
        const std::size_t next = end == std::string::npos ? content.size() : end + 2;
        if (end == std::string::npos)
            end = content.size();
        if (end - start <= kMaxLineBytes) {
            SEntry entry;
            if (ParseLine(content.substr(start, end - start), entry))
                entries.push_back(std::move(entry));
        }
        start = next;
    }
    return entries;
}

void CTreeFillerFromFile::ParseEntry(const std::string& baseFolder, const SEntry& entry, std::wstring& path,
                                     std::wstring& text)
{
    const std::string full = baseFolder + "/" + entry.strRelativePath;
    const std::size_t slash = full.rfind('/');
    std::string name = full.substr(slash + 1);
    if (const std::size_t dot = name.find('.'); dot != std::string::npos)
        name.erase(dot);
    path = FromUtf8(full);
    text = FromUtf8(name);
}

bool CTreeFillerFromFile::ReadContent()
{
    if (::lseek(m_iListFile, 0, SEEK_SET) != 0)
        return false;
    if (!m_strContent.empty())
        return true;
    struct stat info
    {
    };
    if (::fstat(m_iListFile, &info) != 0 || info.st_size <= 0)
        return false;
    const std::size_t length = std::min(static_cast<std::size_t>(info.st_size), kMaxListBytes);
    std::string bytes(length, '\0');
    std::size_t done = 0;
    while (done < length) {
        const ssize_t got = ::read(m_iListFile, bytes.data() + done, length - done);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            ShowPlainMessage(L"Could not read from file Analyze-File!");
            return false;
        }
        if (got == 0)
            break;
        done += static_cast<std::size_t>(got);
    }
    if (done == 0) {
        ShowPlainMessage(L"Tried to read at the EOF of the Analyze-File!");
        return false;
    }
    bytes.resize(done);
    if (const std::size_t nul = bytes.find('\0'); nul != std::string::npos)
        bytes.resize(nul);
    if (static_cast<std::size_t>(info.st_size) > kMaxListBytes) {
        // The line the cap cut is dropped.
        const std::size_t last = bytes.rfind("\r\n");
        bytes.resize(last == std::string::npos ? 0 : last + 2);
    }
    // The leading line end makes every line, the first one included, follow a CR LF.
    m_strContent = "\r\n" + bytes;
    m_vecEntries = ParseList(bytes);
    return true;
}

bool CTreeFillerFromFile::Fill(CVTreeCtrlEx& tree, const std::wstring& folder, const HTREEITEM* parent, bool checked,
                               bool recurse, volatile std::uint8_t* cancel, CTreeFillerInfoBase* info)
{
    if (folder.empty()) {
        KEZ_REPORT_ERROR(KezDebug::eFailedPrecondition, L"The folder to fill is empty.", false);
        return false;
    }
    if (!parent || m_iListFile < 0 || m_strBaseFolder.empty())
        return false;
    if (!ReadContent())
        return false;
    std::string relative = ToUtf8(folder);
    NormaliseFolder(relative);
    if (relative == m_strBaseFolder) {
        relative.clear();
    } else if (StartsWith(relative, m_strBaseFolder + "/")) {
        relative.erase(0, m_strBaseFolder.size() + 1);
    } else {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"The folder is not inside the list's base folder.", false);
        return false;
    }
    HTREEITEM item = *parent;
    const bool atRoot = item == TVI_ROOT;
    if (atRoot) {
        const std::wstring base = FromUtf8(m_strBaseFolder);
        item = InsertFolderItem(tree, TVI_ROOT, base, base, checked, false, info);
        if (!item)
            return false;
    }
    const bool filled = recurse ? FillRecursive(tree, relative, item, checked, cancel, info)
                                : FillLevel(tree, relative, item, checked, cancel, info);
    if (atRoot) {
        bool hasChildren = false;
        OnUiThread([&] { hasChildren = tree.GetChildItem(item) != nullptr; });
        if (!hasChildren)
            DeleteItem(tree, item);
    }
    return filled;
}

bool CTreeFillerFromFile::FillLevel(CVTreeCtrlEx& tree, const std::string& relativeFolder, HTREEITEM parent,
                                    bool checked, volatile std::uint8_t* cancel, CTreeFillerInfoBase* info)
{
    const std::string prefix = relativeFolder.empty() ? std::string() : relativeFolder + "/";
    const std::string folderBase = relativeFolder.empty() ? m_strBaseFolder : m_strBaseFolder + "/" + relativeFolder;
    CTreeItemBatch batch(tree, parent, info);
    // A folder's lines form one group; a name seen before is not listed again should a
    // later line of it stand apart.
    std::set<std::string> folders;
    std::size_t count = 0;
    const std::size_t total = m_vecEntries.size();
    for (std::size_t i = 0; i < total;) {
        if (IsCancelled(cancel))
            break;
        const SEntry& entry = m_vecEntries[i];
        if (!entry.bPending || !StartsWith(entry.strRelativePath, prefix)) {
            ++i;
            continue;
        }
        const std::string rest = entry.strRelativePath.substr(prefix.size());
        const std::size_t slash = rest.find('/');
        if (slash == std::string::npos) {
            std::wstring path;
            std::wstring text;
            ParseEntry(m_strBaseFolder, entry, path, text);
            batch.AddFile(path, text, entry.ucType, entry.uiSize, checked, false);
            ++count;
            ++i;
            continue;
        }
        const std::string name = rest.substr(0, slash);
        const std::string group = prefix + name + "/";
        if (folders.insert(name).second) {
            std::string folderPath = folderBase;
            folderPath += "/";
            folderPath += name;
            batch.AddFolder(FromUtf8(folderPath), FromUtf8(name), checked, true);
            ++count;
        }
        // Over the whole group at once.
        while (i < total && StartsWith(m_vecEntries[i].strRelativePath, group))
            ++i;
    }
    batch.Flush();
    return count != 0;
}

bool CTreeFillerFromFile::FillRecursive(CVTreeCtrlEx& tree, const std::string& relativeFolder, HTREEITEM parent,
                                        bool checked, volatile std::uint8_t* cancel, CTreeFillerInfoBase* info)
{
    const std::string prefix = relativeFolder.empty() ? std::string() : relativeFolder + "/";
    const std::string folderBase = relativeFolder.empty() ? m_strBaseFolder : m_strBaseFolder + "/" + relativeFolder;
    // The block of the folder's lines.
    std::size_t first = m_vecEntries.size();
    std::size_t last = 0;
    for (std::size_t i = 0; i < m_vecEntries.size(); ++i) {
        if (StartsWith(m_vecEntries[i].strRelativePath, prefix)) {
            if (first == m_vecEntries.size())
                first = i;
            last = i;
        }
    }
    if (first == m_vecEntries.size())
        return false;

    // Folder paths relative to the fill's folder -> their items.
    std::map<std::string, HTREEITEM> folders;
    HTREEITEM batchParent = parent;
    auto batch = std::make_unique<CTreeItemBatch>(tree, parent, info);
    std::size_t count = 0;
    bool cancelled = false;
    for (std::size_t i = first; i <= last; ++i) {
        if (IsCancelled(cancel)) {
            cancelled = true;
            break;
        }
        const SEntry& entry = m_vecEntries[i];
        if (!entry.bPending || !StartsWith(entry.strRelativePath, prefix))
            continue;
        const std::string rest = entry.strRelativePath.substr(prefix.size());
        const std::size_t lastSlash = rest.rfind('/');
        HTREEITEM fileParent = parent;
        if (lastSlash != std::string::npos) {
            const std::string folder = rest.substr(0, lastSlash);
            // The innermost known folder on the way to the fill's folder.
            std::string known = folder;
            std::map<std::string, HTREEITEM>::const_iterator found;
            while ((found = folders.find(known)) == folders.end()) {
                const std::size_t cut = known.rfind('/');
                if (cut == std::string::npos) {
                    known.clear();
                    break;
                }
                known.erase(cut);
            }
            HTREEITEM folderItem = known.empty() ? parent : found->second;
            // The missing folders, outermost first; items in order under each parent.
            std::size_t from = known.empty() ? 0 : known.size() + 1;
            while (from <= folder.size()) {
                std::size_t to = folder.find('/', from);
                if (to == std::string::npos)
                    to = folder.size();
                const std::string path = folder.substr(0, to);
                const std::string name = folder.substr(from, to - from);
                if (!batch->Flush())
                    return count != 0;
                std::string folderPath = folderBase;
                folderPath += "/";
                folderPath += path;
                folderItem =
                    InsertFolderItem(tree, folderItem, FromUtf8(folderPath), FromUtf8(name), checked, false, info);
                if (!folderItem)
                    return count != 0;
                folders.emplace(path, folderItem);
                from = to + 1;
            }
            fileParent = folderItem;
        }
        if (fileParent != batchParent) {
            batch = std::make_unique<CTreeItemBatch>(tree, fileParent, info);
            batchParent = fileParent;
        }
        std::wstring path;
        std::wstring text;
        ParseEntry(m_strBaseFolder, entry, path, text);
        batch->AddFile(path, text, entry.ucType, entry.uiSize, checked, entry.ucType == eImportFileTypeArchive);
        ++count;
    }
    if (cancelled) {
        batch->Discard();
        ResetToPlaceholder(tree, parent);
    } else {
        batch->Flush();
    }
    return count != 0;
}
