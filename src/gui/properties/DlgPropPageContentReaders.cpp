// The readers of CDlgPropPageContent: one pending unit's content becomes nodes under its
// content node. What the nodes are is decided without a window (PropPageContentReader.h).
#include "base/abstractdata/PropPageContentReader.h"
#include "base/abstractdata/RowFiles.h"
#include "base/platform/kezdbi/VDBFile.h"
#include "base/servers/KezDbServer.h"
#include "gui/platform/ui/TreeViewDefs.h"
#include "gui/properties/DlgPropPageContent.h"

bool CDlgPropPageContent::ReadPendingContent(HTREEITEM hContent, CVDBFile* pFile)
{
    const auto pending = m_mapPendingContent.find(hContent);
    if (pending == m_mapPendingContent.end())
        return true;
    const std::uint64_t size = pending->second;
    // Out first: a reading that fails is not repeated.
    m_mapPendingContent.erase(pending);
    const DWORD_PTR data = m_treeContent.GetItemData(hContent);
    const DWORD_PTR kind = data >> 28;
    const auto unit = static_cast<std::uint32_t>(data & kUnitMask);
    m_treeContent.SetItemData(hContent, unit);
    if (kind == kKindTokens)
        return ReadTokenUnit(hContent, unit, pFile);
    if (kind == kKindVersion) {
        const std::uint64_t before = m_progress.position;
        SetReadProgressPos(before + size / 2);
        const bool read = ReadVersionUnit(hContent, unit, pFile);
        SetReadProgressPos(before + size);
        return read;
    }
    return true;
}

CVDBFile* CDlgPropPageContent::OpenFile(CVDBFile* pShared, std::unique_ptr<CVDBFile>& own)
{
    if (pShared && pShared->IsOpen())
        return pShared;
    CKezDbServer* server = GetConnectedServer(true);
    const CRowFiles* row = GetFirstRow();
    if (!server || !row)
        return nullptr;
    CVDBFile* file = pShared;
    if (!file) {
        own = std::make_unique<CVDBFile>(server);
        file = own.get();
    }
    return file->Open(row->GetUUID(), CVDBFile::eOpenRead, -1, nullptr, 0) == 0 ? file : nullptr;
}

bool CDlgPropPageContent::ReadTokenUnit(HTREEITEM hContent, std::uint32_t unit, CVDBFile* pFile)
{
    std::unique_ptr<CVDBFile> own;
    CVDBFile* file = OpenFile(pFile, own);
    if (!file || file->Seek(unit, 0, false) != 0)
        return false;
    kez::propcontent::CFileTokenSource source(*file);
    kez::propcontent::STokenUnitReading reading;
    if (!kez::propcontent::ReadTokenUnit(source, reading,
                                         [this](std::uint64_t position) { SetReadProgressPos(position); }))
        return false;
    m_treeContent.SetItemText(hContent, reading.contentText.c_str());
    InsertNodes(hContent, reading.nodes);
    m_treeContent.Expand(hContent, TVE_EXPAND);
    return true;
}

bool CDlgPropPageContent::ReadVersionUnit(HTREEITEM hContent, std::uint32_t, CVDBFile* pFile)
{
    std::unique_ptr<CVDBFile> own;
    CVDBFile* file = OpenFile(pFile, own);
    if (!file)
        return false;
    m_treeContent.SetItemText(hContent, L"CONTENT");
    std::vector<CVHistoryEntry> history;
    file->GetHistory(history);
    InsertNodes(hContent, kez::propcontent::VersionAndHistoryNodes(file->GetVersion(), history));
    m_treeContent.Expand(hContent, TVE_EXPAND);
    return true;
}

void CDlgPropPageContent::InsertNodes(HTREEITEM hContent, const std::vector<kez::propcontent::SContentNode>& nodes)
{
    std::vector<HTREEITEM> items;
    items.reserve(nodes.size());
    for (const kez::propcontent::SContentNode& node : nodes) {
        const HTREEITEM parent = node.parent < 0 ? hContent : items[static_cast<std::size_t>(node.parent)];
        const HTREEITEM item = m_treeContent.InsertItem(node.text.c_str(), parent);
        if (node.red)
            m_treeContent.SetItemColor(item, RGB(255, 0, 0));
        items.push_back(item);
    }
    // Children first, so that each opens over nodes it already holds.
    for (std::size_t i = items.size(); i-- > 0;)
        if (nodes[i].expanded)
            m_treeContent.Expand(items[i], TVE_EXPAND);
}
