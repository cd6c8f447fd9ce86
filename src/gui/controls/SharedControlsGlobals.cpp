/*
 * Hands out the shared controls' process-wide values from function-local statics, so each is built
 * by the first call that needs it, whichever source file makes that call. The message getters
 * register a text with Windows once and keep the number. The globals at the end are filled through
 * the same getters, so a message map and a direct caller work with one number. The wait cursor
 * count stays private here and is reached through two functions that take its lock.
 */
#include "gui/controls/SharedControlsGlobals.h"

#include "base/platform/win/Messages.h"
#include "gui/controls/VMFCToolBarComboBoxButtonCS.h"
#include "gui/controls/VMFCToolbarLabel.h"

namespace KezControls {

namespace {

// Takes no lock itself: the caller must hold GetWaitCursorLock for as long as it uses the
// reference.
std::int32_t& WaitCursorCount()
{
    static std::int32_t count = 0;
    return count;
}

} // namespace

std::pair<const CRuntimeClass*, const CRuntimeClass*> GetToolBarButtonClasses()
{
    return {RUNTIME_CLASS(CVMFCToolBarComboBoxButtonCS), RUNTIME_CLASS(CVMFCToolbarLabel)};
}

UINT GetCheckTextMessage()
{
    static const UINT message = ::RegisterWindowMessageW(kCheckTextMessageText);
    return message;
}

UINT GetEditLabelMessage()
{
    static const UINT message = ::RegisterWindowMessageW(kEditLabelMessageText);
    return message;
}

UINT GetSetPageFocusMessage()
{
    static const UINT message = ::RegisterWindowMessageW(kSetPageFocusMessageText);
    return message;
}

UINT GetEnablePageMessage()
{
    static const UINT message = ::RegisterWindowMessageW(kEnablePageMessageText);
    return message;
}

UINT GetEnableTreeItemMessage()
{
    static const UINT message = ::RegisterWindowMessageW(kEnableTreeItemMessageText);
    return message;
}

const CUUID& GetAllOnesUUID()
{
    static const std::uint8_t tail[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    static const CUUID allOnes(0xFFFFFFFFu, 0xFFFF, 0xFFFF, tail);
    return allOnes;
}

TreeAutoActionTimers& GetTreeAutoActionTimers()
{
    static TreeAutoActionTimers timers;
    return timers;
}

std::mutex& GetWaitCursorLock()
{
    static std::mutex lock;
    return lock;
}

std::int32_t ChangeWaitCursorCount(std::int32_t delta)
{
    std::lock_guard<std::mutex> guard(GetWaitCursorLock());
    WaitCursorCount() += delta;
    // Read under the same guard as the change, so the answer is the count this change made. The
    // mutex is not recursive, so a caller must not already hold it.
    return WaitCursorCount();
}

std::int32_t GetWaitCursorCount()
{
    std::lock_guard<std::mutex> guard(GetWaitCursorLock());
    return WaitCursorCount();
}

} // namespace KezControls

const UINT g_uiMessageCheckText = KezControls::GetCheckTextMessage();
const UINT g_uiMessageEditLabel = KezControls::GetEditLabelMessage();
const UINT g_uiMessageSetPageFocus = KezControls::GetSetPageFocusMessage();
const UINT g_uiMessageEnablePage = KezControls::GetEnablePageMessage();
const UINT g_uiMessageEnableTreeItem = KezControls::GetEnableTreeItemMessage();
