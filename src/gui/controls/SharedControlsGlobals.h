#pragma once

// Process-wide values the shared controls rely on, created during static initialisation
// (before the first window) and kept until the process ends. Registered message numbers
// and constants are read-only afterwards and may be read from any thread.

#include "base/platform/dbcommon/UUID.h"
#include "base/platform/win/WinTypes.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <utility>

class CVTreeCtrlAutoAction;
struct CRuntimeClass;

namespace KezControls {

// Registration texts of the controls' window messages.
inline constexpr const wchar_t* kCheckTextMessageText = L"UWM_CHECKTEXT_MSG-{D53C7065_FD4C_138A_BC72_01A0253651C0}";
inline constexpr const wchar_t* kEditLabelMessageText = L"CLabelEdit::m_stcuiMessageIdEditLabel";
inline constexpr const wchar_t* kSetPageFocusMessageText = L"CVPropPageBase::m_stcuiMessageSetPageFocus";
inline constexpr const wchar_t* kEnablePageMessageText = L"WMU_TPS_ENABLEPAGE";
inline constexpr const wchar_t* kEnableTreeItemMessageText = L"WMU_TPS_ENABLETREEITEM";

// The numbers are registered on first use, so a user in another file's static
// initialisation gets the same number as everyone else. They differ from run to run and
// are never stored.
UINT GetCheckTextMessage();
UINT GetEditLabelMessage();
UINT GetSetPageFocusMessage();
UINT GetEnablePageMessage();
UINT GetEnableTreeItemMessage();

// Text of a string-table id without text.
inline constexpr const wchar_t* kFallbackText = L"???";
inline constexpr const wchar_t* kFlexTreeClassName = L"CVFlexTreeCtrl";
// The folder identifier that means no folder: all 128 bits set.
inline constexpr const char* kAllOnesUUIDText = "FFFFFFFF-FFFF-FFFF-FFFFFFFFFFFFFFFF";
const CUUID& GetAllOnesUUID();

// Drag timers of the tree auto actions by timer id; the timer procedure, which gets no
// object, finds its action here. GUI thread only, so it takes no lock.
using TreeAutoActionTimers = std::map<UINT_PTR, CVTreeCtrlAutoAction*>;
TreeAutoActionTimers& GetTreeAutoActionTimers();

// The number of persistent wait cursors alive in the process, changed under its lock.
std::mutex& GetWaitCursorLock();
// Adds delta under the lock and answers the new count.
std::int32_t ChangeWaitCursorCount(std::int32_t delta);
std::int32_t GetWaitCursorCount();

// The run-time classes of the toolbar buttons (CVMFCToolBarComboBoxButtonCS and
// CVMFCToolbarLabel), enrolled during static initialisation so that stored toolbar
// states can name them. Start-up calls this, which also keeps both in the program.
std::pair<const CRuntimeClass*, const CRuntimeClass*> GetToolBarButtonClasses();

} // namespace KezControls

// The message numbers as globals, for message maps.
extern const UINT g_uiMessageCheckText;
extern const UINT g_uiMessageEditLabel;
extern const UINT g_uiMessageSetPageFocus;
extern const UINT g_uiMessageEnablePage;
extern const UINT g_uiMessageEnableTreeItem;
