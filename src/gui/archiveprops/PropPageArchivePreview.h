#pragma once

#include "base/abstractdata/RowForVListCtrl.h"
#include "base/platform/kezdbi/VDBAdmin.h"
#include "gui/archiveprops/PropPageArchiveBase.h"
#include "gui/controls/VListCtrl.h"

#include <cstdint>
#include <string>

class CDataExchange;

// One logged-in server of the import preview: its free disk space and whether the archive's
// data would fit.
class CRowImportPvw : public CRowForVListCtrl
{
public:
    enum EColumn : std::int32_t
    {
        eColServerId = 1,
        eColServerName = 3,
        eColAvailable = 4,
        eColImportPossible = 5,
    };

    CRowImportPvw() = default;
    CRowImportPvw(std::uint16_t serverId, const std::wstring& name, std::uint64_t freeBytes, bool importPossible);
    CRow* CreateNew() const override { return new CRowImportPvw(); }
    CRow* Clone() const override { return new CRowImportPvw(*this); }
};

// The "Import preview" page of an archive's sheet: the archive's data size and, for every
// logged-in server, its free disk space and whether the data would fit. The servers are asked
// on the UI thread each time the page is filled.
class CVPropPageArchivePreview : public CVPropPageArchiveBase
{
public:
    enum : UINT
    {
        IDD = 944,
        kIcon = 937,
        IDC_ST_SIZE = 1040,
        IDC_ED_SIZE = 1041,
        IDC_LC_SERVERS = 1042,
    };

    explicit CVPropPageArchivePreview(CVPropSheetArchive* pSheet);
    ~CVPropPageArchivePreview() override;

    bool Set();

    // The free disk space of a monitoring sample in bytes: the free megabytes that the server
    // leaves for data after its disk limit (negative counts as none).
    static std::uint64_t FreeBytesOf(const CVDBAdmin::MONITORING_DATA_EX& data);
    // Only strictly more free space than data fits it.
    static bool IsImportPossible(std::uint64_t freeBytes, std::uint64_t dataBytes) { return freeBytes > dataBytes; }

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;

    std::wstring m_strSize;
    CVListCtrl m_lcServers;

private:
    void CreateControls();
    void DefineColumns();
    // The server's free space in bytes; 0 when it cannot be asked.
    static std::uint64_t QueryFreeBytes(std::uint16_t serverId);

    CLabel m_stSize;
    CEdit m_edSize;
};
