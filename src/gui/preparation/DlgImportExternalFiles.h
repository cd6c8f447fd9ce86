#pragma once

// The import of image files from the disk: while the user chooses the import options, a
// preparation thread goes through the worker's dropped items and hands every file (a dropped
// file as it is, the importable files directly inside a dropped folder) to the worker, which
// makes the prepared entries. The end of the thread is reported by the rendezvous's helper
// thread with m_stcuiPrepareFinished (wParam 1, lParam 0). Import writes the options to the
// worker and posts the finished message with 1 to the parent, Cancel or Close with 0; either
// destroys the window, and the object deletes itself once its window is gone.
//
// The rendezvous's manual-reset event is the stop signal: Cancel while the thread runs only
// signals it, and the end of the thread then closes the dialog as cancelled.

#include "base/utilities/AsyncRendezVous.h"
#include "base/utilities/FileSearcher.h"
#include "gui/platform/ui/Button.h"
#include "gui/platform/ui/CheckButton.h"
#include "gui/platform/ui/ColorCtrl.h"
#include "gui/platform/ui/ComboBox.h"
#include "gui/platform/ui/FontCtrl.h"
#include "gui/platform/ui/Resizable.h"
#include "gui/platform/ui/Static.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <string>

class CActionLogWorkerImportExternalFiles;
class CCmdUI;

using CStaticColorFont = CColorCtrl<CFontCtrl<CStatic>>;

// Hands the importable files of one folder to the worker; the worker's refusal or the stop
// signal ends the folder.
class CFileSearcherImportExternalFiles : public CFileSearcher
{
public:
    CFileSearcherImportExternalFiles(CActionLogWorkerImportExternalFiles* worker,
                                     const RendezVous::CAsyncRendezVous& rendezVous, CWnd* statusLine);

    bool OnFileFound(const std::wstring& folder, const SFileSearcher::SFoundFile& file) override;

    // Compares the text after the last dot, lower-cased; a name without a dot is not importable.
    static bool IsImportableName(const std::wstring& name);

private:
    CActionLogWorkerImportExternalFiles* m_pWorker;
    const RendezVous::CAsyncRendezVous& m_rendezVous;
    CWnd* m_pStatusLine;
};

class CDlgImportExternalFiles : public CResizableDialog
{
public:
    enum
    {
        IDD = 695
    };
    static constexpr int IDC_ST_COMPRESSION = 3070;
    static constexpr int IDC_CB_COMPRESSION = 3069;
    static constexpr int IDC_ST_QUALITY = 5122;
    static constexpr int IDC_CB_QUALITY = 5121;
    static constexpr int IDC_CB_BILEVEL_AS_RGBA = 3104;
    static constexpr int IDC_CB_OVERWRITE = 3072;
    static constexpr int IDC_ST_STATUS = 3077;
    static constexpr int IDC_ST_RESULT = 0xFFFF;
    // The result line's text colour when nothing can be imported.
    static constexpr COLORREF kNothingFoundColor = 0x0083E9;

    static const UINT m_stcuiPrepareFinished;

    // The quality entries by their item data, in key order.
    static const std::map<unsigned long, const wchar_t*>& GetQualityTable();

    // The worker and its server id stay alive until the finished message has been posted.
    CDlgImportExternalFiles(CWnd* parent, const UINT* finishedMessage, CActionLogWorkerImportExternalFiles* worker,
                            const unsigned short& serverId);
    ~CDlgImportExternalFiles() override;

    // False when the window could not be made; the opener deletes the object then.
    bool IsCreated() const { return m_bCreated; }

    bool IsStopSignalled() const;
    bool IsPreparationRunning() const;
    // Whether the end of the thread was reported and handled.
    bool IsPreparationFinished() const { return m_bFinishedReported; }
    bool IsServerUnavailable() const { return m_bServerUnavailable.load(); }

    CComboBox& GetCompressionCombo() { return m_cbCompression; }
    CComboBox& GetQualityCombo() { return m_cbQuality; }
    CCheckButton& GetOverwriteCheck() { return m_chkOverwrite; }
    CCheckButton& GetBilevelCheck() { return m_chkBilevelAsRGBA; }
    CStaticColorFont& GetStatusLine() { return m_stStatus; }
    CStaticColorFont& GetResultLine() { return m_stResult; }
    CButton& GetImportButton() { return m_pbImport; }
    CButton& GetCancelButton() { return m_pbCancel; }
    std::uint32_t GetSelectedCompression() const { return m_uiSelectedCompression; }

    static unsigned DoPrepare(void* thread);
    unsigned DoPrepare();

    void OnOK() override;
    void OnCancel() override;
    BOOL PreTranslateMessage(MSG* pMsg) override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void PostNcDestroy() override;

    LRESULT OnPrepareFinished(WPARAM wParam, LPARAM lParam);
    void OnSelchangeCompression();
    void OnUpdateQuality(CCmdUI* pCmdUI);
    void OnClose();
    void OnDestroy();

    DECLARE_MESSAGE_MAP()

private:
    void CreateControls();
    void FillControls();
    // Walks one dropped item; false ends the whole walk.
    bool PrepareSourcePath(std::wstring path);
    // The stop signal and the thread's end, before the controls go.
    void EndThread();

    CActionLogWorkerImportExternalFiles* m_pWorker;
    const unsigned short& m_usServerId;
    RendezVous::CAsyncRendezVous m_rendezVous;
    CWnd* m_pParent;
    UINT m_uiFinishedMessage;
    CComboBox m_cbCompression;
    CComboBox m_cbQuality;
    CStatic m_stCompression;
    CStatic m_stQuality;
    CCheckButton m_chkOverwrite;
    CCheckButton m_chkBilevelAsRGBA;
    CStaticColorFont m_stStatus;
    CStaticColorFont m_stResult;
    CButton m_pbCancel;
    CButton m_pbImport;
    std::uint32_t m_uiSelectedCompression = 0;
    bool m_bCreated = false;
    bool m_bFinishedReported = false;
    std::atomic<bool> m_bServerUnavailable{false};
};
