#pragma once

// Visual managers: each look of the frames, panes, toolbars and menus is a Qt style with a
// palette of its own. One manager is the application's default at a time; installing one
// applies its style and palette to the whole application, so the system colours follow it
// at once and existing widgets on the event loop's next pass.

#include "base/platform/win/RuntimeClass.h"
#include "gui/platform/ui/Gdi.h"
#include "gui/platform/ui/GdiDefs.h"

#include <QPalette>
#include <QString>

#include <array>
#include <memory>

class CWnd;

class CMFCVisualManager : public CObject
{
    DECLARE_SERIAL(CMFCVisualManager)

public:
    CMFCVisualManager() = default;
    ~CMFCVisualManager() override = default;

    // Creates a manager of that class and makes it the default, applying its look. A class
    // that is not a visual manager, or has no factory, leaves the current one in place.
    static void SetDefaultManager(const CRuntimeClass* pRTI);
    // The default manager; the plain one is created on first use.
    static CMFCVisualManager* GetInstance();

    // The Qt style the look draws with and the palette it paints in.
    virtual QString GetStyleName() const;
    virtual QPalette GetPalette() const;

    // The background of a toolbar's rebar band: the bar face.
    virtual void FillReBarPane(CDC* pDC, CWnd* pBar, CRect rectClient);

protected:
    // A palette derived from a window colour, a button face, a highlight and a text colour.
    static QPalette MakePalette(COLORREF window, COLORREF face, COLORREF highlight, COLORREF text);

private:
    static std::unique_ptr<CMFCVisualManager>& Current();
};

class CMFCVisualManagerOfficeXP : public CMFCVisualManager
{
    DECLARE_SERIAL(CMFCVisualManagerOfficeXP)

public:
    QPalette GetPalette() const override;
};

class CMFCVisualManagerWindows : public CMFCVisualManagerOfficeXP
{
    DECLARE_SERIAL(CMFCVisualManagerWindows)

public:
    // Tabs drawn three-dimensional in the themed look.
    static BOOL m_b3DTabsXPTheme;

    QPalette GetPalette() const override;
};

class CMFCVisualManagerOffice2003 : public CMFCVisualManagerOfficeXP
{
    DECLARE_SERIAL(CMFCVisualManagerOffice2003)

public:
    QPalette GetPalette() const override;
};

class CMFCVisualManagerVS2005 : public CMFCVisualManagerOffice2003
{
    DECLARE_SERIAL(CMFCVisualManagerVS2005)

public:
    static BOOL m_bRoundedAutohideButtons;

    QPalette GetPalette() const override;
};

class CMFCVisualManagerOffice2007 : public CMFCVisualManagerOffice2003
{
    DECLARE_SERIAL(CMFCVisualManagerOffice2007)

public:
    enum Style
    {
        Office2007_LunaBlue,
        Office2007_ObsidianBlack,
        Office2007_Aqua,
        Office2007_Silver
    };

    // Takes effect with the next manager installed.
    static BOOL SetStyle(Style style);
    static Style GetStyle();

    QPalette GetPalette() const override;

private:
    static Style m_Style;
};

class CMFCVisualManagerVS2008 : public CMFCVisualManagerVS2005
{
    DECLARE_SERIAL(CMFCVisualManagerVS2008)

public:
    QPalette GetPalette() const override;
};

class CMFCVisualManagerWindows7 : public CMFCVisualManagerWindows
{
    DECLARE_SERIAL(CMFCVisualManagerWindows7)

public:
    QPalette GetPalette() const override;
};

// What a tooltip shows and the colours it is drawn in; (COLORREF)-1 is the default colour.
struct CMFCToolTipInfo
{
    BOOL m_bBoldLabel = TRUE;
    BOOL m_bDrawDescription = TRUE;
    BOOL m_bDrawIcon = TRUE;
    BOOL m_bRoundedCorners = FALSE;
    BOOL m_bDrawSeparator = FALSE;
    BOOL m_bVislManagerTheme = FALSE;
    int m_nMaxDescrWidth = 0;
    int m_nGradientAngle = -1;
    COLORREF m_clrFill = static_cast<COLORREF>(-1);
    COLORREF m_clrFillGradient = static_cast<COLORREF>(-1);
    COLORREF m_clrText = static_cast<COLORREF>(-1);
    COLORREF m_clrBorder = static_cast<COLORREF>(-1);

    bool operator==(const CMFCToolTipInfo&) const = default;
};

constexpr UINT AFX_TOOLTIP_TYPE_DEFAULT = 0x0001;
constexpr UINT AFX_TOOLTIP_TYPE_TOOLBAR = 0x0002;
constexpr UINT AFX_TOOLTIP_TYPE_TAB = 0x0004;
constexpr UINT AFX_TOOLTIP_TYPE_MINIFRAME = 0x0008;
constexpr UINT AFX_TOOLTIP_TYPE_DOCKBAR = 0x0010;
constexpr UINT AFX_TOOLTIP_TYPE_EDIT = 0x0020;
constexpr UINT AFX_TOOLTIP_TYPE_BUTTON = 0x0040;
constexpr UINT AFX_TOOLTIP_TYPE_TOOLBOX = 0x0080;
constexpr UINT AFX_TOOLTIP_TYPE_PLANNER = 0x0100;
constexpr UINT AFX_TOOLTIP_TYPE_RIBBON = 0x0200;
constexpr UINT AFX_TOOLTIP_TYPE_CAPTIONBAR = 0x0400;
constexpr int AFX_TOOLTIP_TYPES = 11;
constexpr UINT AFX_TOOLTIP_TYPE_ALL = 0xFFFF;

// The tooltip parameters per kind of tooltip.
class CTooltipManager
{
public:
    // Sets the parameters of every kind whose bit is in nTypes; null parameters restore
    // the defaults. The control class is kept for the kinds as given (null: the default).
    static void SetTooltipParams(UINT nTypes, const CRuntimeClass* pRTC = nullptr,
                                 const CMFCToolTipInfo* pParams = nullptr);
    // The parameters of one kind (a single bit); the defaults for an unknown kind.
    static CMFCToolTipInfo GetTooltipParams(UINT nType);
    static const CRuntimeClass* GetTooltipClass(UINT nType);
};
