/*
 * Installs the application's look and keeps the tooltip parameters for each kind of tooltip.
 * SetDefaultManager creates a manager from its run-time class, hands its Qt style and palette to
 * QApplication, then stores it in the one slot that GetInstance reads. The derived looks differ
 * only in GetPalette, which passes four colours to MakePalette for the full set of roles. The
 * tooltip half is separate: a process-wide array with one entry per type bit, written by mask and
 * read one bit at a time.
 */
#include "gui/platform/ui/VisualManager.h"

#include "gui/platform/ui/Wnd.h"

#include <QApplication>
#include <QStyle>
#include <QStyleFactory>

#include <cmath>

// SetDefaultManager depends on the factories made here to create a look from its run-time class.
// The base named in each line feeds IsDerivedFrom, so it has to match the C++ base class.
IMPLEMENT_SERIAL(CMFCVisualManager, "CMFCVisualManager", CObject, 1)
IMPLEMENT_SERIAL(CMFCVisualManagerOfficeXP, "CMFCVisualManagerOfficeXP", CMFCVisualManager, 1)
IMPLEMENT_SERIAL(CMFCVisualManagerWindows, "CMFCVisualManagerWindows", CMFCVisualManagerOfficeXP, 1)
IMPLEMENT_SERIAL(CMFCVisualManagerOffice2003, "CMFCVisualManagerOffice2003", CMFCVisualManagerOfficeXP, 1)
IMPLEMENT_SERIAL(CMFCVisualManagerVS2005, "CMFCVisualManagerVS2005", CMFCVisualManagerOffice2003, 1)
IMPLEMENT_SERIAL(CMFCVisualManagerOffice2007, "CMFCVisualManagerOffice2007", CMFCVisualManagerOffice2003, 1)
IMPLEMENT_SERIAL(CMFCVisualManagerVS2008, "CMFCVisualManagerVS2008", CMFCVisualManagerVS2005, 1)
IMPLEMENT_SERIAL(CMFCVisualManagerWindows7, "CMFCVisualManagerWindows7", CMFCVisualManagerWindows, 1)

BOOL CMFCVisualManagerWindows::m_b3DTabsXPTheme = FALSE;
BOOL CMFCVisualManagerVS2005::m_bRoundedAutohideButtons = FALSE;
CMFCVisualManagerOffice2007::Style CMFCVisualManagerOffice2007::m_Style =
    CMFCVisualManagerOffice2007::Office2007_LunaBlue;

std::unique_ptr<CMFCVisualManager>& CMFCVisualManager::Current()
{
    // A function-local static is built on the first call, so the slot works however early in
    // start-up it is asked for.
    static std::unique_ptr<CMFCVisualManager> current;
    return current;
}

void CMFCVisualManager::SetDefaultManager(const CRuntimeClass* pRTI)
{
    if (pRTI == nullptr || !pRTI->IsDerivedFrom(RUNTIME_CLASS(CMFCVisualManager)))
        return;
    CObject* created = pRTI->CreateObject();
    if (created == nullptr)
        return;
    // The downcast holds because IsDerivedFrom was checked above; from here the object is owned on
    // every path.
    std::unique_ptr<CMFCVisualManager> manager(static_cast<CMFCVisualManager*>(created));
    // Without a QApplication the manager is still installed, but no style or palette is applied,
    // and GetInstance does not catch up on it later.
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr) {
        // Setting a style resets the palette, so the palette comes second. The style in
        // use already stays: a new one would polish every widget again.
        const QString name = manager->GetStyleName();
        // Style names compare without case, so "fusion" and "Fusion" count as the same style.
        if (QApplication::style()->name().compare(name, Qt::CaseInsensitive) != 0) {
            // The factory answers null for a name it does not know; the style in use then stays
            // and only the palette changes. setStyle takes ownership of the new style.
            if (QStyle* style = QStyleFactory::create(name))
                QApplication::setStyle(style);
        }
        QApplication::setPalette(manager->GetPalette());
    }
    // This destroys the previous manager, so a pointer kept from an earlier GetInstance ends here.
    Current() = std::move(manager);
}

CMFCVisualManager* CMFCVisualManager::GetInstance()
{
    // The plain manager is only stored: its style and palette are not applied, unlike one
    // installed by SetDefaultManager.
    if (!Current())
        Current() = std::make_unique<CMFCVisualManager>();
    return Current().get();
}

QString CMFCVisualManager::GetStyleName() const
{
    return QStringLiteral("Fusion");
}

namespace {

// A colour's relative luminance (sRGB, as contrast ratios take it).
double Luminance(const QColor& colour)
{
    // Turns a gamma-encoded channel from 0 to 1 into linear light, with a straight line near black
    // and a power curve above it.
    const auto channel = [](double value) {
        return value <= 0.03928 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) + 0.0722 * channel(colour.blueF());
}

// White or black, whichever reads better on the background.
QColor TextOn(const QColor& background)
{
    const double luminance = Luminance(background);
    // Compares the contrast of white (luminance 1) with that of black (0), each offset by 0.05.
    // White wins up to a luminance of about 0.179: RGB(10, 36, 106) has about 0.024, giving
    // roughly 14.3 against 1.5.
    return (1.05 / (luminance + 0.05)) >= ((luminance + 0.05) / 0.05) ? QColor(Qt::white) : QColor(Qt::black);
}

} // namespace

QPalette CMFCVisualManager::MakePalette(COLORREF window, COLORREF face, COLORREF highlight, COLORREF text)
{
    const QColor faceColor = ToQColor(face);
    // The constructor takes window text, button, light, dark, mid, text, bright text, base and
    // window. The window parameter therefore fills Base, the ground of edit fields and lists,
    // while the face fills Window.
    QPalette palette(ToQColor(text), faceColor, faceColor.lighter(150), faceColor.darker(200), faceColor.darker(150),
                     ToQColor(text), ToQColor(RGB(255, 255, 255)), ToQColor(window), faceColor);
    palette.setColor(QPalette::Button, faceColor);
    palette.setColor(QPalette::ButtonText, ToQColor(text));
    palette.setColor(QPalette::Highlight, ToQColor(highlight));
    // The light highlights of several looks need dark text on them.
    palette.setColor(QPalette::HighlightedText, TextOn(ToQColor(highlight)));
    // The disabled colours come last because setColor without a group writes all groups and would
    // overwrite them. A face of 240 gives a disabled text of about 141 (240 / 1.7).
    palette.setColor(QPalette::Disabled, QPalette::Text, faceColor.darker(170));
    palette.setColor(QPalette::Disabled, QPalette::WindowText, faceColor.darker(170));
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, faceColor.darker(170));
    return palette;
}

QPalette CMFCVisualManager::GetPalette() const
{
    return MakePalette(RGB(255, 255, 255), RGB(212, 208, 200), RGB(10, 36, 106), RGB(0, 0, 0));
}

void CMFCVisualManager::FillReBarPane(CDC* pDC, CWnd*, CRect rectClient)
{
    // The colour is read at each call, so a band painted after a change of look follows the system
    // colours of that moment.
    if (pDC != nullptr)
        pDC->FillSolidRect(&rectClient, GetSysColor(COLOR_BTNFACE));
}

QPalette CMFCVisualManagerOfficeXP::GetPalette() const
{
    return MakePalette(RGB(255, 255, 255), RGB(219, 216, 209), RGB(182, 189, 210), RGB(0, 0, 0));
}

QPalette CMFCVisualManagerWindows::GetPalette() const
{
    return MakePalette(RGB(255, 255, 255), RGB(236, 233, 216), RGB(49, 106, 197), RGB(0, 0, 0));
}

QPalette CMFCVisualManagerOffice2003::GetPalette() const
{
    return MakePalette(RGB(255, 255, 255), RGB(196, 218, 250), RGB(255, 238, 194), RGB(0, 0, 0));
}

QPalette CMFCVisualManagerVS2005::GetPalette() const
{
    return MakePalette(RGB(255, 255, 255), RGB(238, 237, 229), RGB(193, 210, 238), RGB(0, 0, 0));
}

BOOL CMFCVisualManagerOffice2007::SetStyle(Style style)
{
    // A value cast from outside the enumeration matches no case, leaves m_Style alone and answers
    // FALSE.
    switch (style) {
    case Office2007_LunaBlue:
    case Office2007_ObsidianBlack:
    case Office2007_Aqua:
    case Office2007_Silver:
        m_Style = style;
        return TRUE;
    }
    return FALSE;
}

CMFCVisualManagerOffice2007::Style CMFCVisualManagerOffice2007::GetStyle()
{
    return m_Style;
}

QPalette CMFCVisualManagerOffice2007::GetPalette() const
{
    switch (m_Style) {
    case Office2007_ObsidianBlack:
        return MakePalette(RGB(255, 255, 255), RGB(83, 83, 83), RGB(255, 213, 140), RGB(255, 255, 255));
    case Office2007_Aqua:
        return MakePalette(RGB(255, 255, 255), RGB(200, 220, 228), RGB(255, 226, 148), RGB(0, 0, 0));
    case Office2007_Silver:
        return MakePalette(RGB(255, 255, 255), RGB(208, 212, 221), RGB(255, 226, 148), RGB(0, 0, 0));
    // Shares the return below the switch, which is also the fallback for any other value.
    case Office2007_LunaBlue:
        break;
    }
    return MakePalette(RGB(255, 255, 255), RGB(191, 219, 255), RGB(255, 226, 148), RGB(21, 66, 139));
}

QPalette CMFCVisualManagerVS2008::GetPalette() const
{
    return MakePalette(RGB(255, 255, 255), RGB(233, 236, 238), RGB(178, 203, 235), RGB(0, 0, 0));
}

QPalette CMFCVisualManagerWindows7::GetPalette() const
{
    return MakePalette(RGB(255, 255, 255), RGB(240, 240, 240), RGB(51, 153, 255), RGB(0, 0, 0));
}

namespace {

struct TooltipKind
{
    CMFCToolTipInfo params;
    const CRuntimeClass* controlClass = nullptr;
};

std::array<TooltipKind, AFX_TOOLTIP_TYPES>& TooltipKinds()
{
    // Entry i belongs to the type bit 1 << i: AFX_TOOLTIP_TYPE_TAB, 0x0004, is entry 2.
    static std::array<TooltipKind, AFX_TOOLTIP_TYPES> kinds;
    return kinds;
}

} // namespace

void CTooltipManager::SetTooltipParams(UINT nTypes, const CRuntimeClass* pRTC, const CMFCToolTipInfo* pParams)
{
    // nTypes is a mask: 0x0005 sets entries 0 and 2. AFX_TOOLTIP_TYPE_ALL has more bits than there
    // are kinds; the loop ignores the surplus.
    for (int i = 0; i < AFX_TOOLTIP_TYPES; ++i) {
        if ((nTypes & (1u << i)) == 0)
            continue;
        TooltipKinds()[i].params = pParams != nullptr ? *pParams : CMFCToolTipInfo{};
        // The class is overwritten even when null, so a call that only means to change the
        // parameters also resets the class.
        TooltipKinds()[i].controlClass = pRTC;
    }
}

CMFCToolTipInfo CTooltipManager::GetTooltipParams(UINT nType)
{
    // An exact match, not a mask test: 0x0003 names two kinds, matches neither and yields the
    // defaults.
    for (int i = 0; i < AFX_TOOLTIP_TYPES; ++i)
        if (nType == (1u << i))
            return TooltipKinds()[i].params;
    return {};
}

const CRuntimeClass* CTooltipManager::GetTooltipClass(UINT nType)
{
    // Null stands both for a kind without a class of its own and for an unknown kind.
    for (int i = 0; i < AFX_TOOLTIP_TYPES; ++i)
        if (nType == (1u << i))
            return TooltipKinds()[i].controlClass;
    return nullptr;
}
