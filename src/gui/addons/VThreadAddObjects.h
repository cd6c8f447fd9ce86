#pragma once

// Reading the add-ons of objects: the routine that reads one object's add-ons into the model of
// the assigned add-ons view, and the worker thread that reads many objects with one borrowed
// session and hands them to the view in batches.

#include "base/abstractdata/RowFiles.h"
#include "base/options/DynamicCastEnabler.h"
#include "base/platform/dbcommon/UUID.h"
#include "base/platform/dbcommon/VQZAddon.h"
#include "base/platform/dbcommon/VQZAddonEnums.h"
#include "base/platform/dbcommon/VQZTemplate.h"
#include "base/platform/win/WinTypes.h"
#include "base/utilities/VThread.h"
#include "base/utilities/VThreadManager.h"
#include "base/utilities/VThreadStopper.h"
#include "gui/addons/VAssignedAddOn.h"

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <set>

class CVAcquireExecuteSessionBase;
class CVAssignedAddOns;
class IVExecuteSessionThread;

// One object's add-ons as read, by template identifier.
using AssignedAddOnMap = std::map<CUUID, std::unique_ptr<CVAssignedAddOn>>;

class CVThreadAddObjects : public CVThread<CVThreadDataEmpty, CVThreadStopper<bool>, CVThreadManager>
{
public:
    // Result codes: the end message's wParam and the thread's exit code.
    static constexpr DWORD eResultDone = 0;
    static constexpr DWORD eResultCanceled = 1;
    static constexpr DWORD eResultNoSession = 2;
    static constexpr DWORD eResultOutOfMemory = 3;

    static constexpr std::uint32_t kDefaultBatchSize = 100;

    static constexpr const wchar_t* kReadPurpose = L"CVThreadAddObjects::PrepareAddonAssignmentI - GetAddons";

    // One read object: its row and its add-ons.
    struct SEntry
    {
        std::unique_ptr<CRowFiles> m_pRow;
        AssignedAddOnMap m_mapAddOns;
    };

    // One batch for the view, in reading order. The receiver takes the entries out; entries
    // still queued when the message goes are deleted with it.
    class CVMessageAddEntriesToList : public CDynamicCastEnabler
    {
    public:
        CVMessageAddEntriesToList() = default;
        CVMessageAddEntriesToList(const CVMessageAddEntriesToList&) = delete;
        CVMessageAddEntriesToList& operator=(const CVMessageAddEntriesToList&) = delete;
        ~CVMessageAddEntriesToList() override;

        // Deletes every queued entry with its row and add-ons.
        void DeleteEntries();

        std::deque<SEntry*> m_deqEntries;
    };

    // wParam a CVMessageAddEntriesToList the receiver owns; lParam the fill's id.
    static const UINT m_stcuiAddEntriesToList;
    // wParam the result code, lParam the fill's id; the thread's last message.
    static const UINT m_stcuiEndFillList;

    // Reads the object's add-ons into addons and, converted, into result (emptied first). Borrows
    // a session into acquirer unless it holds one, and gives it back after the read when release
    // is set. eErrorServerNoSession when no session could be had, else the code of the read;
    // a failed read (other than eErrorServerSessionInvalid) is shown to the user.
    static NVQZAddons::EVErrorCode PrepareAddonAssignmentI(CVAcquireExecuteSessionBase& acquirer,
                                                           std::uint16_t serverId, std::set<CVQZAddon>& addons,
                                                           const std::set<CVQZTemplate>& templates,
                                                           AssignedAddOnMap& result, const CUUID& objectId,
                                                           bool release, IVExecuteSessionThread* sessionThread);
    // The single-object form on the UI thread: reads with a session given back at once and merges
    // the add-ons into assigned and the object's template identifiers into objects.
    static NVQZAddons::EVErrorCode PrepareAddonAssignment(CVAcquireExecuteSessionBase& acquirer, std::uint16_t serverId,
                                                          std::set<CVQZAddon>& addons,
                                                          const std::set<CVQZTemplate>& templates,
                                                          CVAssignedAddOns& assigned, const CUUID& objectId,
                                                          std::map<CUUID, std::set<CUUID>>& objects);
    // The add-ons of an object as the view keeps them, from what the library read.
    static void ConvertAddons(const std::set<CVQZAddon>& addons, const std::set<CVQZTemplate>& templates,
                              AssignedAddOnMap& result);

    // A null view, server id 0 or 255 is reported and throws std::invalid_argument.
    CVThreadAddObjects(HWND view, IVExecuteSessionThread* sessionThread, std::uint16_t serverId,
                       std::set<CVQZTemplate> templates, std::uint32_t batchSize = kDefaultBatchSize);
    ~CVThreadAddObjects() override;

    // Takes the row; called before the start.
    void QueueObject(std::unique_ptr<CRowFiles> row) { m_deqObjects.push_back(std::move(row)); }
    std::size_t GetQueuedCount() const { return m_deqObjects.size(); }
    std::uint16_t GetServerId() const { return m_usServerId; }
    // The id the messages carry, so that the view tells a stopped fill's late messages apart.
    void SetFillId(LPARAM id) { m_lFillId = id; }
    LPARAM GetFillId() const { return m_lFillId; }

    DWORD DoProcessing() override;

protected:
    // Posts to the view; a full queue is waited out, a view that is gone ends the tries.
    virtual bool PostToView(UINT message, WPARAM wParam, LPARAM lParam);
    // Called after each object is read (read counts them); tests stop the thread here.
    virtual void OnObjectRead(std::size_t /*read*/) {}

private:
    DWORD ReadObjects();
    bool PostBatch(std::unique_ptr<CVMessageAddEntriesToList>& batch);

    HWND m_hView;
    IVExecuteSessionThread* m_pSessionThread;
    std::uint16_t m_usServerId;
    std::set<CVQZTemplate> m_setTemplates;
    std::uint32_t m_uiBatchSize;
    std::deque<std::unique_ptr<CRowFiles>> m_deqObjects;
    LPARAM m_lFillId = 0;
};
