/*
 * Links, moves or duplicates one entry within a server and turns the result into texts for the
 * log. Each operation first refuses what it cannot do, then picks a free name in the target
 * folder, then changes the database. A failed database call is reported from the session's last
 * error. Duplicating with references also shares maps between calls, so the same maps must be
 * passed for all entries that belong together.
 */
#include "gui/actionlog/ActionLogCopyEtcItems.h"

#include "base/platform/kezdbi/VDBFile.h"
#include "base/servers/KezDbServerBase.h"
#include "base/utilities/KezDebug.h"
#include "base/utilities/TextConversion.h"
#include "gui/controls/ContainerType.h"

namespace kez::actionlog {

using kez::utils::Utf8ToWide;
namespace {

// "<prefix> NOT successful! (Reason: <last error>)" with the error code of the session.
void Fail(SItemOutcome& outcome, const CKezDbI& db, const wchar_t* operation)
{
    // Text and code both come from the session's last error, so this has to run before another
    // call on db can replace it.
    outcome.ok = false;
    outcome.info = std::wstring(operation) + L" NOT successful! (Reason: " + Utf8ToWide(db.GetLastErrorStr()) + L")";
    outcome.errorCode = CKezDbServerBase::GetErrorCodeAsString(db.GetLastErrorDetail());
}

std::wstring Renamed(const std::string& name, const SCopyEtcItem& item)
{
    // Empty when the name was kept, so callers can append the result without a test.
    return name == item.name ? std::wstring() : L" (Renamed to '" + Utf8ToWide(name) + L"')";
}

// The target's name for the texts: the folder's own name, the server's for the top level.
std::wstring TargetName(const CKezDbI& db, const CUUID& folder)
{
    return Utf8ToWide(folder.IsNull() ? db.GetActualServerName() : db.GetName(folder));
}

std::vector<CUUID> References(const CKezDbI& db, const CUUID& uuid)
{
    std::vector<CUUID> found;
    CVDBFile(&db).EnumReferences(
        uuid,
        [&](const char*, const VDBFD* record, void*) {
            // A reference to an object that does not exist has no duplicate to point to.
            if (!record->IsMissing())
                found.push_back(record->uuid);
            // Returning true keeps the enumeration going, also past a missing object.
            return true;
        },
        nullptr, CKezDbI::eRequestName);
    return found;
}

} // namespace

void CCopyEntryValues::Intern(const std::wstring& targetText, const CUUID& sourceFolder,
                              const std::function<std::wstring(const CUUID&)>& sourceText)
{
    // Nodes of std::set and std::map do not move when others are inserted, so both pointers stay
    // valid until Clear.
    m_pTargetText = &*m_targetTexts.insert(targetText).first;
    auto [source, added] = m_sourceTexts.try_emplace(sourceFolder);
    // try_emplace adds an empty text for a new folder, which is filled here; a known folder keeps
    // its text and sourceText is not called again.
    if (added)
        source->second = sourceFolder.IsNull() ? std::wstring(L"Not available") : sourceText(sourceFolder);
    m_pSourceText = &source->second;
}

void CCopyEntryValues::Clear()
{
    // The pointers aim into the two containers and are reset along with them, or the getters would
    // return dangling pointers.
    m_pTargetText = nullptr;
    m_pSourceText = nullptr;
    m_targetTexts.clear();
    m_sourceTexts.clear();
}

const wchar_t* GetCopyEtcActionText(std::uint32_t mode)
{
    switch (mode) {
    case eCopyEtcLink:
        return L"Link";
    case eCopyEtcMove:
        return L"Move";
    case eCopyEtcDuplicate:
        return L"Duplicate";
    case eCopyEtcDuplicateAllReferences:
        return L"Duplicate with references";
    default:
        return L"";
    }
}

// The flags are separate bits and not the mode numbers: mode 3 gives 4 and mode 4 gives 32.
std::uint32_t GetCopyEtcOperationFlag(std::uint32_t mode)
{
    switch (mode) {
    case eCopyEtcLink:
        return 1;
    case eCopyEtcMove:
        return 2;
    case eCopyEtcDuplicate:
        return 4;
    case eCopyEtcDuplicateAllReferences:
        return 32;
    default:
        return 0;
    }
}

std::string MakeUniqueTargetName(const CKezDbI& db, const GUID& folder, const std::string& name)
{
    std::string candidate = name;
    // The counter goes after the whole name, extension included. If "plan.txt" and "plan.txt(1)"
    // are taken, the result is "plan.txt(2)". The name is only looked up and not reserved.
    for (unsigned counter = 1; !db.GetUuid(folder, candidate.c_str(), -1).IsNull(); ++counter)
        candidate = name + "(" + std::to_string(counter) + ")";
    return candidate;
}

SItemOutcome LinkItem(CKezDbI& db, const SCopyEtcItem& item)
{
    SItemOutcome outcome;
    if (IsContainerType(item.type)) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"A folder or project cannot be linked", true);
        outcome.ok = false;
        return outcome;
    }
    if (item.targetFolder.IsNull()) {
        outcome.ok = false;
        outcome.info = L"Link NOT successful! (Reason: It is not possible to link a file into the root directory of a "
                       L"server)";
        return outcome;
    }
    // A non-empty name means that the folder already lists this object, perhaps under another
    // name, which the message therefore quotes.
    const std::string existing = db.GetName(item.targetFolder, item.uuid);
    if (!existing.empty()) {
        outcome.ok = false;
        outcome.info = L"Link NOT successful! (Reason: A link to this file (named '" + Utf8ToWide(existing) +
                       L"') does already exist in '" + TargetName(db, item.targetFolder) + L"')";
        return outcome;
    }
    const std::string name = MakeUniqueTargetName(db, item.targetFolder, item.name);
    if (!db.WriteFolderLinkEx(item.uuid, item.targetFolder, name.c_str())) {
        Fail(outcome, db, L"Link");
        return outcome;
    }
    outcome.info = L"Linked successfully!" + Renamed(name, item);
    outcome.done = true;
    return outcome;
}

SItemOutcome MoveItem(CKezDbI& db, const SCopyEtcItem& item)
{
    SItemOutcome outcome;
    const std::wstring target = TargetName(db, item.targetFolder);
    if (IsContainerType(item.type)) {
        // A container is not renamed to fit: a clash of names in the target refuses the move,
        // whereas a file gets a counter.
        if (!db.GetUuid(item.targetFolder, item.name.c_str(), 3).IsNull()) {
            outcome.ok = false;
            outcome.info = L"Move NOT successful! (Reason: A folder/project named '" + Utf8ToWide(item.name) +
                           L"' does already exist in '" + target + L"'!)";
            return outcome;
        }
        if (!db.MoveFolder(item.uuid, item.targetFolder)) {
            Fail(outcome, db, L"Move");
            return outcome;
        }
        outcome.info = L"Moved successfully!";
        outcome.done = true;
        return outcome;
    }
    if (!db.GetName(item.targetFolder, item.uuid).empty()) {
        outcome.ok = false;
        outcome.info = L"Move NOT successful! (Reason: The file named '" + Utf8ToWide(item.name) +
                       L"' is already linked to '" + target + L"'!)";
        return outcome;
    }
    CUUID source = item.sourceFolder;
    // Without a source folder, the row's links help only if they leave no choice: the count is
    // unknown (0) and exactly one folder is listed. With two folders the source stays null and the
    // move is refused.
    if (source.IsNull() && item.folderLinkCount == 0 && item.folderLinks.size() == 1)
        source = item.folderLinks.front();
    if (source.IsNull()) {
        outcome.ok = false;
        outcome.info =
            L"Move NOT successful! (Reason: Not clear from which source folder the move should be accomplished!)";
        return outcome;
    }
    // The free name must be found before the move. Afterwards the file itself would occupy its
    // name in the target, and "a" would become "a(1)" without need.
    const std::string name = MakeUniqueTargetName(db, item.targetFolder, item.name);
    if (db.MoveFileW(item.uuid, source, item.targetFolder) == 0) {
        Fail(outcome, db, L"Move");
        return outcome;
    }
    if (name == item.name) {
        outcome.info = L"Moved successfully!";
        outcome.done = true;
        return outcome;
    }
    // The file now sits in the target under its old name, so the name found above has to be set in
    // a second step.
    CUUID uuid = item.uuid;
    if (db.SetName(item.targetFolder, uuid, name.c_str())) {
        outcome.info = L"Moved successfully!" + Renamed(name, item);
        outcome.done = true;
        return outcome;
    }
    // Saved before the attempt to move back, as that call can replace the session's last error.
    outcome.errorCode = CKezDbServerBase::GetErrorCodeAsString(db.GetLastErrorDetail());
    // Undoes the move when renaming failed. If that works, the entry counts as failed; if not, the
    // file stays in the target and the text says that only the renaming failed.
    if (db.MoveFileW(item.uuid, item.targetFolder, source) != 0) {
        outcome.ok = false;
        outcome.info = L"Move NOT successful! (Reason: Failed to rename the file in the target project/folder)";
    } else {
        outcome.info = L"Moved successfully! (But failed to rename the file in the target project/folder!)";
    }
    return outcome;
}

SItemOutcome DuplicateItem(CKezDbI& db, const SCopyEtcItem& item, bool withReferences, SDuplicateMaps& maps)
{
    SItemOutcome outcome;
    if (item.targetFolder.IsNull()) {
        outcome.ok = false;
        return outcome;
    }
    if (IsContainerType(item.type)) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"A folder or project cannot be duplicated", true);
        outcome.ok = false;
        return outcome;
    }
    const std::string name = MakeUniqueTargetName(db, item.targetFolder, item.name);
    // Any folder that lists the object will do as source here, so the first link is taken even if
    // there are several.
    CUUID source = item.sourceFolder;
    if (source.IsNull() && !item.folderLinks.empty())
        source = item.folderLinks.front();
    const CUUID duplicate = db.Duplicate(source, item.uuid, item.targetFolder, name.c_str());
    if (duplicate.IsNull()) {
        Fail(outcome, db, L"Duplicate");
        return outcome;
    }
    // Entered before the references are handled, so that an object referencing itself finds its
    // own duplicate in the loop below.
    maps.duplicates[item.uuid] = duplicate;
    if (withReferences) {
        bool ok = true;
        // Serves duplicates made earlier. If A references B and A comes first, its duplicate A2
        // still points to B and waits under B. Once B is duplicated as B2, the reference in A2 is
        // changed from B to B2.
        if (auto pending = maps.pendingReferences.find(item.uuid); pending != maps.pendingReferences.end()) {
            bool all = true;
            // The call stands before "&& all", so the remaining referrers are still handled after
            // one has failed.
            for (const CUUID& referrer : pending->second)
                all = db.ReplaceReference(referrer, duplicate, item.uuid) && all;
            if (all)
                maps.pendingReferences.erase(pending);
            ok = all;
        }
        // The other direction: a referenced object that already has a duplicate is replaced at
        // once, and any other one is noted until its own turn comes.
        for (const CUUID& referenced : References(db, duplicate)) {
            if (auto done = maps.duplicates.find(referenced); done != maps.duplicates.end())
                ok = db.ReplaceReference(duplicate, done->second, referenced) && ok;
            else
                maps.pendingReferences[referenced].push_back(duplicate);
        }
        if (!ok) {
            outcome.ok = false;
            return outcome;
        }
    }
    outcome.info = L"Duplicated successfully!" + Renamed(name, item);
    outcome.done = true;
    return outcome;
}

} // namespace kez::actionlog
