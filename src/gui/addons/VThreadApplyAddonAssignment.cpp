/*
 * Rewrites the add-ons of many objects on a worker thread through one borrowed session.
 * DoProcessing borrows it and ApplyAll walks the object map: it reads an object's add-ons, lets
 * ApplyToObject change them in memory and writes the whole set back. An object that fails is
 * counted and the walk goes on, while a stop request ends it before the next write. The removed
 * and changed sets are read here without a lock, so they must be complete before the thread
 * starts.
 */
#include "gui/addons/VThreadApplyAddonAssignment.h"

#include "base/platform/dbcommon/VDBConstants.h"
#include "base/platform/kezdbi/VQZAddons.h"
#include "base/platform/win/Kernel.h"
#include "base/platform/win/Messages.h"
#include "base/servers/KezDbServerBase.h"
#include "base/servers/VAcquireExecuteSession.h"
#include "base/utilities/KezDebug.h"

#include <new>
#include <string>
#include <utility>

// Both messages carry plain numbers, so no receiver has anything to free.
const UINT CVThreadApplyAddonAssignment::m_stcuiProcessed = kez::win::RegisterWindowMessageOwned(
    L"CVThreadApplyAddonAssignment::m_stcuiProcessed", kez::win::EParamOwner::None, nullptr);
const UINT CVThreadApplyAddonAssignment::m_stcuiFinished = kez::win::RegisterWindowMessageOwned(
    L"CVThreadApplyAddonAssignment::m_stcuiFinished", kez::win::EParamOwner::None, nullptr);

// Only a reference to objects is kept, so that map must outlive the run; the templates are moved
// into the thread's own member.
CVThreadApplyAddonAssignment::CVThreadApplyAddonAssignment(HWND window, std::uint16_t serverId,
                                                           const std::map<CUUID, std::set<CUUID>>& objects,
                                                           std::set<CVQZTemplate> templates)
    : CVThread(nullptr, 3, 0, "ApplyAddonAss-" + std::to_string(serverId), false, false), m_hWindow(window),
      m_usServerId(serverId), m_mapObjects(objects), m_setTemplates(std::move(templates))
{
}

CVThreadApplyAddonAssignment::~CVThreadApplyAddonAssignment()
{
    // The body uses this object's members: it ends before they go.
    if (IsRunning()) {
        RequestStop();
        WaitForSingleObject(GetThreadHandle(), INFINITE);
    }
}

bool CVThreadApplyAddonAssignment::PostToWindow(UINT message, WPARAM wParam, LPARAM lParam)
{
    while (!PostMessageW(m_hWindow, message, wParam, lParam)) {
        // A full message queue empties with time, so it is worth another try; with any other
        // error, such as an invalid window handle, the loop would never end.
        if (GetLastError() != ERROR_NOT_ENOUGH_QUOTA)
            return false;
        Sleep(20);
    }
    return true;
}

// With carried {A, B, C}, A removed and B changed, the object ends with the new B and the old C. A
// template that is both removed and changed ends up set, because the changes run last.
bool CVThreadApplyAddonAssignment::ApplyToObject(const CUUID& objectId, const std::set<CUUID>& carried,
                                                 std::set<CVQZAddon>& addons)
{
    for (const CUUID& templateId : carried) {
        if (IsStopRequested(nullptr))
            return false;
        Sleep(0);
        if (m_setRemoved.contains(templateId))
            addons.erase(CVQZAddon(objectId, templateId));
    }
    if (IsStopRequested(nullptr))
        return false;
    Sleep(0);
    for (const CVQZAddon& changed : m_setChanged) {
        // std::set::insert keeps an equal element that is already there, so without the erase the
        // old values would survive. The changed add-on names no object, hence the new one is built
        // with objectId.
        addons.erase(CVQZAddon(objectId, changed.GetTemplateID()));
        addons.insert(CVQZAddon(objectId, changed.GetTemplateValues(), changed.GetAddonData()));
    }
    return true;
}

DWORD CVThreadApplyAddonAssignment::ApplyAll(const CKezDbI& session)
{
    for (const auto& [objectId, carried] : m_mapObjects) {
        if (IsStopRequested(nullptr))
            return eResultCanceled;
        Sleep(0);
        // A fresh set for each object, so that nothing read for one is written to the next.
        std::set<CVQZAddon> addons;
        CVDBConstants::DBERROR error;
        const NVQZAddons::EVErrorCode read = NVQZAddons::GetAddons(&session, objectId, addons, error, &m_setTemplates);
        // An object without add-ons (eErrorNotFound) is not a failure: it can still receive the
        // changed ones.
        if (read != NVQZAddons::eErrorSuccess && read != NVQZAddons::eErrorNotFound) {
            // The write hands the object's whole set to the server: an incomplete set would
            // drop the add-ons that could not be read.
            ++m_uiFailed;
            PostToWindow(m_stcuiProcessed, 0, 0);
            continue;
        }
        // Objects written before the stop stay written; this one is left as it was and is not
        // counted.
        if (!ApplyToObject(objectId, carried, addons))
            return eResultCanceled;
        // A failed write still reaches the hook and the message below, so the window's progress
        // advances for it too.
        if (NVQZAddons::UpdateAddons(&session, objectId, addons, error) == NVQZAddons::eErrorSuccess)
            ++m_uiWritten;
        else
            ++m_uiFailed;
        OnObjectWritten(objectId);
        PostToWindow(m_stcuiProcessed, 0, 0);
    }
    return eResultDone;
}

DWORD CVThreadApplyAddonAssignment::DoProcessing()
{
    KEZ_FUNCTION_TRACE(L"CVThreadApplyAddonAssignment::DoProcessing");
    // Stands as the result when GetSession gives null below.
    DWORD result = eResultNoSession;
    {
        CVAcquireExecuteSession acquirer;
        acquirer.Acquire(kSessionPurpose, m_usServerId, nullptr, L"", L"", false, nullptr);
        if (const CKezDbServerBase* session = acquirer.GetSession()) {
            // Running out of memory ends the walk but not the thread body, so the finished message
            // is still posted.
            try {
                result = ApplyAll(*session);
            } catch (const std::bad_alloc&) {
                result = eResultOutOfMemory;
            }
        }
        // The session goes back before the window hears of the end.
    }
    PostToWindow(m_stcuiFinished, result, 0);
    return result;
}
