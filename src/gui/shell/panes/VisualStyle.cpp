#include "gui/shell/panes/VisualStyle.h"

#include "base/options/KezDbManagerOptions.h"
#include "gui/platform/ui/WaitCursor.h"
#include "gui/shell/panes/VisualManagersEx.h"

namespace kez::shell {

namespace {

void InstallManager(unsigned char style, ILookHost& host, CMFCToolTipInfo& tooltip)
{
    switch (style) {
    case 1:
        CMFCVisualManager::SetDefaultManager(RUNTIME_CLASS(CMFCVisualManager));
        break;
    case 2:
        CMFCVisualManager::SetDefaultManager(RUNTIME_CLASS(CMFCVisualManagerOfficeXP));
        break;
    case 3:
        CMFCVisualManagerWindows::m_b3DTabsXPTheme = TRUE;
        CMFCVisualManager::SetDefaultManager(RUNTIME_CLASS(CMFCVisualManagerWindowsEx));
        break;
    case 4:
        CMFCVisualManager::SetDefaultManager(RUNTIME_CLASS(CMFCVisualManagerOffice2003));
        break;
    case 5:
        host.SetTabbedPaneTabStyle(kTabStyle3DRounded);
        CMFCVisualManagerVS2005::m_bRoundedAutohideButtons = TRUE;
        CMFCVisualManager::SetDefaultManager(RUNTIME_CLASS(CMFCVisualManagerVS2005));
        break;
    case 6:
    case 7:
    case 8:
    case 9: {
        static constexpr CMFCVisualManagerOffice2007::Style styles[] = {
            CMFCVisualManagerOffice2007::Office2007_LunaBlue, CMFCVisualManagerOffice2007::Office2007_ObsidianBlack,
            CMFCVisualManagerOffice2007::Office2007_Silver, CMFCVisualManagerOffice2007::Office2007_Aqua};
        CMFCVisualManagerOffice2007::SetStyle(styles[style - 6]);
        CMFCVisualManager::SetDefaultManager(RUNTIME_CLASS(CMFCVisualManagerOffice2007Ex));
        break;
    }
    case 10:
        CMFCVisualManager::SetDefaultManager(RUNTIME_CLASS(CMFCVisualManagerVS2008));
        break;
    case 11:
        CMFCVisualManager::SetDefaultManager(RUNTIME_CLASS(CMFCVisualManagerWindows7Ex));
        // The system colours now follow the manager's palette.
        tooltip.m_clrFill = RGB(255, 255, 255);
        tooltip.m_clrFillGradient = GetSysColor(COLOR_BTNFACE);
        tooltip.m_clrText = GetSysColor(COLOR_BTNTEXT);
        tooltip.m_clrBorder = GetSysColor(COLOR_BTNSHADOW);
        break;
    default:
        break;
    }
}

} // namespace

unsigned char ApplyVisualStyle(ILookHost& host)
{
    CWaitCursor wait;
    const bool hasFrame = host.HasMainFrame();
    if (hasFrame)
        host.LockFrameUpdates();

    host.SetTabbedPaneTabStyle(kTabStyle3D);
    CMFCToolTipInfo tooltip;
    tooltip.m_nMaxDescrWidth = 200;

    CKezDbManagerOptions& options = *CKezDbManagerOptions::Instance();
    COptionsGeneralLook look(*options.GetOptionsGeneralLook());
    unsigned char style = look.CopyValue<unsigned char>(COptionsGeneralLook::idVisualStyle);
    if (style < kFirstVisualStyle || style > kLastVisualStyle) {
        const COptionsGeneralLook defaults(HKEY_CURRENT_USER);
        style = defaults.CopyValue<unsigned char>(COptionsGeneralLook::idVisualStyle);
        look.SetOptionValue<unsigned char>(COptionsGeneralLook::idVisualStyle, style);
        options.SetOptionsGeneralLook(look);
    }

    InstallManager(style, host, tooltip);

    if (style >= 3) {
        host.SetHighColorDisplay(host.ScreenBitsPerPixel() >= 16);
        host.SetSmartDocking();
    } else {
        host.SetHighColorDisplay(false);
    }

    CTooltipManager::SetTooltipParams(AFX_TOOLTIP_TYPE_ALL, nullptr, &tooltip);
    host.ResetTabbedPaneTabs();

    if (hasFrame) {
        host.ApplyLook(look.CopyValue<bool>(COptionsGeneralLook::idDockedTabColors));
        host.UnlockAndRedrawFrame();
    }
    return style;
}

} // namespace kez::shell
