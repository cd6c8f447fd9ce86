#pragma once

// Writing an add-on assignment: the worker thread that reads, changes and writes the add-ons of
// each object of the assigned add-ons view, one object per write.

#include "base/platform/dbcommon/UUID.h"
#include "base/platform/dbcommon/VQZAddon.h"
#include "base/platform/dbcommon/VQZTemplate.h"
#include "base/platform/win/WinTypes.h"
#include "base/utilities/VThread.h"
#include "base/utilities/VThreadManager.h"
#include "base/utilities/VThreadStopper.h"

#include <cstdint>
#include <map>
#include <set>

class CKezDbI;

class CVThreadApplyAddonAssignment : public CVThread<CVThreadDataEmpty, CVThreadStopper<bool>, CVThreadManager>
{
public:
    // Result codes: the finished message's wParam.
    static constexpr DWORD eResultDone = 0;
    static constexpr DWORD eResultCanceled = 1;
    static constexpr DWORD eResultNoSession = 2;
    static constexpr DWORD eResultOutOfMemory = 3;

    static constexpr const wchar_t* kSessionPurpose =
        L"CVThreadApplyAddonAssignment::DoProcessing: NVQZAddons::GetAddons + NVQZAddons::UpdateAddons";

    // One more object has been handled (wParam and lParam 0).
    static const UINT m_stcuiProcessed;
    // wParam the result code; the thread's last message.
    static const UINT m_stcuiFinished;

    // objects is the view's map, read while the thread runs; the view keeps it unchanged.
    CVThreadApplyAddonAssignment(HWND window, std::uint16_t serverId, const std::map<CUUID, std::set<CUUID>>& objects,
                                 std::set<CVQZTemplate> templates);
    ~CVThreadApplyAddonAssignment() override;

    // Filled before the start: the templates whose add-ons go, the add-ons to set (one per
    // template, without object).
    std::set<CUUID>& GetRemovedTemplates() { return m_setRemoved; }
    std::set<CVQZAddon>& GetChangedAddons() { return m_setChanged; }

    // How many objects were written, and how many could not be read or written.
    std::uint32_t GetWrittenCount() const { return m_uiWritten; }
    std::uint32_t GetFailedCount() const { return m_uiFailed; }

    // The new add-ons of one object from what it carries: removals, then changes. False when a
    // stop came during the removals (the object is then not to be written).
    bool ApplyToObject(const CUUID& objectId, const std::set<CUUID>& carried, std::set<CVQZAddon>& addons);

    DWORD DoProcessing() override;

protected:
    // Posts to the window; a full queue is waited out, a window that is gone ends the tries.
    virtual bool PostToWindow(UINT message, WPARAM wParam, LPARAM lParam);
    // Called after each object is written, before its message; tests stop the thread here.
    virtual void OnObjectWritten(const CUUID& /*objectId*/) {}

private:
    DWORD ApplyAll(const CKezDbI& session);

    HWND m_hWindow;
    std::uint16_t m_usServerId;
    const std::map<CUUID, std::set<CUUID>>& m_mapObjects;
    std::set<CVQZTemplate> m_setTemplates;
    std::set<CUUID> m_setRemoved;
    std::set<CVQZAddon> m_setChanged;
    std::uint32_t m_uiWritten = 0;
    std::uint32_t m_uiFailed = 0;
};
