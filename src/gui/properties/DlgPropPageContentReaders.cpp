// The readers of CDlgPropPageContent: one pending unit's content becomes nodes under its
// content node. What the nodes are is decided without a window (PropPageContentReader.h).
#include "base/abstractdata/PropPageContentReader.h"
#include "base/abstractdata/RowFiles.h"
#include "base/platform/kezdbi/VDBFile.h"
#include "base/servers/KezDbServer.h"
#include "gui/platform/ui/TreeViewDefs.h"
#include "gui/properties/DlgPropPageContent.h"

// Answers true for a node that is not pending, so asking twice is harmless. The size is copied out
// first because erasing the entry invalidates the iterator.
bool CDlgPropPageContent::ReadPendingContent(HTREEITEM hContent, CVDBFile* pFile)
{
    const auto pending = m_mapPendingContent.find(hContent);
    if (pending == m_mapPendingContent.end())
        return true;
    const std::uint64_t size = pending->second;
    // Out first: a reading that fails is not repeated.
    m_mapPendingContent.erase(pending);
    const DWORD_PTR data = m_controls.tree.GetItemData(hContent);
    // Splits what FillContent stored: 0x30000005 gives kind 3 and unit 5. The node then keeps the
    // bare unit number.
    const DWORD_PTR kind = data >> 28;
    const auto unit = static_cast<std::uint32_t>(data & kUnitMask);
    m_controls.tree.SetItemData(hContent, unit);
    if (kind == kKindTokens)
        return ReadTokenUnit(hContent, unit, pFile);
    if (kind == kKindVersion) {
        // The version reader reports no positions itself, so its progress moves in two steps: from
        // 1000 with size 200 to 1100, then 1200, even when the reading failed.
        const std::uint64_t before = m_progress.GetPosition();
        m_progress.SetPosition(before + size / 2);
        const bool read = ReadVersionUnit(hContent, unit, pFile);
        m_progress.SetPosition(before + size);
        return read;
    }
    return true;
}

// A file created here belongs to own, which the caller must keep alive while using the returned
// pointer. Null means no server, no row or a failed open.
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
    // The token source reads from the file's current position, so the seek to the start of the
    // unit must come first.
    if (!file || file->Seek(unit, 0, false) != 0)
        return false;
    kez::propcontent::CFileTokenSource source(*file);
    kez::propcontent::STokenUnitReading reading;
    if (!kez::propcontent::ReadTokenUnit(source, reading,
                                         [this](std::uint64_t position) { m_progress.SetPosition(position); }))
        return false;
    // The placeholder text is replaced once the reading has succeeded. Expanding comes last
    // because a node without children cannot expand.
    m_controls.tree.SetItemText(hContent, reading.contentText.c_str());
    InsertNodes(hContent, reading.nodes);
    m_controls.tree.Expand(hContent, TVE_EXPAND);
    return true;
}

// Version and history are asked of the file as a whole, so there is no seek and the unit number is
// not needed.
bool CDlgPropPageContent::ReadVersionUnit(HTREEITEM hContent, std::uint32_t, CVDBFile* pFile)
{
    std::unique_ptr<CVDBFile> own;
    CVDBFile* file = OpenFile(pFile, own);
    if (!file)
        return false;
    m_controls.tree.SetItemText(hContent, L"CONTENT");
    std::vector<CVHistoryEntry> history;
    file->GetHistory(history);
    InsertNodes(hContent, kez::propcontent::VersionAndHistoryNodes(file->GetVersion(), history));
    m_controls.tree.Expand(hContent, TVE_EXPAND);
    return true;
}

void CDlgPropPageContent::InsertNodes(HTREEITEM hContent, const std::vector<kez::propcontent::SContentNode>& nodes)
{
    kez::properties::InsertContentNodes(m_controls.tree, hContent, nodes);
}
