#include "gui/preparation/ServerCopyAnalysis.h"

#include "base/abstractdata/RowFiles.h"
#include "base/platform/kezdbi/VDBFile.h"
#include "base/servers/VAcquireExecuteSession.h"
#include "gui/actionlog/ServerCopyOptions.h"

namespace kez::preparation {

using NVServerCopyEtcAnalysis::CTreeEntrySource;

CServerCopyAnalysis::CServerCopyAnalysis(IServerCopyAnalysisDisplay& display, std::vector<CRowFiles*>* prepared,
                                         const std::uint16_t* sourceServerId, SServerCopyOptions* options,
                                         const CUUID* targetFolder, bool duplicateWithReferences,
                                         IVExecuteSessionThread* holder)
    : m_display(display), m_pPrepared(prepared), m_pSourceServerId(sourceServerId), m_pOptions(options),
      m_pTargetFolder(targetFolder), m_bDuplicateWithReferences(duplicateWithReferences), m_pHolder(holder)
{
}

CServerCopyAnalysis::~CServerCopyAnalysis() = default;

std::uint16_t CServerCopyAnalysis::GetSourceServerId() const
{
    return m_pSourceServerId ? *m_pSourceServerId : 0;
}

std::uint16_t CServerCopyAnalysis::GetTargetServerId() const
{
    return m_pOptions ? m_pOptions->targetServerId : 0;
}

void CServerCopyAnalysis::DoAnalyze() {}

CTreeEntrySource* CServerCopyAnalysis::AddSourceEntry(CTreeEntrySource*, const GUID&, const CCRC64&,
                                                      const std::wstring&, std::uint16_t, std::uint64_t, std::uint32_t,
                                                      bool& alreadyKnown)
{
    alreadyKnown = false;
    return nullptr;
}

void CServerCopyAnalysis::AddEntryToTree(CTreeEntrySource*, HTREEITEM) {}

HTREEITEM CServerCopyAnalysis::InsertTreeItem(HTREEITEM parent, CTreeEntrySource*, int)
{
    return parent;
}

bool CServerCopyAnalysis::OnEnumFolderContent(const char*, const VDBFD*, void*)
{
    return false;
}
bool CServerCopyAnalysis::OnEnumMainObject(const char*, const VDBFD*, void*)
{
    return false;
}
bool CServerCopyAnalysis::OnEnumReference(const char*, const VDBFD*, void*)
{
    return false;
}
bool CServerCopyAnalysis::OnEnumTargetObject(const char*, const VDBFD*, void*)
{
    return false;
}

} // namespace kez::preparation
