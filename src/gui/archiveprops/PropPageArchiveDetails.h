#pragma once

#include "gui/archiveprops/PropPageArchiveBase.h"
#include "gui/platform/ui/Button.h"

#include <string>

class CCmdUI;
class CDataExchange;
struct SArchiveProperties;

// The "Details" page of an archive's sheet: counts, sizes, format, checksum, identifier and
// versions, and the "Compress" button that packs an archive with empty segments.
class CVPropPageArchiveDetails : public CVPropPageArchiveBase
{
public:
    enum : UINT
    {
        IDD = 943,
        kIcon = 936,
        IDC_ST_ENTRIES = 1020,
        IDC_ED_ENTRIES,
        IDC_ST_ENTRY_POINTS,
        IDC_ED_ENTRY_POINTS,
        IDC_ST_EMPTY_SEGMENTS,
        IDC_ED_EMPTY_SEGMENTS,
        IDC_PB_COMPRESS,
        IDC_ST_HEADER_SIZE,
        IDC_ED_HEADER_SIZE,
        IDC_ST_TYPE,
        IDC_ED_TYPE,
        IDC_ST_FILE_SIZE,
        IDC_ED_FILE_SIZE,
        IDC_ST_CHECKSUM,
        IDC_ED_CHECKSUM,
        IDC_ST_QUICK_INFO,
        IDC_ED_QUICK_INFO,
        IDC_ST_SEPARATOR_APP,
        IDC_ST_APP_ID,
        IDC_ED_APP_ID,
        IDC_ST_CLIENT_APP,
        IDC_ED_CLIENT_APP,
        IDC_ST_CLIENT_VERSION,
        IDC_ED_CLIENT_VERSION,
        IDC_ST_MODULE_VERSION,
        IDC_ED_MODULE_VERSION,
        IDC_ST_ARCHIVE_VERSION,
        IDC_ED_ARCHIVE_VERSION,
        IDC_ST_SERVER_VERSION,
        IDC_ED_SERVER_VERSION,
    };

    explicit CVPropPageArchiveDetails(CVPropSheetArchive* pSheet);
    ~CVPropPageArchiveDetails() override;

    bool Set();

    // The texts of the page's values.
    // "loading..." until the integrity data came, "N/A" when they never will (a failed load)
    // or when an archive with entries has no entry point.
    static std::wstring EntryPointsText(const SArchiveProperties& p, bool gotIntegrity, bool loadFailed);
    static std::wstring QuickInfoText(const SArchiveProperties& p);

    BOOL OnInitDialog() override;
    BOOL OnApply() override;
    void DoDataExchange(CDataExchange* pDX) override;

    std::wstring m_strEntries;
    std::wstring m_strEntryPoints = L"...";
    std::wstring m_strEmptySegments;
    std::wstring m_strHeaderSize;
    std::wstring m_strType;
    std::wstring m_strFileSize;
    std::wstring m_strChecksum;
    std::wstring m_strQuickInfo = L"None";
    std::wstring m_strAppId;
    std::wstring m_strClientApp;
    std::wstring m_strClientVersion;
    std::wstring m_strModuleVersion;
    std::wstring m_strArchiveVersion;
    std::wstring m_strServerVersion;

    CButton m_pbCompress;

protected:
    void OnCompress();
    void OnUpdateCompress(CCmdUI* pCmdUI);

    DECLARE_MESSAGE_MAP()

private:
    void CreateControls();

    CLabel m_labels[14];
    CEdit m_fields[14];
    CStatic m_stSeparatorApp;
};
