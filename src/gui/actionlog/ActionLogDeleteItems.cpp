/*
 * Collects the objects a delete run has to handle, orders them and deletes them one by one.
 * CDeleteCollector builds the list, either complete objects with their contents and references or
 * the folder links outside the selected place. SortByDeleteRank puts contents before their
 * containers, and DeleteItem picks the way of deletion from the item's type, its folder and the
 * context's mode. A null folder in an item stands for the object as a whole and a set folder for
 * one link. The user's answer about multiple links lives in the context and carries over between
 * items.
 */
#include "gui/actionlog/ActionLogDeleteItems.h"

#include "base/platform/kezdbi/VDBFile.h"
#include "base/servers/KezDbServerBase.h"
#include "base/utilities/TextConversion.h"
#include "gui/controls/ContainerType.h"

#include <algorithm>
#include <set>

namespace kez::actionlog {

using kez::utils::Utf8ToWide;
namespace {

constexpr std::uint32_t kRequestNameType = CKezDbI::eRequestName | CKezDbI::eRequestType;

SDeleteItem ItemOf(const VDBFD& record)
{
    SDeleteItem item;
    item.uuid = record.uuid;
    item.name = record.name;
    item.type = record.type;
    // The size is taken for files only; a container keeps the default of SDeleteItem.
    if (!IsContainerType(record.type))
        item.size = record.size;
    return item;
}

std::vector<CUUID> FolderLinks(const CKezDbI& db, const CUUID& uuid, int& count)
{
    std::vector<CUUID> folders;
    count = CVDBFile(&db).EnumFolderLinks(
        uuid,
        [&](const char*, const VDBFD* record, void*) {
            // A link to a folder that does not exist lists the object nowhere.
            if (!record->IsMissing())
                folders.push_back(record->uuid);
            return true;
        },
        nullptr, CKezDbI::eRequestNone);
    // -1 reports a failed enumeration and is passed on. Otherwise the count is made again from the
    // folders kept: three links, one of them to a missing folder, give 2.
    if (count != -1)
        count = static_cast<int>(folders.size());
    return folders;
}

std::wstring LastError(const CKezDbI& db)
{
    return Utf8ToWide(db.GetLastErrorStr());
}

std::wstring LastErrorCode(const CKezDbI& db)
{
    return CKezDbServerBase::GetErrorCodeAsString(db.GetLastErrorDetail());
}

void FileFailed(SDeleteOutcome& outcome, const CKezDbI& db)
{
    outcome.ok = false;
    outcome.info = L"File could not be deleted! (Reason: " + LastError(db) + L")";
    outcome.errorCode = LastErrorCode(db);
}

SDeleteOutcome DeleteContainer(CKezDbI& db, const SDeleteItem& item, const SDeleteContext& context)
{
    SDeleteOutcome outcome;
    const std::wstring kind = item.type == 2 ? L"Project" : L"Folder";
    std::vector<CKezDbI::SDeleteFailure> failed;
    const int deleted = db.DeleteItems({item.uuid}, failed, context.shouldContinue, context.continueContext);
    if (deleted > 0)
        outcome.deleted = true;
    // Failures of single items come first, as they name the item and the reason. Only without them
    // does the session's last error decide between success, a stop by the user and a general
    // failure.
    if (deleted != -1 && !failed.empty()) {
        const CKezDbI::SDeleteFailure& last = failed.back();
        const std::wstring code = CKezDbServerBase::GetErrorCodeAsString(last.error);
        outcome.ok = false;
        outcome.info = kind + L" could not be deleted (completely)! Reason: ";
        // With one failure the text goes straight to that item; from two on it states the number
        // and quotes only the last.
        if (failed.size() >= 2)
            outcome.info += std::to_wstring(failed.size()) + L" items cannot be deleted. Last error: \n";
        outcome.info += Utf8ToWide(last.item) + L" " + Utf8ToWide(last.reason) + L" " + code;
        outcome.errorCode = code;
    } else if (db.GetLastError() == 0) {
        // A stop leaves no error in the session, so it has to be asked for separately or a run cut
        // short would be reported as successful.
        if (context.stopRequested && context.stopRequested()) {
            outcome.ok = false;
            outcome.info = kind + L" was not deleted (completely)! (Reason: Canceled by user request.";
        } else {
            outcome.info = kind + L" deleted successfully";
        }
    } else {
        outcome.ok = false;
        outcome.info = kind + L" could not be deleted (completely)! (Reason: " + LastError(db) + L")";
        outcome.errorCode = LastErrorCode(db);
    }
    return outcome;
}

SDeleteOutcome DeleteAllLinks(CKezDbI& db, const SDeleteItem& item, SDeleteContext& context)
{
    SDeleteOutcome outcome;
    int count = 0;
    const std::vector<CUUID> folders = FolderLinks(db, item.uuid, count);
    // An object that is gone has no links to enumerate: the same as one without links.
    if (count == -1 && db.GetTypeEx(item.uuid) == 0)
        count = 0;
    // Still -1 here means that the object exists but its links could not be read, so nothing is
    // deleted.
    if (count == -1) {
        outcome.ok = false;
        outcome.info = LastError(db);
        outcome.errorCode = LastErrorCode(db);
        return outcome;
    }
    // ok stays true: an object that is already gone is noted in the text but is no failed entry.
    if (count == 0) {
        outcome.info = L"File could not be deleted! (Reason: It did not exist anymore)";
        return outcome;
    }
    // A single link is removed without a question.
    if (count >= 2) {
        // The two "to all" answers stay in the context and spare the question for later items; a
        // plain yes or no is asked again each time. Without an ask callback the answer is cancel,
        // so nothing with several links is deleted unasked.
        if (context.lastAnswer != eAnswerYesToAll && context.lastAnswer != eAnswerNoToAll)
            context.lastAnswer = context.ask ? context.ask(item.name) : eAnswerCancel;
        if (context.lastAnswer == eAnswerCancel) {
            // Cancel is not kept as the last answer; endRun carries it to the caller instead.
            context.lastAnswer = eAnswerNo;
            outcome.ok = false;
            outcome.endRun = true;
            outcome.info = L"File was not deleted! (Reason: Canceled by user)";
            return outcome;
        }
        if (context.lastAnswer == eAnswerNo || context.lastAnswer == eAnswerNoToAll) {
            outcome.ok = false;
            outcome.info = L"File was not deleted! (Reason: User decided not to delete because it links into more than "
                           L"one folder)";
            return outcome;
        }
    }
    CVDBFile file(&db);
    // The links go one at a time and the first failure ends the loop. If the third of three fails,
    // the first two are already removed and deleted is true although ok is false.
    for (const CUUID& folder : folders) {
        if (!file.Delete(folder, item.uuid, 0)) {
            outcome.ok = false;
            if (count == 1) {
                outcome.info = L"File could not be deleted! (Reason: " + LastError(db) + L")";
                outcome.errorCode = LastErrorCode(db);
            } else {
                outcome.info = L"File could not be deleted! (Reason: " +
                               CKezDbServerBase::GetErrorString(file.GetLastErrorDetail(), false, false) + L")";
            }
            return outcome;
        }
        outcome.deleted = true;
    }
    outcome.info = L"Deleted successfully!";
    return outcome;
}

} // namespace

const wchar_t* GetDeleteModeText(unsigned mode)
{
    // Any other mode value gets the plain folder-links text.
    switch (mode) {
    case eDeletePhysically:
        return L"Delete physically";
    case eDeleteWithAllReferences:
        return L"Delete with all references";
    case eDeleteEverywhereElse:
        return L"Delete folder-links (everywhere else)";
    default:
        return L"Delete folder-links";
    }
}

// A higher rank is deleted earlier. Types 1 and 2 rank 2 and 1, below the 3 of unlisted types, so
// containers come after what they may hold.
int GetDeleteRank(std::uint16_t type)
{
    switch (type) {
    case 48:
        return 16;
    case 50:
        return 15;
    case 47:
        return 14;
    case 212:
        return 13;
    case 256:
        return 12;
    case 274:
        return 11;
    case 314:
        return 10;
    case 49:
        return 9;
    case 248:
        return 8;
    case 195:
        return 7;
    case 51:
        return 6;
    case 148:
        return 5;
    case 167:
        return 4;
    case 1:
        return 2;
    case 2:
        return 1;
    default:
        return 3;
    }
}

void SortByDeleteRank(std::vector<SDeleteItem>& items)
{
    // The sort is stable, so items of equal rank keep the order in which they were collected.
    // Types 2, 48, 1 have ranks 1, 16, 2 and end up as 48, 1, 2.
    std::stable_sort(items.begin(), items.end(), [](const SDeleteItem& a, const SDeleteItem& b) {
        return GetDeleteRank(a.type) > GetDeleteRank(b.type);
    });
}

bool CDeleteCollector::Record(const SDeleteItem& item, std::vector<SDeleteItem>& collected)
{
    // m_collected maps an object to its index in collected. The list may therefore only grow while
    // the collector works: sorting or erasing in between would make the indexes point to other
    // items.
    if (auto found = m_collected.find(item.uuid); found != m_collected.end()) {
        collected[found->second].folder = CUUID();
        return false;
    }
    m_collected.emplace(item.uuid, collected.size());
    collected.push_back(item);
    // The folder is cleared because a collected item is deleted as a whole and not just taken out
    // of the folder it was selected in.
    collected.back().folder = CUUID();
    return true;
}

std::vector<SDeleteItem> CDeleteCollector::TreeContents(const CUUID& container, std::vector<SDeleteItem>& collected)
{
    std::vector<SDeleteItem> contents;
    m_db.EnumTree(
        container,
        [&](const char*, const VDBFD* record, void*) {
            // An object collected before is not returned a second time; its entry only loses its
            // folder.
            if (auto found = m_collected.find(record->uuid); found != m_collected.end()) {
                collected[found->second].folder = CUUID();
                return true;
            }
            // An object can be linked into several folders of the same tree and is then enumerated
            // more than once; only the first occurrence is kept.
            for (const SDeleteItem& known : contents)
                if (known.uuid == record->uuid)
                    return true;
            contents.push_back(ItemOf(*record));
            return true;
        },
        nullptr, kRequestNameType | CKezDbI::eRequestSize, 0, -1);
    return contents;
}

void CDeleteCollector::AppendReferences(const CUUID& uuid, std::vector<SDeleteItem>& collected)
{
    // Gathers during the enumeration and records afterwards. Only direct references are taken;
    // those of the referenced objects are not followed from here.
    std::vector<SDeleteItem> referenced;
    CVDBFile(&m_db).EnumReferences(
        uuid,
        [&](const char*, const VDBFD* record, void*) {
            // An object that does not exist is no item to delete.
            if (!record->IsMissing())
                referenced.push_back(ItemOf(*record));
            return true;
        },
        nullptr, kRequestNameType | CKezDbI::eRequestSize);
    for (const SDeleteItem& item : referenced)
        Record(item, collected);
}

std::vector<SDeleteItem> CDeleteCollector::CollectComplete(const std::vector<SDeleteItem>& selected,
                                                           bool withReferences)
{
    // The indexes in m_collected refer to this local list, so one collector serves one call of
    // CollectComplete.
    std::vector<SDeleteItem> collected;
    std::vector<SDeleteItem> contents;
    for (const SDeleteItem& item : selected) {
        // Contents are set aside until the whole selection is recorded, so the result starts with
        // the selected items and their references.
        if (IsContainerType(item.type))
            for (SDeleteItem& inner : TreeContents(item.uuid, collected))
                contents.push_back(std::move(inner));
        // Record answers false for an object already in the list, so a repeated selection does not
        // enumerate its references again.
        if (Record(item, collected) && withReferences)
            AppendReferences(item.uuid, collected);
    }
    for (const SDeleteItem& item : contents) {
        // Something set aside may have been recorded meanwhile, as a selected item, as a reference
        // or from another container's contents.
        if (m_collected.count(item.uuid))
            continue;
        // Here the references enter the list before the item that uses them; the final order of
        // types is up to SortByDeleteRank.
        if (withReferences && !IsContainerType(item.type))
            AppendReferences(item.uuid, collected);
        Record(item, collected);
    }
    return collected;
}

std::vector<SDeleteItem> CDeleteCollector::CollectEverywhereElse(const std::vector<SDeleteItem>& selected)
{
    std::vector<SDeleteItem> entries;
    for (const SDeleteItem& item : selected) {
        // The folders whose links must stay. For a container these are itself and all containers
        // below it, for a file just the folder it was selected in.
        std::set<CUUID> place;
        std::vector<SDeleteItem> objects;
        if (IsContainerType(item.type)) {
            place.insert(item.uuid);
            m_db.EnumTree(
                item.uuid,
                [&](const char*, const VDBFD* record, void*) {
                    if (IsContainerType(record->type))
                        place.insert(record->uuid);
                    else
                        objects.push_back(ItemOf(*record));
                    return true;
                },
                nullptr, kRequestNameType | CKezDbI::eRequestSize, 0, -1);
        } else {
            place.insert(item.folder);
            objects.push_back(item);
        }
        // One entry arises for each link outside the place. A file selected in folder A and linked
        // into A, B and C gives two entries, one with folder B and one with folder C.
        for (const SDeleteItem& object : objects) {
            int count = 0;
            for (const CUUID& folder : FolderLinks(m_db, object.uuid, count)) {
                if (place.count(folder))
                    continue;
                SDeleteItem entry = object;
                entry.folder = folder;
                entries.push_back(entry);
            }
        }
    }
    return entries;
}

SDeleteOutcome DeleteItem(CKezDbI& db, const SDeleteItem& item, SDeleteContext& context)
{
    // A container is handled the same way in each mode; its item folder is not looked at.
    if (IsContainerType(item.type))
        return DeleteContainer(db, item, context);
    SDeleteOutcome outcome;
    const bool complete = context.mode == eDeletePhysically || context.mode == eDeleteWithAllReferences;
    // A named folder, or a mode that deletes the object itself, needs a single call. Only an item
    // without a folder in one of the other modes goes on to have all its links removed, which may
    // ask the user.
    if (!item.folder.IsNull() || complete) {
        const int result =
            item.folder.IsNull() ? db.DeleteFileW(item.uuid, nullptr, 0) : db.DeleteFileW(item.uuid, item.folder, 0);
        // DeleteFileW of the session answers 0 on failure.
        if (result == 0) {
            FileFailed(outcome, db);
            return outcome;
        }
        outcome.info = L"File deleted successfully";
        // Only a deletion without a folder sets this; with a folder just that link was given to
        // the call, and the object may live on elsewhere.
        outcome.deleted = item.folder.IsNull();
        return outcome;
    }
    return DeleteAllLinks(db, item, context);
}

} // namespace kez::actionlog
