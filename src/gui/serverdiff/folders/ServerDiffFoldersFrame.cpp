#include "gui/serverdiff/folders/ServerDiffFoldersFrame.h"

#include "base/abstractdata/ADFileManagerFile.h"
#include "base/abstractdata/FileManager.h"
#include "base/abstractdata/FileManagerPolicies.h"
#include "base/abstractdata/RowFiles.h"
#include "base/abstractdata/RowFilesForVListCtrlHelper.h"
#include "base/abstractdata/VJobMessageArchiveGetContentFinished.h"
#include "base/abstractdata/VJobMessageArchiveGotContent.h"
#include "base/abstractdata/VJobMessageArchiveGotHeader.h"
#include "base/abstractdata/VJobMessageArchiveGotStats.h"
#include "base/abstractdata/VJobMessageArchiveRowFiles.h"
#include "base/archives/KezArchives.h"
#include "base/archives/VArchivesInterface.h"
#include "base/archives/VJobArchiveGetContent.h"
#include "base/platform/kezdbi/VDBAdmin.h"
#include "base/platform/kezdbi/VDBFD.h"
#include "base/platform/win/Kernel.h"
#include "base/servers/KezDbServerBase.h"
#include "base/utilities/KezDebug.h"
#include "base/utilities/ProcessUtilities.h"
#include "base/utilities/TextConversion.h"
#include "gui/explore/tree/ObjectTypeImages.h"
#include "gui/serverdiff/ServerDiffDefs.h"
#include "gui/serverdiff/ServerDiffOptionsView.h"
#include "gui/serverdiff/ServerDiffTypeBaseView.h"
#include "gui/serverdiff/folders/FoldersServerReader.h"
#include "gui/serverdiff/folders/RetrieveFoldersThreadManager.h"
#include "gui/serverdiff/folders/ServerDiffFoldersView.h"
#include "gui/serverdiff/folders/ServerDiffJobData.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

using kez::serverdiff::CFoldersMatcher;
using kez::serverdiff::GroupedNumber;

namespace {

// The flags the folders kind reads and compares; name and type always.
constexpr std::uint32_t kFolderRequests =
    CFoldersMatcher::kRequestName | CFoldersMatcher::kRequestType | CFoldersMatcher::kRequestAccess |
    CFoldersMatcher::kRequestOwner | CFoldersMatcher::kRequestDateCreated | CFoldersMatcher::kRequestDateExpiration;
// Folders and projects.
constexpr int kContainers = 3;
constexpr std::uint32_t kRowLimit = 0x7FFFFFFF;

using TypeTexter = ADTexter<unsigned short, ADTexterDataTypeNameFromId>;
using TypeLesser = ADLesser<unsigned short, ADLesserDataTypeNameFromId>;
using OwnerTexter = ADTexter<unsigned short, ADTexterDataUserNameFromId>;
using OwnerLesser = ADLesser<unsigned short, ADLesserDataUserNameFromId>;

CRetrieveFoldersThreadManager* ManagerOf(void* record)
{
    auto* thread = static_cast<RendezVous::CBaseThread*>(record);
    if (!thread)
        return nullptr;
    kez::utils::SetThreadName(::GetCurrentThreadId(), thread->GetName());
    return dynamic_cast<CRetrieveFoldersThreadManager*>(
        reinterpret_cast<CRetrieveDataThreadManager*>(thread->GetParam()));
}

} // namespace

IMPLEMENT_DYNCREATE(CServerDiffFoldersFrame, "CServerDiffFoldersFrame", CServerDiffTypeBaseFrame)

BEGIN_MESSAGE_MAP(CServerDiffFoldersFrame, CServerDiffTypeBaseFrame)
ON_REGISTERED_MESSAGE(CVArchivesInterface::m_stcuiMessage, &CServerDiffFoldersFrame::OnArchiveJobMessage)
END_MESSAGE_MAP()

CServerDiffFoldersFrame::CServerDiffFoldersFrame() : CServerDiffTypeBaseFrame(L"folders") {}

CServerDiffFoldersFrame::~CServerDiffFoldersFrame()
{
    // The pending rows refer to the tree: they go first.
    m_pMatcher.reset();
    m_pTree.reset();
}

BOOL CServerDiffFoldersFrame::PreCreateWindow(CREATESTRUCT& cs)
{
    if (!m_pTree) {
        m_pTree = std::make_unique<CFileManager>(std::wstring(), L'/');
        m_pMatcher = std::make_unique<CFoldersMatcher>(*m_pTree);
        m_pMatcher->SetImageOfType([](std::uint16_t type) { return kez::explore::GetImageIndexForObjectType(type); });
    }
    if (!CServerDiffTypeBaseFrame::PreCreateWindow(cs))
        return FALSE;
    SetViewClass(RUNTIME_CLASS(CServerDiffFoldersView));
    return TRUE;
}

CRetrieveDataThreadManager* CServerDiffFoldersFrame::CreateRetrieveManager()
{
    return new CRetrieveFoldersThreadManager();
}

bool CServerDiffFoldersFrame::GetRunSides(SServerDiffSide& left, SServerDiffSide& right)
{
    CServerDiffOptionsView* options = GetOptionsView();
    if (!options)
        return false;
    left = options->GetLeftSide();
    right = options->GetRightSide();
    return true;
}

bool CServerDiffFoldersFrame::GetShowOnlyMissing()
{
    CServerDiffOptionsView* options = GetOptionsView();
    return options && options->GetShowOnlyMissing();
}

bool CServerDiffFoldersFrame::PrepareRetrieveManagers()
{
    auto* left = dynamic_cast<CRetrieveFoldersThreadManager*>(GetLeftRetrieveManager());
    auto* right = dynamic_cast<CRetrieveFoldersThreadManager*>(GetRightRetrieveManager());
    SServerDiffSide leftSide;
    SServerDiffSide rightSide;
    if (!left || !right || !m_pMatcher || !GetRunSides(leftSide, rightSide))
        return false;
    std::uint32_t request = CFoldersMatcher::kRequestName | CFoldersMatcher::kRequestType;
    if (GetLeftView())
        request |= CRowFilesForVListCtrlHelper::GetFilePoolRequestFromShownColumns(GetLeftView()->GetList(), nullptr,
                                                                                   nullptr, nullptr) &
                   kFolderRequests;
    m_pMatcher->SetOptions({request, GetShowDifferences(), GetShowOnlyMissing()});
    ++m_uiRun;
    if (!left->InitFolderSide(this, leftSide.handle, leftSide.session, request, true))
        return false;
    if (!right->InitFolderSide(this, rightSide.handle, rightSide.session, request, false))
        return false;
    left->m_uiRun = m_uiRun;
    right->m_uiRun = m_uiRun;
    return true;
}

void CServerDiffFoldersFrame::StartRetrieveThreads()
{
    const auto add = [](CRetrieveDataThreadManager* manager, const char* prefix) {
        if (manager)
            manager->AddThread(&CServerDiffFoldersFrame::RetrieveFoldersThreadProc, true,
                               reinterpret_cast<DWORD_PTR>(manager), prefix + std::to_string(manager->GetSideHandle()));
    };
    add(GetLeftRetrieveManager(), "ServerDiffFoldersRetrieveL-");
    add(GetRightRetrieveManager(), "ServerDiffFoldersRetrieveR-");
}

void CServerDiffFoldersFrame::StartCompareThread()
{
    if (GetCompareManager())
        GetCompareManager()->AddThread(&CServerDiffFoldersFrame::CompareFoldersThreadProc, true,
                                       reinterpret_cast<DWORD_PTR>(GetCompareManager()), "ServerDiffFoldersCompare");
}

unsigned CServerDiffFoldersFrame::RetrieveFoldersThreadProc(void* record)
{
    CRetrieveFoldersThreadManager* manager = ManagerOf(record);
    auto* frame = manager ? dynamic_cast<CServerDiffFoldersFrame*>(manager->GetFrame()) : nullptr;
    if (!frame)
        return 0;
    const bool done = kez::serverdiff::IsServerSide(manager->GetSideHandle()) ? frame->RetrieveServerSide(manager)
                                                                              : frame->RetrieveArchiveSide(manager);
    return done ? 1 : 0;
}

unsigned CServerDiffFoldersFrame::CompareFoldersThreadProc(void* record)
{
    auto* thread = static_cast<RendezVous::CBaseThread*>(record);
    if (!thread)
        return 0;
    kez::utils::SetThreadName(::GetCurrentThreadId(), thread->GetName());
    auto* manager = reinterpret_cast<CCompareDataThreadManager*>(thread->GetParam());
    auto* frame = manager ? dynamic_cast<CServerDiffFoldersFrame*>(manager->GetFrame()) : nullptr;
    if (!frame)
        return 0;
    frame->CompareData(manager);
    return 1;
}

bool CServerDiffFoldersFrame::RetrieveServerSide(CRetrieveFoldersThreadManager* manager)
{
    CKezDbServerBase* session = manager->GetSession();
    if (!session)
        return false;
    const std::uint64_t total = kez::serverdiff::CountServerFolders(*session);
    manager->m_nTotal = total;
    PostProgressRange(manager->GetChannel(), L"Reading " + GroupedNumber(total) + L" items",
                      static_cast<std::uint32_t>(total));
    kez::serverdiff::ReadServerFolders(
        *session, manager->GetRequest(), [manager] { return manager->IsStopped(); },
        [this, manager](const VDBFD& record, const std::wstring& path) {
            return ProcessFolder(record, nullptr, path, manager);
        });
    return true;
}

bool CServerDiffFoldersFrame::ProcessFolder(const VDBFD& record, const CUUID* parent, const std::wstring& path,
                                            CRetrieveFoldersThreadManager* manager)
{
    const bool server = kez::serverdiff::IsServerSide(manager->GetSideHandle());
    if (!m_pMatcher->ProcessFolder(record, parent, path, manager->IsLeft(), true,
                                   [this](CRowForVListCtrl* row) { AddDifferenceRow(row); }))
        return false;
    const std::uint64_t done = ++manager->m_nDone;
    if (manager->IsStopped())
        return false;
    if (server && done % 100 == 0)
        PostProgressPos(manager->GetChannel(), GroupedNumber(done) + L" of " + GroupedNumber(manager->m_nTotal),
                        static_cast<std::uint32_t>(done));
    return true;
}

void CServerDiffFoldersFrame::AddDifferenceRow(CRowForVListCtrl* row)
{
    // Under the list's row lock: the list may be drawn meanwhile.
    if (!AppendResultRow(row))
        delete row;
}

bool CServerDiffFoldersFrame::RetrieveArchiveSide(CRetrieveFoldersThreadManager* manager)
{
    if (!CKezArchives::Instance()->FindArchive(manager->GetSideHandle()))
        return false;
    {
        CVLightLockGuard guard(m_pMatcher->GetLock());
        manager->m_nOutstandingJobs = 1;
    }
    if (!QueueContentJob(manager, {CUUID()})) {
        CVLightLockGuard guard(m_pMatcher->GetLock());
        manager->m_nOutstandingJobs = 0;
        manager->m_strFailure = L"The archive could not be read.";
        return false;
    }
    if (manager->IsStopped())
        return true;
    for (;;) {
        const DWORD result = ::WaitForSingleObject(manager->GetWaitEvent(), 1000);
        if (result == WAIT_OBJECT_0)
            return manager->m_strFailure.empty();
        if (result != WAIT_TIMEOUT)
            return false;
        if (manager->IsStopped())
            return true;
    }
}

bool CServerDiffFoldersFrame::QueueContentJob(CRetrieveFoldersThreadManager* manager, const std::vector<CUUID>& folders)
{
    const auto archive = CKezArchives::Instance()->FindArchive(manager->GetSideHandle());
    if (!archive)
        return false;
    // The job framework deletes the data with the job's finished message, or at once when it
    // refuses the job.
    auto* data = new CServerDiffJobData(manager, manager->m_uiRun);
    const CVJobArchiveGetContent job(archive->m_Archive, CVJobArchiveGetContent::eModeTree, GetSafeHwnd(), data, false,
                                     folders, kContainers, false, kRowLimit, false, true, std::wstring());
    return CVArchivesInterface::Instance()->AddJob(&job);
}

LRESULT CServerDiffFoldersFrame::OnArchiveJobMessage(WPARAM wParam, LPARAM /*lParam*/)
{
    std::unique_ptr<CVJobMessage> message(reinterpret_cast<CVJobMessage*>(wParam));
    if (!message)
        return 0;
    auto* batch = dynamic_cast<CVJobMessageArchiveRowFiles*>(message.get());
    auto* data = dynamic_cast<CServerDiffJobData*>(message->m_pUserData);
    CRetrieveFoldersThreadManager* manager = data ? data->m_pManager : nullptr;
    const bool ours = manager && (manager == GetLeftRetrieveManager() || manager == GetRightRetrieveManager()) &&
                      data->m_uiRun == manager->m_uiRun && m_pMatcher;
    if (message->m_uiJobType != CVJobArchiveGetContent::eModeTree || !ours) {
        if (batch)
            batch->ClearRows();
        return 0;
    }
    switch (message->m_uiMessageType) {
    case 0: // the job's end: without its content-finished message it read nothing
        if (!data->m_bContentFinished) {
            if (!manager->IsStopped())
                FailArchiveSide(manager, L"The archive could not be read.");
            EndArchiveJob(manager);
        }
        break;
    case CVJobMessageArchiveGotHeader::kMessageType:
        if (const auto* header = dynamic_cast<const CVJobMessageArchiveGotHeader*>(message.get()))
            manager->m_nTotal = header->m_Properties.m_uiEntryCount;
        break;
    case CVJobMessageArchiveGotStats::kMessageType:
        if (const auto* stats = dynamic_cast<const CVJobMessageArchiveGotStats*>(message.get()))
            manager->m_nTotal = stats->m_Properties.m_uiEntryCount;
        break;
    case CVJobMessageArchiveGotContent::kMessageType: {
        if (!batch)
            break;
        if (manager->m_nTotal == 0)
            if (const auto archive = CKezArchives::Instance()->FindArchive(manager->GetSideHandle());
                archive && archive->m_Properties.m_uiEntryCount != 0)
                manager->m_nTotal = archive->m_Properties.m_uiEntryCount;
        if (manager->IsStopped())
            break;
        manager->m_archive.TakeRows(
            batch->m_vecRows, [this, manager](const VDBFD& record, const CUUID* parent, const std::wstring& path) {
                const bool goOn = ProcessFolder(record, parent, path, manager);
                PostProgressPos(manager->GetChannel(),
                                GroupedNumber(manager->m_nDone) + L" of " + GroupedNumber(manager->m_nTotal),
                                static_cast<std::uint32_t>(manager->m_nDone));
                return goOn;
            });
        batch->ClearRows();
        break;
    }
    case CVJobMessageArchiveGetContentFinished::kMessageType:
        data->m_bContentFinished = true;
        if (manager->IsStopped()) {
            manager->m_archive.DropAwaiting();
        } else if (manager->m_archive.HasAwaiting()) {
            const std::vector<CUUID> folders = manager->m_archive.TakeAwaiting();
            if (!CKezArchives::Instance()->FindArchive(manager->GetSideHandle())) {
                FailArchiveSide(manager, L"The archive was closed while it was read.");
            } else {
                {
                    CVLightLockGuard guard(m_pMatcher->GetLock());
                    ++manager->m_nOutstandingJobs;
                }
                if (!QueueContentJob(manager, folders)) {
                    FailArchiveSide(manager, L"The archive could not be read.");
                    EndArchiveJob(manager);
                }
            }
        }
        EndArchiveJob(manager);
        break;
    default:
        break;
    }
    if (batch)
        batch->ClearRows();
    return 0;
}

void CServerDiffFoldersFrame::EndArchiveJob(CRetrieveFoldersThreadManager* manager)
{
    CVLightLockGuard guard(m_pMatcher->GetLock());
    if (manager->m_nOutstandingJobs > 0)
        --manager->m_nOutstandingJobs;
    if (manager->m_nOutstandingJobs == 0) {
        manager->m_archive.ClearIndex();
        if (manager->GetWaitEvent())
            ::SetEvent(manager->GetWaitEvent());
    }
}

// The run ends without a compare; the side's status bar gives the reason.
void CServerDiffFoldersFrame::FailArchiveSide(CRetrieveFoldersThreadManager* manager, const std::wstring& reason)
{
    if (manager->m_strFailure.empty())
        manager->m_strFailure = reason;
    CancelRun();
}

bool CServerDiffFoldersFrame::HasFailedSide() const
{
    const std::array<CRetrieveDataThreadManager*, 2> sides{GetLeftRetrieveManager(), GetRightRetrieveManager()};
    return std::ranges::any_of(sides, [](const CRetrieveDataThreadManager* side) {
        const auto* folders = dynamic_cast<const CRetrieveFoldersThreadManager*>(side);
        return folders && !folders->m_strFailure.empty();
    });
}

void CServerDiffFoldersFrame::ShowRetrieveResultLeft()
{
    CServerDiffTypeBaseFrame::ShowRetrieveResultLeft();
    ShowRetrieveResult(GetLeftRetrieveManager(), GetLeftView());
}

void CServerDiffFoldersFrame::ShowRetrieveResultRight()
{
    CServerDiffTypeBaseFrame::ShowRetrieveResultRight();
    ShowRetrieveResult(GetRightRetrieveManager(), GetRightView());
}

void CServerDiffFoldersFrame::ShowRetrieveResult(CRetrieveDataThreadManager* manager, CServerDiffTypeBaseView* view)
{
    auto* folders = dynamic_cast<CRetrieveFoldersThreadManager*>(manager);
    if (folders && view && !folders->m_strFailure.empty() && view->GetStatusBar().GetSafeHwnd())
        view->GetStatusBar().SetText(folders->m_strFailure.c_str(), 0, 0);
}

void CServerDiffFoldersFrame::CompareData(CCompareDataThreadManager* manager)
{
    if (HasFailedSide()) {
        m_pMatcher->Clear();
        return;
    }
    m_pMatcher->CompareData([manager] { return manager->IsStopped(); },
                            [this](CRowForVListCtrl* row) { AddDifferenceRow(row); },
                            [this](bool isRange, std::uint32_t value, const std::wstring& text) {
                                if (isRange)
                                    PostProgressRange(kChannelCompare, text, value);
                                else
                                    PostProgressPos(kChannelCompare, text, value);
                            });
}

void CServerDiffFoldersFrame::ClearData()
{
    if (m_pMatcher)
        m_pMatcher->Clear();
    for (CRetrieveDataThreadManager* side : {GetLeftRetrieveManager(), GetRightRetrieveManager()})
        if (auto* folders = dynamic_cast<CRetrieveFoldersThreadManager*>(side)) {
            folders->m_archive.Reset();
        }
}

void CServerDiffFoldersFrame::OnRunFinished()
{
    ClearData();
    // A side that could not be read leaves no half of a result.
    if (HasFailedSide()) {
        ResetResults();
        ShowRetrieveResult(GetLeftRetrieveManager(), GetLeftView());
        ShowRetrieveResult(GetRightRetrieveManager(), GetRightView());
    }
    if (GetLeftView())
        SetColumnServerHandle(GetLeftRetrieveManager(), &GetLeftView()->GetList());
    if (GetRightView())
        SetColumnServerHandle(GetRightRetrieveManager(), &GetRightView()->GetList());
}

void CServerDiffFoldersFrame::SetColumnServerHandle(CRetrieveDataThreadManager* manager, CVListCtrl* list)
{
    if (!manager || !list)
        return;
    const std::uint16_t handle = manager->GetSideHandle();
    if (handle == CRowFiles::kNoServer)
        return;
    const std::uint32_t offset = manager->IsLeft() ? 0 : kez::serverdiff::kRightColumnOffset;
    SVListCtrlColumn* type = list->GetColumn(static_cast<std::int32_t>(offset + CFoldersMatcher::kColType));
    SVListCtrlColumn* owner = list->GetColumn(static_cast<std::int32_t>(offset + CFoldersMatcher::kColOwner));
    auto* typeTexter = type ? dynamic_cast<TypeTexter*>(type->m_ValueText.m_pTexter.get()) : nullptr;
    auto* typeLesser = type ? dynamic_cast<TypeLesser*>(type->m_ValueOrder.m_pLesser.get()) : nullptr;
    auto* ownerTexter = owner ? dynamic_cast<OwnerTexter*>(owner->m_ValueText.m_pTexter.get()) : nullptr;
    auto* ownerLesser = owner ? dynamic_cast<OwnerLesser*>(owner->m_ValueOrder.m_pLesser.get()) : nullptr;
    if (!typeTexter || !typeLesser || !ownerTexter || !ownerLesser) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", true);
        return;
    }
    if (typeTexter->GetData().GetServerId() == handle)
        return;
    type->m_ValueText.m_pTexter = std::make_unique<TypeTexter>(ADTexterDataTypeNameFromId(handle));
    type->m_ValueOrder.m_pLesser = std::make_unique<TypeLesser>(ADLesserDataTypeNameFromId(handle));
    owner->m_ValueText.m_pTexter = std::make_unique<OwnerTexter>(ADTexterDataUserNameFromId(handle));
    owner->m_ValueOrder.m_pLesser = std::make_unique<OwnerLesser>(ADLesserDataUserNameFromId(handle));
    if (list->GetSafeHwnd())
        list->Invalidate();
}
