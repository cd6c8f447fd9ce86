/*
 * Passes the archive library's callbacks to a receiver and holds helpers for flag texts, the file
 * extension and the list of recent folders. OnNotify asks the receiver about an abort before
 * passing anything on, while OnRestore takes its answer from m_bOverwrite and not from the
 * receiver. The flag texts come from constant tables whose order decides the output. The folder
 * list lives in one registry key with values named by index, 0 being the latest, so a change
 * rewrites the whole key.
 */
#include "base/archives/VQZMArchive.h"

#include "base/abstractdata/FilePathParts.h"
#include "base/utilities/CaseFold.h"
#include "base/utilities/RegistryAccess.h"
#include "base/utilities/RegistryUtilityCU.h"
#include "base/utilities/TextConversion.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

namespace {

struct SFlagName
{
    std::uint32_t bit;
    const char* name;
};

// In the order the names are written: the phase bits first.
constexpr SFlagName kFlagNames[] = {
    {CVDBArchive::eNotifyWriting, "writing"},
    {CVDBArchive::eNotifyLoading, "loading"},
    {CVDBArchive::eNotifyBuildTree, "build_tree"},
    {CVDBArchive::eNotifyFileData, "filedata"},
    {CVDBArchive::eNotifyRestoring, "restoring"},
    {CVDBArchive::eNotifyRestored, "restored"},
    {CVDBArchive::eNotifyCalcCrc, "calc_crc"},
    {CVDBArchive::eNotifyOverwrite, "overwrite"},
    {CVDBArchive::eNotifySkip, "skip"},
    {CVDBArchive::eNotifyAbort, "abort"},
    {CVDBArchive::eNotifyNoFile, "nofile"},
    {CVDBArchive::eNotifyMismatch, "mismatch"},
    {CVDBArchive::eNotifyIdentical, "identical"},
    {CVDBArchive::eNotifyOlder, "older"},
    {CVDBArchive::eNotifyNewer, "newer"},
    {CVDBArchive::eNotifyDuplicate, "duplicate"},
    {CVDBArchive::eNotifyNoSpace, "nospace"},
    {CVDBArchive::eNotifyRetry, "retry"},
    {CVDBArchive::eNotifyAll, "all"},
    {CVDBArchive::eNotifySub, "sub"},
    {CVDBArchive::eNotifyAsk, "ask"},
    {CVDBArchive::eNotifyError, "error"},
    {CVDBArchive::eNotifyNotify, "notify"},
};

// In the order the phase bits are tested.
constexpr SFlagName kPhases[] = {
    {CVDBArchive::eNotifyBuildTree, "Building tree"}, {CVDBArchive::eNotifyCalcCrc, "Calculating checksum"},
    {CVDBArchive::eNotifyWriting, "Writing"},         {CVDBArchive::eNotifyLoading, "Loading"},
    {CVDBArchive::eNotifyRestoring, "Restoring"},     {CVDBArchive::eNotifyRestored, "Restored"},
};

// A null or empty answer from the library falls back to kza.
std::wstring ExtensionOfLibrary()
{
    const char* extension = CVDBArchive::GetDefaultExtension();
    if (extension == nullptr || *extension == '\0')
        return L"kza";
    return kez::utils::FromUtf8(extension);
}

std::wstring LruKeyPath()
{
    return GetRegistryRootKeyPath() + kArchiveFoldersLruKey;
}

// The stored folders in index order; a missing value reads as the empty text.
std::vector<std::wstring> ReadLru(CRegistryUtilityCU& key)
{
    std::vector<std::wstring> folders;
    // Values are named by their index, so a count of 3 reads "0", "1" and "2".
    const DWORD count = key.NoOfValues(false, false);
    for (DWORD i = 0; i < count; ++i)
        folders.push_back(key.GetString(std::to_wstring(i), L"", false, false, false));
    return folders;
}

bool IsUsableFolder(const std::wstring& folder, bool writable)
{
    if (!SFilePathParts::IsValidFolder(folder))
        return false;
    const std::string path = kez::utils::ToUtf8(folder);
    struct stat info = {};
    // stat follows links, so a link to a folder passes here.
    if (::stat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
        return false;
    return !writable || ::access(path.c_str(), W_OK) == 0;
}

} // namespace

// Filled during static initialization, so initializers of static objects in other source files
// cannot rely on it being set.
const std::wstring g_strArchiveExtension = ExtensionOfLibrary();

CVQZMArchive::CVQZMArchive(IVQZMArchiveUpdateReceiver* receiver, CKezDbI& session, bool overwrite)
    : CVDBArchive(&session), m_pReceiver(receiver), m_bOverwrite(overwrite)
{
}

CVQZMArchive::CVQZMArchive(IVQZMArchiveUpdateReceiver* receiver, CKezDbI* session, bool overwrite)
    : CVDBArchive(session), m_pReceiver(receiver), m_bOverwrite(overwrite)
{
}

CVQZMArchive::~CVQZMArchive() = default;

bool CVQZMArchive::OnNotify(CAFileNameBase* entry, std::uint32_t flags)
{
    if (m_pReceiver->IsAborted())
        return false;
    m_pReceiver->OnNotify(entry, flags);
    return true;
}

GUID CVQZMArchive::DoDuplicateSelect(const std::vector<GUID>& guids)
{
    return m_pReceiver->DoDuplicateSelect(guids);
}

std::uint32_t CVQZMArchive::OnFileError(CAFileNameBase* entry, std::uint32_t flags)
{
    return m_pReceiver->OnFileError(entry, flags);
}

std::uint32_t CVQZMArchive::OnRestore(CAFileNameBase* entry, std::uint32_t flags)
{
    m_pReceiver->OnRestore(entry, flags);
    return m_bOverwrite ? kRestoreOverwrite : kRestoreSkip;
}

std::string CVQZMArchive::GetNotifyFlagNames(std::uint32_t flags)
{
    std::string text;
    for (const SFlagName& flag : kFlagNames) {
        if ((flags & flag.bit) == 0)
            continue;
        // The separator goes in before each name but the first: the writing and skip bits together
        // give "writing|skip".
        if (!text.empty())
            text += '|';
        text += flag.name;
    }
    return text;
}

std::string CVQZMArchive::GetNotifyPhaseText(std::uint32_t flags)
{
    // The first match in table order wins, so with both the build-tree and the writing bit set the
    // text is "Building tree", although the names table lists writing first.
    for (const SFlagName& phase : kPhases)
        if ((flags & phase.bit) != 0)
            return phase.name;
    return std::string();
}

void CVQZMArchive::GetNotifyFlagsText(std::uint32_t flags, std::wstring& text)
{
    text = kez::utils::FromUtf8(GetNotifyPhaseText(flags));
}

void AddArchiveFolderToLRU(const std::wstring& folder)
{
    CRegistryUtilityCU key(LruKeyPath());
    std::vector<std::wstring> folders = ReadLru(key);
    const auto same = std::find_if(folders.begin(), folders.end(), [&](const std::wstring& stored) {
        return kez::utils::CompareNoCase(stored, folder) == 0;
    });
    // Erasing the old entry and inserting the given text moves the folder to the front and takes
    // over its new spelling: with A, B, C stored, adding b gives b, A, C.
    if (same != folders.end())
        folders.erase(same);
    folders.insert(folders.begin(), folder);

    // The key is deleted before the rewrite so that no value of the old list stays behind; if that
    // fails, nothing is written.
    if (key.ExistsKey() && !key.DeleteSubKey(false, false))
        return;
    // With 30 folders stored and a new one added the list has 31, and the oldest, at index 30, is
    // left out.
    const std::size_t count = std::min(folders.size(), kArchiveFoldersLruMax);
    for (std::size_t i = 0; i < count; ++i)
        if (!key.WriteString(std::to_wstring(i), folders[i], false, false))
            return;
}

void GetArchiveFoldersFromLRU(std::vector<std::wstring>& folders, bool writable, std::size_t limit)
{
    folders.clear();
    CRegistryUtilityCU key(LruKeyPath());
    const DWORD count = key.NoOfValues(false, false);
    // Unusable folders do not count towards the limit. The size is tested before each push, so a
    // limit of 0 still allows one folder and 9 allows ten.
    for (DWORD i = 0; i < count && folders.size() <= limit; ++i) {
        const std::wstring folder = key.GetString(std::to_wstring(i), L"", false, false, false);
        if (IsUsableFolder(folder, writable))
            folders.push_back(folder);
    }
}
