/*
 * Looks up the filter and details panes of a standard list window and creates their windows.
 * CreateFormPane in the header calls CreatePaneWindow and then registers the pane under its key,
 * so a lookup finds a pane only after both steps.
 */
#include "gui/shell/panes/DockablePanesManagerStandard.h"

#include "gui/platform/ui/Resources.h"

namespace {

// Child, visible, clipping, CBRS_FLOAT_MULTI; the filter aligned left with its border on
// the right, the details aligned right with the border on the left.
constexpr DWORD kFilterPaneStyle = 0x56001440;
constexpr DWORD kDetailsPaneStyle = 0x56004140;
constexpr DWORD kRegularTabs = 0x20;
constexpr DWORD kDefaultDockingPaneStyle = 0x0F;

} // namespace

CVDockablePanesManagerStandard::~CVDockablePanesManagerStandard() = default;

CVDockablePaneBase* CVDockablePanesManagerStandard::GetPaneWithWindow(unsigned key) const
{
    CVDockablePaneBase* pane = GetPane(key);
    // A registered pane whose window is gone counts as absent, so callers may use its window at
    // once.
    return pane && pane->GetSafeHwnd() ? pane : nullptr;
}

bool CVDockablePanesManagerStandard::IsFilterPaneVisible() const
{
    const CVDockablePaneBase* pane = GetFilterPane();
    return pane && pane->IsVisible();
}

bool CVDockablePanesManagerStandard::IsDetailsPaneVisible() const
{
    const CVDockablePaneBase* pane = GetDetailsPane();
    return pane && pane->IsVisible();
}

bool CVDockablePanesManagerStandard::CreatePaneWindow(CVDockablePaneBase& pane, CFrameWndEx* frame, unsigned key,
                                                      const wchar_t* caption, UINT controlId, CSize formSize,
                                                      UINT iconId)
{
    // Any key other than the filter's gets the details style.
    const DWORD style = key == kez::shell::kStandardFilterPaneKey ? kFilterPaneStyle : kDetailsPaneStyle;
    // A form of 200 by 300 gives a pane of 212 by 330 with a minimum of 204 by 304.
    const CSize size(formSize.cx + 12, formSize.cy + 30);
    // On failure the caller still owns the pane and deletes it.
    if (!pane.Create(caption ? caption : L"", frame, size, TRUE, controlId, style, kRegularTabs,
                     kDefaultDockingPaneStyle))
        return false;
    if (iconId != 0) {
        const HICON icon = LoadImageIcon(iconId, GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON));
        pane.SendMessage(WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));
    }
    pane.EnableDocking(CBRS_ALIGN_ANY);
    pane.SetMinSize(CSize(formSize.cx + 4, formSize.cy + 4));
    frame->DockPane(&pane);
    return true;
}
