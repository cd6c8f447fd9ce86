#pragma once

// The archive object of the whole-archive import and export threads: every library callback
// goes on to the thread's receiver, and the restore question is answered from a flag fixed at
// construction. Beside it what the archive windows share: the texts of a notification
// flag word, the recently used archive folders and the archive file extension.

#include "base/platform/kezarchive/VDBArchive.h"

#include <cstdint>
#include <string>
#include <vector>

class CKezDbI;

// Where the callbacks of a CVQZMArchive go; called on the thread that drives the archive.
class IVQZMArchiveUpdateReceiver
{
public:
    virtual ~IVQZMArchiveUpdateReceiver() = default;
    // True when the running library operation must stop.
    virtual bool IsAborted() = 0;
    virtual void OnNotify(CAFileNameBase* entry, std::uint32_t flags) = 0;
    // The GUID to keep among the duplicates.
    virtual GUID DoDuplicateSelect(const std::vector<GUID>& guids) = 0;
    // 0, or the retry bit 0x800.
    virtual std::uint32_t OnFileError(CAFileNameBase* entry, std::uint32_t flags) = 0;
    // The answer is not used by CVQZMArchive.
    virtual std::uint32_t OnRestore(CAFileNameBase* entry, std::uint32_t flags) = 0;
};

class CVQZMArchive : public CVDBArchive
{
public:
    // The restore answers.
    static constexpr std::uint32_t kRestoreOverwrite = 1;
    static constexpr std::uint32_t kRestoreSkip = 2;

    // receiver is not owned and must outlive the archive object.
    CVQZMArchive(IVQZMArchiveUpdateReceiver* receiver, CKezDbI& session, bool overwrite);
    CVQZMArchive(IVQZMArchiveUpdateReceiver* receiver, CKezDbI* session, bool overwrite);
    ~CVQZMArchive() override;

    // False (the library stops) when the receiver reports an abort; otherwise passes the
    // notification on.
    bool OnNotify(CAFileNameBase* entry, std::uint32_t flags) override;
    GUID DoDuplicateSelect(const std::vector<GUID>& guids) override;
    std::uint32_t OnFileError(CAFileNameBase* entry, std::uint32_t flags) override;
    // Tells the receiver, then answers overwrite or skip as fixed at construction.
    std::uint32_t OnRestore(CAFileNameBase* entry, std::uint32_t flags) override;

    bool IsOverwrite() const noexcept { return m_bOverwrite; }

    // The names of the set bits, joined by "|": the phase bits first, then the others.
    static std::string GetNotifyFlagNames(std::uint32_t flags);
    // The phase of the first set phase bit; empty without one.
    static std::string GetNotifyPhaseText(std::uint32_t flags);
    // The phase text as a wide string.
    static void GetNotifyFlagsText(std::uint32_t flags, std::wstring& text);

private:
    IVQZMArchiveUpdateReceiver* m_pReceiver;
    bool m_bOverwrite;
};

// The archive file extension without its dot.
extern const std::wstring g_strArchiveExtension;

// The registry key of the recently used archive folders, below the program's root.
inline constexpr const wchar_t* kArchiveFoldersLruKey = L"\\settings\\archive\\lru_archivepaths";
// At most this many folders are kept.
inline constexpr std::size_t kArchiveFoldersLruMax = 30;

// Puts the folder first in the recently used folders (once, compared without case).
void AddArchiveFolderToLRU(const std::wstring& folder);
// The recently used folders that are valid and exist (and, with writable, may be written),
// most recent first; at most limit + 1 of them.
void GetArchiveFoldersFromLRU(std::vector<std::wstring>& folders, bool writable, std::size_t limit);
