/*
 * Checks how message box calls are answered without showing a window. A box goes to the installed
 * presenter, or, when there is none, its default button answers and the text goes to stderr.
 * MessageBoxResponder is a presenter that installs itself for its lifetime, replies from a queue
 * or a default, and records what it was shown. The presenter and the caption provider are
 * process-wide, so a test that changes them has to put them back. The last test covers the UTF-8
 * encoder by itself.
 */
#include "base/platform/win/MessageBox.h"
#include "base/platform/win/Text.h"

#include "base/platform/win/Kernel.h"
#include "support/MessageBoxResponder.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

using kez::test::MessageBoxResponder;

struct DefaultCase
{
    const char* name;
    UINT type;
    int answer;
};

// The default button is found by its position in the button set. A position past the last button
// falls back to the first, so the third of yes-no answers IDYES.
const std::vector<DefaultCase> kDefaultCases = {
    {"ok", MB_OK, IDOK},
    {"ok-cancel", MB_OKCANCEL, IDOK},
    {"ok-cancel second", MB_OKCANCEL | MB_DEFBUTTON2, IDCANCEL},
    {"abort-retry-ignore second", MB_ABORTRETRYIGNORE | MB_DEFBUTTON2, IDRETRY},
    {"abort-retry-ignore third", MB_ABORTRETRYIGNORE | MB_DEFBUTTON3, IDIGNORE},
    {"yes-no-cancel", MB_YESNOCANCEL, IDYES},
    {"yes-no-cancel third", MB_YESNOCANCEL | MB_DEFBUTTON3, IDCANCEL},
    {"yes-no second", MB_YESNO | MB_DEFBUTTON2, IDNO},
    {"retry-cancel", MB_RETRYCANCEL, IDRETRY},
    {"cancel-try-continue third", MB_CANCELTRYCONTINUE | MB_DEFBUTTON3, IDCONTINUE},
    {"default past the buttons takes the first", MB_YESNO | MB_DEFBUTTON3, IDYES},
    {"fourth of two", MB_RETRYCANCEL | MB_DEFBUTTON4, IDRETRY},
    {"fatal report box", 0x52010, IDOK},
    {"ask-once report box", 0x52115, IDCANCEL},
    {"icon and modality bits do not matter", MB_YESNO | MB_ICONQUESTION | MB_TASKMODAL | MB_DEFBUTTON2, IDNO},
};

TEST(MessageBoxTest, WithoutPresenterTheDefaultButtonAnswers)
{
    // A presenter left behind by another test would answer instead of the default, so the test
    // stops here if there is one.
    ASSERT_EQ(kez::win::GetMessageBoxPresenter(), nullptr);
    for (const DefaultCase& c : kDefaultCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(kez::win::DefaultMessageBoxAnswer(c.type), c.answer);
        // Capturing begins before the call and ends with the read below. The two must stay paired
        // in each round.
        testing::internal::CaptureStderr();
        EXPECT_EQ(MessageBoxW(nullptr, L"Sorry, the text \u00e9", L"Caption", c.type), c.answer);
        // The accented letter leaves as its two UTF-8 bytes.
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "Caption: Sorry, the text \xC3\xA9\n");
    }
}

TEST(MessageBoxTest, UnknownButtonSetFails)
{
    MessageBoxResponder responder;
    // 7, 15 and 8 are not button sets. The third value also carries default-button bits, which
    // must not make it acceptable.
    for (UINT type : {7u, 0xFu, 0x108u}) {
        SCOPED_TRACE(type);
        SetLastError(0);
        EXPECT_EQ(kez::win::DefaultMessageBoxAnswer(type), 0);
        EXPECT_EQ(MessageBoxW(nullptr, L"text", L"caption", type), 0);
        EXPECT_EQ(GetLastError(), ERROR_INVALID_MSGBOX_STYLE);
    }
    // The style is refused before the presenter is asked, so nothing is recorded.
    EXPECT_EQ(responder.Count(), 0u);
}

TEST(MessageBoxTest, ResponderAnswersFromItsQueueThenItsDefault)
{
    MessageBoxResponder responder;
    responder.QueueAnswers({IDNO, IDCANCEL});
    EXPECT_EQ(MessageBoxW(nullptr, L"one", L"A", MB_YESNOCANCEL), IDNO);
    EXPECT_EQ(MessageBoxW(nullptr, L"two", L"B", MB_YESNOCANCEL), IDCANCEL);
    // Queue empty, default 0: the box's default button.
    EXPECT_EQ(MessageBoxW(nullptr, L"three", L"C", MB_YESNO | MB_DEFBUTTON2), IDNO);
    responder.SetDefaultAnswer(IDRETRY);
    // The null caption is turned into "Error" before the box is recorded, as checked further down.
    EXPECT_EQ(MessageBoxW(nullptr, L"four", nullptr, 0x52115), IDRETRY);

    const auto boxes = responder.Boxes();
    ASSERT_EQ(boxes.size(), 4u);
    EXPECT_EQ(boxes[0].text, L"one");
    EXPECT_EQ(boxes[0].caption, L"A");
    EXPECT_EQ(boxes[0].type, MB_YESNOCANCEL);
    EXPECT_EQ(boxes[0].answer, IDNO);
    EXPECT_EQ(boxes[3].caption, L"Error");
    EXPECT_EQ(boxes[3].type, 0x52115u);
    EXPECT_EQ(responder.Last().text, L"four");
    responder.Clear();
    EXPECT_EQ(responder.Count(), 0u);
}

TEST(MessageBoxTest, ResponderAnswersBoxesOfWorkerThreadsAndRestoresThePresenterBefore)
{
    MessageBoxResponder outer(IDOK);
    {
        MessageBoxResponder inner(IDNO);
        std::vector<std::thread> workers;
        for (int i = 0; i < 4; ++i)
            workers.emplace_back([] { EXPECT_EQ(MessageBoxW(nullptr, L"worker", L"W", MB_YESNO), IDNO); });
        // The workers must be joined inside this scope, while the inner responder is still
        // installed to answer them.
        for (auto& t : workers)
            t.join();
        EXPECT_EQ(inner.Count(), 4u);
    }
    EXPECT_EQ(MessageBoxW(nullptr, L"after", L"W", MB_OKCANCEL), IDOK);
    // Only the box shown after the inner scope arrives here; the four worker boxes went to the
    // inner responder alone.
    EXPECT_EQ(outer.Count(), 1u);
}

TEST(MessageBoxTest, AfxMessageBoxCaptionIconAndHelpContext)
{
    MessageBoxResponder responder;
    struct Case
    {
        UINT type;
        UINT presented;
    };
    // An icon is added only when the caller gave none: an exclamation mark for OK and OK-Cancel, a
    // question mark for the yes-no sets. Retry-Cancel and Abort-Retry-Ignore stay without one.
    const std::vector<Case> cases = {
        {MB_OK, MB_OK | MB_ICONEXCLAMATION},
        {MB_OKCANCEL | MB_DEFBUTTON2, MB_OKCANCEL | MB_DEFBUTTON2 | MB_ICONEXCLAMATION},
        {MB_YESNO, MB_YESNO | MB_ICONQUESTION},
        {MB_YESNOCANCEL, MB_YESNOCANCEL | MB_ICONQUESTION},
        {MB_RETRYCANCEL, MB_RETRYCANCEL},
        {MB_ABORTRETRYIGNORE, MB_ABORTRETRYIGNORE},
        {MB_YESNO | MB_ICONHAND, MB_YESNO | MB_ICONHAND},
        {MB_OK | MB_ICONINFORMATION, MB_OK | MB_ICONINFORMATION},
    };
    // An empty provider means there is no application name, so the caption falls back to "Error".
    kez::win::SetMessageBoxCaptionProvider({});
    AfxMessageBox(L"no provider");
    EXPECT_EQ(responder.Last().caption, L"Error");

    kez::win::SetMessageBoxCaptionProvider([] { return std::wstring(L"Kez QZ Manager"); });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        AfxMessageBox(L"Sorry, something failed.", c.type);
        const auto box = responder.Last();
        EXPECT_EQ(box.type, c.presented);
        EXPECT_EQ(box.caption, L"Kez QZ Manager");
        EXPECT_EQ(box.text, L"Sorry, something failed.");
        EXPECT_EQ(box.helpContext, 0u);
        EXPECT_EQ(box.owner, nullptr);
    }
    AfxMessageBox(nullptr, MB_OK, 0x1234);
    // A nonzero help id is raised by 0x30000, while the boxes above without an id report plain 0.
    EXPECT_EQ(responder.Last().helpContext, 0x31234u);
    EXPECT_EQ(responder.Last().text, L"");
    // The provider would outlive this test and change the caption that others expect.
    kez::win::SetMessageBoxCaptionProvider({});
}

} // namespace

// The extended box's buttons and default, through a responder and without a presenter.
TEST(MessageBoxTest, ExtendedBoxButtonsDefaultsAndRecord)
{
    struct Case
    {
        UINT style;
        std::vector<int> buttons;
        int defaultAnswer;
    };
    // Each to-all button is inserted right after its plain button, and the default position counts
    // in the widened list. With all five buttons the third is IDNO; without IDYESTOALL the third
    // is IDNOTOALL. OK-Cancel ignores the to-all bits, and an unknown set has no buttons and
    // answers 0.
    const std::vector<Case> cases = {
        {MB_YESNOCANCEL | XMB_YESTOALL | XMB_NOTOALL | MB_DEFBUTTON3,
         {IDYES, IDYESTOALL, IDNO, IDNOTOALL, IDCANCEL},
         IDNO},
        {MB_YESNO | XMB_NOTOALL | MB_DEFBUTTON3, {IDYES, IDNO, IDNOTOALL}, IDNOTOALL},
        {MB_YESNO | XMB_YESTOALL, {IDYES, IDYESTOALL, IDNO}, IDYES},
        {MB_OKCANCEL | XMB_YESTOALL | XMB_NOTOALL, {IDOK, IDCANCEL}, IDOK},
        {0xE | XMB_YESTOALL, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        EXPECT_EQ(kez::win::MessageBoxButtons(c.style), c.buttons);
        EXPECT_EQ(kez::win::DefaultMessageBoxAnswer(c.style), c.defaultAnswer);
    }

    kez::win::SetMessageBoxCaptionProvider([] { return std::wstring(L"Kez QZ Manager"); });
    {
        kez::test::MessageBoxResponder responder;
        // The check box state travels inside the answer, added to the button id.
        responder.QueueAnswer(IDYESTOALL + XMB_CHECKBOX_CHECKED);
        const XMSGBOXPARAMS params{L"Remember", true, {{IDNO, L"&Keep"}}, 7};
        EXPECT_EQ(::XMessageBox(nullptr, L"Remove?", nullptr, MB_YESNO | XMB_YESTOALL, &params),
                  IDYESTOALL + XMB_CHECKBOX_CHECKED);
        const auto box = responder.Last();
        EXPECT_EQ(box.caption, L"Kez QZ Manager");
        EXPECT_EQ(box.checkBoxText, L"Remember");
        EXPECT_EQ(box.buttonTexts.at(IDNO), L"&Keep");
        EXPECT_EQ(box.helpContext, 0x30007u);
    }
    // Without a presenter the default answers and the check box keeps its state.
    const auto previous = kez::win::SetMessageBoxPresenter(nullptr);
    const XMSGBOXPARAMS checked{L"Remember", true, {}, 0};
    // The third of IDYES, IDNO and IDNOTOALL answers, and the box that started checked adds its
    // flag.
    EXPECT_EQ(::XMessageBox(nullptr, L"Remove?", L"Kez", MB_YESNO | XMB_NOTOALL | MB_DEFBUTTON3, &checked),
              IDNOTOALL + XMB_CHECKBOX_CHECKED);
    // Null parameters mean no check box, so the plain button id comes back.
    EXPECT_EQ(::XMessageBox(nullptr, L"Remove?", L"Kez", MB_YESNO, nullptr), IDYES);
    kez::win::SetMessageBoxPresenter(previous);
    kez::win::SetMessageBoxCaptionProvider(nullptr);
}

TEST(Utf8Append, EncodesAndReplacesInvalidCodePoints)
{
    struct SCase
    {
        char32_t c;
        const char* expected;
    };
    // The first four rows cover encodings of one to four bytes. A surrogate and a value above
    // 0x10FFFF both become U+FFFD. Those two are plain numbers because a character literal cannot
    // name them.
    const SCase cases[] = {
        {U'A', "A"},
        {U'\u00E9', "\xC3\xA9"},
        {U'\u20AC', "\xE2\x82\xAC"},
        {U'\U0001F600', "\xF0\x9F\x98\x80"},
        {0xD800, "\xEF\xBF\xBD"},
        {0x110000, "\xEF\xBF\xBD"},
    };
    for (const SCase& c : cases) {
        std::string out;
        kez::win::AppendUtf8(out, c.c);
        EXPECT_EQ(out, c.expected) << static_cast<unsigned>(c.c);
    }
}
