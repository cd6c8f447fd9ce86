/*
 * Reads the add-ons of queued objects on a worker thread and hands them to the view in batches of
 * posted messages. The body takes one object after another from the queue, fetches its add-ons
 * over a session kept for the whole run, converts them with the templates given at construction,
 * and adds an entry to the current batch. A posted batch belongs to the view; one that could not
 * be posted stays with the thread. A final message with the result follows the batches, and the
 * messages carry the fill id by which the view recognises its current fill.
 */
#include "gui/addons/VThreadAddObjects.h"

#include "base/platform/dbcommon/VDBConstants.h"
#include "base/platform/kezdbi/VQZAddons.h"
#include "base/platform/win/Kernel.h"
#include "base/platform/win/Messages.h"
#include "base/servers/KezDbServerBase.h"
#include "base/servers/VAcquireExecuteSession.h"
#include "base/utilities/KezDebug.h"
#include "gui/addons/VAssignedAddOnEntry.h"
#include "gui/addons/VAssignedAddOns.h"
#include "gui/addons/VAssignedAddOnsView.h"

#include <ace/Log_Msg.h>

#include <new>
#include <stdexcept>
#include <string>
#include <utility>

// ---- The message ----

CVThreadAddObjects::CVMessageAddEntriesToList::~CVMessageAddEntriesToList()
{
    // Covers entries nobody took out, such as those of a batch that was never posted or that the
    // view dropped as outdated.
    DeleteEntries();
}

void CVThreadAddObjects::CVMessageAddEntriesToList::DeleteEntries()
{
    for (SEntry* entry : m_deqEntries)
        delete entry;
    m_deqEntries.clear();
}

// ---- Reading one object ----

const UINT CVThreadAddObjects::m_stcuiAddEntriesToList =
    kez::win::RegisterWindowMessageOwned<CVThreadAddObjects::CVMessageAddEntriesToList>(
        L"CVThreadAddObjects::m_stcuiAddEntriesToList", kez::win::EParamOwner::WParam);
// This message carries a plain result and the fill id, so no owner is registered for its
// parameters, unlike the batch message above, whose WPARAM is a heap object.
const UINT CVThreadAddObjects::m_stcuiEndFillList = kez::win::RegisterWindowMessageOwned(
    L"CVThreadAddObjects::m_stcuiEndFillList", kez::win::EParamOwner::None, nullptr);

void CVThreadAddObjects::ConvertAddons(const std::set<CVQZAddon>& addons, const std::set<CVQZTemplate>& templates,
                                       AssignedAddOnMap& result)
{
    for (const CVQZAddon& addon : addons) {
        // Templates are looked up by id alone, through a key object built from the add-on's
        // template id.
        const auto found = templates.find(CVQZTemplate(addon.GetTemplateID()));
        if (found == templates.end()) {
            // Without its template the entries have no types; such an add-on is not shown. The
            // server keeps the add-ons of retired templates, and the console's templates may be
            // older or newer than the server's: ordinary data, not a fault.
            ACE_DEBUG((LM_INFO,
                       ACE_TEXT("(%P|%t) add-on of template %C on object %C left out: not a published template\n"),
                       addon.GetTemplateID().ToString().c_str(), addon.GetObjectID().ToString().c_str()));
            continue;
        }
        auto assigned = std::make_unique<CVAssignedAddOn>();
        const CVQZAddonData& data = addon.GetAddonData();
        // The number of values is not asked for; the loop ends at the first index for which
        // GetSubEntry returns null.
        for (std::size_t index = 0;; ++index) {
            const CVQZAddonEntry* value = data.GetSubEntry(index);
            if (!value)
                break;
            // The template supplies the type. Values it describes as XML get an XML entry with a
            // display name; values of other types, and those whose id the template lacks, become
            // plain entries.
            const CVQZTemplateEntry* entry = found->GetSubEntryByID(value->GetID());
            CVAssignedAddOnEntry* converted = nullptr;
            if (entry && entry->GetType() == NVQZAddons::eDataTypeXML)
                converted =
                    new CVAssignedAddOnEntryXML(CVAssignedAddOnEntryXML::DisplayNameOf(*value), value->GetValue());
            else
                converted = new CVAssignedAddOnEntry(value->GetValue());
            assigned->AddEntry(value->GetID(), converted);
        }
        // The result holds one add-on per template, so a later add-on of the same template would
        // replace an earlier one.
        result[addon.GetTemplateID()] = std::move(assigned);
    }
}

NVQZAddons::EVErrorCode CVThreadAddObjects::PrepareAddonAssignmentI(CVAcquireExecuteSessionBase& acquirer,
                                                                    std::uint16_t serverId, std::set<CVQZAddon>& addons,
                                                                    const std::set<CVQZTemplate>& templates,
                                                                    AssignedAddOnMap& result, const CUUID& objectId,
                                                                    bool release, IVExecuteSessionThread* sessionThread)
{
    KEZ_FUNCTION_TRACE(L"CVThreadAddObjects::PrepareAddonAssignmentI");
    // Cleared before anything can fail, so a caller never sees add-ons of the previous object
    // after an error.
    result.clear();
    // A session the acquirer already holds is used again. With release false, a fill of 500
    // objects can thus run on the session acquired for the first.
    if (acquirer.GetSession() == nullptr)
        acquirer.Acquire(kReadPurpose, serverId, sessionThread, L"", L"", false, nullptr);
    const CKezDbServerBase* session = acquirer.GetSession();
    if (session == nullptr)
        return NVQZAddons::eErrorServerNoSession;

    CVDBConstants::DBERROR error;
    const NVQZAddons::EVErrorCode code = NVQZAddons::GetAddons(session, objectId, addons, error, &templates);
    if (release)
        acquirer.Release();
    // Not found is the normal answer for an object without add-ons: it yields an empty result
    // without a message, and the code is still returned. An invalid session is returned without a
    // message as well.
    if (code != NVQZAddons::eErrorSuccess && code != NVQZAddons::eErrorNotFound) {
        if (code != NVQZAddons::eErrorServerSessionInvalid)
            CVAssignedAddOnsView::ShowAddOnError(kReadPurpose, code, error);
        addons.clear();
        return code;
    }
    ConvertAddons(addons, templates, result);
    return code;
}

NVQZAddons::EVErrorCode CVThreadAddObjects::PrepareAddonAssignment(CVAcquireExecuteSessionBase& acquirer,
                                                                   std::uint16_t serverId, std::set<CVQZAddon>& addons,
                                                                   const std::set<CVQZTemplate>& templates,
                                                                   CVAssignedAddOns& assigned, const CUUID& objectId,
                                                                   std::map<CUUID, std::set<CUUID>>& objects)
{
    // Variant for a single object: it releases the session after the read and merges into an
    // existing collection, without a session thread.
    AssignedAddOnMap read;
    const NVQZAddons::EVErrorCode code =
        PrepareAddonAssignmentI(acquirer, serverId, addons, templates, read, objectId, true, nullptr);
    // The object's record is created, or emptied, even when the read failed, so it never keeps
    // template ids from an earlier read.
    std::set<CUUID>& templateIds = objects[objectId];
    templateIds.clear();
    for (auto& [templateId, addOn] : read) {
        // The collection takes ownership only if Add accepts the add-on; one it refuses is deleted
        // with the local map.
        if (assigned.Add(templateId, addOn.get())) {
            static_cast<void>(addOn.release());
            templateIds.insert(templateId);
        }
    }
    return code;
}

// ---- The thread ----

CVThreadAddObjects::CVThreadAddObjects(HWND view, IVExecuteSessionThread* sessionThread, std::uint16_t serverId,
                                       std::set<CVQZTemplate> templates, std::uint32_t batchSize)
    : CVThread(nullptr, 3, 0, "AddObjectsToAAddOnsV-" + std::to_string(serverId), false, false), m_hView(view),
      m_pSessionThread(sessionThread), m_usServerId(serverId), m_setTemplates(std::move(templates)),
      m_uiBatchSize(batchSize == 0 ? kDefaultBatchSize : batchSize)
{
    // Without a window there is nowhere to post, and without a server nothing to read. The
    // exception keeps such a thread from existing, and AddObjects catches it.
    if (view == nullptr || serverId == 0 || serverId == CRowFiles::kNoServer) {
        KEZ_REPORT_ERROR(KezDebug::eInvalidCaseValue, L"", true);
        throw std::invalid_argument("CVThreadAddObjects: no view or no server");
    }
}

CVThreadAddObjects::~CVThreadAddObjects()
{
    // The body uses this object's members: it ends before they go.
    if (IsRunning()) {
        // The stop is asked before the wait; the body tests for it before each object, so the wait
        // covers at most the object in progress and not the rest of the queue.
        RequestStop();
        WaitForSingleObject(GetThreadHandle(), INFINITE);
    }
}

bool CVThreadAddObjects::PostToView(UINT message, WPARAM wParam, LPARAM lParam)
{
    // A full message queue is a passing state, so the post is tried again after 20 ms. Other
    // errors, such as a destroyed window, give false.
    while (!PostMessageW(m_hView, message, wParam, lParam)) {
        if (GetLastError() != ERROR_NOT_ENOUGH_QUOTA)
            return false;
        Sleep(20);
    }
    return true;
}

bool CVThreadAddObjects::PostBatch(std::unique_ptr<CVMessageAddEntriesToList>& batch)
{
    if (!batch || batch->m_deqEntries.empty())
        return true;
    // A post that fails leaves the message with the sender, which deletes it.
    if (!PostToView(m_stcuiAddEntriesToList, reinterpret_cast<WPARAM>(batch.get()), m_lFillId))
        return false;
    // The view may already have handled and deleted the message here. Release merely gives up the
    // pointer without touching the object, and leaves batch null so that the next object starts a
    // new one.
    static_cast<void>(batch.release());
    return true;
}

DWORD CVThreadAddObjects::ReadObjects()
{
    CVAcquireExecuteSession acquirer;
    std::unique_ptr<CVMessageAddEntriesToList> batch;
    DWORD result = eResultDone;
    std::size_t read = 0;
    try {
        while (!m_deqObjects.empty()) {
            // Tested between objects, so a read in progress is completed before a cancel takes
            // effect.
            if (IsStopRequested(nullptr)) {
                result = eResultCanceled;
                break;
            }
            Sleep(0);
            auto entry = std::make_unique<SEntry>();
            entry->m_pRow = std::move(m_deqObjects.front());
            m_deqObjects.pop_front();
            // An empty queue slot is read with a default id; the view later skips entries without
            // a row.
            const CUUID objectId = entry->m_pRow ? CUUID(entry->m_pRow->GetUUID()) : CUUID();
            std::set<CVQZAddon> addons;
            const NVQZAddons::EVErrorCode code = PrepareAddonAssignmentI(
                acquirer, m_usServerId, addons, m_setTemplates, entry->m_mapAddOns, objectId, false, m_pSessionThread);
            // Only a missing session ends the fill. After other read errors the object is still
            // passed on, with no add-ons, so it appears in the list.
            if (code == NVQZAddons::eErrorServerNoSession) {
                result = eResultNoSession;
                break;
            }
            if (!batch)
                batch = std::make_unique<CVMessageAddEntriesToList>();
            // The pointer is stored before it is released: if push_back throws, the unique_ptr
            // still frees the entry.
            batch->m_deqEntries.push_back(entry.get());
            static_cast<void>(entry.release());
            OnObjectRead(++read);
            // With a batch size of 100, 250 objects go out as 100, 100 and, after the loop, 50.
            if (batch->m_deqEntries.size() >= m_uiBatchSize && !PostBatch(batch)) {
                // The view is gone: nobody reads further batches.
                result = eResultCanceled;
                break;
            }
        }
    } catch (const std::bad_alloc&) {
        result = eResultOutOfMemory;
    }
    // The session is given back before the last post, which may have to wait for room in the
    // queue.
    acquirer.Release();
    // The partly filled batch is posted only after a complete run; after a cancel or a failure the
    // reset below deletes it with its entries.
    if (result == eResultDone)
        PostBatch(batch);
    batch.reset();
    return result;
}

DWORD CVThreadAddObjects::DoProcessing()
{
    KEZ_FUNCTION_TRACE(L"CVThreadAddObjects::DoProcessing");
    const DWORD result = ReadObjects();
    // Posted after the last batch from the same thread, so the view gets it behind the batches.
    // The thread is still running at this moment, which is why the view waits for its handle
    // before deleting the object.
    PostToView(m_stcuiEndFillList, result, m_lFillId);
    return result;
}
