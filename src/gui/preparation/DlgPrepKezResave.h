#pragma once

// "Re-save files with kez": the options of the re-save worker. "Force re-save if same/newer
// version" goes to the worker when "Set..." is pressed; "Search in subfolders" walks the
// selected folders and projects and adds the objects of the types the filter wants (mark 1
// includes a type, mark 2 excludes it; "Any type" alone wants every type). Every registered
// row gets the version of the application that last saved the object (column 30) when that
// application is the renderer. No row is ever dropped: the selected rows, folders and
// projects included, are handed over with the rows the walk appended.

#include "gui/controls/CheckComboBox.h"
#include "gui/platform/ui/CheckButton.h"
#include "gui/platform/ui/Static.h"
#include "gui/preparation/DlgPreparationBase.h"

#include <atomic>
#include <map>
#include <set>
#include <string>
#include <vector>

class CKezDbI;

class CDlgPrepKezResave : public CDlgPreparationBase
{
public:
    static constexpr UINT IDD = 319;
    static constexpr int IDC_CB_FORCE = 2033;
    static constexpr int IDC_CB_SEARCH_SUBFOLDERS = 3072;
    static constexpr int IDC_ST_FILTER = 3077;
    static constexpr int IDC_CB_TYPE_FILTER = 2031;
    static constexpr int IDC_GB_PROGRESS = 3073;
    static constexpr int IDC_ST_PROGRESS = 3076;
    static constexpr int IDC_PC_PROGRESS = 3052;
    static constexpr int IDC_CB_AUTO_CONTINUE = 3075;
    static constexpr int IDC_PB_SET = 1313;
    static constexpr int IDC_PB_CANCEL = 1314;

    // The filter entry that stands for no restriction.
    static constexpr unsigned int kAnyType = 0;
    static constexpr const wchar_t* kAnyTypeName = L"Any type";

    CDlgPrepKezResave(CWnd* parent, const UINT* finishedMessage, std::vector<CRowFiles*>* prepared, bool suppress,
                      bool* forceResave);
    ~CDlgPrepKezResave() override;

    using CDlgPreparationBase::AddRegisteredRow;
    // Registers the row; false when one with its UUID was registered already, or its server is
    // not a connected one (1 to 254). The object is opened on connection (the server's own when
    // null) and, when the renderer saved it last, its version goes to column 30. An object that
    // cannot be opened keeps no version and answers true.
    bool AddRegisteredRow(CRowFiles* row, CKezDbI* connection = nullptr);
    // Whether the walk adds an object of this type; every type without "Search in subfolders".
    bool IsTypeWanted(unsigned int type) const;
    // The filter's entries in list order: mark 1 into included, mark 2 into excluded. Answers
    // the number of included ids.
    std::size_t GetTypeFilter(std::vector<unsigned int>& included, std::vector<unsigned int>& excluded) const;
    // Fills the filter once with the type table and marks "Any type" alone.
    void FillTypeFilter();

    // ---- Handlers ----
    void OnApplyRecursive();
    // After every change of a mark: keeps "Any type" exclusive of the other marks.
    void OnSelchangeTypeFilter();

    UINT GetThreadMessageId() const override;
    std::wstring GetOutOfMemoryText() const override;
    std::wstring GetNoThreadText() const override;
    std::wstring GetNotLoggedInText(const std::wstring& serverName) const override;
    std::wstring GetNoSessionText() const override;

    const std::set<unsigned short>& GetIncludedTypes() const { return m_setIncludedTypes; }
    const std::set<unsigned short>& GetExcludedTypes() const { return m_setExcludedTypes; }
    const std::map<std::wstring, int>& GetTypeTable() const { return m_mapTypes; }
    CCheckButton& GetForceCheck() { return m_chkForce; }
    CStatic& GetFilterLabel() { return m_stFilter; }
    CCheckComboBox& GetTypeFilterList() { return m_ccbFilter; }

protected:
    const SPreparationLayout& GetLayout() const override;
    void CreateOptionControls() override;
    std::wstring GetDialogCaption() const override { return L"Re-save with kez..."; }
    std::wstring GetFirstPassCaption() const override { return L"Re-save - Preparing items..."; }
    CVThreadDlgPreparationBase* CreatePreparationThread() override;
    void WriteChosenValue() override;
    bool RegisterSelectedRow(CRowFiles* row, bool exclusive) override;
    void InitAreaAndOptions() override;

    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    // Unmarks every entry and marks "Any type" 1.
    void ResetTypeFilter();

    bool* m_pForceResave;
    // Filled when "Set..." is pressed; read by the walk.
    std::set<unsigned short> m_setIncludedTypes;
    std::set<unsigned short> m_setExcludedTypes;
    // "Search in subfolders" as "Set..." found it.
    std::atomic<bool> m_bWalkChosen{false};
    // The filter marks as last seen.
    std::vector<unsigned int> m_vecLastIncluded{kAnyType};
    std::vector<unsigned int> m_vecLastExcluded;
    // Name to type id.
    std::map<std::wstring, int> m_mapTypes;

    CCheckButton m_chkForce;
    CStatic m_stFilter;
    CCheckComboBox m_ccbFilter;
};
