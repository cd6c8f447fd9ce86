/*
 * Compares a toolbar label with a plain toolbar button by drawing both into images. The label's
 * face must stay the same in each state, while the plain button's must change when pressed or
 * disabled. Face sets the style and leaves it on the button, so a test can check afterwards that
 * drawing didn't alter it.
 */
#include "gui/controls/VMFCToolbarLabel.h"
#include "gui/platform/ui/Gdi.h"

#include <QImage>

#include <gtest/gtest.h>

namespace {

// The face a button draws in the style, with everything the toolbar may switch on.
QImage Face(CMFCToolBarButton& button, UINT style, BOOL highlight)
{
    QImage image(90, 22, QImage::Format_ARGB32);
    image.fill(Qt::white);
    button.m_nStyle = style;
    {
        // The inner block ends the drawing before the image is returned.
        CDC dc(&image);
        button.OnDraw(&dc, CRect(0, 0, 90, 22), nullptr, TRUE, FALSE, highlight, TRUE, TRUE);
    }
    return image;
}

TEST(VMFCToolbarLabel, IsATextWithoutPicture)
{
    CVMFCToolbarLabel label(33418, L"Type:");
    EXPECT_EQ(label.m_nID, 33418u);
    EXPECT_EQ(label.m_strText, L"Type:");
    EXPECT_EQ(label.GetImage(), -1);
    EXPECT_TRUE(label.m_bText);
    EXPECT_EQ(label.GetHwnd(), nullptr);
    const CVMFCToolbarLabel made;
    EXPECT_TRUE(made.m_bText);
    EXPECT_EQ(made.GetImage(), -1);
}

TEST(VMFCToolbarLabel, NeverLooksPressedOrDisabled)
{
    CVMFCToolbarLabel label(33418, L"Type:");
    const QImage normal = Face(label, TBBS_BUTTON, FALSE);
    struct Case
    {
        const char* name;
        UINT style;
        BOOL highlight;
    };
    const Case cases[] = {
        {"disabled", TBBS_DISABLED, FALSE},
        {"pressed", TBBS_PRESSED, FALSE},
        {"both", TBBS_PRESSED | TBBS_DISABLED, FALSE},
        {"under the mouse", TBBS_BUTTON, TRUE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Face(label, c.style, c.highlight), normal);
        EXPECT_EQ(label.m_nStyle, c.style) << "the style is restored";
    }

    // A plain text button does show those states, so the comparison can fail.
    CMFCToolBarButton plain(33418, -1, L"Type:");
    plain.m_bText = TRUE;
    const QImage plainNormal = Face(plain, TBBS_BUTTON, FALSE);
    // Both draw the same in the normal state, so the differences below come from the state alone.
    EXPECT_EQ(plainNormal, normal);
    EXPECT_NE(Face(plain, TBBS_DISABLED, FALSE), plainNormal);
    EXPECT_NE(Face(plain, TBBS_PRESSED, FALSE), plainNormal);
}

} // namespace
