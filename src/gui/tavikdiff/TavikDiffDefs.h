#pragma once

// Ids, texts and colours of the Tavik differences window, and its registered messages.

#include "base/platform/win/WinTypes.h"
#include "gui/platform/ui/ControlDefs.h"

#include <cstdint>

namespace kez::tavikdiff {

// The window manager's id of the one window.
inline constexpr unsigned kWindowId = 721;
inline constexpr const wchar_t* kCaption = L"Tavik data differences";
inline constexpr const wchar_t* kLayoutSection = L"settings\\tavik diff\\layout";
inline constexpr int kDefaultWidth = 1200;
inline constexpr int kDefaultHeight = 800;
inline constexpr int kMinimumWidth = 600;
inline constexpr int kMinimumHeight = 600;

// Panes: id in the panes manager, control id.
inline constexpr unsigned kPaneOverview = 1;
inline constexpr unsigned kPaneTablesLeft = 2;
inline constexpr unsigned kPaneTablesRight = 3;
inline constexpr UINT kIdPaneOverview = 642;
inline constexpr UINT kIdPaneTablesLeft = 643;
inline constexpr UINT kIdPaneTablesRight = 644;
inline constexpr UINT kIconPanes = 468;

// Dialog templates and their lists.
inline constexpr UINT kIddDiffView = 950;
inline constexpr UINT kIddOverview = 951;
inline constexpr UINT kIddTables = 952;
inline constexpr UINT kIddDifferences = 953;
inline constexpr UINT kIdTabs = 3952;
inline constexpr UINT kIdTablesList = 3953;
inline constexpr UINT kIdDifferencesList = 3954;

// The context menus (menu 954) and their commands.
inline constexpr UINT kMenuContext = 954;
inline constexpr UINT kCmdShowDifferences = 33840;
inline constexpr UINT kCmdShowAll = 33841;
inline constexpr UINT kCmdDeploy = 33842;
inline constexpr UINT kCmdRefresh = 33855;
inline constexpr UINT kCmdDeployTable = 33857;
inline constexpr UINT kCmdDeployAll = 33858;
inline constexpr UINT kCmdRefreshAllOutdated = 33859;

// The list notifications the mirrored lists send their parent.
inline constexpr UINT kNotifyVScroll = 32001;
inline constexpr UINT kNotifyHScroll = 32002;
inline constexpr UINT kNotifyBeforeSort = 32003;
inline constexpr UINT kNotifyAfterSort = 32004;

// Icons of the tables list: the table differs, the table is identical.
inline constexpr UINT kIconTableDiffers = 182;
inline constexpr UINT kIconTableEqual = 183;
// The overview's icon strip: check mark, warning triangle, empty (16 x 16 each).
inline constexpr UINT kBitmapOverviewIcons = 823;

// Background colours (COLORREF): a missing row, a differing cell or overview field.
inline constexpr COLORREF kColorMissingRow = 0x009999FF;
inline constexpr COLORREF kColorDiffers = 0x000083E9;

// The import-state table and its status column.
inline constexpr const char* kImportStateTable = "5931D542-2EA2-466B-B9901427BDE4699C";
inline constexpr const char* kImportStateStatus = "FF1256C3-8680-4401-A6A085044B1112E2";

// Registered at start-up (RegisterTavikDiffMessages) under exactly their texts.
UINT GetTavikDiffMsgCancel();         // "CVTavikDiffThread::Cancel": 0, 0
UINT GetTavikDiffMsgDone();           // "CVTavikDiffThread::Done": action or -1, result/error
UINT GetTavikDiffMsgLog();            // "CVTavikDiffThread::Log": 0, std::wstring*
UINT GetTavikDiffMsgProgress();       // "CVTavikDiffThread::Progress": cancelable, CProgress*
UINT GetTavikDiffMsgConnectionLost(); // "TAVIK_DIFF::ConnectionLost": server id
UINT GetTavikDiffMsgServerChanged();  // "TAVIK_DIFF::ServerChanged": server id, change kind
UINT GetTavikDiffMsgUpdateUI();       // "TAVIK_DIFF::UpdateUI"
void RegisterTavikDiffMessages();

} // namespace kez::tavikdiff
