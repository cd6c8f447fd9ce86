#pragma once

// The preparation of a recursive change of names: a preparation thread walks the tree below
// the first row of the worker's list with a borrowed worker session and appends every object
// found, each folder or project after its contents; Continue then hands the list over.

#include "base/platform/dbcommon/UUID.h"
#include "gui/controls/VListCtrl.h"
#include "gui/platform/ui/ProgressCtrl.h"
#include "gui/platform/ui/Static.h"
#include "gui/preferences/PageControls.h"
#include "gui/preparation/DlgPrepareRendezVousBase.h"

class CKezDbI;
struct VDBFD;

class CDlgPrepareRecursiveStuff : public CDlgPrepareRendezVousBase
{
public:
    enum
    {
        IDD = 513
    };
    static constexpr int IDC_GB_PROGRESS = 2149;
    static constexpr int IDC_ST_OBJECT = 2155;
    static constexpr int IDC_PB_SECONDARY = 2156;
    static constexpr int IDC_ST_FOLDER = 2157;
    static constexpr int IDC_PB_MAIN = 2158;
    static constexpr int IDC_LC_INFO = 2159;
    static constexpr int IDC_ST_MAIN_COUNT = 2161;
    static constexpr int IDC_ST_SECONDARY_COUNT = 2162;
    // The enumeration of the first level and of the levels below it.
    static constexpr std::uint32_t kEnumRequestFirst = 6;
    static constexpr std::uint32_t kEnumRequestDeeper = 0x400046;

    static const UINT m_stcuiPrepareFinished;

    // The worker keeps the list and the server id alive until the finished message arrives.
    CDlgPrepareRecursiveStuff(CWnd* parent, const UINT* finishedMessage, std::vector<CRowFiles*>* prepared,
                              const unsigned short* serverId);
    ~CDlgPrepareRecursiveStuff() override;

    // The context of one enumerated folder or project.
    struct SRecursiveEnumContext
    {
        CDlgPrepareRecursiveStuff* pDialog = nullptr;
        CKezDbI* pSession = nullptr;
        CUUID folder;
    };

    static unsigned DoPrepare(void* thread);
    unsigned DoPrepare();
    static bool OnObjectEnumerated(const char* folderPath, const VDBFD* object, void* context);

    CStatic& GetFolderLabel() { return m_stFolder; }
    CStatic& GetObjectLabel() { return m_stObject; }

    void OnOK() override;

protected:
    const SFrameLayout& GetFrameLayout() const override;
    void CreateMemberControls() override;
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;

private:
    kez::preferences::CGroupBox m_gbProgress;
    CVListCtrl m_lcInfo;
    CStatic m_stFolder;
    CStatic m_stMainCount;
    CProgressCtrl m_pbMain;
    CStatic m_stObject;
    CStatic m_stSecondaryCount;
    CProgressCtrl m_pbSecondary;
};
