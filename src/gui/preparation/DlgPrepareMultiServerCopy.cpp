#include "gui/preparation/DlgPrepareMultiServerCopy.h"

#include "base/abstractdata/ADPolicies.h"
#include "base/abstractdata/RowFiles.h"
#include "base/abstractdata/RowServer.h"
#include "base/options/KezDbManagerOptions.h"
#include "base/options/OptionsGeneralDDC.h"
#include "base/platform/kezdbi/KezDbI.h"
#include "base/platform/kezdbi/VDBAdmin.h"
#include "base/platform/kezdbi/VDBFD.h"
#include "base/platform/win/Kernel.h"
#include "base/platform/win/Messages.h"
#include "base/servers/KezDbServer.h"
#include "base/servers/KezDbServerBase.h"
#include "base/servers/KezDbServers.h"
#include "base/servers/VAcquireExecuteSession.h"
#include "base/utilities/FormatUtilities.h"
#include "base/utilities/KezDebug.h"
#include "base/utilities/TextConversion.h"
#include "gui/actionlog/ActionLogWorkerBase.h"
#include "gui/actionlog/DlgActionLog.h"
#include "gui/actionlog/ServerCopyOptions.h"
#include "gui/controls/KeyState.h"
#include "gui/controls/ProgressWindow.h"
#include "gui/platform/ui/Accelerators.h"
#include "gui/platform/ui/Beep.h"
#include "gui/platform/ui/CmdUI.h"
#include "gui/platform/ui/CursorPos.h"
#include "gui/platform/ui/HeaderCtrl.h"
#include "gui/platform/ui/Menu.h"
#include "gui/platform/ui/MenuTemplate.h"
#include "gui/platform/ui/MessageMap.h"
#include "gui/platform/ui/WaitCursor.h"
#include "gui/preparation/PrepDialogConstants.h"
#include "gui/preparation/ServerCopyEtcAnalysis.h"

#include <QApplication>
#include <QIcon>

#include <climits>
#include <memory>
#include <new>

namespace {

constexpr WORD kBnClicked = 0;
constexpr const wchar_t* kSourceGone = L"Error: The source server is not available anymore!";
constexpr const wchar_t* kNothingContained = L"Info: No objects were contained within the selected folders/projects!";
constexpr std::uint32_t kStructureRebuild = 2;
constexpr unsigned kPlainRowStep = 10;
constexpr unsigned kCopyProgressStep = 100;

const kez::ui::CMenuTemplateRegistrar g_menuServerList(
    CDlgPrepareMultiServerCopy::IDR_MENU_SERVER_LIST,
    {kez::ui::MenuPopup(L"Popup MultiServerCopy ServerList",
                        {kez::ui::MenuItem(CDlgPrepareMultiServerCopy::ID_MOVE_TO_TOP, L"Move to &top\tCtrl+1"),
                         kez::ui::MenuItem(CDlgPrepareMultiServerCopy::ID_MOVE_UP, L"Move &up\tCtrl+2"),
                         kez::ui::MenuItem(CDlgPrepareMultiServerCopy::ID_MOVE_DOWN, L"Move &down\tCtrl+3"),
                         kez::ui::MenuItem(CDlgPrepareMultiServerCopy::ID_MOVE_TO_BOTTOM,
                                           L"Move to &bottom\tCtrl+4")})});

// The server type's text: 0 "N/A", 1 "Standard", 2 "Main", 3 "Replication".
struct ADTexterDataEServerType
{
    std::wstring& GetText(std::wstring& out, const unsigned char& type) const
    {
        out = type <= 3 ? KezUtilities::ServerRoleToString(type) : std::wstring(L"N/A");
        return out;
    }
};

// Server types by their texts.
struct ADLesserDataEServerType
{
    bool IsLess(const unsigned char& a, const unsigned char& b) const
    {
        std::wstring ta;
        std::wstring tb;
        ADTexterDataEServerType().GetText(ta, a);
        ADTexterDataEServerType().GetText(tb, b);
        return ta < tb;
    }
};

bool IsContainer(const CRowFiles* row)
{
    return row && (row->GetType() == CRowFiles::kTypeFolder || row->GetType() == CRowFiles::kTypeProject);
}

std::wstring Number(std::size_t value)
{
    return KezUtilities::FormatNumber(static_cast<std::uint64_t>(value));
}

int ClampInt(std::size_t value)
{
    return static_cast<int>(std::min<std::size_t>(value, INT_MAX));
}

} // namespace

const UINT CDlgPrepareMultiServerCopy::m_stcuiPrepareFinished =
    ::RegisterWindowMessageW(L"CDlgPrepareMultiServerCopy::m_stcuiPrepareFinished");

BEGIN_MESSAGE_MAP(CDlgPrepareMultiServerCopy, CDlgPrepareRendezVousBase)
ON_CONTROL(kBnClicked, CDlgPrepareMultiServerCopy::IDC_PB_SERVERS_MOVE_UP,
           &CDlgPrepareMultiServerCopy::OnBnClickedPbServersMoveUp)
ON_CONTROL(kBnClicked, CDlgPrepareMultiServerCopy::IDC_PB_SERVERS_MOVE_TO_TOP,
           &CDlgPrepareMultiServerCopy::OnBnClickedPbServersMoveToTop)
ON_CONTROL(kBnClicked, CDlgPrepareMultiServerCopy::IDC_PB_SERVERS_MOVE_DOWN,
           &CDlgPrepareMultiServerCopy::OnBnClickedPbServersMoveDown)
ON_CONTROL(kBnClicked, CDlgPrepareMultiServerCopy::IDC_PB_SERVERS_MOVE_TO_BOTTOM,
           &CDlgPrepareMultiServerCopy::OnBnClickedPbServersMoveToBottom)
ON_NOTIFY(NM_CLICK, CDlgPrepareMultiServerCopy::IDC_LC_SERVERS, &CDlgPrepareMultiServerCopy::OnClickLcServers)
ON_NOTIFY(NM_RCLICK, CDlgPrepareMultiServerCopy::IDC_LC_SERVERS, &CDlgPrepareMultiServerCopy::OnRclickLcServers)
ON_NOTIFY(LVN_ITEMCHANGED, CDlgPrepareMultiServerCopy::IDC_LC_SERVERS,
          &CDlgPrepareMultiServerCopy::OnItemchangedLcServers)
ON_COMMAND_RANGE(CDlgPrepareMultiServerCopy::ID_MOVE_TO_TOP, CDlgPrepareMultiServerCopy::ID_MOVE_DOWN,
                 &CDlgPrepareMultiServerCopy::OnPopupLcServers)
ON_UPDATE_COMMAND_UI_RANGE(CDlgPrepareMultiServerCopy::ID_MOVE_TO_TOP, CDlgPrepareMultiServerCopy::ID_MOVE_DOWN,
                           &CDlgPrepareMultiServerCopy::OnUpdatePopupLcServers)
ON_CONTROL(kBnClicked, CDlgPrepareMultiServerCopy::IDC_CB_USE_OVERWRITE,
           &CDlgPrepareMultiServerCopy::OnBnClickedCbUseOverwrite)
ON_CONTROL(kBnClicked, CDlgPrepareMultiServerCopy::IDC_CB_USE_OVERWRITE_REFERENCES,
           &CDlgPrepareMultiServerCopy::OnBnClickedCbUseOverwriteReferences)
ON_CONTROL(kBnClicked, CDlgPrepareMultiServerCopy::IDC_CB_USE_SOURCE_OWNER,
           &CDlgPrepareMultiServerCopy::OnBnClickedCbUseSourceOwner)
ON_CONTROL(kBnClicked, CDlgPrepareMultiServerCopy::IDC_CB_USE_OVERWRITE_CREATION_DATE,
           &CDlgPrepareMultiServerCopy::OnBnClickedCbOverwriteCreationDate)
ON_CONTROL(kBnClicked, CDlgPrepareMultiServerCopy::IDC_CB_USE_OVERWRITE_MODIFICATION_DATE,
           &CDlgPrepareMultiServerCopy::OnBnClickedCbOverwriteModificationDate)
END_MESSAGE_MAP()

CDlgPrepareMultiServerCopy::CDlgPrepareMultiServerCopy(CWnd* parent, const UINT* finishedMessage,
                                                       std::vector<CRowFiles*>* prepared,
                                                       const unsigned short* sourceServerId,
                                                       SServerCopyOptions* options)
    : CDlgPrepareRendezVousBase(parent, finishedMessage, prepared, sourceServerId, m_stcuiPrepareFinished),
      m_pOptions(options), m_lcServers(true), m_lcInfo(true)
{
    CreateModeless();
}

CDlgPrepareMultiServerCopy::~CDlgPrepareMultiServerCopy()
{
    EndBeforeMembersGo();
}

const CDlgPrepareRendezVousBase::SFrameLayout& CDlgPrepareMultiServerCopy::GetFrameLayout() const
{
    static const SFrameLayout layout{
        IDD,
        L"Deploy Direct Copy - Options for multi-server deploy",
        400,
        386,
        RECT{7, 352, 386, 10},
        L"Auto continue (Deploy will automatically start after preparation step)",
        RECT{282, 366, 56, 14},
        L"Continue...",
        RECT{342, 366, 51, 14},
    };
    return layout;
}

void CDlgPrepareMultiServerCopy::CreateMemberControls()
{
    const DWORD child = WS_CHILD | WS_VISIBLE;
    const DWORD tab = child | WS_TABSTOP;
    CreateAnchoredControls({
        {&m_gbServers, L"Button", L"Servers to deploy to (check the ones you wish to deploy to)", child, IDC_GB_SERVERS,
         7, 7, 386, 124, TOP_LEFT, BOTTOM_RIGHT},
        {&m_lcServers, L"ListView", nullptr, tab | LVS_REPORT | LVS_OWNERDATA | LVS_SHOWSELALWAYS, IDC_LC_SERVERS, 14,
         19, 372, 88, TOP_LEFT, BOTTOM_RIGHT},
        {&m_pbMoveToTop, L"Button", L"&Top", tab, IDC_PB_SERVERS_MOVE_TO_TOP, 14, 111, 50, 14, BOTTOM_LEFT,
         BOTTOM_LEFT},
        {&m_pbMoveUp, L"Button", L"&Up", tab, IDC_PB_SERVERS_MOVE_UP, 68, 111, 50, 14, BOTTOM_LEFT, BOTTOM_LEFT},
        {&m_pbMoveDown, L"Button", L"&Down", tab, IDC_PB_SERVERS_MOVE_DOWN, 122, 111, 50, 14, BOTTOM_LEFT, BOTTOM_LEFT},
        {&m_pbMoveToBottom, L"Button", L"&Bottom", tab, IDC_PB_SERVERS_MOVE_TO_BOTTOM, 176, 111, 50, 14, BOTTOM_LEFT,
         BOTTOM_LEFT},
        {&m_gbProgress, L"Button", L"Preparation progress / info", child, IDC_GB_PROGRESS, 7, 136, 386, 100,
         BOTTOM_LEFT, BOTTOM_RIGHT},
        {&m_lcInfo, L"ListView", nullptr, tab | LVS_REPORT | LVS_OWNERDATA, IDC_LC_INFO, 14, 148, 372, 36, BOTTOM_LEFT,
         BOTTOM_RIGHT},
        {&m_stMain, L"Static", L"Main objects processed:", child | SS_LEFT, IDC_ST_MAIN, 14, 188, 300, 8, BOTTOM_LEFT,
         BOTTOM_LEFT},
        {&m_stMainCount, L"Static", L"0", child | SS_RIGHT, IDC_ST_MAIN_COUNT, 318, 188, 68, 8, BOTTOM_RIGHT,
         BOTTOM_RIGHT},
        {&m_pbMain, L"msctls_progress32", L"", child | WS_BORDER, IDC_PB_MAIN, 14, 198, 372, 9, BOTTOM_LEFT,
         BOTTOM_RIGHT},
        {&m_stSecondary, L"Static", L"Referenced objects:", child | SS_LEFT, IDC_ST_SECONDARY, 14, 211, 300, 8,
         BOTTOM_LEFT, BOTTOM_LEFT},
        {&m_stSecondaryCount, L"Static", L"0", child | SS_RIGHT, IDC_ST_SECONDARY_COUNT, 318, 211, 68, 8, BOTTOM_RIGHT,
         BOTTOM_RIGHT},
        {&m_pbSecondary, L"msctls_progress32", L"", child | WS_BORDER, IDC_PB_SECONDARY, 14, 221, 372, 9, BOTTOM_LEFT,
         BOTTOM_RIGHT},
        {&m_gbOptions, L"Button", L"Behavior options", child, IDC_GB_OPTIONS, 7, 240, 386, 64, BOTTOM_LEFT,
         BOTTOM_RIGHT},
        {&m_cbStructure, L"ComboBox", nullptr, tab | CBS_DROPDOWNLIST, IDC_CB_STRUCTURE, 14, 251, 160, 60, BOTTOM_LEFT,
         BOTTOM_LEFT},
        {&m_cbOverwrite, L"Button", L"Overwrite existing objects (Does not apply to referenced objects)", tab,
         IDC_CB_USE_OVERWRITE, 14, 266, 372, 10, BOTTOM_LEFT, BOTTOM_CENTER},
        {&m_cbOverwriteReferences, L"Button", L"Overwrite existing references", tab, IDC_CB_USE_OVERWRITE_REFERENCES,
         14, 278, 185, 10, BOTTOM_LEFT, BOTTOM_CENTER},
        {&m_cbSourceOwner, L"Button", L"Overwrite owner", tab, IDC_CB_USE_SOURCE_OWNER, 14, 290, 185, 10, BOTTOM_LEFT,
         BOTTOM_CENTER},
        {&m_cbCreationDate, L"Button", L"Overwrite creation date", tab, IDC_CB_USE_OVERWRITE_CREATION_DATE, 202, 278,
         184, 10, BOTTOM_CENTER, BOTTOM_RIGHT},
        {&m_cbModificationDate, L"Button", L"Overwrite modification date", tab, IDC_CB_USE_OVERWRITE_MODIFICATION_DATE,
         202, 290, 184, 10, BOTTOM_CENTER, BOTTOM_RIGHT},
        {&m_gbMultiServer, L"Button", L"Multi-server processing options", child, IDC_GB_MULTI_SERVER, 7, 308, 386, 40,
         BOTTOM_LEFT, BOTTOM_RIGHT},
        {&m_rbServersFiles, L"Button", L"Deploy all files to the first server, then to the second, and so on",
         tab | WS_GROUP | BS_AUTORADIOBUTTON, IDC_RB_SERVERS_FILES, 14, 320, 372, 10, BOTTOM_LEFT, BOTTOM_LEFT},
        {&m_rbFilesServers, L"Button", L"Deploy one file to all servers, then another file, and so on",
         tab | BS_AUTORADIOBUTTON, IDC_RB_FILES_SERVERS, 14, 333, 372, 10, BOTTOM_LEFT, BOTTOM_LEFT},
    });
}

void CDlgPrepareMultiServerCopy::DoDataExchange(CDataExchange* pDX)
{
    // The controls are made by CreateMemberControls and kept as members.
    CDlgPrepareRendezVousBase::DoDataExchange(pDX);
}

CCheckButton& CDlgPrepareMultiServerCopy::GetOptionCheck(int id)
{
    switch (id) {
    case IDC_CB_USE_OVERWRITE_REFERENCES:
        return m_cbOverwriteReferences;
    case IDC_CB_USE_SOURCE_OWNER:
        return m_cbSourceOwner;
    case IDC_CB_USE_OVERWRITE_CREATION_DATE:
        return m_cbCreationDate;
    case IDC_CB_USE_OVERWRITE_MODIFICATION_DATE:
        return m_cbModificationDate;
    default:
        return m_cbOverwrite;
    }
}

CButton& CDlgPrepareMultiServerCopy::GetMoveButton(int id)
{
    switch (id) {
    case IDC_PB_SERVERS_MOVE_UP:
        return m_pbMoveUp;
    case IDC_PB_SERVERS_MOVE_DOWN:
        return m_pbMoveDown;
    case IDC_PB_SERVERS_MOVE_TO_BOTTOM:
        return m_pbMoveToBottom;
    default:
        return m_pbMoveToTop;
    }
}

std::vector<std::wstring> CDlgPrepareMultiServerCopy::GetInfoTexts() const
{
    std::vector<std::wstring> texts;
    for (std::size_t i = 0; i < m_lcInfo.GetRowCount(); ++i)
        if (const auto* row = dynamic_cast<const NVServerCopyEtcAnalysis::CRowWarning*>(m_lcInfo.GetRowAt(i)))
            texts.push_back(row->GetMessage());
    return texts;
}

// ---- Opening ----

BOOL CDlgPrepareMultiServerCopy::OnInitDialog()
{
    if (GetServerId() == 0)
        KEZ_REPORT_ERROR(KezDebug::eFailedPrecondition, L"No source server!", true);
    if (m_pOptions && m_pOptions->targetServerId != 0)
        KEZ_REPORT_ERROR(KezDebug::eFailedPrecondition, L"A single target server is given!", true);
    BeginInitDialog();

    ShowSecondary(false);

    // Options.
    if (m_pOptions) {
        m_pOptions->structureMode = kStructureRebuild;
        const int index = m_cbStructure.AddString(L"Rebuild original structure");
        m_cbStructure.SetItemData(index, kStructureRebuild);
        m_cbStructure.SetCurSel(index);
        const auto show = [](CCheckButton& box, bool flag) { box.SetCheck(flag ? BST_CHECKED : BST_UNCHECKED); };
        show(m_cbOverwrite, m_pOptions->overwrite);
        show(m_cbOverwriteReferences, m_pOptions->overwriteReferences);
        show(m_cbSourceOwner, m_pOptions->useSourceOwner);
        show(m_cbCreationDate, m_pOptions->overwriteCreationDate);
        show(m_cbModificationDate, m_pOptions->overwriteModificationDate);
    }
    m_cbStructure.EnableWindow(FALSE);
    bool serversFirst = true;
    if (COptionsGeneralDDC* ddc = CKezDbManagerOptions::Instance()->GetDDCOptions())
        serversFirst = ddc->GetValue<bool>(COptionsGeneralDDC::idDefaultMultiServerProcessingServersFiles);
    m_rbServersFiles.SetCheck(serversFirst ? BST_CHECKED : BST_UNCHECKED);
    m_rbFilesServers.SetCheck(serversFirst ? BST_UNCHECKED : BST_CHECKED);
    m_chkAutoContinue.SetCheck(BST_UNCHECKED);
    m_pbMain.SetStep(1);
    m_pbSecondary.SetStep(1);

    FillServerList();
    SetupInfoList();
    ReactOnSelchangeLcServers();

    if (!StartPreparation(&CDlgPrepareMultiServerCopy::DoPrepare,
                          "DlgPrepMSCopy-DoPrepare-" + std::to_string(GetServerId())))
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"The preparation thread could not be started!", true);
    EndInitDialog();
    return TRUE;
}

void CDlgPrepareMultiServerCopy::FillServerList()
{
    m_lcServers.SetExtendedStyle(m_lcServers.GetExtendedStyle() | LVS_EX_CHECKBOXES | LVS_EX_HEADERDRAGDROP |
                                 LVS_EX_FULLROWSELECT);
    const ADTexter<unsigned char, ADTexterDataEServerType> typeTexter;
    const ADLesser<unsigned char, ADLesserDataEServerType> typeLesser;
    const ADTexter<std::uint64_t, ADTexterDataDiskSpaceInMBOrGBFromSizeInBytes> spaceTexter;
    using Column = SVListCtrlColumn;
    CVListCtrl::ColumnDefinitions definitions;
    definitions.emplace_back(CRowServer::eColServerId,
                             Column::Plain(CRowServer::eColServerId, L"Id", 50, Column::kAlignRight, false,
                                           KezAD::GetPlainTexter(), KezAD::GetPlainLesser()));
    definitions.emplace_back(CRowServer::eColServer,
                             Column::Plain(CRowServer::eColServer, L"Name", 220, Column::kAlignLeft, false,
                                           KezAD::GetPlainTexter(), KezAD::GetPlainLesser()));
    definitions.emplace_back(CRowServer::eColType, Column::Plain(CRowServer::eColType, L"Type", 60, Column::kAlignLeft,
                                                                 false, typeTexter, typeLesser));
    definitions.emplace_back(CRowServer::eColSize,
                             Column::Plain(CRowServer::eColSize, L"Free disk space", Column::kWidthFill,
                                           Column::kAlignRight, false, spaceTexter, KezAD::GetPlainLesser()));
    m_lcServers.SetColumns(definitions);
    m_lcServers.DisplayAllColumns();
    m_lcServers.SetUniqueKeyMode(CVListCtrl::eKeyModePlain);
    m_lcServers.SetSortOnHeaderClick(false);

    const std::uint16_t source = GetServerId();
    CKezDbServers* registry = CKezDbServers::PeekInstance();
    for (const auto& [index, server] : CKezDbServers::GetConnectedServers()) {
        if (!server || !registry)
            continue;
        if (static_cast<int>(server->GetServerType()) == 3)
            continue;
        const std::wstring name = CKezDbServerBase::GetDisplayName(server);
        const std::uint16_t id = registry->GetServerIdByName(name);
        if (id == 0 || id == source)
            continue;
        CVDBAdmin::MONITORING_DATA_EX data{};
        unsigned long freeSpace = 0;
        if (CVDBAdmin(server).GetMonitoringDataEx(&data))
            freeSpace = static_cast<unsigned long>(static_cast<std::uint32_t>(data.DiskFreeMB)) << 20;
        const unsigned char serverId = static_cast<unsigned char>(id);
        const unsigned char type = static_cast<unsigned char>(server->GetServerType());
        auto* row =
            new (std::nothrow) CRowServerCheckable(serverId, name, type, server->GetServerVersion(false), &freeSpace);
        if (!row)
            break;
        row->SetCheck(true);
        m_lcServers.AddRow(row);
    }
    m_lcServers.SortByColumn(CRowServer::eColServerId, true, false, false, true);
    m_lcServers.RemoveSortKey(CRowServer::eColServerId, false);
}

void CDlgPrepareMultiServerCopy::SetupInfoList()
{
    m_lcInfo.SetBkColor(0xFFFFFF);
    m_lcInfo.SetTextBkColor(0xFFFFFF);
    m_lcInfo.SetUniqueKeyMode(CVListCtrl::eKeyModePlain);
    CVListCtrl::ColumnDefinitions definitions;
    definitions.emplace_back(NVServerCopyEtcAnalysis::CRowWarning::kColMessage,
                             SVListCtrlColumn::Plain(NVServerCopyEtcAnalysis::CRowWarning::kColMessage,
                                                     L"Infos, warnings & errors", SVListCtrlColumn::kWidthFill,
                                                     SVListCtrlColumn::kAlignLeft, false, KezAD::GetPlainTexter(),
                                                     KezAD::GetPlainLesser()));
    m_lcInfo.SetColumns(definitions);
    m_lcInfo.DisplayAllColumns();
    m_lcInfo.SetSortOnHeaderClick(false);
}

// ---- The preparation thread ----

unsigned CDlgPrepareMultiServerCopy::DoPrepare(void* thread)
{
    return RunPreparation<CDlgPrepareMultiServerCopy>(thread, &CDlgPrepareMultiServerCopy::DoPrepare);
}

void CDlgPrepareMultiServerCopy::AddInfoRow(const std::wstring& text)
{
    OnUi([this, &text] {
        auto* row = new (std::nothrow) NVServerCopyEtcAnalysis::CRowWarning(text, nullptr);
        if (!row)
            return;
        row->SetTextColor(NVServerCopyEtcAnalysis::CRowWarning::kColorError);
        m_lcInfo.AddRow(row);
    });
}

void CDlgPrepareMultiServerCopy::SetMain(const std::wstring* label, const std::wstring* count)
{
    OnUi([&] {
        if (label)
            m_stMain.SetWindowTextW(label->c_str());
        if (count)
            m_stMainCount.SetWindowTextW(count->c_str());
    });
}

void CDlgPrepareMultiServerCopy::ShowSecondary(bool show)
{
    OnUi([this, show] {
        const int command = show ? SW_SHOW : SW_HIDE;
        m_stSecondary.ShowWindow(command);
        m_stSecondaryCount.ShowWindow(command);
        m_pbSecondary.ShowWindow(command);
    });
}

unsigned CDlgPrepareMultiServerCopy::DoPrepare()
{
    std::vector<CRowFiles*>* rows = GetPreparedRows();
    const std::uint16_t source = GetServerId();
    CKezDbServers* registry = CKezDbServers::PeekInstance();
    if (!rows || !registry || !registry->GetServer(source)) {
        AddInfoRow(kSourceGone);
        DiscardPreparedRows();
        MakeContinueClose();
        return 0;
    }
    const std::wstring checking = L"Checking for folders:";
    const std::wstring none;
    SetMain(&checking, &none);
    OnUi([this] {
        m_pbMain.SetRange32(0, 1);
        m_pbMain.SetPos(0);
    });
    const std::size_t n = rows->size();
    bool hasContainers = false;
    for (std::size_t i = 0; i < n; ++i) {
        const CRowFiles* row = (*rows)[i];
        if (!row)
            continue;
        if (IsContainer(row))
            hasContainers = true;
        else
            m_setSeen.insert(row->GetUUID());
    }
    if (!hasContainers) {
        const std::wstring finished = L"finished";
        SetMain(nullptr, &finished);
        OnUi([this] {
            m_pbMain.SetRange32(0, 1);
            m_pbMain.SetPos(1);
        });
        m_setSeen.clear();
        return 0;
    }
    const std::wstring total = Number(n);
    const std::wstring retrieving = L"Retrieving folder contents from the source server:";
    const std::wstring zero = L"0 of " + total;
    OnUi([this, n] {
        m_pbMain.SetRange32(0, ClampInt(n));
        m_pbMain.SetPos(0);
        m_pbSecondary.SetRange32(0, 100);
    });
    SetMain(&retrieving, &zero);

    std::vector<std::size_t> expanded;
    {
        CVAcquireExecuteSession borrow(
            source, L"CDlgPrepareMultiServerCopy::DoPrepare - Retrieving folder contents from the source server", this);
        CKezDbI* session = borrow.GetSession();
        if (!session) {
            AddInfoRow(kSourceGone);
            DiscardPreparedRows();
            m_setSeen.clear();
            MakeContinueClose();
            ::MessageBeep(MB_ICONEXCLAMATION);
            return 0;
        }
        bool previousContainer = false;
        for (std::size_t i = 0; i < n; ++i) {
            if (IsStopSignalled())
                break;
            const CRowFiles* row = (*rows)[i];
            const bool container = IsContainer(row);
            if (container) {
                if (i == 0 || !previousContainer) {
                    OnUi([this] {
                        m_stSecondary.SetWindowTextW(L"");
                        m_stSecondaryCount.SetWindowTextW(L"");
                        m_pbSecondary.SetPos(0);
                    });
                    ShowSecondary(true);
                }
                const std::wstring count = Number(i + 1) + L" of " + total;
                SetMain(nullptr, &count);
                SPrepareEnumContext context;
                context.pDialog = this;
                context.mainFolderName = row->GetName().GetText();
                context.pSession = session;
                session->EnumTree(row->GetUUID(), &CDlgPrepareMultiServerCopy::OnObjectEnumerated, &context,
                                  kEnumRequest, 4, -1, nullptr);
                expanded.push_back(i);
                OnUi([this] { m_pbMain.StepIt(); });
            } else {
                if ((i + 1) % kPlainRowStep == 0) {
                    const std::wstring count = Number(i + 1) + L" of " + total;
                    SetMain(nullptr, &count);
                    OnUi([this, i] { m_pbMain.SetPos(ClampInt(i + 1)); });
                }
                if (previousContainer)
                    ShowSecondary(false);
            }
            previousContainer = container;
        }
    }
    m_setSeen.clear();
    OnUi([this, n] { m_pbMain.SetPos(ClampInt(n)); });
    if (!IsStopSignalled()) {
        for (auto it = expanded.rbegin(); it != expanded.rend(); ++it) {
            delete (*rows)[*it];
            rows->erase(rows->begin() + static_cast<std::ptrdiff_t>(*it));
        }
    }
    return 0;
}

bool CDlgPrepareMultiServerCopy::OnObjectEnumerated(const char* folderPath, const VDBFD* object, void* context)
{
    auto* enumContext = static_cast<SPrepareEnumContext*>(context);
    if (!enumContext || !enumContext->pDialog || !object) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"No enumeration context!", true);
        return false;
    }
    CDlgPrepareMultiServerCopy* dialog = enumContext->pDialog;
    if (dialog->IsStopSignalled())
        return false;
    const std::wstring name = kez::utils::NarrowToWide(object->name);
    const std::wstring text = L"Folder: '" + enumContext->mainFolderName + L"' - Object: '" + name + L"'";
    dialog->OnUi([dialog, &text] { dialog->m_stSecondary.SetWindowTextW(text.c_str()); });
    if (!dialog->m_setSeen.insert(object->uuid).second)
        return true;
    std::unique_ptr<CRowFiles> row;
    try {
        row = std::make_unique<CRowFiles>(dialog->GetServerId(), object->uuid, name, object->type, object->size, false);
        const std::string path = folderPath ? folderPath : "";
        auto found = enumContext->folderCache.find(path);
        if (found == enumContext->folderCache.end()) {
            const CUUID folder = enumContext->pSession ? enumContext->pSession->GetUuidFast(path.c_str(), 3) : CUUID();
            found = enumContext->folderCache.emplace(path, folder).first;
        }
        row->AddFolderUUID(found->second);
        dialog->GetPreparedRows()->push_back(row.get());
        row.release();
    } catch (const std::bad_alloc&) {
        if (dialog->IsStopSignalled())
            return false;
        dialog->OnUi([dialog] { dialog->m_pbSecondary.StepIt(); });
        return true;
    }
    if (dialog->IsStopSignalled())
        return false;
    dialog->OnUi([dialog] { dialog->m_pbSecondary.StepIt(); });
    return true;
}

// ---- End of the preparation ----

void CDlgPrepareMultiServerCopy::OnPreparedRowsReady()
{
    m_stMainCount.SetWindowTextW(L"Finished");
    ShowSecondary(false);
}

void CDlgPrepareMultiServerCopy::OnPreparedRowsEmpty()
{
    AddInfoRow(kNothingContained);
}

// ---- Continue ----

void CDlgPrepareMultiServerCopy::OnOK()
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
    std::vector<CRowFiles*>* rows = GetPreparedRows();
    if (!rows || rows->empty()) {
        Finish(false);
        return;
    }
    std::vector<unsigned char> targets;
    for (std::size_t i = 0; i < m_lcServers.GetRowCount(); ++i) {
        const auto* row = dynamic_cast<const CRowServerCheckable*>(m_lcServers.GetRowAt(i));
        if (row && row->IsChecked())
            targets.push_back(row->GetColumn<unsigned char>(CRowServer::eColServerId));
    }
    if (targets.empty()) {
        Finish(false);
        return;
    }
    MultiplyRows(targets);
    ApplyAutoContinueToParent();
    Finish(true);
}

bool CDlgPrepareMultiServerCopy::MultiplyRows(const std::vector<unsigned char>& targets)
{
    std::vector<CRowFiles*>& rows = *GetPreparedRows();
    const std::size_t total = targets.size() * rows.size();
    const unsigned range = static_cast<unsigned>(std::min<std::size_t>(total, UINT_MAX));
    CDlgActionLog* window = GetActionLogParent();
    CActionLogWorkerBase* worker = window ? window->GetWorker() : nullptr;
    SProgressWindowHandle* own = nullptr;
    if (worker)
        worker->ShowProgress(L"Preparing items for adding to the Action Log...", range);
    else
        own = OpenProgressWindow(L"Deploy - Preparing items for adding to the Action Log...", this, range, false,
                                 kProgressShowDelayMs, QIcon(), true);

    std::vector<CRowFiles*> sources;
    sources.swap(rows);
    rows.reserve(total);
    std::size_t made = 0;
    const std::wstring totalText = Number(total);
    const auto copy = [&](const CRowFiles* row, unsigned char target) {
        if (!row)
            return false;
        try {
            auto clone = std::make_unique<CRowFiles>(*row);
            clone->SetOrAddColumn<unsigned char>(kColTargetServer, target);
            rows.push_back(clone.get());
            clone.release();
        } catch (const std::bad_alloc&) {
            return false;
        }
        ++made;
        const unsigned item = static_cast<unsigned>(std::min<std::size_t>(made, UINT_MAX));
        const bool due = worker ? worker->IsProgressUpdateDue(item, kCopyProgressStep, 1)
                                : own && IsProgressUpdateDue(own, item, kCopyProgressStep, 1);
        if (due) {
            const std::wstring line = L"Preparing item " + Number(made) + L" of " + totalText;
            if (worker)
                worker->SetProgressLine(line);
            else
                SetProgressText(own, line);
        }
        if (worker)
            worker->SetProgressPos(ClampInt(made));
        else if (own)
            SetProgressPos(own, ClampInt(made));
        return true;
    };

    bool complete = true;
    if (m_rbServersFiles.GetCheck() == BST_CHECKED) {
        for (std::size_t s = 0; s < targets.size() && complete; ++s)
            for (std::size_t r = 0; r < sources.size() && complete; ++r)
                complete = copy(sources[r], targets[s]);
    } else {
        for (std::size_t r = 0; r < sources.size() && complete; ++r) {
            for (std::size_t s = 0; s < targets.size() && complete; ++s)
                complete = copy(sources[r], targets[s]);
            if (complete) {
                delete sources[r];
                sources[r] = nullptr;
            }
        }
    }
    // The moved-out rows not handed over yet are no one's now.
    for (CRowFiles* row : sources)
        delete row;
    if (!complete && worker)
        worker->HideProgress();
    if (own)
        CloseProgressWindow(own);
    return complete;
}

// ---- Options ----

void CDlgPrepareMultiServerCopy::StoreCheck(CCheckButton& box, bool& flag)
{
    flag = box.GetCheck() == BST_CHECKED;
}

void CDlgPrepareMultiServerCopy::OnBnClickedCbUseOverwrite()
{
    if (m_pOptions)
        StoreCheck(m_cbOverwrite, m_pOptions->overwrite);
}

void CDlgPrepareMultiServerCopy::OnBnClickedCbUseOverwriteReferences()
{
    if (m_pOptions)
        StoreCheck(m_cbOverwriteReferences, m_pOptions->overwriteReferences);
}

void CDlgPrepareMultiServerCopy::OnBnClickedCbUseSourceOwner()
{
    if (m_pOptions)
        StoreCheck(m_cbSourceOwner, m_pOptions->useSourceOwner);
}

void CDlgPrepareMultiServerCopy::OnBnClickedCbOverwriteCreationDate()
{
    if (m_pOptions)
        StoreCheck(m_cbCreationDate, m_pOptions->overwriteCreationDate);
}

void CDlgPrepareMultiServerCopy::OnBnClickedCbOverwriteModificationDate()
{
    if (m_pOptions)
        StoreCheck(m_cbModificationDate, m_pOptions->overwriteModificationDate);
}

// ---- Arranging the servers ----

void CDlgPrepareMultiServerCopy::ReactOnSelchangeLcServers()
{
    const BOOL up = m_lcServers.CanMoveSelectionUp(true) ? TRUE : FALSE;
    const BOOL down = m_lcServers.CanMoveSelectionDown(true) ? TRUE : FALSE;
    m_pbMoveUp.EnableWindow(up);
    m_pbMoveToTop.EnableWindow(up);
    m_pbMoveDown.EnableWindow(down);
    m_pbMoveToBottom.EnableWindow(down);
}

void CDlgPrepareMultiServerCopy::OnBnClickedPbServersMoveUp()
{
    m_lcServers.MoveSelectedUp();
    ReactOnSelchangeLcServers();
}

void CDlgPrepareMultiServerCopy::OnBnClickedPbServersMoveToTop()
{
    m_lcServers.MoveSelectedToTop();
    ReactOnSelchangeLcServers();
}

void CDlgPrepareMultiServerCopy::OnBnClickedPbServersMoveDown()
{
    m_lcServers.MoveSelectedDown();
    ReactOnSelchangeLcServers();
}

void CDlgPrepareMultiServerCopy::OnBnClickedPbServersMoveToBottom()
{
    m_lcServers.MoveSelectedToBottom();
    ReactOnSelchangeLcServers();
}

void CDlgPrepareMultiServerCopy::OnClickLcServers(NMHDR*, LRESULT* pResult)
{
    ReactOnSelchangeLcServers();
    if (pResult)
        *pResult = 0;
}

void CDlgPrepareMultiServerCopy::OnRclickLcServers(NMHDR*, LRESULT* pResult)
{
    POINT cursor{};
    ::GetCursorPos(&cursor);
    DisplayContextMenu(CPoint(cursor.x, cursor.y), true);
    if (pResult)
        *pResult = 0;
}

void CDlgPrepareMultiServerCopy::OnItemchangedLcServers(NMHDR* pNMHDR, LRESULT* pResult)
{
    const auto* change = reinterpret_cast<const NMLISTVIEW*>(pNMHDR);
    if (!change)
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"No change notification!", true);
    else if (change->uChanged & LVIF_STATE)
        ReactOnSelchangeLcServers();
    if (pResult)
        *pResult = 0;
}

void CDlgPrepareMultiServerCopy::DisplayContextMenu(CPoint point, bool screen)
{
    if (!screen)
        m_lcServers.ClientToScreen(&point);
    CMenu menu;
    if (!menu.LoadMenu(IDR_MENU_SERVER_LIST)) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"No server list menu!", true);
        return;
    }
    CMenu* popup = menu.GetSubMenu(0);
    if (!popup) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"No server list popup!", true);
        return;
    }
    for (UINT id : {ID_MOVE_UP, ID_MOVE_TO_TOP, ID_MOVE_DOWN, ID_MOVE_TO_BOTTOM})
        if (!GetButtonOfCommand(id)->IsWindowEnabled())
            popup->EnableMenuItem(id, MF_BYCOMMAND | MF_GRAYED);
    popup->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, point.x, point.y, this);
}

CButton* CDlgPrepareMultiServerCopy::GetButtonOfCommand(UINT id)
{
    switch (id) {
    case ID_MOVE_TO_TOP:
        return &m_pbMoveToTop;
    case ID_MOVE_UP:
        return &m_pbMoveUp;
    case ID_MOVE_DOWN:
        return &m_pbMoveDown;
    case ID_MOVE_TO_BOTTOM:
        return &m_pbMoveToBottom;
    default:
        return nullptr;
    }
}

void CDlgPrepareMultiServerCopy::OnUpdatePopupLcServers(CCmdUI* pCmdUI)
{
    // The menu's update walk asks too: an entry is as usable as its button.
    if (!pCmdUI)
        return;
    const CButton* button = GetButtonOfCommand(pCmdUI->m_nID);
    pCmdUI->Enable(button && button->IsWindowEnabled());
}

void CDlgPrepareMultiServerCopy::OnPopupLcServers(UINT id)
{
    switch (id) {
    case ID_MOVE_TO_TOP:
        m_lcServers.MoveSelectedToTop();
        break;
    case ID_MOVE_UP:
        m_lcServers.MoveSelectedUp();
        break;
    case ID_MOVE_TO_BOTTOM:
        m_lcServers.MoveSelectedToBottom();
        break;
    case ID_MOVE_DOWN:
        m_lcServers.MoveSelectedDown();
        break;
    default:
        KEZ_REPORT_ERROR(KezDebug::eInvalidCaseValue, L"Invalid case value", true);
        return;
    }
    ReactOnSelchangeLcServers();
}

BOOL CDlgPrepareMultiServerCopy::PreTranslateMessage(MSG* pMsg)
{
    if (pMsg && pMsg->message == WM_KEYDOWN) {
        const bool control = IsDown(VK_CONTROL);
        const bool shift = IsDown(VK_SHIFT);
        const bool alt = IsDown(VK_MENU);
        const bool menuKey = (pMsg->wParam == VK_F10 && shift) || (pMsg->wParam == VK_APPS && !alt);
        QWidget* focus = QApplication::focusWidget();
        QWidget* list = m_lcServers.GetWidget();
        const bool listHasFocus = focus && list && (focus == list || list->isAncestorOf(focus));
        if (menuKey && listHasFocus) {
            CPoint at(4, 4);
            const int selected = m_lcServers.GetNextItem(-1, LVNI_SELECTED);
            if (selected >= 0) {
                m_lcServers.EnsureVisible(selected, FALSE);
                CRect label;
                m_lcServers.GetItemRect(selected, &label, LVIR_LABEL);
                at = CPoint(label.right - 4, label.top + 4);
            } else if (CHeaderCtrl* header = m_lcServers.GetHeaderCtrl()) {
                CRect rect;
                header->GetWindowRect(&rect);
                m_lcServers.ScreenToClient(&rect);
                at = CPoint(4, rect.bottom + 4);
            }
            DisplayContextMenu(at, false);
            return TRUE;
        }
        if (control && !shift && !alt) {
            switch (pMsg->wParam) {
            case '1':
                OnPopupLcServers(ID_MOVE_TO_TOP);
                return TRUE;
            case '2':
                OnPopupLcServers(ID_MOVE_UP);
                return TRUE;
            case '3':
                OnPopupLcServers(ID_MOVE_DOWN);
                return TRUE;
            case '4':
                OnPopupLcServers(ID_MOVE_TO_BOTTOM);
                return TRUE;
            default:
                break;
            }
        }
    }
    return CDlgPrepareRendezVousBase::PreTranslateMessage(pMsg);
}
