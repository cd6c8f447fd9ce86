#pragma once

// Walks a folder, optionally with all its subfolders, and hands every entry that
// matches a name pattern and a set of criteria to a callback. Patterns are matched as
// on Windows: "*" and "?" wildcards, without regard to case, "*.*" and a trailing ".*"
// also matching names without a dot; a pattern naming an extension takes only that
// extension, with case.
//
// Attributes stand for what Linux has: directory; hidden for a name beginning with ".";
// read-only when the owner may not write; system for devices, pipes and sockets;
// archive for regular files; never temporary or compressed. Times are seconds since
// 1970; "created" is the birth time where the file system keeps one, else the last
// write. Symbolic links are followed, but a directory already searched is never
// searched again (so links cannot make loops), and the depth is bounded.

#include "base/platform/win/WinTypes.h"

#include <cstdint>
#include <string>

struct SFileSearcher
{
    static constexpr DWORD g_dwAttributeReadOnly = 0x01;
    static constexpr DWORD g_dwAttributeHidden = 0x02;
    static constexpr DWORD g_dwAttributeSystem = 0x04;
    static constexpr DWORD g_dwAttributeDirectory = 0x10;
    static constexpr DWORD g_dwAttributeArchive = 0x20;
    static constexpr DWORD g_dwAttributeTemporary = 0x100;
    static constexpr DWORD g_dwAttributeCompressed = 0x800;

    // Subfolder levels searched below the given folder; deeper ones are left out. Far
    // beyond any real tree, well below what the stack and PATH_MAX allow.
    static constexpr int g_iMaxDepth = 256;

    // Three-state tests: 0 (or any other value) the attribute does not matter, 1 the
    // entry must not have it, 2 it must. Limits of 0 mean no limit; limits are included.
    enum ETriState
    {
        eAny = 0,
        eMustNotHave = 1,
        eMustHave = 2,
    };

    struct SSearchCriteria
    {
        DWORD directory = eAny;
        DWORD hidden = eAny;
        DWORD readOnly = eAny;
        DWORD system = eAny;
        DWORD archive = eAny;
        DWORD temporary = eAny;
        DWORD compressed = eAny;
        __int64 createdFrom = 0;
        __int64 createdTo = 0;
        __int64 accessedFrom = 0;
        __int64 accessedTo = 0;
        __int64 writtenFrom = 0;
        __int64 writtenTo = 0;
        // Not applied to directories.
        std::uint64_t sizeFrom = 0;
        std::uint64_t sizeTo = 0;
    };

    struct SFoundFile
    {
        DWORD attributes = 0;
        __int64 created = 0;
        __int64 accessed = 0;
        __int64 written = 0;
        __int64 size = 0;
        std::wstring name;
    };

    // folder as passed at this level; returns true to count the entry. Setting *stop
    // ends the search of this folder and its subfolders, not of its parent.
    using PFNFoundFile = bool (*)(const std::wstring& folder, const SFoundFile& file, void* user, bool* stop);
    // True ends the whole search.
    using PFNAbortTest = bool (*)(void* abortData);

    // Both return the number of counted entries (every fitting entry without callback).
    static unsigned int Search(const std::wstring& folder, PFNFoundFile callback, void* user,
                               const std::wstring& pattern, PFNAbortTest abortTest, void* abortData,
                               const SSearchCriteria* criteria);
    static unsigned int SearchDeep(const std::wstring& folder, PFNFoundFile callback, void* user,
                                   const std::wstring& pattern, PFNAbortTest abortTest, void* abortData,
                                   const SSearchCriteria* criteria);
    static unsigned int SearchI(const std::wstring& folder, PFNFoundFile callback, void* user,
                                const std::wstring& pattern, PFNAbortTest abortTest, void* abortData, bool deep,
                                const SSearchCriteria* criteria);

    // folder, "/" when both are not empty, pattern.
    static void BuildSearchString(const std::wstring& folder, const std::wstring& pattern, std::wstring& out);
    static bool FitsSearchCriteria(const SFoundFile& entry, const SSearchCriteria* criteria);
    static bool MatchesPattern(const std::wstring& name, const std::wstring& pattern);
};

// A folder walker as an object: each entry goes to OnFileFound, and the abort flag, which
// OnFileFound may set, ends the walk after the entry.
class CFileSearcher
{
public:
    CFileSearcher() = default;
    CFileSearcher(const CFileSearcher&) = delete;
    CFileSearcher& operator=(const CFileSearcher&) = delete;
    virtual ~CFileSearcher() = default;

    // True counts the entry.
    virtual bool OnFileFound(const std::wstring& folder, const SFileSearcher::SFoundFile& file) = 0;
    virtual void ResetResults() {}
    // Clears the abort flag, then the results.
    virtual void Reset()
    {
        m_bAbort = false;
        ResetResults();
    }

    // The folder's own entries, as SFileSearcher::Search lists them; the number counted.
    unsigned int Search(const std::wstring& folder, const std::wstring& pattern,
                        const SFileSearcher::SSearchCriteria& criteria);

    bool IsAborted() const { return m_bAbort; }
    void SetAborted() { m_bAbort = true; }

protected:
    bool m_bAbort = false;

private:
    static bool FoundThunk(const std::wstring& folder, const SFileSearcher::SFoundFile& file, void* user, bool* stop);
    static bool AbortThunk(void* searcher);
};
