#pragma once

#include "base/deploy/xml/DeployTaskJournal.h"
#include "base/platform/dbcommon/UUID.h"
#include "gui/controls/VListCtrl.h"
#include "gui/platform/ui/Button.h"
#include "gui/platform/ui/Static.h"
#include "gui/preferences/PageControls.h"
#include "gui/shell/panes/ViewWithFrameBase.h"

#include <array>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

class CMenu;
class CRowDeployTaskFinishedError;
class CVDeployTasksFinishedFrame;
class CVDeployTasksFinishedView;

// The sorted pools of the repeated values of the error rows; the rows refer into them, so
// they are emptied only after the rows are gone.
struct SFinishedTaskErrorPools
{
    std::set<std::wstring> m_setFileTypes;
    std::set<std::wstring> m_setDestinations;
    std::set<std::wstring> m_setMessages;
    std::set<SDbErrorDetail, bool (*)(const SDbErrorDetail&, const SDbErrorDetail&)> m_setDetails;

    SFinishedTaskErrorPools();
    void Clear();
};

// The details pane of the finished-deploy-tasks window (form 527): the general data of the
// selected finished task and the files it could not deploy, from which the operator deploys
// the files again, opens one in the explorer or shows its properties. UI thread only.
class CVDeployTasksFinishedViewDetails
    : public CVViewWithMasterFrameBase<CVDeployTasksFinishedFrame, CVDeployTasksFinishedView>
{
    DECLARE_DYNCREATE(CVDeployTasksFinishedViewDetails)

public:
    static constexpr UINT kTemplateId = 527;
    static constexpr int kTemplateWidth = 210;
    static constexpr int kTemplateHeight = 154;
    static constexpr UINT kMenuResource = 464;

    enum EControlId : UINT
    {
        kIdGbGeneral = 2605,
        kIdStName = 2684,
        kIdName = 2685,
        kIdStDeployAgent = 2688,
        kIdDeployAgent = 2689,
        kIdStSourceServer = 2686,
        kIdSourceServer = 2687,
        kIdStOwner = 2695,
        kIdOwner = 2696,
        kIdStDuration = 2690,
        kIdDuration = 2691,
        kIdStStatus = 2693,
        kIdStatus = 2692,
        kIdProcessed = 2697,
        kIdPbProperties = 2694,
        kIdGbErrors = 2606,
        kIdLcErrors = 2683,
    };

    // Context-menu commands of the error list.
    static constexpr UINT kCmdDeploy = 33351;
    static constexpr UINT kCmdOpenInExplorer = 33352;
    static constexpr UINT kCmdProperties = 33353;

    // The registry key of the error list's layout below a layout key.
    static constexpr const wchar_t* kListSettingsKey = L"tasksfinished\\listcontrols\\details";
    static constexpr const wchar_t* kNoneSelectedCaption = L"Details of finished deploy task: none selected!";

    CVDeployTasksFinishedViewDetails();
    ~CVDeployTasksFinishedViewDetails() override;

    // Empties the pane (nothing when it is empty already).
    void Init();
    // Shows the journal entry; the same entry again changes nothing. Empties files (null:
    // no failed files) as it builds the rows.
    void Set(const CUUID& entry, const SDeployTaskFinishedData& record,
             std::vector<SDeployTaskUnsuccessfulFile>* files);
    void LoadListSettings(const std::wstring& key);
    void SaveListSettings(const std::wstring& key);

    const CUUID& GetEntryUuid() const { return m_uuidEntry; }
    const SDeployTaskFinishedData& GetRecord() const { return m_record; }
    CVListCtrl& GetList() { return m_list; }

    // Greys the error list's context-menu items for the selection.
    void PrepareContextMenu(CMenu& popup);
    // The commands of the error list.
    void OnContextMenuCommands(UINT id);
    void DoDeployDirectCopy(int firstSelected);
    void DoOpenInExplorer(int index);
    void DoShowFileProperties(int index);
    void OnPbProperties();

    // "object", "project", "folder" or "file" for an object type name.
    static std::wstring GetObjectKindText(const std::wstring& typeName);
    // "<n> object(s) processed" with the additions of the running and canceled states, or
    // the reason text outside the states 1 to 4.
    static std::wstring FormatProcessedText(std::int32_t status, std::int32_t files);
    static std::wstring FormatStatusText(std::int32_t status);
    // The duration of the task, "Unavailable" without both times or with the end first.
    static std::wstring FormatDuration(std::int64_t start, std::int64_t end);

    // How an operation on one server ended.
    enum class EOutcome
    {
        eDone,
        eNotLoggedIn,
        eNotThere,
    };
    // The message of a failed open (explorer) or properties command; destinationTried is
    // the outcome on the destination server D when it was tried.
    static std::wstring FormatFailureMessage(bool explorer, const std::wstring& kind, const std::wstring& name,
                                             EOutcome onSource, const std::wstring& source,
                                             const EOutcome* onDestination, const std::wstring& destination);

protected:
    int OnCreate(LPCREATESTRUCT lpCreateStruct);
    void OnInitialUpdate() override;
    void OnDestroy();
    void OnSize(UINT nType, int cx, int cy);
    void OnContextMenu(CWnd* pWnd, CPoint point);
    void OnCommandRange(UINT id);
    void OnDblclkLcErrorsErrors(NMHDR* pNMHDR, LRESULT* pResult);

    // The operations on one server, by name; overridden in tests.
    virtual EOutcome OpenInExplorerOnServer(const std::wstring& server, const CUUID& file, const std::wstring& type);
    virtual EOutcome ShowPropertiesOnServer(const std::wstring& server, const CUUID& file, const std::wstring& type,
                                            const std::wstring& name);
    // The caption of the window's pane 2; ignored without it.
    virtual void SetPaneCaption(const std::wstring& caption);

    DECLARE_MESSAGE_MAP()

private:
    bool CreateControls();
    void DefineColumns();
    void DeleteRowsAndPools();
    CRowDeployTaskFinishedError* FirstSelectedErrorRow(int* index);
    void RunFileCommand(int index, bool explorer);
    void SetText(UINT id, const std::wstring& text);

    CUUID m_uuidEntry;
    SDeployTaskFinishedData m_record;
    SFinishedTaskErrorPools m_pools;
    // The labels and values of the general group, then the processed-objects text.
    std::array<CStatic, 13> m_statics;
    kez::preferences::CGroupBox m_gbGeneral;
    kez::preferences::CGroupBox m_gbErrors;
    CButton m_pbProperties;
    // Owns its rows; goes before the pools they refer to.
    CVListCtrl m_list;
};
