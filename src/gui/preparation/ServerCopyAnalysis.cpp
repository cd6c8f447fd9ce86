#include "gui/preparation/ServerCopyAnalysis.h"

#include "base/abstractdata/ADPolicies.h"
#include "base/abstractdata/RowFiles.h"
#include "base/platform/dbcommon/VDBConstants.h"
#include "base/platform/kezdbi/KezDbI.h"
#include "base/platform/kezdbi/VDBAdmin.h"
#include "base/platform/kezdbi/VDBFD.h"
#include "base/platform/kezdbi/VDBFile.h"
#include "base/servers/KezDbServer.h"
#include "base/servers/KezDbServers.h"
#include "base/servers/VAcquireExecuteSession.h"
#include "base/utilities/FormatUtilities.h"
#include "base/utilities/TextConversion.h"
#include "gui/actionlog/ServerCopyOptions.h"
#include "gui/explore/tree/ObjectTypeImages.h"
#include "gui/preparation/AnalysisTexts.h"

#include <algorithm>
#include <chrono>
#include <new>
#include <optional>
#include <utility>

namespace kez::preparation {

using NVServerCopyEtcAnalysis::CRowWarning;
using NVServerCopyEtcAnalysis::CTreeEntrySource;
using NVServerCopyEtcAnalysis::CTreeEntryTarget;
using D = IServerCopyAnalysisDisplay;

namespace {

constexpr std::uint16_t kAdministratorsGroup = 1;

const wchar_t* const kOutOfMemory = L"Error: Out of memory!";
const wchar_t* const kRecovery =
    L"Error: DDC is not possible at the moment, since the Main server is currently in recovery mode!";

const wchar_t* const kStep1 = L"Step 1 - Retrieving folder contents from the source server:";
const wchar_t* const kStep2 = L"Step 2 - Analyzing main objects on the source server:";
const wchar_t* const kStep3 = L"Step 3 - Analyzing referenced objects on the source server:";

const wchar_t* const kModuleStep1 = L"Step 1: Retrieving folder contents from the source server";
const wchar_t* const kModuleStep2 = L"Step 2: Analyzing main objects on the source server";
const wchar_t* const kModuleStep3 = L"Step 3: Analyzing referenced objects on the source server";

CKezDbServer* FindServer(std::uint16_t id)
{
    CKezDbServers* servers = CKezDbServers::PeekInstance();
    return servers && id != 0 ? servers->GetServer(id) : nullptr;
}

// Frees the rows at the (ascending) indexes and closes the gaps.
void RemoveRows(std::vector<CRowFiles*>& rows, const std::vector<std::size_t>& indexes)
{
    if (indexes.empty())
        return;
    for (auto it = indexes.rbegin(); it != indexes.rend(); ++it) {
        delete rows[*it];
        rows[*it] = nullptr;
    }
    std::size_t out = indexes.front();
    auto next = indexes.begin();
    for (std::size_t i = indexes.front(); i < rows.size(); ++i) {
        if (next != indexes.end() && *next == i) {
            ++next;
            continue;
        }
        rows[out++] = rows[i];
    }
    rows.resize(out);
}

} // namespace

CServerCopyAnalysis::CServerCopyAnalysis(IServerCopyAnalysisDisplay& display, std::vector<CRowFiles*>* prepared,
                                         const std::uint16_t* sourceServerId, SServerCopyOptions* options,
                                         const CUUID* targetFolder, bool duplicateWithReferences,
                                         IVExecuteSessionThread* holder)
    : m_display(display), m_pPrepared(prepared), m_pSourceServerId(sourceServerId), m_pOptions(options),
      m_pTargetFolder(targetFolder), m_bDuplicateWithReferences(duplicateWithReferences), m_pHolder(holder)
{
}

CServerCopyAnalysis::CServerCopyAnalysis(IServerCopyAnalysisDisplay& display, std::vector<CRowFiles*>* prepared,
                                         const std::uint16_t* sourceServerId, IVExecuteSessionThread* holder,
                                         SProfile profile)
    : m_profile(std::move(profile)), m_display(display), m_pPrepared(prepared), m_pSourceServerId(sourceServerId),
      m_pOptions(nullptr), m_pTargetFolder(nullptr), m_bDuplicateWithReferences(false), m_pHolder(holder)
{
}

CServerCopyAnalysis::~CServerCopyAnalysis() = default;

std::uint16_t CServerCopyAnalysis::GetSourceServerId() const
{
    return m_pSourceServerId ? *m_pSourceServerId : 0;
}

std::uint16_t CServerCopyAnalysis::GetTargetServerId() const
{
    // A duplicate stays on its own server.
    const std::uint16_t target = m_pOptions ? m_pOptions->targetServerId : 0;
    return target == 0 && m_bDuplicateWithReferences ? GetSourceServerId() : target;
}

void CServerCopyAnalysis::DoAnalyze()
{
    // Once per analysis object; a second call while one runs returns at once.
    if (m_pReferenceReader || m_eOutcome != EOutcome::eNotRun || m_bRunning.exchange(true))
        return;
    m_eOutcome = EOutcome::eRunning;
    try {
        if (m_pPrepared) {
            for (const CRowFiles* row : *m_pPrepared)
                if (row)
                    m_selectedUuids.insert(row->GetUUID());
        }
        RunSteps();
    } catch (const std::bad_alloc&) {
        m_pReferenceSession.reset();
        Fail(kOutOfMemory, true);
    }
    m_pReferenceSession.reset();
    m_pReferenceReader.reset();
    FlushTexts();
    if (m_eOutcome == EOutcome::eRunning)
        m_eOutcome = IsStopRequested() ? EOutcome::eStopped : EOutcome::eFinished;
    m_bRunning = false;
}

void CServerCopyAnalysis::RunSteps()
{
    if (RunPreChecks() && RunFolderContents() && RunMainObjects() && RunReferences() && RunTargetObjects())
        RunComparison();
}

bool CServerCopyAnalysis::Stopped()
{
    if (!IsStopRequested())
        return false;
    if (m_eOutcome == EOutcome::eRunning)
        m_eOutcome = EOutcome::eStopped;
    return true;
}

void CServerCopyAnalysis::ResetSummary()
{
    m_display.EnableOk(false);
    for (int id : {D::kIdMainCount, D::kIdReferencedCount, D::kIdTotalCount})
        m_display.SetItemText(id, L"0");
    const std::wstring zero = KezUtilities::FormatByteSize(0);
    for (int id : {D::kIdMainSize, D::kIdReferencedSize, D::kIdTotalSize, D::kIdMainTransferSize,
                   D::kIdReferencedTransferSize, D::kIdTotalTransferSize})
        m_display.SetItemText(id, zero);
}

void CServerCopyAnalysis::StartStep(const std::wstring& text, std::uint64_t total)
{
    FlushTexts();
    m_ui64StepCounter = 0;
    m_strStepTotal = KezUtilities::FormatNumber(total);
    m_display.SetProgressRange(D::kIdStepProgress, total);
    m_display.SetProgressPos(D::kIdStepProgress, 0);
    m_display.SetItemText(D::kIdStepText, text);
    ShowCountText(D::kIdStepCount, 0);
}

void CServerCopyAnalysis::StepDone()
{
    ++m_ui64StepCounter;
    m_display.StepProgress(D::kIdStepProgress);
    ShowCountText(D::kIdStepCount, m_ui64StepCounter);
}

bool CServerCopyAnalysis::RunPreChecks()
{
    ResetSummary();

    const wchar_t* failure = nullptr;
    CKezDbServer* source = FindServer(GetSourceServerId());
    CKezDbServer* target = source ? FindServer(GetTargetServerId()) : nullptr;
    if (!source) {
        failure = kSourceGone;
    } else if (!target) {
        failure = kTargetGone;
    } else {
        const CVDBUser& user = target->GetUser();
        m_bTargetUserAdmin = user.GetGroupID() == kAdministratorsGroup;
        m_nTargetUserId = user.GetID();
        if (target->IsDeployPartner(source)) {
            const bool sourceIsMain = source->GetServerType() == CVDBConstants::eServerTypeMain;
            const CVDBAdmin admin(sourceIsMain ? static_cast<const CKezDbI*>(source) : target);
            if (admin.GetClusterWaitingForSwitchbackStartTime() > 0)
                failure = kRecovery;
        }
    }
    if (!failure)
        return true;
    Fail(failure, false);
    FreeAllRows();
    return false;
}

bool CServerCopyAnalysis::RunFolderContents()
{
    std::vector<CRowFiles*>& rows = *m_pPrepared;
    if (std::none_of(rows.begin(), rows.end(),
                     [](const CRowFiles* row) { return row && IsFolderOrProject(row->GetType()); }))
        return true;
    const std::size_t n = rows.size();
    m_strStepTotal = KezUtilities::FormatNumber(static_cast<std::uint64_t>(n));
    m_display.SetProgressRange(D::kIdStepProgress, n);
    m_display.SetItemText(D::kIdStepText, kStep1);
    ShowCountText(D::kIdStepCount, 0);
    m_display.SetProgressRange(D::kIdDetailProgress, 100);

    std::vector<std::size_t> containers;
    bool detailsShown = false;
    {
        CVAcquireExecuteSession borrow(GetSourceServerId(), m_profile.modulePrefix + kModuleStep1, m_pHolder);
        CKezDbI* session = borrow.GetSession();
        if (!session) {
            Fail(kSourceGone, true);
            return false;
        }
        bool previousContainer = false;
        for (std::size_t i = 0; i < n; ++i) {
            if (Stopped())
                return false;
            CRowFiles* row = rows[i];
            if (!row || !IsFolderOrProject(row->GetType())) {
                if ((i + 1) % 100 == 0) {
                    ShowCountText(D::kIdStepCount, i + 1);
                    m_display.SetProgressPos(D::kIdStepProgress, i + 1);
                }
                if (previousContainer && i != 0) {
                    m_display.SetItemText(D::kIdStepText, kStep1);
                    for (int id : {D::kIdDetailText, D::kIdReferenceCount, D::kIdDetailProgress})
                        m_display.ShowItem(id, false);
                    detailsShown = false;
                }
                previousContainer = false;
                continue;
            }
            m_uiPendingTexts &= ~kPendDetail;
            m_display.SetItemText(D::kIdDetailText, L"");
            m_uiPendingTexts &= ~kPendReferenceCount;
            m_display.SetItemText(D::kIdReferenceCount, L"");
            m_display.SetProgressPos(D::kIdDetailProgress, 0);
            if (!detailsShown) {
                for (int id : {D::kIdDetailText, D::kIdReferenceCount, D::kIdDetailProgress})
                    m_display.ShowItem(id, true);
                detailsShown = true;
            }
            ShowCountText(D::kIdStepCount, i + 1);
            SFolderContentContext context;
            context.analysis = this;
            context.name = row->GetName().GetText();
            context.session = session;
            const CUUID uuid = row->GetUUID();
            // What the walk cannot read stays out; its result is not examined.
            session->EnumTree(uuid, &CServerCopyAnalysis::OnEnumFolderContent, &context, kRequestFolderContent, 4, -1,
                              nullptr);
            // The last object's text goes out while its folder's name is still there.
            FlushTexts();
            m_pShownFolder = nullptr;
            containers.push_back(i);
            m_display.StepProgress(D::kIdStepProgress);
            previousContainer = true;
        }
    }
    if (Stopped())
        return false;
    if (!detailsShown) {
        for (int id : {D::kIdDetailText, D::kIdReferenceCount, D::kIdDetailProgress})
            m_display.ShowItem(id, true);
    }
    RemoveRows(rows, containers);
    if (rows.empty()) {
        Fail(kNothingInFolders, true);
        return false;
    }
    return true;
}

bool CServerCopyAnalysis::OnEnumFolderContent(const char* folderPath, const VDBFD* record, void* context)
{
    auto* walk = static_cast<SFolderContentContext*>(context);
    if (!walk || !walk->analysis || !walk->session || !record)
        return false;
    try {
        return walk->analysis->HandleFolderContent(*walk, folderPath, *record);
    } catch (const std::bad_alloc&) {
        // The object stays out; the walk goes on.
        walk->analysis->m_display.StepProgress(D::kIdDetailProgress);
        return true;
    }
}

bool CServerCopyAnalysis::HandleFolderContent(SFolderContentContext& context, const char* folderPath,
                                              const VDBFD& record)
{
    if (IsStopRequested())
        return false;
    const std::wstring name = kez::utils::NarrowToWide(record.name);
    m_pShownFolder = &context.name;
    m_strShownObject = name;
    Pend(kPendDetail);
    auto row = std::make_unique<CRowFiles>(GetSourceServerId(), record.uuid, name, record.type, record.size, false);
    const std::string path = folderPath ? folderPath : "";
    auto folder = context.folders.find(path);
    if (folder == context.folders.end())
        folder = context.folders.emplace(path, context.session->GetUuidFast(path.c_str(), 3)).first;
    row->AddFolderUUID(folder->second);
    m_pPrepared->push_back(row.get());
    row.release();
    m_display.StepProgress(D::kIdDetailProgress);
    return true;
}

bool CServerCopyAnalysis::RunMainObjects()
{
    FlushTexts();
    std::vector<CRowFiles*>& rows = *m_pPrepared;
    std::vector<std::size_t> duplicates;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (Stopped())
            return false;
        CRowFiles* row = rows[i];
        if (!row) {
            duplicates.push_back(i);
            continue;
        }
        const CUUID uuid = row->GetUUID();
        if (m_mainRows.emplace(uuid, row).second)
            m_mainUuids.push_back(uuid);
        else
            duplicates.push_back(i);
    }
    RemoveRows(rows, duplicates);

    m_display.EnableOk(true);
    m_ui64StepCounter = 0;
    m_strStepTotal = KezUtilities::FormatNumber(static_cast<std::uint64_t>(m_mainUuids.size()));
    m_display.SetProgressRange(D::kIdStepProgress, m_mainUuids.size());
    m_display.SetProgressPos(D::kIdStepProgress, 0);
    m_display.SetItemText(D::kIdStepText, kStep2);
    ShowCountText(D::kIdStepCount, 0);
    for (int id : {D::kIdDetailText, D::kIdReferenceCount, D::kIdDetailProgress})
        m_display.ShowItem(id, false);
    {
        CVAcquireExecuteSession borrow(GetSourceServerId(), m_profile.modulePrefix + kModuleStep2, m_pHolder);
        CKezDbI* session = borrow.GetSession();
        if (!session) {
            Fail(kSourceGone, true);
            return false;
        }
        m_mainEntries.reserve(m_mainUuids.size());
        session->EnumTree(m_mainUuids, &CServerCopyAnalysis::OnEnumMainObject, this, kRequestMainObjects, 0, nullptr,
                          -1);
    }
    return !Stopped();
}

bool CServerCopyAnalysis::OnEnumMainObject(const char* folderPath, const VDBFD* record, void* context)
{
    auto* analysis = static_cast<CServerCopyAnalysis*>(context);
    if (!analysis || !record)
        return false;
    try {
        analysis->m_sourceFolders.emplace(CUUID(record->uuid), folderPath ? folderPath : "/");
        return analysis->HandleMainObject(*record);
    } catch (const std::bad_alloc&) {
        return false;
    }
}

bool CServerCopyAnalysis::HandleMainObject(const VDBFD& record)
{
    if (IsStopRequested())
        return false;
    CTreeEntrySource& entry = m_mainEntries.emplace_back(record.uuid, record.checksum);
    entry.m_name = kez::utils::NarrowToWide(record.name);
    entry.m_type = record.type;
    entry.m_size = record.size;
    entry.m_referenceCount = record.references;
    entry.m_referenced = false;
    ++m_ui64StepCounter;
    m_display.StepProgress(D::kIdStepProgress);
    ShowCountText(D::kIdStepCount, m_ui64StepCounter);
    return !IsStopRequested();
}

bool CServerCopyAnalysis::RunReferences()
{
    FlushTexts();
    m_ui64StepCounter = 0;
    m_strStepTotal = KezUtilities::FormatNumber(static_cast<std::uint64_t>(m_mainEntries.size()));
    m_display.SetProgressRange(D::kIdStepProgress, m_mainEntries.size());
    m_display.SetProgressPos(D::kIdStepProgress, 0);
    m_display.SetItemText(D::kIdStepText, kStep3);
    ShowCountText(D::kIdStepCount, 0);
    m_display.SetItemText(D::kIdDetailText, L"Referenced objects:");
    for (int id : {D::kIdDetailText, D::kIdReferenceCount, D::kIdDetailProgress})
        m_display.ShowItem(id, true);

    for (const CTreeEntrySource& main : m_mainEntries) {
        if (Stopped())
            return false;
        m_ui64ReferenceCounter = 0;
        m_display.SetProgressPos(D::kIdDetailProgress, 0);
        m_display.SetProgressRange(D::kIdDetailProgress, main.m_referenceCount);
        m_ui64ReferenceTotal = main.m_referenceCount;
        ShowCountText(D::kIdReferenceCount, 0);

        bool known = false;
        CTreeEntrySource* entry = AddSourceEntry(nullptr, main.m_uuid, main.m_checksum, main.m_name, main.m_type,
                                                 main.m_size, main.m_referenceCount, known);
        if (!entry) {
            Fail(kOutOfMemory, true);
            return false;
        }
        if (!known) {
            if (!m_pReferenceReader) {
                if (!m_pReferenceSession)
                    m_pReferenceSession = std::make_unique<CVAcquireExecuteSession>(
                        GetSourceServerId(), m_profile.modulePrefix + kModuleStep3, m_pHolder);
                CKezDbI* session = m_pReferenceSession->GetSession();
                if (!session) {
                    m_pReferenceSession.reset();
                    Fail(kSourceGone, true);
                    return false;
                }
                m_pReferenceReader.reset(new (std::nothrow) CVDBFile(session));
                if (!m_pReferenceReader) {
                    Fail(kOutOfMemory, true);
                    return false;
                }
            }
            m_pCurrentParent = entry;
            m_pReferenceReader->EnumReferences(entry->m_uuid, &CServerCopyAnalysis::OnEnumReference, this,
                                               kRequestReferences, 0);
        }
        if (Stopped())
            return false;
        const auto row = m_mainRows.find(main.m_uuid);
        if (row != m_mainRows.end() && row->second && !row->second->HasColumn(m_profile.colObjectCount)) {
            std::uint64_t count = 1;
            std::uint64_t size = entry->m_size;
            if (!entry->m_children.empty()) {
                std::set<CUUID> visited;
                count = 0;
                size = 0;
                entry->CountSubtree(visited, count, size);
            }
            row->second->SetOrAddColumn<unsigned int>(m_profile.colObjectCount, static_cast<unsigned int>(count));
            row->second->SetOrAddColumn<std::uint64_t>(m_profile.colObjectSize, size);
        }
        m_visited.clear();
        AddEntryToTree(entry, TVI_ROOT);
        ++m_ui64StepCounter;
        m_display.StepProgress(D::kIdStepProgress);
        ShowCountText(D::kIdStepCount, m_ui64StepCounter);
    }
    m_pReferenceSession.reset();
    m_shown.clear();
    if (Stopped())
        return false;
    m_display.RedrawTree();
    for (int id : {D::kIdDetailText, D::kIdReferenceCount, D::kIdDetailProgress})
        m_display.ShowItem(id, false);
    return true;
}

bool CServerCopyAnalysis::OnEnumReference(const char* folderPath, const VDBFD* record, void* context)
{
    auto* analysis = static_cast<CServerCopyAnalysis*>(context);
    if (!analysis || !analysis->m_pCurrentParent || !record)
        return false;
    try {
        analysis->m_sourceFolders.emplace(CUUID(record->uuid), folderPath ? folderPath : "/");
        return analysis->HandleReference(*record);
    } catch (const std::bad_alloc&) {
        return false;
    }
}

bool CServerCopyAnalysis::HandleReference(const VDBFD& record)
{
    // A reference to an object that does not exist has nothing to copy.
    if (record.IsMissing())
        return true;
    if (m_bDuplicateWithReferences && record.type == kTypeBaseFont)
        return true;
    if (IsStopRequested() || !SourceServerExists())
        return false;
    CTreeEntrySource* parent = m_pCurrentParent;
    bool known = false;
    CTreeEntrySource* entry = AddSourceEntry(parent, record.uuid, record.checksum,
                                             kez::utils::NarrowToWide(record.name), record.type, record.size, 0, known);
    if (!entry) {
        m_pCurrentParent = parent;
        return false;
    }
    if (!known && m_pReferenceReader)
        m_pReferenceReader->EnumReferences(entry->m_uuid, &CServerCopyAnalysis::OnEnumReference, this,
                                           kRequestReferences, 0);
    m_pCurrentParent = parent;
    return true;
}

bool CServerCopyAnalysis::SourceServerExists() const
{
    return FindServer(GetSourceServerId()) != nullptr;
}

CTreeEntrySource* CServerCopyAnalysis::AddSourceEntry(CTreeEntrySource* parent, const GUID& uuid,
                                                      const CCRC64& checksum, const std::wstring& name,
                                                      std::uint16_t type, std::uint64_t size,
                                                      std::uint32_t referenceCount, bool& alreadyKnown)
{
    alreadyKnown = false;
    CTreeEntrySource* entry = nullptr;
    try {
        CTreeEntrySource candidate(CUUID(uuid), checksum);
        candidate.m_name = name;
        candidate.m_type = type;
        candidate.m_size = size;
        candidate.m_referenceCount = referenceCount;
        candidate.m_referenced = parent != nullptr;
        auto [it, inserted] = m_sourceSet.insert(std::move(candidate));
        alreadyKnown = !inserted;
        // The set orders by UUID only; the other fields may change.
        entry = const_cast<CTreeEntrySource*>(&*it);
        if (parent)
            parent->m_children.push_back(entry);
        if (inserted)
            m_objectsToCheck.push_back(entry->m_uuid);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    m_pCurrentParent = entry;
    if (parent && parent->m_referenceCount != 0) {
        ++m_ui64ReferenceCounter;
        m_display.StepProgress(D::kIdDetailProgress);
        ShowCountText(D::kIdReferenceCount, m_ui64ReferenceCounter);
    }
    if (!alreadyKnown) {
        if (parent) {
            ++m_ui64ReferencedCount;
            m_ui64ReferencedSize += size;
            m_ui64ReferencedTransferSize = m_ui64ReferencedSize;
            Pend(kPendReferenced | kPendReferencedTransfer | kPendTotals | kPendTotalTransfer);
        } else {
            ++m_ui64MainCount;
            m_ui64MainSize += size;
            m_ui64MainTransferSize = m_ui64MainSize;
            Pend(kPendMain | kPendMainTransfer | kPendTotals | kPendTotalTransfer);
        }
    }
    return entry;
}

void CServerCopyAnalysis::AddEntryToTree(CTreeEntrySource* entry, HTREEITEM parent)
{
    if (!entry || (m_bDuplicateWithReferences && entry->m_type == kTypeBaseFont) || IsStopRequested())
        return;
    if (!m_visited.insert(entry->m_uuid).second)
        return;
    const HTREEITEM item = InsertTreeItem(parent, entry, kez::explore::GetImageIndexForObjectType(entry->m_type));
    if (IsStopRequested())
        return;
    if (!entry->m_treeItem)
        entry->m_treeItem = item;
    for (CTreeEntrySource* child : entry->m_children)
        AddEntryToTree(child, item);
}

HTREEITEM CServerCopyAnalysis::InsertTreeItem(HTREEITEM parent, CTreeEntrySource* entry, int image,
                                              bool parentWhenShown, bool itemWhenShown)
{
    if (!entry)
        return parent;
    const bool first = m_shown.insert(entry->m_uuid).second;
    if (!first && parentWhenShown)
        return parent;
    if (!first && itemWhenShown)
        return entry->m_treeItem;
    std::wstring text = entry->m_name + L" (" + TypeName(entry->m_type);
    if (first)
        text += L" - " + KezUtilities::FormatByteSize(static_cast<std::int64_t>(entry->m_size));
    text += L")";
    if (IsStopRequested())
        return parent;
    if (m_bDuplicateWithReferences)
        AddToTypeFilter(*entry);
    const HTREEITEM item = m_display.InsertTreeItem(parent, text, image, entry);
    if (!first && item)
        m_display.SetTreeItemColor(item, kColorRepeated);
    return item;
}

void CServerCopyAnalysis::AddToTypeFilter(const CTreeEntrySource& entry)
{
    if (!m_bDuplicateWithReferences || m_selectedUuids.count(entry.m_uuid) != 0)
        return;
    STypeInfo& info = m_typeFilter[entry.m_type];
    info.type = entry.m_type;
    info.size = entry.m_size;
    info.uuids.insert(entry.m_uuid);
    m_display.TypeFilterChanged(info);
}

bool CServerCopyAnalysis::RunTargetObjects()
{
    FlushTexts();
    m_ui64StepCounter = 0;
    m_strStepTotal = KezUtilities::FormatNumber(static_cast<std::uint64_t>(m_objectsToCheck.size()));
    m_display.SetProgressRange(D::kIdStepProgress, m_objectsToCheck.size());
    m_display.SetProgressPos(D::kIdStepProgress, 0);
    const std::wstring step = std::wstring(L"Step 4 - Preparing analysis of objects") +
                              (m_bDuplicateWithReferences ? L":" : L" on the target server:");
    m_display.SetItemText(D::kIdStepText, step);
    ShowCountText(D::kIdStepCount, 0);
    {
        CVAcquireExecuteSession borrow(GetTargetServerId(), m_profile.modulePrefix + step.substr(0, step.size() - 1),
                                       m_pHolder);
        CKezDbI* session = borrow.GetSession();
        if (!session) {
            Fail(kTargetGone, true);
            return false;
        }
        session->EnumTree(m_objectsToCheck, &CServerCopyAnalysis::OnEnumTargetObject, this, kRequestTargetObjects, 0,
                          nullptr, -1);
        if (!IsStopRequested() && m_pOptions && !m_bDuplicateWithReferences)
            FindTakenNames(*session);
    }
    return !Stopped();
}

void CServerCopyAnalysis::FindTakenNames(CKezDbI& session)
{
    const std::uint32_t mode = m_pOptions->structureMode;
    const CUUID targetFolder = m_pTargetFolder ? *m_pTargetFolder : CUUID();
    // The target folder's path, below which the third mode rebuilds the structure.
    std::string base;
    if (mode == CVDBConstants::eServerCopyRebuildStructureUnderTarget && !targetFolder.IsNull()) {
        base = session.GetPathName(targetFolder);
        if (base.empty())
            return;
    }
    // Folder path on the target -> the folder there (null: the top level), or none yet.
    std::map<std::string, std::optional<CUUID>> folders;
    for (const CUUID& uuid : m_objectsToCheck) {
        if (IsStopRequested())
            return;
        if (m_targetSet.find(uuid) != m_targetSet.end())
            continue;
        const auto source = m_sourceSet.find(uuid);
        if (source == m_sourceSet.end())
            continue;
        const bool container = IsFolderOrProject(source->m_type);
        std::optional<CUUID> folder = targetFolder;
        if (mode != CVDBConstants::eServerCopyToTargetFolderOnly) {
            const auto known = m_sourceFolders.find(uuid);
            std::string own = known != m_sourceFolders.end() ? known->second : std::string("/");
            while (own.size() > 1 && own.back() == '/')
                own.pop_back();
            const std::string path = base + (own == "/" ? std::string() : own);
            auto place = folders.find(path);
            if (place == folders.end()) {
                std::optional<CUUID> found = CUUID();
                if (!path.empty()) {
                    const CUUID there = session.GetUuidFast(path.c_str(), 3);
                    found = there.IsNull() ? std::nullopt : std::optional<CUUID>(there);
                }
                place = folders.emplace(path, found).first;
            }
            // A folder the copy makes holds nothing yet.
            folder = place->second;
            if (!folder && path.empty())
                folder = CUUID();
        }
        if (!folder)
            continue;
        if (folder->IsNull() && !container) {
            m_places[uuid] = EPlace::eTopLevel;
            continue;
        }
        // A main object keeps the name of its row, a referenced one its own.
        std::wstring name = source->m_name;
        if (const auto row = m_mainRows.find(uuid); row != m_mainRows.end() && row->second && !source->m_referenced)
            name = row->second->GetName().GetText();
        const CUUID taken = session.GetUuid(*folder, kez::utils::WideToUtf8(name).c_str(), -1);
        if (taken.IsNull())
            continue;
        const std::uint16_t type = session.GetTypeEx(taken);
        // A folder or project of its name is the copy of a container.
        if (container && IsFolderOrProject(type))
            continue;
        m_places[uuid] = type == source->m_type ? EPlace::eTakenBySameType : EPlace::eTakenByOtherType;
    }
}

bool CServerCopyAnalysis::OnEnumTargetObject(const char*, const VDBFD* record, void* context)
{
    auto* analysis = static_cast<CServerCopyAnalysis*>(context);
    if (!analysis || !record)
        return false;
    try {
        return analysis->HandleTargetObject(*record);
    } catch (const std::bad_alloc&) {
        return false;
    }
}

bool CServerCopyAnalysis::HandleTargetObject(const VDBFD& record)
{
    if (IsStopRequested())
        return false;
    CTreeEntryTarget entry(record.uuid, record.checksum);
    entry.m_accessRights = record.accessRights;
    entry.m_owner = static_cast<std::uint16_t>(record.owner);
    entry.m_checkedOutBy = static_cast<std::uint16_t>(record.checkedOutBy);
    entry.m_lockedBy = static_cast<std::uint16_t>(record.lockedBy);
    if (!m_targetSet.insert(std::move(entry)).second) {
        // An object reported twice: the answer cannot be trusted.
        RequestStop();
        return false;
    }
    ++m_ui64StepCounter;
    m_display.StepProgress(D::kIdStepProgress);
    ShowCountText(D::kIdStepCount, m_ui64StepCounter);
    return true;
}

void CServerCopyAnalysis::RunComparison()
{
    FlushTexts();
    m_ui64StepCounter = 0;
    m_display.SetProgressRange(D::kIdStepProgress, m_objectsToCheck.size());
    m_display.SetProgressPos(D::kIdStepProgress, 0);
    m_display.SetItemText(D::kIdStepText, m_bDuplicateWithReferences
                                              ? L"Step 5 - Analyzing objects:"
                                              : L"Step 5 - Analyzing objects on the target server:");
    ShowCountText(D::kIdStepCount, 0);
    if (!CompareWithTargetSet())
        return;
    m_objectsToCheck.clear();
    m_targetSet.clear();
    FlushTexts();
    if (Stopped())
        return;
    ShowSummary();
    m_pReferenceReader.reset();
}

bool CServerCopyAnalysis::CompareWithTargetSet()
{
    m_uiErrors = 0;
    m_uiWarnings = 0;
    for (const CUUID& uuid : m_objectsToCheck) {
        if (Stopped())
            return false;
        const auto target = m_targetSet.find(uuid);
        const auto source = m_sourceSet.find(uuid);
        if (target != m_targetSet.end() && source != m_sourceSet.end()) {
            if (target->m_checkedOutBy != 0)
                ReportHold(*source, *target, target->m_checkedOutBy, false);
            if (target->m_lockedBy != 0)
                ReportHold(*source, *target, target->m_lockedBy, true);
            if (target->m_checksum == source->m_checksum)
                SkipUnchanged(*source);
        }
        if (source != m_sourceSet.end() && m_pOptions && !m_bDuplicateWithReferences)
            ReportPlacement(*source, target != m_targetSet.end() ? &*target : nullptr);
        StepDone();
    }
    return true;
}

void CServerCopyAnalysis::SkipUnchanged(const CTreeEntrySource& source)
{
    if (source.m_referenced) {
        m_ui64ReferencedTransferSize -= std::min(source.m_size, m_ui64ReferencedTransferSize);
        Pend(kPendReferencedTransfer | kPendTotalTransfer);
    } else {
        m_ui64MainTransferSize -= std::min(source.m_size, m_ui64MainTransferSize);
        Pend(kPendMainTransfer | kPendTotalTransfer);
    }
}

void CServerCopyAnalysis::ShowSummary()
{
    if (m_uiErrors != 0 || m_uiWarnings != 0)
        AddRow(L"", nullptr, 0, false);
    const std::wstring errors = KezUtilities::FormatNumber(m_uiErrors);
    const std::wstring warnings = KezUtilities::FormatNumber(m_uiWarnings);
    if (m_uiErrors == 0 && m_uiWarnings == 0)
        AddRow(L"Info: Analysis finished without any warnings or errors!", nullptr, 0, false);
    else if (m_uiErrors == 0)
        AddRow(L"Warning: Analysis finished with " + warnings + L" warnings!", nullptr, kColorWarning, true);
    else if (m_uiWarnings == 0)
        AddRow(L"Error: Analysis finished with " + errors + L" errors!", nullptr, kColorError, true);
    else
        AddRow(L"Info: Analysis finished with " + errors + L" errors and " + warnings + L" warnings!", nullptr,
               kColorError, true);
    OfferContinue();
}

void CServerCopyAnalysis::OfferContinue()
{
    m_display.EnsureLastWarningVisible();
    m_display.SetOkText(L"Continue...");
    m_display.Beep();
}

void CServerCopyAnalysis::ReportHold(const CTreeEntrySource& source, const CTreeEntryTarget& target, std::uint16_t user,
                                     bool locked)
{
    const bool error =
        !m_bTargetUserAdmin && m_nTargetUserId != static_cast<int>(user) && !(target.m_checksum == source.m_checksum);
    std::wstring message = error ? L"Error: The " : L"Warning: The ";
    message += TypeName(source.m_type) + L" '" + source.m_name;
    message += locked ? L"' is locked by '" : L"' is checked out by '";
    message += UserName(user) + L"' on the target server!";
    AddRow(message, source.m_treeItem, error ? kColorError : kColorWarning, true);
    if (error)
        ++m_uiErrors;
    else
        ++m_uiWarnings;
}

void CServerCopyAnalysis::ReportPlacement(const CTreeEntrySource& source, const CTreeEntryTarget* target)
{
    const bool overwrite = source.m_referenced ? m_pOptions->overwriteReferences : m_pOptions->overwrite;
    const std::wstring object = L"The " + TypeName(source.m_type) + L" '" + source.m_name + L"'";
    const auto error = [&](const std::wstring& text) {
        AddRow(L"Error: " + object + text, source.m_treeItem, kColorError, true);
        ++m_uiErrors;
    };
    // A file without a checksum (marked corrupt, or declared without content) is never copied.
    if (!IsFolderOrProject(source.m_type) && source.m_checksum.IsNull()) {
        error(L" cannot be copied, since it carries no checksum on the source server!");
        return;
    }
    if (target) {
        // The copy keeps a file of other content there, and the entry fails its checksum.
        if (!overwrite && !source.m_referenced && !IsFolderOrProject(source.m_type) &&
            !(source.m_checksum == CCRC64(1, 1)) && !(target->m_checksum == source.m_checksum))
            error(L" exists on the target server with other content and is not overwritten!");
        return;
    }
    const auto place = m_places.find(source.m_uuid);
    if (place == m_places.end())
        return;
    switch (place->second) {
    case EPlace::eTopLevel:
        error(L" cannot be copied into the top level of the target server!");
        break;
    case EPlace::eTakenByOtherType:
        error(L" cannot be copied, since an object of another type has its name in its folder on the target "
              L"server!");
        break;
    case EPlace::eTakenBySameType:
        if (!overwrite) {
            error(L" cannot be copied, since another object of its name is in its folder on the target server and is "
                  L"not overwritten!");
            break;
        }
        AddRow(L"Warning: " + object + L" overwrites another object of its name in its folder on the target server!",
               source.m_treeItem, kColorWarning, true);
        ++m_uiWarnings;
        break;
    }
}

void CServerCopyAnalysis::Fail(const std::wstring& message, bool beep)
{
    FlushTexts();
    AddRow(message, nullptr, kColorError, true);
    m_display.SetOkText(L"Close");
    m_display.EnableOk(true);
    if (beep)
        m_display.Beep();
    m_eOutcome = EOutcome::eFailed;
}

void CServerCopyAnalysis::AddRow(const std::wstring& message, HTREEITEM item, unsigned long color, bool colored)
{
    try {
        auto row = std::make_unique<CRowWarning>(message, item);
        if (colored)
            row->SetTextColor(color);
        m_display.AddWarningRow(std::move(row));
    } catch (const std::bad_alloc&) {
        // The row stays out.
    }
}

void CServerCopyAnalysis::FreeAllRows()
{
    if (!m_pPrepared)
        return;
    for (CRowFiles* row : *m_pPrepared)
        delete row;
    m_pPrepared->clear();
}

void CServerCopyAnalysis::ShowCountText(int id, std::uint64_t counter)
{
    if (id == D::kIdStepCount) {
        m_ui64ShownStepCount = counter;
        Pend(kPendStepCount);
    } else {
        m_ui64ShownReferenceCount = counter;
        Pend(kPendReferenceCount);
    }
}

void CServerCopyAnalysis::Pend(unsigned texts)
{
    m_uiPendingTexts |= texts;
    const auto now = std::chrono::steady_clock::now();
    if (now - m_lastTextFlush >= std::chrono::milliseconds(kTextIntervalMs))
        FlushTexts();
}

void CServerCopyAnalysis::FlushTexts()
{
    using KezUtilities::FormatByteSize;
    using KezUtilities::FormatNumber;
    const unsigned pending = m_uiPendingTexts;
    m_uiPendingTexts = 0;
    m_lastTextFlush = std::chrono::steady_clock::now();
    if ((pending & kPendDetail) && m_pShownFolder)
        m_display.SetItemText(D::kIdDetailText,
                              L"Folder: '" + *m_pShownFolder + L"' - Object: '" + m_strShownObject + L"'");
    if (pending & kPendStepCount)
        m_display.SetItemText(D::kIdStepCount, FormatNumber(m_ui64ShownStepCount) + L" of " + m_strStepTotal);
    if (pending & kPendReferenceCount)
        m_display.SetItemText(D::kIdReferenceCount,
                              FormatNumber(m_ui64ShownReferenceCount) + L" of " + FormatNumber(m_ui64ReferenceTotal));
    const auto bytes = [](std::uint64_t value) { return FormatByteSize(static_cast<std::int64_t>(value)); };
    if (pending & kPendMain) {
        m_display.SetItemText(D::kIdMainCount, FormatNumber(m_ui64MainCount));
        m_display.SetItemText(D::kIdMainSize, bytes(m_ui64MainSize));
    }
    if (pending & kPendReferenced) {
        m_display.SetItemText(D::kIdReferencedCount, FormatNumber(m_ui64ReferencedCount));
        m_display.SetItemText(D::kIdReferencedSize, bytes(m_ui64ReferencedSize));
    }
    if (pending & kPendTotals) {
        m_display.SetItemText(D::kIdTotalCount, FormatNumber(m_ui64MainCount + m_ui64ReferencedCount));
        m_display.SetItemText(D::kIdTotalSize, bytes(m_ui64MainSize + m_ui64ReferencedSize));
    }
    if (pending & kPendMainTransfer)
        m_display.SetItemText(D::kIdMainTransferSize, bytes(m_ui64MainTransferSize));
    if (pending & kPendReferencedTransfer)
        m_display.SetItemText(D::kIdReferencedTransferSize, bytes(m_ui64ReferencedTransferSize));
    if (pending & kPendTotalTransfer)
        m_display.SetItemText(D::kIdTotalTransferSize, bytes(m_ui64MainTransferSize + m_ui64ReferencedTransferSize));
}

const std::wstring& CServerCopyAnalysis::TypeName(std::uint16_t type)
{
    auto known = m_typeNames.find(type);
    if (known == m_typeNames.end()) {
        const std::uint16_t server = GetTypeNameServerId();
        std::wstring name;
        ADTexterDataTypeNameFromId(server == CRowFiles::kNoServer ? 0 : server).GetText(name, type);
        known = m_typeNames.emplace(type, std::move(name)).first;
    }
    return known->second;
}

std::wstring CServerCopyAnalysis::UserName(std::uint16_t user) const
{
    // The user is one of the target server's.
    const std::uint16_t server = GetTargetServerId();
    std::wstring out;
    ADTexterDataUserNameFromId(server == CRowFiles::kNoServer ? 0 : server).GetText(out, user);
    return out;
}

} // namespace kez::preparation
