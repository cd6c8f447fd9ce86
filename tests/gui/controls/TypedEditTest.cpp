#include "gui/controls/EditTyped.h"
#include "gui/controls/EditUUIDDropable.h"
#include "gui/controls/SpecialEdit.h"
#include "gui/controls/TypedEditText.h"
#include "gui/platform/ui/Beep.h"
#include "gui/platform/ui/Ole.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace Text = KezControls::TypedEditText;

constexpr UINT IDC_VALUE = 1301;

// Counts the beeps of refused input.
class BeepCounter
{
public:
    BeepCounter()
    {
        kez::ui::SetBeepHook([this](UINT type) {
            ++beeps;
            lastType = type;
        });
    }
    ~BeepCounter() { kez::ui::SetBeepHook({}); }
    int beeps = 0;
    UINT lastType = 0;
};

// Records what the edit refused.
template <class Base> class CRecording : public Base
{
public:
    std::vector<WCHAR> refusedChars;
    std::vector<std::wstring> refusedPastes;

protected:
    void OnInvalidChar(const WCHAR& ch) override
    {
        refusedChars.push_back(ch);
        Base::OnInvalidChar(ch);
    }
    void OnInvalidPaste(const std::wstring& text) override
    {
        refusedPastes.push_back(text);
        Base::OnInvalidPaste(text);
    }
};

enum class Kind
{
    String,
    Short,
    Long,
    Float,
    Double,
    UUID,
    UUIDDropable
};

// Makes an edit of the kind, through a recording subclass of each.
std::unique_ptr<CSpecialEdit> MakeEdit(Kind kind)
{
    switch (kind) {
    case Kind::String:
        return std::make_unique<CRecording<CEditString>>();
    case Kind::Short:
        return std::make_unique<CRecording<CEditShort>>();
    case Kind::Long:
        return std::make_unique<CRecording<CEditLong>>();
    case Kind::Float:
        return std::make_unique<CRecording<CEditFloat>>();
    case Kind::Double:
        return std::make_unique<CRecording<CEditDouble>>();
    case Kind::UUID:
        return std::make_unique<CRecording<CEditUUID>>();
    case Kind::UUIDDropable:
        return std::make_unique<CRecording<CEditUUIDDropable>>();
    }
    return nullptr;
}

template <class T> const std::vector<WCHAR>& RefusedChars(CSpecialEdit& edit)
{
    return dynamic_cast<CRecording<T>&>(edit).refusedChars;
}

class TypedEditTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(parent.CreateEx(0, nullptr, L"parent", WS_VISIBLE, RECT{0, 0, 400, 200}, nullptr, 0));
    }
    std::unique_ptr<CSpecialEdit> Make(Kind kind)
    {
        auto edit = MakeEdit(kind);
        EXPECT_TRUE(edit->Create(nullptr, L"", WS_CHILD | WS_VISIBLE, RECT{0, 0, 300, 24}, &parent, IDC_VALUE));
        edit->GetWidget()->setFocus();
        return edit;
    }
    static std::wstring TextOf(const CWnd& edit)
    {
        std::wstring text;
        edit.GetWindowText(text);
        return text;
    }

    CWnd parent;
    BeepCounter beeps;
};

TEST_F(TypedEditTest, TypingAcceptsAndRefusesByTheValueType)
{
    const wchar_t kSeparator = FloatingEditChars().back();
    const std::wstring separator(1, kSeparator);
    const std::string sep = QString::fromStdWString(separator).toStdString();
    const std::string other = kSeparator == L',' ? "." : ",";
    const struct
    {
        Kind kind;
        std::string typed;
        std::wstring want;
        std::wstring refused;
    } cases[] = {
        {Kind::String, "any text: 1-a!", L"any text: 1-a!", L""},
        {Kind::Short, "-12x34", L"-1234", L"x"},
        {Kind::Short, "1234567", L"123456", L""},
        {Kind::Long, "2147483647999", L"21474836479", L""},
        {Kind::Long, "+5 -3", L"5-3", L"+ "},
        {Kind::Float, "1" + sep + "5e-3", L"1" + separator + L"5e-3", L""},
        {Kind::Float, "1" + other + "5", L"15", QString::fromStdString(other).toStdWString()},
        {Kind::Double, "2E9x", L"2E9", L"x"},
        {Kind::UUID, "AbC-9f", L"AC-9", L"bf"},
        {Kind::UUIDDropable, "0123456789ABCDEF-0123456789ABCDEF-012345", L"0123456789ABCDEF-0123456789ABCDEF-01", L""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        const int beepsBefore = beeps.beeps;
        auto edit = Make(c.kind);
        QTest::keyClicks(edit->GetWidget(), QString::fromStdString(c.typed));
        EXPECT_EQ(TextOf(*edit), c.want);
        EXPECT_EQ(beeps.beeps - beepsBefore, static_cast<int>(c.refused.size()));
        if (!c.refused.empty()) {
            EXPECT_EQ(beeps.lastType, 0xFFFFFFFFu);
            EXPECT_TRUE(edit->HasBalloon());
            EXPECT_EQ(edit->GetBalloonText(),
                      L"Character '" + c.refused.substr(c.refused.size() - 1) + L"' is not allowed for this type.");
        } else {
            EXPECT_FALSE(edit->HasBalloon());
        }
    }
}

TEST_F(TypedEditTest, BalloonHidesAtTheNextCharacter)
{
    auto edit = Make(Kind::UUID);
    QTest::keyClick(edit->GetWidget(), Qt::Key_A);
    EXPECT_EQ(TextOf(*edit), L"");
    ASSERT_TRUE(edit->IsBalloonShown());
    EXPECT_EQ(RefusedChars<CEditUUID>(*edit), std::vector<WCHAR>{L'a'});
    QTest::keyClick(edit->GetWidget(), 'A');
    EXPECT_EQ(TextOf(*edit), L"A");
    EXPECT_FALSE(edit->IsBalloonShown());
    EXPECT_TRUE(edit->HasBalloon());
    // The control characters pass unchecked.
    QTest::keyClick(edit->GetWidget(), Qt::Key_Backspace);
    EXPECT_EQ(TextOf(*edit), L"");
}

TEST_F(TypedEditTest, ControlKeysAreCommandsOrCharacters)
{
    auto edit = Make(Kind::Long);
    edit->SetWindowText(L"123");
    // Ctrl+A is character 1, which the validator refuses.
    QTest::keyClick(edit->GetWidget(), Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(RefusedChars<CEditLong>(*edit), std::vector<WCHAR>{WCHAR{1}});
    EXPECT_EQ(edit->GetBalloonText(), std::wstring(L"Character '\x01' is not allowed for this type."));
    edit->SetSel(0, 2);
    QTest::keyClick(edit->GetWidget(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("12"));
    edit->SetSel(3, 3);
    QTest::keyClick(edit->GetWidget(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(TextOf(*edit), L"12312");
    QTest::keyClick(edit->GetWidget(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(TextOf(*edit), L"123");
    edit->SetSel(0, 1);
    QTest::keyClick(edit->GetWidget(), Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(TextOf(*edit), L"23");
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("1"));
    EXPECT_EQ(RefusedChars<CEditLong>(*edit).size(), 1u);
}

TEST_F(TypedEditTest, PastesAreCheckedAsAWhole)
{
    const struct
    {
        const char* name;
        QString clipboard;
        bool accepted;
    } cases[] = {
        {"digits", QStringLiteral("42"), true},
        {"line breaks pass", QStringLiteral("12\r\n3"), true},
        {"one letter spoils it", QStringLiteral("12a4"), false},
        {"empty text", QString(), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto edit = Make(Kind::Long);
        auto& record = dynamic_cast<CRecording<CEditLong>&>(*edit);
        QGuiApplication::clipboard()->setText(c.clipboard);
        const int beepsBefore = beeps.beeps;
        edit->SendMessage(WM_PASTE);
        if (c.accepted) {
            EXPECT_FALSE(TextOf(*edit).empty());
            EXPECT_EQ(TextOf(*edit).substr(0, 2), c.clipboard.left(2).toStdWString());
            EXPECT_EQ(beeps.beeps, beepsBefore);
            EXPECT_TRUE(record.refusedPastes.empty());
        } else {
            EXPECT_EQ(TextOf(*edit), L"");
            EXPECT_EQ(beeps.beeps, beepsBefore + 1);
            ASSERT_EQ(record.refusedPastes.size(), 1u);
            EXPECT_EQ(record.refusedPastes[0], c.clipboard.toStdWString());
            // The balloon is made for a refused character, but not shown.
            EXPECT_EQ(edit->HasBalloon(), !c.clipboard.isEmpty());
            EXPECT_FALSE(edit->IsBalloonShown());
        }
    }
    // A clipboard that cannot be opened leaves the paste to the edit itself.
    auto edit = Make(Kind::Long);
    QGuiApplication::clipboard()->setText(QStringLiteral("1x"));
    ASSERT_TRUE(OpenClipboard(nullptr));
    edit->SendMessage(WM_PASTE);
    CloseClipboard();
    EXPECT_EQ(TextOf(*edit), L"1x");
}

TEST(TypedEditText, ValuesFollowTheRulesOfTheirType)
{
    struct Case
    {
        std::wstring text;
        bool valid;
        double value;
    };
    const std::vector<Case> shorts = {
        {L"0", true, 0},   {L"-32768", true, -32768}, {L"32767", true, 32767}, {L"40000", false, 0}, {L"007", false, 0},
        {L"+5", false, 0}, {L"-0", false, 0},         {L"12-", false, 0},      {L" 5", false, 0},    {L"-", false, 0},
    };
    const std::vector<Case> longs = {
        {L"0", true, 0},
        {L"-2147483648", true, -2147483648.0},
        {L"2147483647", true, 2147483647.0},
        {L"2147483648", false, 0},
        {L"-2147483649", false, 0},
        {L"007", false, 0},
        {L"+5", false, 0},
        {L"-0", false, 0},
        {L"12\r\n3", false, 0},
    };
    const std::vector<Case> floats = {
        {L"1,5", true, 1.5}, {L"1.5", true, 1.5}, {L"-2e3", true, -2000}, {L"0,0", true, 0},
        {L"-0", true, 0},    {L"0e5", false, 0},  {L"1e39", false, 0},    {L"1-2", false, 0},
        {L"1e", false, 0},   {L",", false, 0},    {L"-", false, 0},       {L"1,2,3", false, 0},
    };
    const std::vector<Case> doubles = {
        {L"1e39", true, 1e39},   {L"1e999", false, 0}, {L"-1e999", false, 0}, {L"0e5", false, 0},    {L"0,0", true, 0},
        {L"2,5E-1", true, 0.25}, {L"nan", false, 0},   {L"inf", false, 0},    {L"1e-400", false, 0},
    };
    for (const Case& c : shorts) {
        SCOPED_TRACE(QString::fromStdWString(c.text).toStdString());
        short value = 99;
        EXPECT_EQ(Text::ReadShort(c.text, false, &value), c.valid);
        EXPECT_EQ(value, static_cast<short>(c.value));
    }
    for (const Case& c : longs) {
        SCOPED_TRACE(QString::fromStdWString(c.text).toStdString());
        long value = 99;
        EXPECT_EQ(Text::ReadLong(c.text, false, &value), c.valid);
        EXPECT_EQ(value, static_cast<long>(c.value));
    }
    for (const Case& c : floats) {
        SCOPED_TRACE(QString::fromStdWString(c.text).toStdString());
        float value = 99;
        EXPECT_EQ(Text::ReadFloat(c.text, false, &value), c.valid);
        EXPECT_FLOAT_EQ(value, static_cast<float>(c.value));
    }
    for (const Case& c : doubles) {
        SCOPED_TRACE(QString::fromStdWString(c.text).toStdString());
        double value = 99;
        EXPECT_EQ(Text::ReadDouble(c.text, false, &value), c.valid);
        EXPECT_DOUBLE_EQ(value, c.value);
    }
    // An empty text is valid exactly when the flag says so; the value is 0 either way.
    for (const bool emptyIsValid : {false, true}) {
        short s = 1;
        long l = 1;
        float f = 1;
        double d = 1;
        CUUID u(7);
        EXPECT_EQ(Text::ReadShort(L"", emptyIsValid, &s), emptyIsValid);
        EXPECT_EQ(Text::ReadLong(L"", emptyIsValid, &l), emptyIsValid);
        EXPECT_EQ(Text::ReadFloat(L"", emptyIsValid, &f), emptyIsValid);
        EXPECT_EQ(Text::ReadDouble(L"", emptyIsValid, &d), emptyIsValid);
        EXPECT_EQ(Text::ReadUUID(L"", emptyIsValid, &u), emptyIsValid);
        EXPECT_EQ(s, 0);
        EXPECT_EQ(l, 0);
        EXPECT_EQ(f, 0);
        EXPECT_EQ(d, 0);
        EXPECT_TRUE(u.IsNull());
    }
}

TEST(TypedEditText, UUIDsNeedTheirShapeAndTheParser)
{
    const struct
    {
        const wchar_t* text;
        bool valid;
    } cases[] = {
        {L"49DEE533-C6FB-4837-9841B0BF403E0C89", true},   {L"49DEE533-C6FB-4837-9841-B0BF403E0C89", true},
        {L"49dee533-c6fb-4837-9841-b0bf403e0c89", true},  {L"49DEE533-C6FB-4837-9841B0BF403E0C8", false},
        {L"49DEE533C-6FB-4837-9841B0BF403E0C89", false},  {L"49DEE533-C6FB-4837-98410B0BF403E0C89", false},
        {L"49DEE533-C6FB-4837-9841-B0BF403E0C8G", false}, {L"49DEE533-C6FB-4837-----B0BF403E0C89", false},
        {L"{49DEE533-C6FB-4837-9841B0BF403E0C8}", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QString::fromWCharArray(c.text).toStdString());
        CUUID value;
        EXPECT_EQ(Text::ReadUUID(c.text, false, &value), c.valid);
        EXPECT_EQ(value.IsNull(), !c.valid);
    }
    CUUID value;
    ASSERT_TRUE(Text::ReadUUID(L"49DEE533-C6FB-4837-9841B0BF403E0C89", false, &value));
    EXPECT_EQ(value.ToString(), "49DEE533-C6FB-4837-9841B0BF403E0C89");
}

TEST_F(TypedEditTest, ValidateMarksAnInvalidTextRed)
{
    auto edit = Make(Kind::Long);
    auto& longEdit = dynamic_cast<CEditLong&>(*edit);
    edit->SetWindowText(L"007");
    EXPECT_FALSE(longEdit.IsValid(true));
    EXPECT_EQ(edit->GetTextColor(), CSpecialEdit::kDefaultColor);
    EXPECT_FALSE(longEdit.Validate(true, true));
    EXPECT_EQ(edit->GetTextColor(), RGB(255, 0, 0));
    // The edit's own colour message answers the red.
    edit->GetWidget()->grab();
    EXPECT_EQ(edit->GetWidget()->palette().color(QPalette::Text), QColor(255, 0, 0));
    edit->SetWindowText(L"7");
    EXPECT_TRUE(longEdit.Validate(false, true));
    EXPECT_EQ(edit->GetTextColor(), RGB(255, 0, 0));
    long value = 0;
    EXPECT_TRUE(longEdit.GetValue(&value, false));
    EXPECT_EQ(value, 7);
    EXPECT_TRUE(longEdit.Validate(true, true));
    EXPECT_EQ(edit->GetTextColor(), CSpecialEdit::kDefaultColor);
    edit->SetWindowText(L"");
    EXPECT_FALSE(longEdit.Validate(true, false));
    EXPECT_TRUE(longEdit.Validate(true, true));

    auto text = Make(Kind::String);
    text->SetWindowText(L"");
    EXPECT_TRUE(text->Validate(true, false));
    EXPECT_TRUE(text->IsValid(false));
}

TEST_F(TypedEditTest, AttachReplacesTheValidatorAndSetsTheLimit)
{
    const struct
    {
        Kind kind;
        UINT limit;
    } cases[] = {
        {Kind::String, 0x3FFFF}, {Kind::Short, 6}, {Kind::Long, 11}, {Kind::UUID, 36}, {Kind::UUIDDropable, 36},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.kind));
        auto edit = Make(c.kind);
        EXPECT_EQ(edit->GetLimitText(), c.limit);
        EXPECT_EQ(edit->GetValidator() == nullptr, c.kind == Kind::String);
    }
    auto floating = Make(Kind::Float);
    EXPECT_GT(floating->GetLimitText(), 0x3FFFFu);

    CEditLong edit;
    edit.SetValidator(CCustomInputValidator(L"xyz"));
    EXPECT_TRUE(edit.IsCharAccepted(L'x'));
    ASSERT_TRUE(edit.Create(nullptr, L"", WS_CHILD | WS_VISIBLE, RECT{0, 0, 100, 24}, &parent, IDC_VALUE));
    EXPECT_FALSE(edit.IsCharAccepted(L'x'));
    EXPECT_TRUE(edit.IsCharAccepted(L'7'));
    for (const WCHAR always : {WCHAR{8}, WCHAR{9}, WCHAR{10}, WCHAR{13}})
        EXPECT_TRUE(edit.IsCharAccepted(always));
    edit.DestroyWindow();
    EXPECT_EQ(edit.GetValidator(), nullptr);
}

TEST(InputValidator, CustomCharactersAndClones)
{
    const CCustomInputValidator digits(L"0123456789");
    const std::unique_ptr<IInputValidator> clone(digits.Clone());
    for (const IInputValidator* validator :
         {static_cast<const IInputValidator*>(&digits), static_cast<const IInputValidator*>(clone.get())}) {
        const WCHAR five = L'5';
        const WCHAR letter = L'a';
        EXPECT_TRUE(validator->IsValidChar(&five));
        EXPECT_FALSE(validator->IsValidChar(&letter));
        EXPECT_FALSE(validator->IsValidChar(nullptr));
    }
    const CCustomInputValidator none(L"");
    const WCHAR any = L'x';
    EXPECT_FALSE(none.IsValidChar(&any));
    CSpecialEdit plain;
    EXPECT_TRUE(plain.IsCharAccepted(L'x'));
    CSpecialEdit checked(digits);
    EXPECT_FALSE(checked.IsCharAccepted(L'x'));
    EXPECT_TRUE(checked.IsCharAccepted(L'0'));
}

TEST_F(TypedEditTest, DropableUUIDEditRegistersItsTargetOnce)
{
    auto edit = Make(Kind::UUIDDropable);
    auto& dropable = dynamic_cast<CEditUUIDDropable&>(*edit);
    EXPECT_TRUE(dropable.IsDropTargetRegistered());
    EXPECT_EQ(dropable.GetDropTarget(edit.get()), &dropable.GetEmbeddedDropTarget());
    EXPECT_TRUE(edit->GetWidget()->acceptDrops());
    // Text written into the window, as a drop does, bypasses the validator.
    edit->SetWindowText(L"lower-case text");
    EXPECT_EQ(TextOf(*edit), L"lower-case text");
    EXPECT_FALSE(dropable.IsValid(false));
    edit->DestroyWindow();
    EXPECT_FALSE(dropable.IsDropTargetRegistered());
    EXPECT_EQ(dropable.GetDropTarget(edit.get()), nullptr);
}

} // namespace

namespace {

TEST_F(TypedEditTest, TakenOverWindowGetsTheRulesOfItsType)
{
    auto* widget = new QLineEdit(parent.GetWidget());
    widget->show();
    const HWND hWnd = kez::ui::RegisterWidgetHandle(widget, L"Edit", parent.GetSafeHwnd());
    ASSERT_NE(hWnd, nullptr);
    CRecording<CEditShort> edit;
    ASSERT_TRUE(edit.SubclassWindow(hWnd));
    EXPECT_EQ(edit.GetLimitText(), static_cast<UINT>(CEditShort::kTextLimit));
    widget->setFocus();
    const int beepsBefore = beeps.beeps;
    QTest::keyClicks(widget, "1a2");
    EXPECT_EQ(widget->text(), QStringLiteral("12"));
    EXPECT_EQ(edit.refusedChars, std::vector<WCHAR>{L'a'});
    EXPECT_EQ(beeps.beeps, beepsBefore + 1);
    short value = 0;
    EXPECT_TRUE(edit.GetValue(&value, false));
    EXPECT_EQ(value, 12);
    edit.DestroyWindow();
}

} // namespace

namespace {

TEST_F(TypedEditTest, TakenOverDropableEditKeepsAcceptingDrops)
{
    auto* widget = new QLineEdit(parent.GetWidget());
    const HWND hWnd = kez::ui::RegisterWidgetHandle(widget, L"Edit", parent.GetSafeHwnd());
    ASSERT_NE(hWnd, nullptr);
    CEditUUIDDropable edit;
    ASSERT_TRUE(edit.SubclassWindow(hWnd));
    EXPECT_TRUE(edit.IsDropTargetRegistered());
    EXPECT_TRUE(widget->acceptDrops());
    edit.DestroyWindow();
    EXPECT_FALSE(edit.IsDropTargetRegistered());
}

} // namespace
