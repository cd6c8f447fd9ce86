#pragma once

// The base of the Tavik import wizard's pages: their way to the sheet and its thread.

#include "gui/platform/ui/Resizable.h"

#include <string>

class CTavikImportSheet;
class CVTavikImportThread;

class CTavikImportPgBase : public CResizablePage
{
public:
    explicit CTavikImportPgBase(UINT templateId, UINT captionId = 0);
    ~CTavikImportPgBase() override;

    CTavikImportSheet* GetSheet() const;
    CVTavikImportThread* GetImportThread() const;
    bool IsImportRunning() const;
    bool IsImportStarted() const;
    // The command states of the sheet's buttons and of the page's controls.
    void UpdateControls();
    bool ShowProgress(const std::wstring& text, DWORD delayMs, bool show = true);
    bool HideProgress();
    // The sheet's wait with 180 seconds.
    bool WaitForImportThread();

    // "TAVIK_IMPORTER::UpdateUI".
    LRESULT OnUpdateUI(WPARAM wParam, LPARAM lParam);

    DECLARE_MESSAGE_MAP()
};
