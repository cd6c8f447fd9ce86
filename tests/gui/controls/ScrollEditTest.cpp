#include "gui/controls/ScrollEdit.h"
#include "gui/controls/LoadStringWithDefault.h"
#include "gui/controls/SharedControlsGlobals.h"
#include "gui/platform/ui/Gdi.h"
#include "support/UiTestSupport.h"

#include <QFontMetrics>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QStyle>
#include <QTest>

#include <gtest/gtest.h>

#include <string>

namespace {

// Measures without a font, as a control that was never given one.
class CFontlessScrollEdit : public CScrollEdit
{
protected:
    const QFont* GetMeasureFont() const override { return nullptr; }
};

class ScrollEditTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(parent.CreateEx(0, nullptr, L"parent", WS_VISIBLE, RECT{0, 0, 500, 400}, nullptr, 0));
        ASSERT_TRUE(edit.Create(nullptr, L"", WS_CHILD | WS_VISIBLE, RECT{0, 0, 200, 120}, &parent, 1));
        plain = edit.PlainTextEdit();
        ASSERT_NE(plain, nullptr);
        // Fixed bars while measuring, so the client area the check sees is known.
        edit.CheckScrollBars(L"");
        client = plain->viewport()->size();
    }
    QFontMetrics Metrics() const { return QFontMetrics(plain->font()); }
    // The shortest run of 'x' at least as wide as the client area.
    std::wstring LineAtLeastClientWide() const
    {
        std::wstring line;
        while (Metrics().horizontalAdvance(QString::fromStdWString(line)) < client.width())
            line += L'x';
        return line;
    }

    CWnd parent;
    CScrollEdit edit;
    QPlainTextEdit* plain = nullptr;
    QSize client;
};

TEST_F(ScrollEditTest, CreatedMultiLineWithBothBars)
{
    EXPECT_EQ(edit.GetStyle() & CScrollEdit::kAddedStyle, CScrollEdit::kAddedStyle);
    CScrollEdit fresh;
    EXPECT_TRUE(fresh.IsHorizontalBarShown());
    EXPECT_TRUE(fresh.IsVerticalBarShown());
}

TEST_F(ScrollEditTest, HorizontalBarWhenALineReachesTheClientWidth)
{
    const std::wstring wide = LineAtLeastClientWide();
    const std::wstring narrower = wide.substr(0, wide.size() - 1);
    const struct
    {
        const char* name;
        std::wstring text;
        bool horizontal;
    } cases[] = {
        {"empty", L"", false},
        {"one narrower line", narrower, false},
        {"one wide line", wide, true},
        {"wide line last", L"a\n" + narrower + L"\n" + wide, true},
        {"carriage returns do not count", narrower + L"\r\n" + narrower + L"\r\nb", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Same client area for every case: the check reads it before changing a bar.
        edit.CheckScrollBars(L"");
        edit.SetText(c.text);
        EXPECT_EQ(edit.IsHorizontalBarShown(), c.horizontal);
        EXPECT_EQ(plain->horizontalScrollBarPolicy(), c.horizontal ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
        std::wstring text;
        edit.GetWindowText(text);
        std::wstring set = c.text;
        std::erase(set, L'\r');
        EXPECT_EQ(text, set);
    }
}

TEST_F(ScrollEditTest, VerticalBarWhenTheLinesReachTheClientHeight)
{
    const int lineHeight = Metrics().height();
    const int fitting = (client.height() - 1) / lineHeight;
    const auto lines = [](int n, const std::wstring& each) {
        std::wstring text = each;
        for (int i = 1; i < n; ++i)
            text += L"\n" + each;
        return text;
    };
    const int barHeight = plain->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, plain);
    const int fittingWithBar = (client.height() - barHeight - 1) / lineHeight;
    ASSERT_GE(fitting, 2);
    const struct
    {
        const char* name;
        std::wstring text;
        bool vertical;
    } cases[] = {
        {"lines that fit", lines(fitting, L"a"), false},
        {"one line more", lines((client.height() + lineHeight - 1) / lineHeight, L"a"), true},
        {"fitting beside a horizontal bar", lines(fittingWithBar, L"a") + L"\n" + LineAtLeastClientWide(),
         (fittingWithBar + 1) * lineHeight + barHeight >= client.height()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        edit.CheckScrollBars(L"");
        edit.SetText(c.text);
        EXPECT_EQ(edit.IsVerticalBarShown(), c.vertical);
    }
    // With the horizontal bar, the vertical one comes a bar's height earlier.
    edit.CheckScrollBars(L"");
    const std::wstring narrowLines = lines(fitting, L"a");
    edit.SetText(narrowLines);
    EXPECT_FALSE(edit.IsVerticalBarShown());
    edit.CheckScrollBars(L"");
    edit.SetText(narrowLines + L"\n" + LineAtLeastClientWide());
    EXPECT_TRUE(edit.IsHorizontalBarShown());
    EXPECT_EQ(edit.IsVerticalBarShown(), (fitting + 1) * lineHeight + barHeight >= client.height());
}

TEST_F(ScrollEditTest, TypingChecksAgainAfterTheCharacter)
{
    edit.CheckScrollBars(L"");
    ASSERT_FALSE(edit.IsHorizontalBarShown());
    plain->setFocus();
    QTest::keyClicks(plain, QString::fromStdWString(LineAtLeastClientWide()));
    EXPECT_TRUE(kez::ui::test::RunLoopUntil([&] { return edit.IsHorizontalBarShown(); }));
    // The message itself answers 0 and checks the current text.
    edit.SetWindowText(L"");
    EXPECT_EQ(edit.SendMessage(g_uiMessageCheckText), 0);
    EXPECT_FALSE(edit.IsHorizontalBarShown());
}

TEST_F(ScrollEditTest, WithoutAFontNothingIsMeasured)
{
    CFontlessScrollEdit fontless;
    ASSERT_TRUE(fontless.Create(nullptr, L"", WS_CHILD | WS_VISIBLE, RECT{0, 0, 40, 40}, &parent, 2));
    fontless.SetText(LineAtLeastClientWide() + L"\n\n\n\n\n\n\n\n\n\n");
    EXPECT_FALSE(fontless.IsHorizontalBarShown());
    EXPECT_FALSE(fontless.IsVerticalBarShown());
}

TEST(LoadStringWithDefault, MissingIdGivesTheDefault)
{
    EXPECT_EQ(LoadStringWithDefault(0xFFFE, KezControls::kFallbackText), L"???");
    EXPECT_EQ(LoadStringWithDefault(0xFFFE, L"Name"), L"Name");
    EXPECT_EQ(LoadStringWithDefault(0xFFFE, L""), L"");
}

} // namespace

TEST(LoadStringWithDefault, KnownIdGivesTheTableText)
{
    EXPECT_EQ(LoadStringWithDefault(138, KezControls::kFallbackText),
              L"Do you really want to delete the group '%s' on server '%s'?");
}

namespace {

TEST_F(ScrollEditTest, MeasuresWithTheWindowsFont)
{
    // A line that fits in the drawing font but not in a font three times as high.
    std::wstring line;
    while (Metrics().horizontalAdvance(QString::fromStdWString(line + L"x")) < client.width() / 2)
        line += L'x';
    edit.CheckScrollBars(L"");
    edit.SetText(line);
    EXPECT_FALSE(edit.IsHorizontalBarShown());
    CFont big;
    LOGFONTW logFont{};
    logFont.lfHeight = -3 * Metrics().height();
    ASSERT_TRUE(big.CreateFontIndirect(&logFont));
    edit.SetFont(&big);
    edit.CheckScrollBars(L"");
    edit.SetText(line);
    EXPECT_TRUE(edit.IsHorizontalBarShown());
    edit.SetFont(nullptr);
}

} // namespace
