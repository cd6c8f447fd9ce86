#pragma once

// The second page of the Tavik import wizard: starts, shows and stops the import.

#include "base/platform/tavik/TavikImporter.h"
#include "gui/import/TavikImportPgBase.h"

#include <cstdint>
#include <string>
#include <vector>

class CTavikImportPgWork : public CTavikImportPgBase
{
public:
    static constexpr UINT IDD = 241;

    CTavikImportPgWork();
    ~CTavikImportPgWork() override;

    void AddLogRow(const std::wstring& text, int level);
    void OnProgress(int kind, const TalmoQZImporterWrapper::IImporter::SProgressData& data);
    void OnStatus(int status);
    void OnTargetInfo(const TalmoQZImporterWrapper::TableList& tables);
    void OnTotalCount(std::int64_t total);
    void OnImportDone();
    void StopImport();
    void OnDetachServer(std::uint16_t serverId);
    void SetDestination(std::uint16_t serverId);
    void ClearAborted();

    bool IsAborted() const { return m_bAborted; }
    bool IsFailed() const { return m_bFailed; }
    std::vector<std::wstring>& GetWarnings() { return m_listWarnings; }

protected:
    bool m_bAborted = false;
    bool m_bFailed = false;
    std::vector<std::wstring> m_listWarnings;
};
