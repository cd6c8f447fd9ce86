#pragma once

#include "base/abstractdata/RowFilesForVListCtrl.h"
#include "base/platform/kezdbi/VDBFD.h"
#include "base/utilities/SyncRendezVous.h"
#include "gui/controls/KezDragDrop.h"
#include "gui/controls/VListCtrl.h"
#include "gui/platform/ui/Button.h"
#include "gui/platform/ui/Gdi.h"
#include "gui/platform/ui/ImageList.h"
#include "gui/platform/ui/Static.h"
#include "gui/tools/replacerefs/ReplaceReferencesWizardPageBase.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class CCmdUI;
class CMenu;
class CVDBSearchEx;

// The second page of the replace-references wizard: searches, on threads, the objects that
// the valid objects of the selection reference, lists them, and takes by drag and drop the
// object that shall replace each of them.
//
// Threads: one status thread per search polls the search and starts result threads, which
// fetch the records and hand the rows to the page by a posted message; the UI thread alone
// touches the list. Deciding who posts the end of the search and posting it happen under
// one lock, so each search ends with exactly one "KezReplaceReferencesWizardPage2SearchFinished".
class CReplaceReferencesWizardPage2 : public CReplaceReferencesWizardPageBase, public ClipboardUtility::CKezDropable
{
public:
    static constexpr UINT IDD = 441;
    static constexpr UINT IDC_LC_REFERENCES = 1710;
    static constexpr UINT IDC_PB_REMOVE_REPLACEMENT = 1724;
    static constexpr UINT IDC_ST_REFERENCE_ICON = 1725;
    static constexpr UINT IDC_ST_REPLACEMENT_ICON = 1695;
    static constexpr UINT IDC_ST_REFERENCE_LABEL = 1806;
    static constexpr UINT IDC_ST_REFERENCE_NAME = 1802;
    static constexpr UINT IDC_ST_REPLACEMENT_LABEL = 1805;
    static constexpr UINT IDC_ST_REPLACEMENT_NAME = 1804;
    static constexpr UINT kMenuResource = 444;
    static constexpr UINT kCmdRemoveReplacement = 32996;
    static constexpr UINT kCmdRemoveAllReplacements = 32997;
    static constexpr UINT kCmdPropertiesOfReplacement = 32998;
    static constexpr UINT kCmdPropertiesOfOriginal = 32999;

    // The list's own columns: the "By" text and the replacement row.
    static constexpr unsigned int kColumnBy = 500;
    static constexpr unsigned int kColumnReplacement = 501;
    static constexpr const wchar_t* kNoReplacementText = L"---";

    // The rows of the poll and of the item count.
    static constexpr DWORD kPollMs = 500;
    static constexpr std::size_t kItemCountStep = 1000;

    static const UINT m_stcuiSearchFinished;
    // Rows the result threads found wait for the UI thread.
    static const UINT m_stcuiRowsFound;

    // A reference found by the search. Its replacement, when set, belongs to the row and
    // column kColumnReplacement refers to it.
    class CReferenceRow : public CRowFilesForVListCtrlI
    {
    public:
        CReferenceRow(unsigned short serverIndex, const GUID& uuid, const std::wstring& name, unsigned short type,
                      std::uint64_t size);
        CReferenceRow(const CReferenceRow& other);
        CReferenceRow& operator=(const CReferenceRow&) = delete;
        ~CReferenceRow() override;

        CRow* CreateNew() const override;
        CRow* Clone() const override;

        CRowFilesForVListCtrlI* GetReplacement() const { return m_replacement.get(); }
        // Deletes a replacement the row had; column kColumnBy takes the new one's name.
        void SetReplacement(std::unique_ptr<CRowFilesForVListCtrlI> replacement);
        // Deletes the replacement; column kColumnBy reads "---" again.
        void ClearReplacement();

    private:
        std::unique_ptr<CRowFilesForVListCtrlI> m_replacement;
    };

    CReplaceReferencesWizardPage2();
    ~CReplaceReferencesWizardPage2() override;

    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;

    // The list row at the index; null past the end.
    CRowFiles* GetReferenceRow(int index) const;
    CReferenceRow* GetReferenceRowAt(int index) const;
    // The halves of the detail area for the row at the index; below 0 clears the half.
    void ShowReference(int index);
    void ShowReplacement(int index);
    void ClearDetailArea();

    // The context menu's state for the list's selection.
    void PrepareListMenu(CMenu& popup) const;
    bool IsListCommandEnabled(UINT nID) const;
    // The index of the single selected row, -1 unless exactly one row is selected.
    int GetSingleSelection() const;

    CVListCtrl& GetReferencesList() { return m_LcReferences; }
    CStatic& GetReferenceLabel() { return m_stReferenceLabel; }
    CStatic& GetReferenceName() { return m_stReferenceName; }
    CStatic& GetReplacementLabel() { return m_stReplacementLabel; }
    CStatic& GetReplacementName() { return m_stReplacementName; }
    CStatic& GetReferenceIcon() { return m_stReferenceIcon; }
    CStatic& GetReplacementIcon() { return m_stReplacementIcon; }
    CButton& GetRemoveButton() { return m_pbRemoveReplacement; }
    bool IsDropTargetRegistered() const { return m_bDropTargetRegistered; }
    std::uint16_t GetServerId() const { return m_usServerId; }
    bool HasSearch() const { return m_pSearch != nullptr; }
    // How many searches were started; how many ended with their finished message handled.
    int GetSearchesStarted() const { return m_nSearchesStarted; }
    int GetSearchesFinished() const { return m_nSearchesFinished; }
    // Whether the current search's finished message was handled.
    bool IsSearchFinished() const;
    // The item counts the list was given while rows came in, in order.
    const std::vector<std::size_t>& GetItemCountSteps() const { return m_itemCountSteps; }

protected:
    void DoDataExchange(CDataExchange* pDX) override;

    LRESULT OnSearchFinished(WPARAM wParam, LPARAM lParam);
    LRESULT OnRowsFound(WPARAM wParam, LPARAM lParam);
    void OnPbRemoveReplacement();
    void OnDestroy();
    void OnItemchangedLcReferences(NMHDR* pNMHDR, LRESULT* pResult);
    void OnDblclkLcReferences(NMHDR* pNMHDR, LRESULT* pResult);
    void OnRclickLcReferences(NMHDR* pNMHDR, LRESULT* pResult);
    void OnPopupLcReferences(UINT nID);
    // The menu's state while it shows: the window's command route decides it.
    void OnUpdatePopupLcReferences(CCmdUI* pCmdUI);

    DECLARE_MESSAGE_MAP()

private:
    friend class CKezDropTargetReplaceReferencesWizardPage2LcReferences;

    enum class EPrepared
    {
        eReady,
        eNothingAdded,
        // The wizard's server is not connected: the search cannot start.
        eNoServer,
    };

    void CreateControls();
    void DefineColumns();
    EPrepared PrepareSearch();
    bool StartSearch();
    // Tells the user and closes the wizard.
    void StartFailed();
    // Cancels the search, stops its threads and waits for them; the rows they left are
    // deleted. The threads never wait for the UI thread, so the wait cannot block them.
    void StopSearchThreads();
    void SetButtonsByReplacements();
    // Moves the rows the result threads left into the list.
    void TakeFoundRows();
    void ShowNoResultMessage();
    void ShowRowImage(const CRowFilesForVListCtrlI& row, CImageList& images, CBitmap& bitmap, CStatic& icon);
    void ShowPropertiesOf(CRowFiles* row);

    static unsigned MonitorSearchStaticThreadMethod(void* pRecord);
    static unsigned FillSearchResultStaticThreadMethod(void* pRecord);
    static bool AddSearchResult(const char* text, const VDBFD* record, void* userData);
    void MonitorSearch();
    void FillSearchResult();
    bool IsStopRequested() const;
    // Adds and starts a result thread unless the search is being stopped; under m_threadsMutex.
    bool AddResultThreadLocked();
    // Posts the finished message when the status thread ended and no result thread runs;
    // under m_threadsMutex.
    void PostFinishedIfLastLocked();

    CVListCtrl m_LcReferences;
    CButton m_pbRemoveReplacement;
    CStatic m_stReferenceIcon;
    CStatic m_stReplacementIcon;
    CStatic m_stReferenceLabel;
    CStatic m_stReferenceName;
    CStatic m_stReplacementLabel;
    CStatic m_stReplacementName;
    std::unique_ptr<CVDBSearchEx> m_pSearch;
    RendezVous::CSyncRendezVous m_rendezVous;
    std::atomic<std::uint32_t> m_eFilePoolRequest{0};
    std::uint16_t m_usServerId = 0;
    std::uint16_t m_usSearchedType = 4;
    bool m_bSearchedCommon = true;
    CImageList m_ilReference;
    CImageList m_ilReplacement;
    CBitmap m_bmReference;
    CBitmap m_bmReplacement;

    CStatic m_stIntro;
    CStatic m_stNote;
    bool m_bDropTargetRegistered = false;

    // The search's threads: who runs, and whether the end was told.
    mutable std::mutex m_threadsMutex;
    HWND m_hPage = nullptr;
    int m_nResultThreadsRunning = 0;
    bool m_bStatusEnded = false;
    bool m_bFinishedPosted = false;
    bool m_bFinishedHandled = false;
    bool m_bStopping = false;
    // Rows found and not yet in the list.
    std::mutex m_rowsMutex;
    std::vector<CReferenceRow*> m_pendingRows;
    bool m_bRowsPosted = false;

    int m_nSearchesStarted = 0;
    int m_nSearchesFinished = 0;
    std::vector<std::size_t> m_itemCountSteps;
};
