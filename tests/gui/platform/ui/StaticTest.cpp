/*
 * Covers static controls from the text helpers up to the finished widget: mnemonic removal, path
 * shortening, displayed text, frames, click notices and pictures. The helpers are plain functions
 * tested without a window; the rest uses controls created by Make inside one parent that logs
 * WM_COMMAND. What a control shows and what it stores are checked separately, since the style
 * changes only the former.
 */
#include "gui/platform/ui/Static.h"

#include <QFontMetrics>
#include <QFrame>
#include <QTest>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr UINT IDC_STATIC_TEXT = 1201;

// Catches WM_COMMAND in WindowProc, ahead of the base class, and keeps both parameters: the id
// with the notice code, and the sender's handle. Other messages go on to CWnd.
class CNotifyParent : public CWnd
{
public:
    std::vector<WPARAM> commands;
    std::vector<LPARAM> senders;

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_COMMAND) {
            commands.push_back(wParam);
            senders.push_back(lParam);
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

class StaticTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(parent.CreateEx(0, nullptr, L"parent", WS_VISIBLE, RECT{0, 0, 400, 200}, nullptr, 0));
    }
    // Every control gets the same id, so only the sender's handle tells two of them apart. The
    // text may be null, as it is for the picture controls.
    void Make(CStatic& control, DWORD style, const wchar_t* text = L"label", RECT rect = RECT{0, 0, 200, 20})
    {
        ASSERT_TRUE(control.Create(nullptr, text, style | WS_CHILD | WS_VISIBLE, rect, &parent, IDC_STATIC_TEXT));
    }

    CNotifyParent parent;
};

TEST(StaticText, MnemonicsAreDropped)
{
    // A doubled ampersand becomes one and a single one vanishes: in "a&&&b" the first two give "&"
    // and the third is dropped before b. One at the very end has no letter to mark and stays.
    const struct
    {
        const char* in;
        const char* out;
    } cases[] = {
        {"&Name:", "Name:"}, {"Save && close", "Save & close"}, {"a&&&b", "a&b"}, {"end&", "end&"}, {"", ""},
        {"plain", "plain"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(kez::ui::StripMnemonics(QString::fromUtf8(c.in)), QString::fromUtf8(c.out));
    }
}

TEST(StaticText, PathEllipsisKeepsTheLastComponent)
{
    const QFont font;
    const QFontMetrics metrics(font);
    const QString path = QStringLiteral("/srv/media/archives/2026/december/projects/final-cut.mov");
    const int full = metrics.horizontalAdvance(path);
    // A width equal to the text's own is enough, so the path comes back unchanged.
    EXPECT_EQ(kez::ui::ElidePath(path, metrics, full), path);

    // The narrowest width that still holds the dots and the whole file name. From there up to one
    // pixel short of the full path, the name must survive whole.
    const int tailWidth = metrics.horizontalAdvance(QStringLiteral(".../final-cut.mov"));
    for (const int width : {tailWidth, tailWidth + 30, full - 1}) {
        SCOPED_TRACE(width);
        const QString shown = kez::ui::ElidePath(path, metrics, width);
        EXPECT_TRUE(shown.endsWith(QStringLiteral(".../final-cut.mov"))) << shown.toStdString();
        // What stands before the dots must be an unaltered beginning of the path.
        EXPECT_TRUE(path.startsWith(shown.left(shown.indexOf(QStringLiteral("...")))));
        EXPECT_LE(metrics.horizontalAdvance(shown), width);
    }
    // Narrower than the last component: its end goes too, within the width.
    const QString narrow = kez::ui::ElidePath(path, metrics, tailWidth / 2);
    EXPECT_LE(metrics.horizontalAdvance(narrow), tailWidth / 2);
    // Backslashes separate components too. Five pixels too few is enough to force the dots in.
    const QString windows = QStringLiteral("C:\\Program Files\\Kez\\bin\\console.exe");
    const QString shown = kez::ui::ElidePath(windows, metrics, metrics.horizontalAdvance(windows) - 5);
    EXPECT_TRUE(shown.endsWith(QStringLiteral("...\\console.exe"))) << shown.toStdString();
}

TEST_F(StaticTest, TextDisplaysByStyle)
{
    // SS_NOPREFIX shows the ampersand as typed, and an icon control shows no text at all.
    const struct
    {
        DWORD style;
        const wchar_t* text;
        const char* shown;
    } cases[] = {
        {SS_LEFT, L"&Name:", "Name:"},
        {SS_LEFT | SS_NOPREFIX, L"&Name:", "&Name:"},
        {SS_CENTER, L"a && b", "a & b"},
        {SS_ICON, L"ignored", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        CStatic control;
        Make(control, c.style, c.text);
        EXPECT_EQ(control.DisplayedText(), QString::fromUtf8(c.shown));
        // The window text keeps its ampersands whatever is displayed, so a caller reads back
        // exactly what it set.
        std::wstring text;
        control.GetWindowText(text);
        EXPECT_EQ(text, c.text);
        EXPECT_EQ(control.GetWindowClassName(), L"Static");
    }
    CStatic label;
    Make(label, SS_LEFT | SS_ENDELLIPSIS, L"a text far too long for the twenty pixels it gets", RECT{0, 0, 40, 20});
    // Either the single ellipsis character or three dots will do, as the form isn't part of what
    // is tested.
    EXPECT_TRUE(label.DisplayedText().endsWith(QChar(0x2026)) || label.DisplayedText().endsWith(QStringLiteral("...")));
    // The shortening is worked out again for each new text: "new" fits in 40 pixels and appears
    // whole.
    label.SetWindowText(L"new");
    EXPECT_EQ(label.DisplayedText(), QStringLiteral("new"));
}

TEST_F(StaticTest, EtchedAndSunkenStylesDrawFrames)
{
    const struct
    {
        DWORD style;
        int shape;
    } cases[] = {
        {SS_ETCHEDHORZ, QFrame::HLine},       {SS_ETCHEDVERT, QFrame::VLine}, {SS_ETCHEDFRAME, QFrame::Box},
        {SS_LEFT | SS_SUNKEN, QFrame::Panel}, {SS_LEFT, QFrame::NoFrame},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.style);
        CStatic control;
        Make(control, c.style);
        auto* frame = qobject_cast<QFrame*>(control.GetWidget());
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(frame->frameShape(), c.shape);
        // The shadow matters only where there is a frame to draw.
        if (c.shape != QFrame::NoFrame) {
            EXPECT_EQ(frame->frameShadow(), QFrame::Sunken);
        }
    }
}

TEST_F(StaticTest, NotifyStyleSendsClicksAndDoubleClicks)
{
    CStatic notifying;
    Make(notifying, SS_LEFT | SS_NOTIFY);
    QTest::mouseClick(notifying.GetWidget(), Qt::LeftButton);
    ASSERT_EQ(parent.commands.size(), 1u);
    // The low word is the control's id and the high word the notice code, packed as WM_COMMAND
    // expects.
    EXPECT_EQ(parent.commands[0], MAKEWPARAM(IDC_STATIC_TEXT, STN_CLICKED));
    EXPECT_EQ(parent.senders[0], reinterpret_cast<LPARAM>(notifying.GetSafeHwnd()));
    QTest::mouseDClick(notifying.GetWidget(), Qt::LeftButton);
    // Only the last entry is checked from here on, because a simulated double click also brings
    // ordinary presses that may log clicks of their own.
    ASSERT_FALSE(parent.commands.empty());
    EXPECT_EQ(parent.commands.back(), MAKEWPARAM(IDC_STATIC_TEXT, STN_DBLCLK));
    // Had the right button counted, STN_CLICKED would now be last instead of the double click.
    QTest::mouseClick(notifying.GetWidget(), Qt::RightButton);
    EXPECT_EQ(parent.commands.back(), MAKEWPARAM(IDC_STATIC_TEXT, STN_DBLCLK));

    // Emptied so that any entry found at the end could only come from the control without
    // SS_NOTIFY.
    parent.commands.clear();
    CStatic silent;
    Make(silent, SS_LEFT);
    QTest::mouseClick(silent.GetWidget(), Qt::LeftButton);
    QTest::mouseDClick(silent.GetWidget(), Qt::LeftButton);
    EXPECT_TRUE(parent.commands.empty());
}

TEST_F(StaticTest, PicturesAnswerThePreviousOne)
{
    CStatic icon;
    Make(icon, SS_ICON | SS_CENTERIMAGE, nullptr, RECT{0, 0, 48, 48});
    const HICON first = LoadIcon(IDI_INFORMATION);
    const HICON second = LoadIcon(IDI_WARNING);
    // Each setter answers the picture it replaces, starting with null. SetIcon, STM_SETICON and
    // STM_SETIMAGE share one slot, which is why the chain runs first, second, first across all
    // three.
    EXPECT_EQ(icon.SetIcon(first), nullptr);
    EXPECT_EQ(icon.SendMessage(STM_SETICON, reinterpret_cast<WPARAM>(second)), reinterpret_cast<LRESULT>(first));
    EXPECT_EQ(icon.SendMessage(STM_GETICON), reinterpret_cast<LRESULT>(second));
    EXPECT_EQ(icon.SendMessage(STM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(first)),
              reinterpret_cast<LRESULT>(second));
    EXPECT_EQ(icon.GetIcon(), first);
    // grab() renders the widget, so the icon's painting code runs here without the window having
    // to be exposed.
    EXPECT_FALSE(icon.GetWidget()->grab().isNull());

    CStatic picture;
    Make(picture, SS_BITMAP, nullptr, RECT{0, 0, 48, 48});
    CBitmap bitmap;
    ASSERT_TRUE(bitmap.CreateFromPixmap(QPixmap(16, 16)));
    EXPECT_EQ(picture.SendMessage(STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(static_cast<HBITMAP>(bitmap))),
              0);
    EXPECT_EQ(picture.SendMessage(STM_GETIMAGE, IMAGE_BITMAP), reinterpret_cast<LRESULT>(static_cast<HBITMAP>(bitmap)));
    // An image type the control doesn't know answers 0 even though a bitmap is set.
    EXPECT_EQ(picture.SendMessage(STM_GETIMAGE, 7), 0);
}

} // namespace
