#include "gui/preparation/DlgPrepareRecursiveStuff.h"

#include "base/abstractdata/RowFiles.h"
#include "base/platform/kezdbi/KezDbI.h"
#include "base/platform/kezdbi/VDBFD.h"
#include "base/platform/win/Messages.h"
#include "base/servers/KezDbServerBase.h"
#include "base/servers/VAcquireWorkerSession.h"
#include "base/utilities/KezDebug.h"
#include "base/utilities/TextConversion.h"
#include "gui/platform/ui/WaitCursor.h"

#include <memory>
#include <new>

namespace {

constexpr const wchar_t* kNotLoggedInText =
    L"Sorry, converting to lowercase cannot be done!\n\nReason:\nYou are not logged into the Kez QZ Server!";
constexpr const wchar_t* kNoSessionText =
    L"Sorry, converting to lowercase cannot be done right now!\n\nReason:\nNo worker session could be "
    L"acquired.\nPlease wait until another job is done and then try again.";

bool IsContainerType(unsigned short type)
{
    return type == CRowFiles::kTypeFolder || type == CRowFiles::kTypeProject;
}

} // namespace

const UINT CDlgPrepareRecursiveStuff::m_stcuiPrepareFinished =
    ::RegisterWindowMessageW(L"CDlgPrepareRecursiveStuff::m_stcuiPrepareFinished");

CDlgPrepareRecursiveStuff::CDlgPrepareRecursiveStuff(CWnd* parent, const UINT* finishedMessage,
                                                     std::vector<CRowFiles*>* prepared, const unsigned short* serverId)
    : CDlgPrepareRendezVousBase(parent, finishedMessage, prepared, serverId, m_stcuiPrepareFinished), m_lcInfo(true)
{
    CreateModeless();
}

CDlgPrepareRecursiveStuff::~CDlgPrepareRecursiveStuff()
{
    EndBeforeMembersGo();
}

const CDlgPrepareRendezVousBase::SFrameLayout& CDlgPrepareRecursiveStuff::GetFrameLayout() const
{
    static const SFrameLayout layout{
        IDD,
        L"Preparation step for recursive 'Convert to lowercase' action",
        380,
        131,
        RECT{7, 95, 366, 10},
        L"Auto continue (Action will automatically start after preparation step)",
        RECT{262, 110, 55, 14},
        L"Continue",
        RECT{321, 110, 52, 14},
    };
    return layout;
}

void CDlgPrepareRecursiveStuff::CreateMemberControls()
{
    const DWORD child = WS_CHILD | WS_VISIBLE;
    CreateAnchoredControls({
        {&m_gbProgress, L"Button", L"Preparation progress / info", child, IDC_GB_PROGRESS, 7, 7, 366, 82, TOP_LEFT,
         BOTTOM_RIGHT},
        {&m_lcInfo, L"ListView", nullptr, child | LVS_REPORT | LVS_OWNERDATA, IDC_LC_INFO, 14, 19, 352, 14, TOP_LEFT,
         BOTTOM_RIGHT},
        {&m_stFolder, L"Static", L"Main folders/projects processed:", child | SS_LEFT, IDC_ST_FOLDER, 14, 37, 300, 8,
         BOTTOM_LEFT, BOTTOM_LEFT},
        {&m_stMainCount, L"Static", L"0", child | SS_RIGHT, IDC_ST_MAIN_COUNT, 318, 37, 48, 8, BOTTOM_RIGHT,
         BOTTOM_RIGHT},
        {&m_pbMain, L"msctls_progress32", L"", child | WS_BORDER, IDC_PB_MAIN, 14, 47, 352, 9, BOTTOM_LEFT,
         BOTTOM_RIGHT},
        {&m_stObject, L"Static", L"Subfolders/-projects processed:", child | SS_LEFT, IDC_ST_OBJECT, 14, 61, 300, 8,
         BOTTOM_LEFT, BOTTOM_LEFT},
        {&m_stSecondaryCount, L"Static", L"0", child | SS_RIGHT, IDC_ST_SECONDARY_COUNT, 318, 61, 48, 8, BOTTOM_RIGHT,
         BOTTOM_RIGHT},
        {&m_pbSecondary, L"msctls_progress32", L"", child | WS_BORDER, IDC_PB_SECONDARY, 14, 71, 352, 9, BOTTOM_LEFT,
         BOTTOM_RIGHT},
    });
}

void CDlgPrepareRecursiveStuff::DoDataExchange(CDataExchange* pDX)
{
    // The controls are made by CreateMemberControls and kept as members.
    CDlgPrepareRendezVousBase::DoDataExchange(pDX);
}

BOOL CDlgPrepareRecursiveStuff::OnInitDialog()
{
    if (GetServerId() == 0)
        KEZ_REPORT_ERROR(KezDebug::eFailedPrecondition, L"No server!", true);
    BeginInitDialog();
    if (!StartPreparation(&CDlgPrepareRecursiveStuff::DoPrepare,
                          "DlgPrepRecurStuff-DoPrepare-" + std::to_string(GetServerId())))
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"The preparation thread could not be started!", true);
    EndInitDialog();
    return TRUE;
}

// ---- The walk ----

unsigned CDlgPrepareRecursiveStuff::DoPrepare(void* thread)
{
    return RunPreparation<CDlgPrepareRecursiveStuff>(thread, &CDlgPrepareRecursiveStuff::DoPrepare);
}

unsigned CDlgPrepareRecursiveStuff::DoPrepare()
{
    std::vector<CRowFiles*>* rows = GetPreparedRows();
    // Given back when the walk ends.
    CVAcquireWorkerSession borrow(L"CDlgPrepareRecursiveStuff::DoPrepare", GetServerId(), this, kNotLoggedInText,
                                  kNoSessionText);
    CKezDbI* session = borrow.GetSession();
    if (!session) {
        DiscardPreparedRows();
        MakeContinueClose();
        return 0;
    }
    if (!rows || rows->empty() || !rows->front())
        return 0;
    SRecursiveEnumContext context;
    context.pDialog = this;
    context.pSession = session;
    context.folder = rows->front()->GetUUID();
    session->EnumTree(context.folder, &CDlgPrepareRecursiveStuff::OnObjectEnumerated, &context, kEnumRequestFirst, 0, 0,
                      nullptr);
    return 0;
}

bool CDlgPrepareRecursiveStuff::OnObjectEnumerated(const char*, const VDBFD* object, void* context)
{
    auto* walk = static_cast<SRecursiveEnumContext*>(context);
    if (!walk || !walk->pDialog || !walk->pSession || !object) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"No walk context!", true);
        return false;
    }
    CDlgPrepareRecursiveStuff* dialog = walk->pDialog;
    if (dialog->IsStopSignalled())
        return false;
    CUUID parent = walk->folder;
    const std::wstring name = kez::utils::NarrowToWide(object->name);
    if (IsContainerType(object->type)) {
        const std::wstring text = L"Folder/Project: " + name;
        dialog->OnUi([dialog, &text] { dialog->m_stFolder.SetWindowTextW(text.c_str()); });
        // Everything below the object comes before it.
        SRecursiveEnumContext child;
        child.pDialog = dialog;
        child.pSession = walk->pSession;
        child.folder = object->uuid;
        walk->pSession->EnumTree(child.folder, &CDlgPrepareRecursiveStuff::OnObjectEnumerated, &child,
                                 kEnumRequestDeeper, 0, 0, nullptr);
        parent = CUUID();
    }
    const std::wstring text = L"Object: " + name;
    dialog->OnUi([dialog, &text] { dialog->m_stObject.SetWindowTextW(text.c_str()); });
    try {
        auto row =
            std::make_unique<CRowFiles>(dialog->GetServerId(), object->uuid, name, object->type, object->size, false);
        if (!parent.IsNull())
            row->AddFolderUUID(parent);
        dialog->GetPreparedRows()->push_back(row.get());
        row.release();
    } catch (const std::bad_alloc&) {
        // A row that cannot be made is left out.
    }
    return !dialog->IsStopSignalled();
}

// ---- Continue ----

void CDlgPrepareRecursiveStuff::OnOK()
{
    if (IsPreparationRunning()) {
        KEZ_REPORT_ERROR(KezDebug::eFailedPrecondition, L"The preparation thread still runs!", true);
        return;
    }
    if (IsStopSignalled()) {
        // A stopped preparation left the list partly done: never handed over.
        KEZ_REPORT_ERROR(KezDebug::eFailedPrecondition, L"The preparation was stopped!", true);
        Finish(false);
        return;
    }
    m_pbContinue.EnableWindow(FALSE);
    CWaitCursor wait;
    const std::vector<CRowFiles*>* rows = GetPreparedRows();
    const bool goOn = rows && !rows->empty();
    if (goOn)
        ApplyAutoContinueToParent();
    Finish(goOn);
}
