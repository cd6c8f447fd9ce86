#include "gui/import/VTavikImportThread.h"

#include "base/platform/win/Kernel.h"
#include "base/platform/win/Messages.h"
#include "gui/import/TavikImportSheet.h"

#include <memory>

using namespace TalmoQZImporterWrapper;

namespace {

using kez::win::EParamOwner;
using kez::win::RegisterWindowMessageOwned;

UINT RegisterPlain(LPCWSTR text)
{
    return RegisterWindowMessageOwned(text, EParamOwner::None, nullptr);
}

// The process-wide importer and whether its last Init or UpdateSettings succeeded.
struct SImporterObject
{
    SImporterObject(const IImporter::SCallbacks& callbacks, void* context) : importer(callbacks, context) {}
    IImporter importer;
    bool initialised = false;
};

std::unique_ptr<SImporterObject>& ImporterObject()
{
    static std::unique_ptr<SImporterObject> object;
    return object;
}

// The log line of an Init result that is no success; null for none.
const wchar_t* InitResultText(int result)
{
    switch (result) {
    case eNoSourceConnection:
        return L"Server not available";
    case eWrongSourceEncoding:
        return L"Invalid character set";
    case eWrongTargetVersion:
        return L"Quozen version does not match";
    case eWrongSourceSchema:
        return L"Oracle schema version does not match";
    case eAnotherImportRegistered:
        return L"Can be overruled";
    case eImportRunningOnTarget:
        return L"Another import is running";
    case eTargetTablesLocked:
        return L"Tables are locked";
    case eNoDestinationConnection:
        return L"Check Quozen connection settings";
    case eUnknownImportError:
        return L"Unknown Error check log files";
    default:
        return nullptr;
    }
}

} // namespace

const UINT CVTavikImportThread::ms_msgCancelImport = RegisterPlain(L"CVTavikImportThread::CancelImport");
const UINT CVTavikImportThread::ms_msgTotalCount = RegisterPlain(L"CVTavikImportThread::TotalCount");
const UINT CVTavikImportThread::ms_msgDone = RegisterPlain(L"CVTavikImportThread::Done");
const UINT CVTavikImportThread::ms_msgHistoryInfo =
    RegisterWindowMessageOwned<STavikHistoryInfo>(L"CVTavikImportThread::HistoryInfo", EParamOwner::WParam);
const UINT CVTavikImportThread::ms_msgLog =
    RegisterWindowMessageOwned<std::wstring>(L"CVTavikImportThread::Log", EParamOwner::LParam);
const UINT CVTavikImportThread::ms_msgProgress =
    RegisterWindowMessageOwned<IImporter::SProgressData>(L"CVTavikImportThread::Progress", EParamOwner::LParam);
const UINT CVTavikImportThread::ms_msgStatus = RegisterPlain(L"CVTavikImportThread::Status");
const UINT CVTavikImportThread::ms_msgTargetInfo =
    RegisterWindowMessageOwned<TableList>(L"CVTavikImportThread::TargetInfo", EParamOwner::WParam);
const UINT CVTavikImportThread::ms_msgUpdateUI = RegisterPlain(L"TAVIK_IMPORTER::UpdateUI");
const UINT CVTavikImportThread::ms_msgUpdateData = RegisterPlain(L"TAVIK_IMPORTER::UpdateData");

UINT GetTavikImportMsgCancelImport()
{
    return CVTavikImportThread::ms_msgCancelImport;
}
UINT GetTavikImportMsgTotalCount()
{
    return CVTavikImportThread::ms_msgTotalCount;
}
UINT GetTavikImportMsgDone()
{
    return CVTavikImportThread::ms_msgDone;
}
UINT GetTavikImportMsgHistoryInfo()
{
    return CVTavikImportThread::ms_msgHistoryInfo;
}
UINT GetTavikImportMsgLog()
{
    return CVTavikImportThread::ms_msgLog;
}
UINT GetTavikImportMsgProgress()
{
    return CVTavikImportThread::ms_msgProgress;
}
UINT GetTavikImportMsgStatus()
{
    return CVTavikImportThread::ms_msgStatus;
}
UINT GetTavikImportMsgTargetInfo()
{
    return CVTavikImportThread::ms_msgTargetInfo;
}
UINT GetTavikImporterMsgUpdateUI()
{
    return CVTavikImportThread::ms_msgUpdateUI;
}
UINT GetTavikImporterMsgUpdateData()
{
    return CVTavikImportThread::ms_msgUpdateData;
}

void RegisterTavikImportMessages()
{
    // The ids were taken when the program was loaded; this declares them again, which a
    // different ownership declared elsewhere would refuse.
    RegisterPlain(L"CVTavikImportThread::CancelImport");
    RegisterPlain(L"CVTavikImportThread::TotalCount");
    RegisterPlain(L"CVTavikImportThread::Done");
    RegisterWindowMessageOwned<STavikHistoryInfo>(L"CVTavikImportThread::HistoryInfo", EParamOwner::WParam);
    RegisterWindowMessageOwned<std::wstring>(L"CVTavikImportThread::Log", EParamOwner::LParam);
    RegisterWindowMessageOwned<IImporter::SProgressData>(L"CVTavikImportThread::Progress", EParamOwner::LParam);
    RegisterPlain(L"CVTavikImportThread::Status");
    RegisterWindowMessageOwned<TableList>(L"CVTavikImportThread::TargetInfo", EParamOwner::WParam);
    RegisterPlain(L"TAVIK_IMPORTER::UpdateUI");
    RegisterPlain(L"TAVIK_IMPORTER::UpdateData");
}

CVTavikImportThread::CVTavikImportThread(CTavikImportSheet* owner, const SImporterSettingsNative& settings, bool force,
                                         std::uint32_t mode)
    : CVThread(nullptr, 3, 0, "CVThread", false, false), m_uiMode(mode), m_pOwner(owner), m_settings(settings),
      m_bForce(force)
{
}

CVTavikImportThread::~CVTavikImportThread()
{
    // The body uses the members: it ends before they go.
    if (IsRunning()) {
        Stop(nullptr, 1);
        WaitForSingleObject(GetThreadHandle(), INFINITE);
    }
}

void CVTavikImportThread::CancelImport()
{
    Stop(nullptr, kCancelReason);
}

void CVTavikImportThread::OnStopRequested()
{
    BYTE reason = 0;
    if (IsStopRequested(&reason) && reason == kCancelReason && ImporterObject())
        ImporterObject()->importer.Cancel();
}

IImporter& CVTavikImportThread::GetImporter(CTavikImportSheet* owner)
{
    std::unique_ptr<SImporterObject>& object = ImporterObject();
    if (!object) {
        IImporter::SCallbacks callbacks;
        callbacks.pfnLog = &OnImporterLog;
        callbacks.pfnStatus = &OnImporterStatus;
        callbacks.pfnProgress = &OnImporterProgress;
        callbacks.pfnTotalCount = &OnImporterTotalCount;
        callbacks.pfnTargetInfo = &OnImporterTargetInfo;
        object = std::make_unique<SImporterObject>(callbacks, owner);
    }
    return object->importer;
}

void CVTavikImportThread::DestroyImporter()
{
    ImporterObject().reset();
}

void CVTavikImportThread::AbandonImporter()
{
    // NOLINTNEXTLINE(bugprone-unused-return-value): left to the thread that runs on it
    (void)ImporterObject().release();
}

void CVTavikImportThread::PostOnce(CTavikImportSheet* owner, UINT message, WPARAM wParam, LPARAM lParam)
{
    const HWND window = owner != nullptr ? owner->GetSafeHwnd() : nullptr;
    if (window == nullptr || !PostMessageW(window, message, wParam, lParam))
        kez::win::DiscardMessage(message, wParam, lParam);
}

void CVTavikImportThread::PostToOwner(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Retried while the window exists; a window that is gone takes nothing more.
    for (;;) {
        const HWND window = m_pOwner != nullptr ? m_pOwner->GetSafeHwnd() : nullptr;
        if (window == nullptr || !IsWindow(window)) {
            kez::win::DiscardMessage(message, wParam, lParam);
            return;
        }
        if (PostMessageW(window, message, wParam, lParam))
            return;
        (void)GetLastError();
        Sleep(kPostRetryPauseMs);
    }
}

void CVTavikImportThread::PostLog(const std::wstring& text, int level)
{
    if (m_pOwner == nullptr)
        return;
    PostOnce(m_pOwner, ms_msgLog, static_cast<WPARAM>(level), reinterpret_cast<LPARAM>(new std::wstring(text)));
}

void CVTavikImportThread::OnImporterLog(const std::wstring& text, EImportLogLevel level, void* context)
{
    if (context == nullptr)
        return;
    PostOnce(static_cast<CTavikImportSheet*>(context), ms_msgLog, static_cast<WPARAM>(level),
             reinterpret_cast<LPARAM>(new std::wstring(text)));
}

void CVTavikImportThread::OnImporterStatus(EStatusInfo status, void* context)
{
    if (context == nullptr)
        return;
    PostOnce(static_cast<CTavikImportSheet*>(context), ms_msgStatus, static_cast<WPARAM>(status), 0);
}

void CVTavikImportThread::OnImporterProgress(EProgressInfo kind, const IImporter::SProgressData& progress,
                                             void* context)
{
    if (context == nullptr)
        return;
    PostOnce(static_cast<CTavikImportSheet*>(context), ms_msgProgress, static_cast<WPARAM>(kind),
             reinterpret_cast<LPARAM>(new IImporter::SProgressData(progress)));
}

void CVTavikImportThread::OnImporterTotalCount(std::int64_t total, void* context)
{
    if (context == nullptr)
        return;
    const auto value = static_cast<std::uint64_t>(total);
    PostOnce(static_cast<CTavikImportSheet*>(context), ms_msgTotalCount, static_cast<WPARAM>(value >> 32),
             static_cast<LPARAM>(value & 0xFFFFFFFFu));
}

void CVTavikImportThread::OnImporterTargetInfo(const TableList& tables, void* context)
{
    if (context == nullptr)
        return;
    PostOnce(static_cast<CTavikImportSheet*>(context), ms_msgTargetInfo,
             reinterpret_cast<WPARAM>(new TableList(tables)), 0);
}

int CVTavikImportThread::Initialise(IImporter& importer)
{
    SImporterObject& object = *ImporterObject();
    int result = 0;
    if (object.initialised)
        result = importer.UpdateSettings(SImporterSettingsNative(m_settings), m_bForce) ? eImportReady : 0;
    else
        result = importer.Init(SImporterSettingsNative(m_settings), m_bForce);
    object.initialised = false;
    if (result == eImportReady)
        object.initialised = true;
    else if (const wchar_t* text = InitResultText(result))
        PostLog(text, eLogError);
    return result;
}

DWORD CVTavikImportThread::DoProcessing()
{
    try {
        return Process();
    } catch (...) {
        PostToOwner(ms_msgLog, eLogError, reinterpret_cast<LPARAM>(new std::wstring(L"Error: import failed.")));
        PostToOwner(ms_msgDone, kTavikDoneImport, 0);
        return static_cast<DWORD>(-1);
    }
}

DWORD CVTavikImportThread::Process()
{
    IImporter& importer = GetImporter(m_pOwner);
    const int result = Initialise(importer);
    const bool ready = result == eImportReady;

    switch (m_uiMode) {
    case eModeCheck: {
        TableList source;
        TableList target;
        if (ready) {
            if (m_settings.iSourceKind != eSourceNone)
                source = importer.SourceTablesInformation();
            target = importer.TargetTablesInformation();
            if (m_pOwner != nullptr) {
                auto* info = new STavikHistoryInfo{importer.GetImporterHistory(), std::move(source), std::move(target)};
                PostToOwner(ms_msgHistoryInfo, reinterpret_cast<WPARAM>(info), 0);
            }
        }
        PostToOwner(ms_msgDone, kTavikDoneCheck, static_cast<LPARAM>(result));
        return 0;
    }
    case eModeImport: {
        int imported = result;
        if (ready) {
            try {
                imported = importer.Import();
            } catch (...) {
                imported = -1;
            }
            if (imported >= 0 && m_pOwner != nullptr) {
                SVTavikDataElementBaseCounts& counts = m_pOwner->m_baseCounts;
                counts.week.clear();
                counts.month.clear();
                counts.year.clear();
                importer.GetTavikDataElementBaseCounts(counts);
            }
        }
        PostToOwner(ms_msgDone, kTavikDoneImport, 0);
        return static_cast<DWORD>(imported);
    }
    case eModeDeletion: {
        const bool deleted = ready && importer.ExecuteDataElementDeletionTask(m_iAge, m_eKind, m_bDeletionFlag);
        PostToOwner(ms_msgDone, kTavikDoneDeletion, deleted ? 1 : 0);
        return static_cast<DWORD>(result);
    }
    default:
        return static_cast<DWORD>(result);
    }
}
