/*
 * Fills the tree from a folder on disk, showing files whose suffix and header both fit the current
 * mode. Fill opens the folder and passes the reader to FillFolder, which walks the entries, adds
 * matching files to a batch and either descends into subfolders or gives them a placeholder. A
 * subfolder appears only if a search below it finds at least one acceptable file. Cancellation is
 * polled between entries, and a cancelled level goes back to its placeholder.
 */
#include "gui/import/TreeFillerFromDisk.h"
#include "base/import2x/ObFile.h"
#include "base/utilities/KezDebug.h"
#include "base/utilities/StringUtilities.h"
#include "base/utilities/TextConversion.h"
#include "gui/controls/VTreeCtrl.h"
#include "gui/import/ImportHelpers.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <array>
#include <memory>
#include <utility>

using kez::utils::EndsWithNoCase;
using kez::utils::FromUtf8;
using kez::utils::ToUtf8;

namespace {

std::wstring NormaliseDiskFolder(const std::wstring& folder)
{
    std::wstring result = folder;
    for (wchar_t& c : result)
        if (c == L'\\')
            c = L'/';
    // Trailing slashes go because callers append "/" themselves: "C:\data\" becomes "C:/data". The
    // root folder "/" becomes an empty string, which still joins correctly to "/name" and which
    // the folder reader opens as "/".
    while (!result.empty() && result.back() == L'/')
        result.pop_back();
    return result;
}

enum class EEntryKind
{
    eFile,
    eFolder,
    eOther,
};

struct SEntry
{
    std::string name;
    EEntryKind kind = EEntryKind::eOther;
    std::uint64_t size = 0;
};

// Reads one folder entry by entry without following links: a link (to a file or a folder)
// is neither a file nor a folder here, so nothing outside the folder is reached.
class CFolderReader
{
public:
    // followLink: the folder itself may be a link (the folder the user chose); the entries
    // below it never are.
    explicit CFolderReader(const std::wstring& folder, bool followLink = false)
    {
        const std::string narrow = ToUtf8(folder);
        // O_NOFOLLOW makes the open fail if the last part of the path is a link, and O_DIRECTORY
        // if it is not a folder. Either failure leaves the reader closed, which IsOpen tells.
        const int fd = ::open(narrow.empty() ? "/" : narrow.c_str(),
                              O_RDONLY | O_DIRECTORY | O_CLOEXEC | (followLink ? 0 : O_NOFOLLOW));
        if (fd < 0)
            return;
        // On success the stream owns the descriptor and closedir closes both; only after a failure
        // must it be closed by hand.
        m_dir = ::fdopendir(fd);
        if (!m_dir)
            ::close(fd);
    }
    ~CFolderReader()
    {
        if (m_dir)
            ::closedir(m_dir);
    }
    CFolderReader(const CFolderReader&) = delete;
    CFolderReader& operator=(const CFolderReader&) = delete;

    bool IsOpen() const { return m_dir != nullptr; }

    // False after the last entry; "." and ".." are left out.
    bool Next(SEntry& entry)
    {
        while (m_dir) {
            const dirent* raw = ::readdir(m_dir);
            if (!raw)
                return false;
            const std::string name = raw->d_name;
            if (name == "." || name == "..")
                continue;
            entry.name = name;
            entry.kind = EEntryKind::eOther;
            entry.size = 0;
            struct stat info
            {
            };
            // The entry is looked up relative to the open folder and links are not resolved, so a
            // link keeps eOther. So does an entry whose status cannot be read, for instance
            // because it was deleted meanwhile; it is still returned, and the callers pass over
            // it.
            if (::fstatat(::dirfd(m_dir), raw->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0) {
                if (S_ISREG(info.st_mode)) {
                    entry.kind = EEntryKind::eFile;
                    entry.size = static_cast<std::uint64_t>(info.st_size);
                } else if (S_ISDIR(info.st_mode)) {
                    entry.kind = EEntryKind::eFolder;
                }
            }
            return true;
        }
        return false;
    }

private:
    DIR* m_dir = nullptr;
};

// The header test of a regular file (already known not to be a link).
bool HasAcceptedHeader(const std::wstring& path, bool archiveMode)
{
    // The reader's header test knows every kind of the table, base fonts included.
    obFile reader;
    if (reader.Open(path) != 0)
        return false;
    const std::uint8_t kind = reader.GetKind();
    reader.Close();
    // A kind outside the table is rejected in both modes; archive mode then narrows the choice to
    // the archive kind.
    if (kind >= obFile::kKindCount)
        return false;
    return archiveMode ? kind == obFile::kKindArchive : true;
}

bool HasAcceptedSuffix(const std::wstring& path, bool archiveMode)
{
    return EndsWithNoCase(path, archiveMode ? std::wstring(L".obx") : std::wstring(L".vorn"));
}

bool IsAcceptedRegularFile(const std::wstring& path, bool archiveMode)
{
    // The suffix is compared first, so files with another ending are never opened. Callers must
    // already know that the path is a regular file; IsAcceptedFile checks that itself.
    return HasAcceptedSuffix(path, archiveMode) && HasAcceptedHeader(path, archiveMode);
}

std::wstring TextOfFileName(const std::wstring& name)
{
    // Only the last dot counts: "a.b.vorn" is shown as "a.b".
    const std::size_t dot = name.rfind(L'.');
    return dot == std::wstring::npos ? name : name.substr(0, dot);
}

std::uint8_t TypeOfFolder(const std::wstring& folder, bool archiveMode)
{
    // The slash lets the folder's own name match a marker: "/data/image" contains "/image/" only
    // once it is appended.
    return archiveMode ? static_cast<std::uint8_t>(eImportFileTypeArchive)
                       : CTreeFillerFromDisk::DetermineFileType(folder + L"/");
}

struct SFillSettings
{
    bool archiveMode;
    const std::set<std::wstring>& names;
    bool checked;
    bool recurse;
    volatile std::uint8_t* cancel;
    CTreeFillerInfoBase* info;
};

// One folder's entries below its item; the number of items counted. A cancel resets the
// item to its placeholder (at every level of a recursive fill).
std::size_t FillFolder(CVTreeCtrlEx& tree, CFolderReader& reader, const std::wstring& path, HTREEITEM parent,
                       const SFillSettings& settings)
{
    // The type depends on the folder path and mode, not on the single file, so it is worked out
    // once for all files of this level.
    const std::uint8_t fileType = TypeOfFolder(path, settings.archiveMode);
    CTreeItemBatch batch(tree, parent, settings.info);
    std::size_t count = 0;
    SEntry entry;
    while (!IsCancelled(settings.cancel) && reader.Next(entry)) {
        const std::wstring name = FromUtf8(entry.name);
        std::wstring full = path;
        full += L"/";
        full += name;
        if (entry.kind == EEntryKind::eFile) {
            // A non-empty set limits the fill to the listed files, compared with exact case, and
            // also turns off the folder branch below. An empty set means no restriction.
            if (!settings.names.empty() && !settings.names.contains(name))
                continue;
            if (!IsAcceptedRegularFile(full, settings.archiveMode))
                continue;
            // In archive mode the file item gets a placeholder, so that it can be expanded later;
            // other files have no children.
            batch.AddFile(full, TextOfFileName(name), fileType, static_cast<std::uint32_t>(entry.size),
                          settings.checked, settings.archiveMode);
            ++count;
        } else if (entry.kind == EEntryKind::eFolder && settings.names.empty()) {
            if (settings.info)
                settings.info->Notify(eTreeFillerInfoScanningFolder,
                                      STreeItemData{name, 0, eImportFileTypeFolder, false});
            // A cancel during this search also yields false; the loop condition then ends the
            // walk.
            if (!CTreeFillerFromDisk::FolderHasAcceptedFiles(full, settings.archiveMode, settings.cancel))
                continue;
            ++count;
            if (!settings.recurse) {
                batch.AddFolder(full, name, settings.checked, true);
                continue;
            }
            // The children need this handle as their parent, so the folder cannot wait in the
            // batch. It gets no placeholder because its content follows immediately.
            HTREEITEM sub = batch.InsertFolderNow(full, name, settings.checked, false);
            if (!sub)
                break;
            CFolderReader subReader(full);
            if (subReader.IsOpen())
                FillFolder(tree, subReader, full, sub, settings);
        }
    }
    if (IsCancelled(settings.cancel)) {
        // Pending records are freed first, or the batch's destructor would insert them below the
        // fresh placeholder. The reset then removes what earlier flushes had already inserted,
        // including subfolders that were reset by their own level.
        batch.Discard();
        CTreeFillerBase::ResetToPlaceholder(tree, parent);
    } else {
        batch.Flush();
    }
    return count;
}

} // namespace

CTreeFillerFromDisk::CTreeFillerFromDisk(bool archiveMode, std::set<std::wstring> names)
    : m_bArchiveMode(archiveMode), m_setNames(std::move(names))
{
    if (!m_setNames.empty() && !m_bArchiveMode)
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"A names set needs the archive mode.", false);
}

bool CTreeFillerFromDisk::Fill(CVTreeCtrlEx& tree, const std::wstring& folder, const HTREEITEM* parent, bool checked,
                               bool recurse, volatile std::uint8_t* cancel, CTreeFillerInfoBase* info)
{
    if (!m_setNames.empty() && (!m_bArchiveMode || recurse))
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"A names set needs the archive mode and one level.", false);
    if (!parent)
        return false;
    const std::wstring path = NormaliseDiskFolder(folder);
    HTREEITEM item = *parent;
    const bool atRoot = item == TVI_ROOT;
    // A link is accepted just for a top-level folder; when an existing item is filled, its folder
    // must not be one.
    CFolderReader reader(path, atRoot);
    if (!reader.IsOpen())
        return false;
    if (atRoot) {
        item = InsertFolderItem(tree, TVI_ROOT, path, path, checked, false, info);
        if (!item)
            return false;
    }
    const SFillSettings settings{m_bArchiveMode, m_setNames, checked, recurse, cancel, info};
    const std::size_t count = FillFolder(tree, reader, path, item, settings);
    // The top-level item was created by this call, so an empty result takes it away again. An item
    // passed in by the caller stays.
    if (count == 0 && atRoot)
        DeleteItem(tree, item);
    return count != 0;
}

bool CTreeFillerFromDisk::IsAcceptedFile(const std::wstring& path, bool archiveMode)
{
    // The cheap name test comes before the file system is touched.
    if (!HasAcceptedSuffix(path, archiveMode))
        return false;
    // Only a regular file itself, never the target of a link.
    struct stat info
    {
    };
    if (::lstat(ToUtf8(path).c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    return HasAcceptedHeader(path, archiveMode);
}

std::uint8_t CTreeFillerFromDisk::DetermineFileType(const std::wstring& folderWithSlash)
{
    static constexpr std::pair<const wchar_t*, EImportFileType> kMarkers[] = {
        {L"/image/", eImportFileTypeImage},   {L"/material/", eImportFileTypeMaterial},
        {L"/font/", eImportFileTypeFont},     {L"/basefont/", eImportFileTypeFont},
        {L"/geom/", eImportFileTypeGeometry}, {L"/scene/", eImportFileTypeScene},
    };
    // npos is the largest value, so a marker that is not found can never be smaller than the best
    // position.
    std::size_t best = std::wstring::npos;
    EImportFileType type = eImportFileTypeUnknown;
    for (const auto& [marker, markerType] : kMarkers) {
        const std::size_t at = folderWithSlash.find(marker);
        // The marker nearest the start of the path wins, whatever its place in the table: in
        // "/data/scene/font/" the scene marker is at 5 and the font marker at 11, so the type is
        // scene.
        if (at < best) {
            best = at;
            type = markerType;
        }
    }
    return static_cast<std::uint8_t>(type);
}

bool CTreeFillerFromDisk::FolderHasAcceptedFiles(const std::wstring& folder, bool archiveMode,
                                                 volatile std::uint8_t* cancel)
{
    CFolderReader reader(folder);
    if (!reader.IsOpen())
        return false;
    SEntry entry;
    while (!IsCancelled(cancel) && reader.Next(entry)) {
        const std::wstring full = folder + L"/" + FromUtf8(entry.name);
        // The first acceptable file ends the search at every level, so a folder is read to its end
        // only when nothing fits. Linked subfolders are not searched, as the reader reports them
        // as eOther.
        if (entry.kind == EEntryKind::eFile && IsAcceptedRegularFile(full, archiveMode))
            return true;
        if (entry.kind == EEntryKind::eFolder && FolderHasAcceptedFiles(full, archiveMode, cancel))
            return true;
    }
    return false;
}
