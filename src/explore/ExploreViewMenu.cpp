/*
 * Registers two window messages by name during static initialization. RegisterWindowMessageW gives
 * the same id for the same string throughout a session, so sender and receiver meet only while
 * both use exactly these texts.
 */
#include "explore/ExploreView.h"

#include "platform/ui/Menu.h"
#include "platform/win/Messages.h"

const UINT CVExploreView::m_stcuiMessageReplaceReferencesStarting =
    ::RegisterWindowMessageW(L"CActionLogWorkerReplaceReferencesRowFiles::m_stcuiMessageIdModelessPreparationStarting");
const UINT CVExploreView::m_stcuiMessageReplaceReferencesFinished =
    ::RegisterWindowMessageW(L"CActionLogWorkerReplaceReferencesRowFiles::m_stcuiMessageIdModelessPreparationFinished");

void CVExploreView::DisplayContextMenu(CPoint, bool) {}

void CVExploreView::PrepareContextMenu(CMenu&) {}

void CVExploreView::OnPopupLcFoldersAndFiles(UINT) {}

void CVExploreView::DoAssignKeywords(int, const std::vector<CRow*>&) {}

void CVExploreView::DoForcedRemoveCorruptFile(int) {}

void CVExploreView::DoRestore(int) {}
