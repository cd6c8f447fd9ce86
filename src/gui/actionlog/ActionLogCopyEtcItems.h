#pragma once

// Link, move and duplicate of one entry inside one server, on the worker session. Each
// function answers whether the entry failed, whether it changed something, and the entry's
// Info and Error code texts.

#include "base/platform/dbcommon/UUID.h"
#include "base/platform/kezdbi/KezDbI.h"

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace kez::actionlog {

// The entry modes of the copy worker.
enum ECopyEtcMode : std::uint32_t
{
    eCopyEtcNone = 0,
    eCopyEtcLink = 1,
    eCopyEtcMove = 2,
    eCopyEtcDuplicate = 3,
    eCopyEtcDuplicateAllReferences = 4,
    eCopyEtcAsk = 0xFFFFFFFF,
};

struct SCopyEtcItem
{
    CUUID uuid;
    std::string name; // UTF-8
    std::uint16_t type = 0;
    // Null when the entry names no folder.
    CUUID sourceFolder;
    CUUID targetFolder;
    // The folder-link count of the row; 0 when unknown.
    unsigned folderLinkCount = 0;
    // The folders that list the object, when the row carries them.
    std::vector<CUUID> folderLinks;
};

struct SItemOutcome
{
    bool ok = true;
    bool done = false;
    std::wstring info;
    std::wstring errorCode;
};

// The duplicates of one worker, for duplicating with all references.
struct SDuplicateMaps
{
    // Object -> its duplicate.
    std::map<CUUID, CUUID> duplicates;
    // Object not yet duplicated -> duplicates that still reference it.
    std::map<CUUID, std::vector<CUUID>> pendingReferences;
};

// The "To" and "From" texts of a worker's entries, each made once: a folder's source text is
// asked for only the first time the folder comes. The current texts are those of the item
// interned last; they stay after it.
class CCopyEntryValues
{
public:
    // sourceText gives a folder's path; the null folder is "Not available".
    void Intern(const std::wstring& targetText, const CUUID& sourceFolder,
                const std::function<std::wstring(const CUUID&)>& sourceText);
    void Clear();
    // Null before the first item.
    const std::wstring* GetTargetText() const { return m_pTargetText; }
    const std::wstring* GetSourceText() const { return m_pSourceText; }

private:
    std::set<std::wstring> m_targetTexts;
    std::map<CUUID, std::wstring> m_sourceTexts;
    const std::wstring* m_pTargetText = nullptr;
    const std::wstring* m_pSourceText = nullptr;
};

// "Link", "Move", "Duplicate", "Duplicate with references"; empty for another mode.
const wchar_t* GetCopyEtcActionText(std::uint32_t mode);
// The window's operation flag of a mode: 1, 2, 4, 32; 0 for another mode.
std::uint32_t GetCopyEtcOperationFlag(std::uint32_t mode);

// The name, or the name followed by "(1)", "(2)", ... that no object of any type in the
// folder carries yet.
std::string MakeUniqueTargetName(const CKezDbI& db, const GUID& folder, const std::string& name);

SItemOutcome LinkItem(CKezDbI& db, const SCopyEtcItem& item);
SItemOutcome MoveItem(CKezDbI& db, const SCopyEtcItem& item);
// With withReferences, the duplicate then references the duplicates of the objects the
// original references, whichever of them is duplicated first.
SItemOutcome DuplicateItem(CKezDbI& db, const SCopyEtcItem& item, bool withReferences, SDuplicateMaps& maps);

} // namespace kez::actionlog
