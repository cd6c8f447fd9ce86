/*
 * Installs each visual manager class in turn and checks that the application follows it: style,
 * palette, system colours and the widgets that already exist. SetDefaultManager puts a look in
 * force, and the tests then read it back through GetInstance, QApplication and GetSysColor. Where
 * an Office 2007 style matters it is chosen with SetStyle first, then the manager is installed.
 * Manager, style and tooltip settings are static and outlive a test, so the fixture puts them back
 * after each one.
 */
#include "gui/platform/ui/VisualManager.h"

#include <QApplication>
#include <QCoreApplication>
#include <QImage>
#include <QStyle>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

namespace {

class VisualManagerTest : public ::testing::Test
{
protected:
    // Runs after a failed ASSERT too, so a test that stops halfway still hands the next one the
    // base manager, the Luna Blue style and default tooltip settings.
    void TearDown() override
    {
        CMFCVisualManagerOffice2007::SetStyle(CMFCVisualManagerOffice2007::Office2007_LunaBlue);
        CMFCVisualManager::SetDefaultManager(RUNTIME_CLASS(CMFCVisualManager));
        CTooltipManager::SetTooltipParams(AFX_TOOLTIP_TYPE_ALL);
    }
};

TEST_F(VisualManagerTest, DefaultManagerIsCreatedByClassAndPaintsTheApplication)
{
    // The number of distinct faces is compared with the size of this list, so a class added here
    // needs a button colour that no other entry uses.
    const std::vector<const CRuntimeClass*> classes = {
        RUNTIME_CLASS(CMFCVisualManager),        RUNTIME_CLASS(CMFCVisualManagerOfficeXP),
        RUNTIME_CLASS(CMFCVisualManagerWindows), RUNTIME_CLASS(CMFCVisualManagerOffice2003),
        RUNTIME_CLASS(CMFCVisualManagerVS2005),  RUNTIME_CLASS(CMFCVisualManagerOffice2007),
        RUNTIME_CLASS(CMFCVisualManagerVS2008),  RUNTIME_CLASS(CMFCVisualManagerWindows7),
    };
    // Made before any look is installed, so the loop checks that an existing widget is repainted,
    // not just that a new one starts out right.
    QWidget widget;
    std::set<QRgb> faces;
    for (const CRuntimeClass* rtc : classes) {
        CMFCVisualManager::SetDefaultManager(rtc);
        CMFCVisualManager* manager = CMFCVisualManager::GetInstance();
        // Fatal, because the manager is dereferenced on the next line; the other checks let the
        // loop go on to the remaining classes.
        ASSERT_NE(manager, nullptr) << rtc->m_lpszClassName;
        EXPECT_EQ(manager->GetRuntimeClass(), rtc) << rtc->m_lpszClassName;
        const QColor face = manager->GetPalette().color(QPalette::Button);
        // Existing widgets take the new palette on the event loop's next pass.
        QCoreApplication::processEvents();
        EXPECT_EQ(widget.palette().color(QPalette::Button), face) << rtc->m_lpszClassName;
        // A COLORREF keeps red in its lowest byte while a QRgb keeps blue there, so the Qt colour
        // is converted before the two are compared.
        EXPECT_EQ(GetSysColor(COLOR_BTNFACE), FromQColor(face)) << rtc->m_lpszClassName;
        EXPECT_EQ(QApplication::style()->name().toLower(), manager->GetStyleName().toLower());
        // The set drops duplicates: if two of the eight looks shared a face it would hold 7
        // colours against 8 classes.
        faces.insert(face.rgb());
    }
    EXPECT_EQ(faces.size(), classes.size()) << "every look has a face colour of its own";
}

TEST_F(VisualManagerTest, LooksOfTheStyleInUseKeepItsStyleObject)
{
    // Every look is drawn by one style: a look after the first polishes no widget again.
    CMFCVisualManager::SetDefaultManager(RUNTIME_CLASS(CMFCVisualManager));
    // Taken after the first look is in force. Only the address is compared below, so a style
    // replaced by a new object would show even if it had the same name.
    const QStyle* style = QApplication::style();
    // The last entry goes back to the look the test began with, so returning to an earlier look is
    // covered as well as moving on to a new one.
    for (const CRuntimeClass* rtc : {RUNTIME_CLASS(CMFCVisualManagerOffice2003), RUNTIME_CLASS(CMFCVisualManagerVS2008),
                                     RUNTIME_CLASS(CMFCVisualManager)}) {
        CMFCVisualManager::SetDefaultManager(rtc);
        EXPECT_EQ(QApplication::style(), style) << rtc->m_lpszClassName;
        // Keeping the style object must not mean keeping its colours: the palette still has to
        // change with each look.
        EXPECT_EQ(QApplication::palette().color(QPalette::Button),
                  CMFCVisualManager::GetInstance()->GetPalette().color(QPalette::Button))
            << rtc->m_lpszClassName;
    }
}

TEST_F(VisualManagerTest, ClassesThatAreNotManagersLeaveTheCurrentOne)
{
    // Starts from a derived manager, not the base one, so that a refused class which fell back to
    // the base manager would be noticed.
    CMFCVisualManager::SetDefaultManager(RUNTIME_CLASS(CMFCVisualManagerVS2008));
    CMFCVisualManager::SetDefaultManager(RUNTIME_CLASS(CObject));
    CMFCVisualManager::SetDefaultManager(nullptr);
    EXPECT_EQ(CMFCVisualManager::GetInstance()->GetRuntimeClass(), RUNTIME_CLASS(CMFCVisualManagerVS2008));
}

// Relative luminance of an sRGB colour, from 0 for black to 1 for white. Each channel is made
// linear before weighting, so a grey of 0.5 comes out at about 0.214 and not at 0.5. The three
// weights add up to 1.
double Luminance(const QColor& colour)
{
    const auto channel = [](double value) {
        return value <= 0.03928 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) + 0.0722 * channel(colour.blueF());
}

// Selected rows and text stay readable in every look: the highlighted text against the
// highlight reaches the contrast of 4.5 that body text needs.
TEST_F(VisualManagerTest, HighlightedTextReadsOnTheHighlightOfEveryLook)
{
    // One look to measure. Only the Office 2007 manager is listed with more than one style; the
    // rows of the other managers all carry luna.
    struct Case
    {
        const CRuntimeClass* manager;
        CMFCVisualManagerOffice2007::Style style;
    };
    const auto luna = CMFCVisualManagerOffice2007::Office2007_LunaBlue;
    const Case cases[] = {
        {RUNTIME_CLASS(CMFCVisualManager), luna},
        {RUNTIME_CLASS(CMFCVisualManagerOfficeXP), luna},
        {RUNTIME_CLASS(CMFCVisualManagerWindows), luna},
        {RUNTIME_CLASS(CMFCVisualManagerOffice2003), luna},
        {RUNTIME_CLASS(CMFCVisualManagerVS2005), luna},
        {RUNTIME_CLASS(CMFCVisualManagerVS2008), luna},
        {RUNTIME_CLASS(CMFCVisualManagerWindows7), luna},
        {RUNTIME_CLASS(CMFCVisualManagerOffice2007), luna},
        {RUNTIME_CLASS(CMFCVisualManagerOffice2007), CMFCVisualManagerOffice2007::Office2007_ObsidianBlack},
        {RUNTIME_CLASS(CMFCVisualManagerOffice2007), CMFCVisualManagerOffice2007::Office2007_Aqua},
        {RUNTIME_CLASS(CMFCVisualManagerOffice2007), CMFCVisualManagerOffice2007::Office2007_Silver},
    };
    for (const Case& c : cases) {
        // The style goes first, so that the manager is installed with it already chosen. The last
        // four rows install the same class again with another style, so a repeated
        // SetDefaultManager has to bring in the new palette.
        CMFCVisualManagerOffice2007::SetStyle(c.style);
        CMFCVisualManager::SetDefaultManager(c.manager);
        const QPalette palette = QApplication::palette();
        const double back = Luminance(palette.color(QPalette::Highlight));
        const double text = Luminance(palette.color(QPalette::HighlightedText));
        // The lighter colour goes on top whichever of the two it is, so the ratio is never below
        // 1, and the 0.05 keeps a black colour from dividing by zero. White on black gives 1.05 /
        // 0.05 = 21. Under white text a highlight may reach a luminance of about 0.183, since 1.05
        // / 4.5 - 0.05 = 0.183; a mid grey of 0.214 gives about 3.98 and fails.
        const double contrast = (std::max(back, text) + 0.05) / (std::min(back, text) + 0.05);
        EXPECT_GE(contrast, 4.5) << c.manager->m_lpszClassName << " style " << c.style;
    }
    CMFCVisualManagerOffice2007::SetStyle(luna);
}

TEST_F(VisualManagerTest, EachOffice2007StyleHasItsOwnPalette)
{
    const std::vector<CMFCVisualManagerOffice2007::Style> styles = {
        CMFCVisualManagerOffice2007::Office2007_LunaBlue, CMFCVisualManagerOffice2007::Office2007_ObsidianBlack,
        CMFCVisualManagerOffice2007::Office2007_Aqua, CMFCVisualManagerOffice2007::Office2007_Silver};
    std::set<QRgb> faces;
    for (CMFCVisualManagerOffice2007::Style style : styles) {
        EXPECT_TRUE(CMFCVisualManagerOffice2007::SetStyle(style));
        // Read before the manager is installed: the style is remembered by SetStyle itself and
        // does not wait for SetDefaultManager.
        EXPECT_EQ(CMFCVisualManagerOffice2007::GetStyle(), style);
        CMFCVisualManager::SetDefaultManager(RUNTIME_CLASS(CMFCVisualManagerOffice2007));
        faces.insert(QApplication::palette().color(QPalette::Button).rgb());
    }
    EXPECT_EQ(faces.size(), styles.size());
    // 9 is none of the styles listed above. SetStyle has to refuse it and keep the last accepted
    // style, which is Silver because the loop ended there.
    EXPECT_FALSE(CMFCVisualManagerOffice2007::SetStyle(static_cast<CMFCVisualManagerOffice2007::Style>(9)));
    EXPECT_EQ(CMFCVisualManagerOffice2007::GetStyle(), CMFCVisualManagerOffice2007::Office2007_Silver);
}

TEST_F(VisualManagerTest, ReBarPaneIsFilledWithTheBarFace)
{
    CMFCVisualManager::SetDefaultManager(RUNTIME_CLASS(CMFCVisualManagerOffice2003));
    // Black all over, so that a pixel the fill did not touch can be told from the bar face.
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::black);
    {
        // The inner block destroys the device context before the pixels are read, so no painting
        // on the image is still open by then.
        CDC dc(&image);
        CMFCVisualManager::GetInstance()->FillReBarPane(&dc, nullptr, CRect(0, 0, 4, 8));
    }
    // The right and bottom edges of a CRect are exclusive: CRect(0, 0, 4, 8) covers columns 0 to 3
    // and rows 0 to 7. So (0, 0) and (3, 7) are its opposite corners, and (4, 0) is the first
    // pixel beside it.
    EXPECT_EQ(FromQColor(image.pixelColor(0, 0)), GetSysColor(COLOR_BTNFACE));
    EXPECT_EQ(FromQColor(image.pixelColor(3, 7)), GetSysColor(COLOR_BTNFACE));
    EXPECT_EQ(image.pixelColor(4, 0), QColor(Qt::black));
    // A null device context has to be tolerated; there is nothing to compare, getting past the
    // call is the check.
    CMFCVisualManager::GetInstance()->FillReBarPane(nullptr, nullptr, CRect(0, 0, 4, 8));
}

TEST_F(VisualManagerTest, TooltipParamsAreKeptPerKind)
{
    CMFCToolTipInfo wide;
    wide.m_nMaxDescrWidth = 200;
    wide.m_clrFill = RGB(255, 255, 255);
    // The type is a bit mask, so one call sets two kinds. CObject is no tooltip class; it serves
    // as a marker that can be recognised when read back.
    CTooltipManager::SetTooltipParams(AFX_TOOLTIP_TYPE_TAB | AFX_TOOLTIP_TYPE_TOOLBAR, RUNTIME_CLASS(CObject), &wide);

    struct Case
    {
        UINT type;
        bool set;
    };
    // Reading goes by single kind. ALL is a combination and finds neither the settings nor the
    // class, even though two of the kinds it covers were set.
    const std::vector<Case> cases = {
        {AFX_TOOLTIP_TYPE_DEFAULT, false}, {AFX_TOOLTIP_TYPE_TOOLBAR, true},     {AFX_TOOLTIP_TYPE_TAB, true},
        {AFX_TOOLTIP_TYPE_EDIT, false},    {AFX_TOOLTIP_TYPE_CAPTIONBAR, false}, {0x0800, false},
        {AFX_TOOLTIP_TYPE_ALL, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CTooltipManager::GetTooltipParams(c.type) == wide, c.set) << c.type;
        EXPECT_EQ(CTooltipManager::GetTooltipClass(c.type), c.set ? RUNTIME_CLASS(CObject) : nullptr) << c.type;
    }

    // For writing, ALL does reach the kinds one by one, including the caption bar, which had
    // nothing set before.
    CTooltipManager::SetTooltipParams(AFX_TOOLTIP_TYPE_ALL, nullptr, &wide);
    EXPECT_TRUE(CTooltipManager::GetTooltipParams(AFX_TOOLTIP_TYPE_CAPTIONBAR) == wide);
    // Leaving out the class and the settings puts this one kind back to its defaults; the check on
    // the default kind shows that the others keep theirs.
    CTooltipManager::SetTooltipParams(AFX_TOOLTIP_TYPE_TAB);
    EXPECT_TRUE(CTooltipManager::GetTooltipParams(AFX_TOOLTIP_TYPE_TAB) == CMFCToolTipInfo{});
    EXPECT_TRUE(CTooltipManager::GetTooltipParams(AFX_TOOLTIP_TYPE_DEFAULT) == wide);
}

} // namespace
