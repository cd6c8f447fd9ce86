/*
 * Tests the dialog that edits how a naming service is trusted, against the real registry key of
 * the current user. One test types a service and a value, presses OK and compares what is stored,
 * whether the dialog closed and which message came. The other stores values first and checks what
 * the dialog offers and shows for them. The key is deleted around each test, so the values that a
 * test finds are those it wrote itself.
 */
#include "gui/preferences/DlgNamingServiceTrust.h"

#include "base/options/NamingServiceTrust.h"
#include "base/utilities/RegistryUtilityCU.h"
#include "base/utilities/TextConversion.h"
#include "support/MessageBoxResponder.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QTest>

#include <string>
#include <vector>

namespace {

// 64 hex digits are 32 bytes, the length of a SHA-256 digest. The value only needs the right form,
// it belongs to no certificate.
const std::string kHex = "00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff";

// The dialog with its OK reachable, as the button would press it.
class TrustDialog : public CDlgNamingServiceTrust
{
public:
    using CDlgNamingServiceTrust::CDlgNamingServiceTrust;
    using CDlgNamingServiceTrust::OnOK;
};

class DlgNamingServiceTrustTest : public ::testing::Test
{
protected:
    // Deleting before the test as well as after it removes what an aborted run may have left
    // behind.
    void SetUp() override { SHDeleteKeyW(HKEY_CURRENT_USER, L"SOFTWARE\\talmo"); }
    void TearDown() override { SHDeleteKeyW(HKEY_CURRENT_USER, L"SOFTWARE\\talmo"); }

    // A control that does not exist reads as an empty text.
    static std::wstring Text(CDialog& dialog, int id)
    {
        std::wstring text;
        if (CWnd* control = dialog.GetDlgItem(id))
            control->GetWindowText(text);
        return text;
    }
    static void SetText(CDialog& dialog, int id, const std::wstring& text)
    {
        if (CWnd* control = dialog.GetDlgItem(id))
            control->SetWindowTextW(text.c_str());
    }
    // Reads the registry value itself instead of asking the dialog, so the test sees what was
    // really written. A missing value reads as an empty string.
    static std::string Stored(const std::string& host)
    {
        CRegistryUtilityCU key(KezOptions::NamingServiceTrustKey(host));
        return kez::utils::ToUtf8(key.GetString(KezOptions::kNamingServiceTrustValue, L"", false, false, false));
    }
};

TEST_F(DlgNamingServiceTrustTest, OkStoresAValueItReadsAndRefusesAnyOther)
{
    struct Case
    {
        const char* what;
        std::wstring namingService;
        std::string text;
        bool ends;          // the dialog closes with OK
        std::string stored; // STUDIO's value afterwards
        const wchar_t* message;
    };
    // Service names are trimmed and put in capitals, so " Studio " and "studio" both reach STUDIO.
    // The prefix is stored in lower case, so "SHA256:" becomes "sha256:". The three refused rows
    // must leave "ca:/before.pem" as it was.
    const std::vector<Case> cases = {
        {"a fingerprint as serve prints it", L"studio", "SHA256:" + kHex, true, "sha256:" + kHex, nullptr},
        {"a CA file", L" Studio ", "ca:/etc/kez/ca.pem", true, "ca:/etc/kez/ca.pem", nullptr},
        {"empty: back to the system's authorities", L"STUDIO", "", true, "", nullptr},
        {"a short fingerprint", L"STUDIO", "sha256:00ff", false, "ca:/before.pem",
         L"The trust of the naming service 'STUDIO' was not stored:\n"},
        {"neither kind", L"STUDIO", "trust me", false, "ca:/before.pem",
         L"The trust of the naming service 'STUDIO' was not stored:\n"},
        {"no naming service", L"  ", "sha256:" + kHex, false, "ca:/before.pem",
         L"Please enter the naming service whose trust you set."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string problem;
        // Each row starts from a known stored value. It lets a refused row prove that nothing was
        // overwritten, and the empty row that the old value is gone.
        ASSERT_TRUE(KezOptions::WriteNamingServiceTrust("STUDIO", "ca:/before.pem", problem)) << problem;
        kez::test::MessageBoxResponder boxes(IDOK);
        TrustDialog dialog(nullptr);
        ASSERT_TRUE(dialog.Create(CDlgNamingServiceTrust::IDD, nullptr));
        SetText(dialog, CDlgNamingServiceTrust::IDC_CB_NAMING_SERVICE, c.namingService);
        SetText(dialog, CDlgNamingServiceTrust::IDC_ED_TRUST, kez::utils::FromUtf8(c.text));
        dialog.OnOK();
        // The dialog is modeless, so it counts as ended once it is no longer visible.
        EXPECT_EQ(dialog.IsWindowVisible() == FALSE, c.ends);
        EXPECT_EQ(Stored("STUDIO"), c.stored);
        if (c.message) {
            ASSERT_EQ(boxes.Count(), 1u);
            // Only the start must match: for a refused value the message goes on with the reason
            // after the line break.
            EXPECT_EQ(boxes.Last().text.find(c.message), 0u) << kez::utils::ToUtf8(boxes.Last().text);
        } else {
            EXPECT_EQ(boxes.Count(), 0u);
        }
        dialog.DestroyWindow();
    }
}

TEST_F(DlgNamingServiceTrustTest, TheConfiguredNamingServicesAreOfferedWithTheirValues)
{
    std::string problem;
    ASSERT_TRUE(KezOptions::WriteNamingServiceTrust("studio", "sha256:" + kHex, problem)) << problem;
    ASSERT_TRUE(KezOptions::WriteNamingServiceTrust("archive", "ca:/a.pem", problem)) << problem;
    // A malformed value stored by hand is shown as it stands, to be mended.
    CRegistryUtilityCU broken(KezOptions::NamingServiceTrustKey("BROKEN"));
    // Written straight to the registry, since a fingerprint this short is refused when it comes
    // through the dialog's OK.
    ASSERT_TRUE(broken.WriteString(KezOptions::kNamingServiceTrustValue, L"sha256:12", false, false));

    TrustDialog dialog(nullptr, L"STUDIO");
    ASSERT_TRUE(dialog.Create(CDlgNamingServiceTrust::IDD, nullptr));
    // The service given to the constructor is selected on opening, so its value is there before
    // anything is typed.
    EXPECT_EQ(Text(dialog, CDlgNamingServiceTrust::IDC_ED_TRUST), kez::utils::FromUtf8("sha256:" + kHex));
    auto* combo =
        qobject_cast<QComboBox*>(dialog.GetDlgItem(CDlgNamingServiceTrust::IDC_CB_NAMING_SERVICE)->GetWidget());
    // Fatal, because the combo box is used without further tests from here on.
    ASSERT_NE(combo, nullptr);
    std::vector<std::string> offered;
    for (int i = 0; i < combo->count(); ++i)
        offered.push_back(combo->itemText(i).toStdString());
    // The names come back in capitals and in alphabetical order, although "studio" and "archive"
    // were written in lower case and in another order.
    EXPECT_EQ(offered, (std::vector<std::string>{"ARCHIVE", "BROKEN", "STUDIO"}));
    struct Case
    {
        const wchar_t* typed;
        const wchar_t* shown;
    };
    // NEW has nothing stored and comes after BROKEN, so its empty text also shows that the value
    // of the previous service does not linger.
    for (const Case& c : std::vector<Case>{{L"archive", L"ca:/a.pem"}, {L"BROKEN", L"sha256:12"}, {L"NEW", L""}}) {
        SCOPED_TRACE(kez::utils::ToUtf8(c.typed));
        // Typed, as a user would: the dialog follows the text as it is edited.
        combo->lineEdit()->clear();
        // Key clicks make the line edit emit textEdited, which setting the text from code does
        // not. The value is compared after the last key, when the name is complete.
        QTest::keyClicks(combo->lineEdit(), QString::fromStdWString(c.typed));
        EXPECT_EQ(Text(dialog, CDlgNamingServiceTrust::IDC_ED_TRUST), c.shown);
    }
    dialog.DestroyWindow();
}

} // namespace
