#pragma once

// The first page of the Tavik import wizard: the Tavik database, the destination server, the
// import mode, the connection check and the history of earlier imports.

#include "base/platform/tavik/TavikImporter.h"
#include "gui/controls/KezDbServerListForCbServer.h"
#include "gui/import/TavikImportGroupSwitcher.h"
#include "gui/import/TavikImportPgBase.h"

#include <cstdint>
#include <string>

class CTavikImportPgConnect : public CTavikImportPgBase, public CKezDbServerListForCbServer
{
public:
    static constexpr UINT IDD = 240;
    // Import modes.
    static constexpr int eModeNone = -1;
    static constexpr int eModeDelete = 0;
    static constexpr int eModeDeleteAndImport = 1;

    explicit CTavikImportPgConnect(UINT captionId = 0);
    ~CTavikImportPgConnect() override;

    // The source's connection text into connection; true when the settings are complete.
    bool GetConnectionString(std::wstring& connection);
    // The check's result code; false only when it started a forced retry.
    bool OnVerifyResult(int result);
    void SetImportHistory(const TalmoQZImporterWrapper::TextTable& history);
    void SaveSettings();
    void SetImportRunning(bool running);
    void DetachAllServers();

    int GetImportMode() const { return m_iImportMode; }
    bool IsOnlyLibraryElements() const { return m_bOnlyLibraryDataElements != FALSE; }
    bool IsRetryForced() const { return m_bRetryForced; }
    // The destination of the last successful check (0 clears it).
    void SetVerifiedDestination(std::uint16_t serverId) { m_uiVerifiedDestination = serverId; }

    // Members in the order of their declaration in the page's state.
    CTavikImportGroupSwitcher m_groupSwitcher;
    bool m_bConfirmed = false;
    bool m_bConfirmedSinceChange = false;
    bool m_bRetryForced = false;
    bool m_bChecking = false;
    bool m_bImportRunning = false;
    std::wstring m_strVerifiedConnection;
    std::uint16_t m_uiVerifiedDestination = 0;
    int m_iImportMode = eModeNone;
    BOOL m_bUseConnectionString = FALSE;
    BOOL m_bOnlyLibraryDataElements = FALSE;
};
