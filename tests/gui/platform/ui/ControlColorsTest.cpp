/*
 * Checks how controls get their colours and fonts. Painting a control makes it send its parent a
 * colour message, and the parent's reply, with the text colour and background mode set on the
 * device context, ends up in the widget's palette. CColorParent plays that parent: it answers
 * according to its mode and records who asked. Because colours are taken up on painting, the tests
 * paint again after changing a mode or colour and before reading the palette. Further tests cover
 * the colour and font kits wrapped around a control, blinking text, and the beep hook.
 */
#include "gui/platform/ui/ControlColors.h"
#include "gui/platform/ui/Beep.h"
#include "gui/platform/ui/Button.h"
#include "gui/platform/ui/ColorCtrl.h"
#include "gui/platform/ui/Edit.h"
#include "gui/platform/ui/FontCtrl.h"
#include "gui/platform/ui/Static.h"

#include "support/UiTestSupport.h"

#include <QImage>
#include <QLineEdit>
#include <QPalette>
#include <QPlainTextEdit>

#include <gtest/gtest.h>

#include <vector>

namespace {

using kez::ui::ControlColorMessage;
using kez::ui::ToMessage;

// Neither is a usual theme colour, so finding one in a palette or a pixel points to the parent's
// answer.
constexpr COLORREF kText = RGB(200, 10, 20);
constexpr COLORREF kBack = RGB(10, 120, 30);

// Answers the colour messages as the test configures it and records what it was asked.
class CColorParent : public CWnd
{
public:
    // Default uses CWnd's own handling and Swallow replies with nothing. Brush sets a text colour
    // and returns a filled brush, Hollow adds a transparent background mode and returns a hollow
    // brush, and PassOn sends the message back to the control that asked.
    enum class Mode
    {
        Default,
        Swallow,
        Brush,
        Hollow,
        PassOn
    };
    Mode mode = Mode::Brush;
    // Grows in step with askers: entry i of both lists describes the same request, so the two are
    // cleared together.
    std::vector<UINT> asked;
    std::vector<LPARAM> askers;
    // The handler replies with the address of a brush, so both brushes are members and outlive the
    // call.
    CBrush brush{kBack};
    CBrush hollow = CBrush::Hollow();

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (!kez::ui::IsControlColorMessage(message))
            return CWnd::WindowProc(message, wParam, lParam);
        asked.push_back(message);
        askers.push_back(lParam);
        // A colour message carries the device context in wParam and the asking control's handle in
        // lParam. What is set on this context is part of the answer, next to the returned brush.
        CDC* dc = CDC::FromHandle(reinterpret_cast<HDC>(wParam));
        switch (mode) {
        case Mode::Default:
            // Offers the request to the control as the reflected message.
            return CWnd::WindowProc(message, wParam, lParam);
        case Mode::Swallow:
            return 0;
        case Mode::Brush:
            dc->SetTextColor(kText);
            // The reply is the address of the CBrush object itself, cast to an integer.
            return reinterpret_cast<LRESULT>(&brush);
        case Mode::Hollow:
            dc->SetTextColor(kText);
            dc->SetBkMode(TRANSPARENT);
            return reinterpret_cast<LRESULT>(&hollow);
        case Mode::PassOn:
            // As a container does that lets its hosted controls keep their colours.
            return CWnd::FromHandle(reinterpret_cast<HWND>(lParam))->SendMessage(message, wParam, lParam);
        }
        return 0;
    }
};

class ControlColorsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp makes googletest skip the test body, so the tests can rely on
        // the parent window being there.
        ASSERT_TRUE(parent.CreateEx(0, nullptr, L"parent", WS_VISIBLE, RECT{0, 0, 400, 300}, nullptr, 0));
    }
    // Paints the control offscreen, which makes it ask.
    static void Paint(CWnd& control)
    {
        QWidget* widget = control.GetWidget();
        // A QPlainTextEdit draws its text in its viewport, a child widget, so that is the widget
        // to paint for a multi-line edit.
        if (auto* plain = qobject_cast<QPlainTextEdit*>(widget))
            widget = plain->viewport();
        // Renders the widget into a pixmap, which runs its paint code without waiting for the
        // screen; the pixmap itself is not needed.
        widget->grab();
    }
    // Reads the palette of the control's own widget, also for a multi-line edit, where Paint works
    // on the viewport.
    static QColor Role(CWnd& control, QPalette::ColorRole role) { return control.GetWidget()->palette().color(role); }

    CColorParent parent;
};

// An edit that is read-only or disabled asks with the static message, and only a writable one uses
// the edit message. Single-line and multi-line edits follow the same rule. The parent stays in its
// initial Brush mode here.
TEST_F(ControlColorsTest, EachControlAsksWithItsMessage)
{
    const UINT edit = ToMessage(ControlColorMessage::Edit);
    const UINT stat = ToMessage(ControlColorMessage::Static);
    const UINT button = ToMessage(ControlColorMessage::Button);
    CStatic label;
    CEdit writable, readOnly, disabled, multi, multiReadOnly;
    CButton push;
    const struct
    {
        const char* name;
        CWnd* control;
        UINT want;
    } cases[] = {
        {"static", &label, stat},
        {"edit", &writable, edit},
        {"read-only edit", &readOnly, stat},
        {"disabled edit", &disabled, stat},
        {"multi-line edit", &multi, edit},
        {"read-only multi-line edit", &multiReadOnly, stat},
        {"button", &push, button},
    };
    const RECT rect{0, 0, 120, 24};
    ASSERT_TRUE(label.Create(nullptr, L"label", WS_CHILD | WS_VISIBLE, rect, &parent, 1));
    ASSERT_TRUE(writable.Create(nullptr, L"x", WS_CHILD | WS_VISIBLE, rect, &parent, 2));
    ASSERT_TRUE(readOnly.Create(nullptr, L"x", WS_CHILD | WS_VISIBLE | ES_READONLY, rect, &parent, 3));
    ASSERT_TRUE(disabled.Create(nullptr, L"x", WS_CHILD | WS_VISIBLE | WS_DISABLED, rect, &parent, 4));
    ASSERT_TRUE(multi.Create(nullptr, L"x", WS_CHILD | WS_VISIBLE | ES_MULTILINE, rect, &parent, 5));
    ASSERT_TRUE(
        multiReadOnly.Create(nullptr, L"x", WS_CHILD | WS_VISIBLE | ES_MULTILINE | ES_READONLY, rect, &parent, 6));
    ASSERT_TRUE(push.Create(nullptr, L"OK", WS_CHILD | WS_VISIBLE, rect, &parent, 7));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // All the controls share one parent, so earlier requests are dropped and only those from
        // this row's paint count.
        parent.asked.clear();
        parent.askers.clear();
        Paint(*c.control);
        ASSERT_FALSE(parent.asked.empty());
        // One paint may ask more than once, so the latest request is the one compared.
        EXPECT_EQ(parent.asked.back(), c.want);
        EXPECT_EQ(parent.askers.back(), reinterpret_cast<LPARAM>(c.control->GetSafeHwnd()));
        // Labels draw with WindowText on Window and edits with Text on Base, so the answer has to
        // reach both pairs whatever the control is.
        EXPECT_EQ(Role(*c.control, QPalette::WindowText), ToQColor(kText));
        EXPECT_EQ(Role(*c.control, QPalette::Text), ToQColor(kText));
        EXPECT_EQ(Role(*c.control, QPalette::Base), ToQColor(kBack));
        EXPECT_EQ(Role(*c.control, QPalette::Window), ToQColor(kBack));
    }
    // A change of state changes the message.
    writable.SetReadOnly(TRUE);
    Paint(writable);
    EXPECT_EQ(parent.asked.back(), stat);
}

TEST_F(ControlColorsTest, AnswersSetThePaletteAndTheDefaultRestoresIt)
{
    CStatic label;
    ASSERT_TRUE(label.Create(nullptr, L"label", WS_CHILD | WS_VISIBLE, RECT{0, 0, 120, 24}, &parent, 1));
    parent.mode = CColorParent::Mode::Default;
    Paint(label);
    // Taken after a paint in Default mode, so it is the state the control must return to once the
    // parent stops answering with colours.
    const QPalette original = label.GetWidget()->palette();
    const bool originalFill = label.GetWidget()->autoFillBackground();

    parent.mode = CColorParent::Mode::Brush;
    Paint(label);
    EXPECT_TRUE(label.GetWidget()->autoFillBackground());
    EXPECT_EQ(Role(label, QPalette::Window), ToQColor(kBack));
    // What is painted follows: the background in the brush's colour, the text in the
    // context's text colour.
    const QImage image = label.GetWidget()->grab().toImage();
    // Two pixels in from the bottom right corner, away from the text. In a 120 by 24 image that is
    // pixel (118, 22), where only the background shows.
    EXPECT_EQ(QColor(image.pixel(image.width() - 2, image.height() - 2)), ToQColor(kBack));
    bool textPainted = false;
    // One exact match is enough, and the flag ends both loops. Smoothed glyph edges blend with the
    // background and do not match, so the search needs a fully covered pixel.
    for (int y = 0; y < image.height() && !textPainted; ++y)
        for (int x = 0; x < image.width() && !textPainted; ++x)
            textPainted = QColor(image.pixel(x, y)) == ToQColor(kText);
    EXPECT_TRUE(textPainted);

    parent.mode = CColorParent::Mode::Hollow;
    Paint(label);
    EXPECT_FALSE(label.GetWidget()->autoFillBackground());
    // A hollow brush leaves the background fully transparent, yet the text colour set on the
    // context still applies.
    EXPECT_EQ(Role(label, QPalette::Window).alpha(), 0);
    EXPECT_EQ(Role(label, QPalette::WindowText), ToQColor(kText));

    parent.mode = CColorParent::Mode::Default;
    Paint(label);
    // Compares the whole palette, so a leftover override in a role not checked above would show as
    // well.
    EXPECT_EQ(label.GetWidget()->palette(), original);
    EXPECT_EQ(label.GetWidget()->autoFillBackground(), originalFill);
}

// A CColorCtrl supplies its own colours when its colour message comes back to it. That happens
// through CWnd's default handling in the parent or through an explicit resend, and both ways must
// give the same result.
TEST_F(ControlColorsTest, ColorKitAnswersItsOwnMessage)
{
    parent.mode = CColorParent::Mode::Default;
    const RECT rect{0, 0, 120, 24};
    CColorCtrl<CStatic> label;
    // The kits nest: the colour kit wraps the font kit, which wraps the control.
    CColorCtrl<CFontCtrl<CEdit>> edit;
    CColorCtrl<CStatic> plain;
    ASSERT_TRUE(label.Create(nullptr, L"label", WS_CHILD | WS_VISIBLE, rect, &parent, 1));
    ASSERT_TRUE(edit.Create(nullptr, L"1", WS_CHILD | WS_VISIBLE, rect, &parent, 2));
    ASSERT_TRUE(plain.Create(nullptr, L"plain", WS_CHILD | WS_VISIBLE, rect, &parent, 3));
    label.SetTextColor(RGB(0, 0, 255));
    edit.SetTextColor(RGB(255, 0, 0));
    edit.SetBkColor(RGB(255, 255, 0));

    for (const auto mode : {CColorParent::Mode::Default, CColorParent::Mode::PassOn}) {
        SCOPED_TRACE(static_cast<int>(mode));
        parent.mode = mode;
        Paint(label);
        Paint(edit);
        Paint(plain);
        EXPECT_EQ(Role(label, QPalette::WindowText), ToQColor(RGB(0, 0, 255)));
        // Only the text colour is the label's own: the parent shows behind it.
        EXPECT_FALSE(label.GetWidget()->autoFillBackground());
        EXPECT_EQ(Role(edit, QPalette::Text), ToQColor(RGB(255, 0, 0)));
        EXPECT_EQ(Role(edit, QPalette::Base), ToQColor(RGB(255, 255, 0)));
        // Default colours answer nothing of their own.
        QPixmap scratch(1, 1);
        CDC dc(&scratch);
        // Sent straight to the control, past the parent. The result 0 means that it offers no
        // brush, as neither of its colours was set.
        EXPECT_EQ(plain.SendMessage(ToMessage(ControlColorMessage::Static), reinterpret_cast<WPARAM>(dc.GetSafeHdc()),
                                    reinterpret_cast<LPARAM>(plain.GetSafeHwnd())),
                  0);
    }
    // A parent that answers the request itself without its default keeps the control's
    // colours out.
    parent.mode = CColorParent::Mode::Swallow;
    // The label still has its blue text colour, but the request never gets back to it, so blue
    // must not appear in the palette.
    Paint(label);
    EXPECT_NE(Role(label, QPalette::WindowText), ToQColor(RGB(0, 0, 255)));
    // A message about another window is not the control's own.
    QPixmap scratch(1, 1);
    CDC dc(&scratch);
    EXPECT_EQ(label.SendMessage(ToMessage(ControlColorMessage::Static), reinterpret_cast<WPARAM>(dc.GetSafeHdc()),
                                reinterpret_cast<LPARAM>(plain.GetSafeHwnd())),
              0);
    // Setting kDefaultColor takes the colour away again, so even a message about the label itself
    // now gets 0.
    label.SetTextColor(CColorCtrl<CStatic>::kDefaultColor);
    EXPECT_EQ(label.SendMessage(ToMessage(ControlColorMessage::Static), reinterpret_cast<WPARAM>(dc.GetSafeHdc()),
                                reinterpret_cast<LPARAM>(label.GetSafeHwnd())),
              0);
}

TEST_F(ControlColorsTest, BlinkAlternatesAndStopsWithTheWindow)
{
    CColorCtrl<CStatic> label;
    label.SetTextColor(RGB(1, 2, 3));
    label.SetTextBlinkColors(RGB(233, 131, 0), RGB(0, 0, 0));
    // Started before the window exists: the label counts as blinking, but the timer runs only once
    // Create has made the window.
    label.StartTextBlink(150);
    EXPECT_TRUE(label.IsTextBlinking());
    EXPECT_FALSE(label.IsBlinkTimerRunning());
    ASSERT_TRUE(label.Create(nullptr, L"warning", WS_CHILD | WS_VISIBLE, RECT{0, 0, 120, 24}, &parent, 1));
    EXPECT_TRUE(label.IsBlinkTimerRunning());
    EXPECT_EQ(label.GetBlinkPeriod(), 150u);
    // Blinking begins with the first of the two colours; the waits below then see the second and
    // the first again.
    EXPECT_EQ(label.GetCurrentTextColor(), RGB(233, 131, 0));
    EXPECT_TRUE(kez::ui::test::RunLoopUntil([&] { return label.GetCurrentTextColor() == RGB(0, 0, 0); }));
    EXPECT_TRUE(kez::ui::test::RunLoopUntil([&] { return label.GetCurrentTextColor() == RGB(233, 131, 0); }));
    label.StopTextBlink();
    EXPECT_FALSE(label.IsBlinkTimerRunning());
    // Stopping brings back the ordinary text colour set at the start, not whichever blink colour
    // was showing.
    EXPECT_EQ(label.GetCurrentTextColor(), RGB(1, 2, 3));

    // A period of 0 selects the default period. The window exists this time, so the timer starts
    // at once.
    label.StartTextBlink(0);
    EXPECT_EQ(label.GetBlinkPeriod(), CColorCtrl<CStatic>::kDefaultBlinkPeriod);
    EXPECT_TRUE(label.IsBlinkTimerRunning());
    // Blinking was not stopped first; destroying the window has to end the timer by itself.
    label.DestroyWindow();
    EXPECT_FALSE(label.IsBlinkTimerRunning());
}

TEST_F(ControlColorsTest, FontKitStylesTheControlsFont)
{
    CFontCtrl<CStatic> label;
    // Style set before Create is kept and applied when the window comes up.
    label.SetBold();
    // A negative height is a character height in logical units, so -19 becomes a pixel size of 19,
    // and GetFontHeight reports it without the sign.
    label.SetFontHeight(-19);
    ASSERT_TRUE(label.Create(nullptr, L"bold", WS_CHILD | WS_VISIBLE, RECT{0, 0, 120, 24}, &parent, 1));
    QFont font = label.GetWidget()->font();
    EXPECT_TRUE(font.bold());
    EXPECT_FALSE(font.italic());
    EXPECT_EQ(font.pixelSize(), 19);
    EXPECT_EQ(label.GetFontHeight(), 19);

    // With the window in place, style changes reach the widget's font directly, without a paint in
    // between.
    label.SetItalic();
    label.SetUnderline();
    label.SetFontName(L"DejaVu Serif");
    font = label.GetWidget()->font();
    EXPECT_TRUE(font.italic());
    EXPECT_TRUE(font.underline());
    // QFont::family returns the requested name, so this holds even where that font is not
    // installed.
    EXPECT_EQ(font.family(), QStringLiteral("DejaVu Serif"));
    label.SetBold(FALSE);
    // Height 0 drops the override, so the size of 19 must be gone.
    label.SetFontHeight(0);
    label.SetFontName(L"");
    font = label.GetWidget()->font();
    EXPECT_FALSE(font.bold());
    EXPECT_NE(font.pixelSize(), 19);
    EXPECT_NE(font.family(), QStringLiteral("DejaVu Serif"));
}

TEST(MessageBeep, GoesThroughTheHook)
{
    std::vector<UINT> beeps;
    // The hook holds a reference to the local list, so it is removed again before the list goes
    // out of scope.
    kez::ui::SetBeepHook([&](UINT type) { beeps.push_back(type); });
    EXPECT_TRUE(MessageBeep(0xFFFFFFFF));
    EXPECT_TRUE(MessageBeep(MB_ICONEXCLAMATION));
    kez::ui::SetBeepHook({});
    // Each type reaches the hook unchanged and in the order of the calls.
    EXPECT_EQ(beeps, (std::vector<UINT>{0xFFFFFFFF, MB_ICONEXCLAMATION}));
}

} // namespace

namespace {

TEST_F(ControlColorsTest, KitsApplyToATakenOverWindow)
{
    auto* widget = new QLineEdit(parent.GetWidget());
    // SubclassWindow attaches by handle, so the plain Qt widget is first registered under one,
    // with the fixture's parent as its parent window.
    const HWND hWnd = kez::ui::RegisterWidgetHandle(widget, L"Edit", parent.GetSafeHwnd());
    ASSERT_NE(hWnd, nullptr);
    CColorCtrl<CFontCtrl<CEdit>> edit;
    // Style and colour are set while no window is attached. The bold font must show as soon as the
    // widget is taken over, but the colour appears only after the next paint.
    edit.SetBold();
    edit.SetTextColor(RGB(0, 128, 0));
    ASSERT_TRUE(edit.SubclassWindow(hWnd));
    EXPECT_TRUE(widget->font().bold());
    // The parent starts in Brush mode and would answer with its own text colour; Default lets the
    // edit's green through.
    parent.mode = CColorParent::Mode::Default;
    widget->grab();
    EXPECT_EQ(widget->palette().color(QPalette::Text), ToQColor(RGB(0, 128, 0)));
    // A font set later keeps the style.
    CFont font;
    LOGFONTW logFont{};
    // The structure is zeroed, so its weight asks for no bold: the bold seen below comes from the
    // edit's own style, while the size of 23 comes from this font.
    logFont.lfHeight = -23;
    ASSERT_TRUE(font.CreateFontIndirect(&logFont));
    edit.SetFont(&font);
    EXPECT_TRUE(widget->font().bold());
    EXPECT_EQ(widget->font().pixelSize(), 23);
    edit.DestroyWindow();
}

} // namespace
