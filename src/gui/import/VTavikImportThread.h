#pragma once

// The Tavik import wizard's worker: runs one connection check, import or deletion of old data
// elements on the process-wide Tavik importer and posts everything it reports to the wizard
// sheet's window as registered messages with heap payloads that the receiver deletes.

#include "base/platform/tavik/TavikImporter.h"
#include "base/utilities/VThread.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class CTavikImportSheet;

// Registered at start-up (RegisterTavikImportMessages) under exactly their texts.
UINT GetTavikImportMsgCancelImport(); // "CVTavikImportThread::CancelImport", never posted
UINT GetTavikImportMsgTotalCount();   // "CVTavikImportThread::TotalCount": high 32 bits, low 32 bits
UINT GetTavikImportMsgDone();         // "CVTavikImportThread::Done": end code, result
UINT GetTavikImportMsgHistoryInfo();  // "CVTavikImportThread::HistoryInfo": STavikHistoryInfo*
UINT GetTavikImportMsgLog();          // "CVTavikImportThread::Log": level, std::wstring*
UINT GetTavikImportMsgProgress();     // "CVTavikImportThread::Progress": kind, SProgressData*
UINT GetTavikImportMsgStatus();       // "CVTavikImportThread::Status": status, 0
UINT GetTavikImportMsgTargetInfo();   // "CVTavikImportThread::TargetInfo": TableList*, 0
UINT GetTavikImporterMsgUpdateUI();   // "TAVIK_IMPORTER::UpdateUI"
UINT GetTavikImporterMsgUpdateData(); // "TAVIK_IMPORTER::UpdateData": wParam direction
// Registers all of them (and their payload ownership); the start-up function calls it.
void RegisterTavikImportMessages();

// The payload of "CVTavikImportThread::HistoryInfo".
struct STavikHistoryInfo
{
    TalmoQZImporterWrapper::TextTable history;
    TalmoQZImporterWrapper::TableList sourceTables;
    TalmoQZImporterWrapper::TableList targetTables;
};

// End codes of "CVTavikImportThread::Done".
constexpr WPARAM kTavikDoneCheck = static_cast<WPARAM>(-1);
constexpr WPARAM kTavikDoneDeletion = static_cast<WPARAM>(-2);
constexpr WPARAM kTavikDoneImport = 0;

class CVTavikImportThread : public CVThread<CVThreadDataEmpty, CVThreadStopper<bool>, CVThreadManager>
{
public:
    // Modes (the sheet's mode when it starts the thread).
    static constexpr std::uint32_t eModeIdle = 0;
    static constexpr std::uint32_t eModeCheck = 1;
    static constexpr std::uint32_t eModeImport = 2;
    static constexpr std::uint32_t eModeDeletion = 3;
    // The stop reason that cancels the importer.
    static constexpr unsigned char kCancelReason = 'c';

    CVTavikImportThread(CTavikImportSheet* owner, const TalmoQZImporterWrapper::SImporterSettingsNative& settings,
                        bool force, std::uint32_t mode);
    ~CVTavikImportThread() override;

    // Asks the thread to stop with the cancel reason.
    void CancelImport();

    // The process-wide importer, made on first use with the owner as the callbacks' context.
    static TalmoQZImporterWrapper::IImporter& GetImporter(CTavikImportSheet* owner);
    static void DestroyImporter();
    // Forgets the importer without destroying it, for a thread that still runs on it.
    static void AbandonImporter();

    void PostToOwner(UINT message, WPARAM wParam, LPARAM lParam);
    void PostLog(const std::wstring& text, int level);

    std::int32_t m_iAge = 0;
    TalmoQZImporterWrapper::EVDataElementKind m_eKind = TalmoQZImporterWrapper::eDataElementAll;
    bool m_bDeletionFlag = false;
    std::uint32_t m_uiMode = 0;
    CTavikImportSheet* m_pOwner = nullptr;
    TalmoQZImporterWrapper::SImporterSettingsNative m_settings;
    bool m_bForce = false;

    // The registered ids behind the getters above, for the message maps.
    static const UINT ms_msgCancelImport;
    static const UINT ms_msgTotalCount;
    static const UINT ms_msgDone;
    static const UINT ms_msgHistoryInfo;
    static const UINT ms_msgLog;
    static const UINT ms_msgProgress;
    static const UINT ms_msgStatus;
    static const UINT ms_msgTargetInfo;
    static const UINT ms_msgUpdateUI;
    static const UINT ms_msgUpdateData;

    // How long PostToOwner keeps trying while the owner's window exists, between attempts.
    static constexpr DWORD kPostRetryPauseMs = 10;

protected:
    DWORD DoProcessing() override;
    void OnStopRequested() override;

private:
    static void OnImporterLog(const std::wstring& text, TalmoQZImporterWrapper::EImportLogLevel level, void* context);
    static void OnImporterStatus(TalmoQZImporterWrapper::EStatusInfo status, void* context);
    static void OnImporterProgress(TalmoQZImporterWrapper::EProgressInfo kind,
                                   const TalmoQZImporterWrapper::IImporter::SProgressData& progress, void* context);
    static void OnImporterTotalCount(std::int64_t total, void* context);
    static void OnImporterTargetInfo(const TalmoQZImporterWrapper::TableList& tables, void* context);
    // One attempt; the payload is deleted when the post fails.
    static void PostOnce(CTavikImportSheet* owner, UINT message, WPARAM wParam, LPARAM lParam);
    int Initialise(TalmoQZImporterWrapper::IImporter& importer);
    DWORD Process();
};
