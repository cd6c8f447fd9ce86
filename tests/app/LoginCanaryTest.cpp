/*
 * Logs in with a random password, logs out, ends the program and then searches its window title,
 * message boxes, trace lines and files for that password. The search covers three encodings, since
 * text may be written narrow or wide. It runs after the program has ended, so that what is written
 * on the way out is covered too. A last step plants the password in a file to prove that the
 * search can find it.
 */
#include "app/LoginDriver.h"
#include "app/Startup.h"
#include "base/servers/KezDbServers.h"
#include "base/utilities/TextConversion.h"
#include "gui/shell/startup/KezDbManagerShellApp.h"
#include "support/MessageBoxResponder.h"
#include "support/TestEnvironment.h"
#include "support/TestServerRoot.h"
#include "support/TraceLogCapture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

// The Server menu's "from all servers" logout.
constexpr UINT kLogoutAll = 33018;

// A password made for this run, so that no other text can match it by chance.
std::string MakeCanary()
{
    std::random_device device;
    std::string canary = "canary-";
    for (int i = 0; i < 20; ++i)
        canary += static_cast<char>('a' + device() % 26);
    return canary;
}

// The password's bytes as the program could have written them: UTF-8, UTF-16 and the
// 32-bit wide characters of this platform.
std::vector<std::string> Spellings(const std::string& text)
{
    // Pads each character with zero bytes in little-endian order: 'a' becomes 61 00 in the first
    // and 61 00 00 00 in the second. This holds only for ASCII text, which is what MakeCanary
    // gives.
    std::string utf16;
    std::string utf32;
    for (char c : text) {
        utf16 += c;
        utf16 += '\0';
        utf32 += c;
        utf32.append(3, '\0');
    }
    return {text, utf16, utf32};
}

// Returns the regular files under root that hold at least one spelling. The error-code forms keep
// the walk from throwing, for instance on a file that vanishes meanwhile.
std::vector<std::filesystem::path> FilesHolding(const std::filesystem::path& root,
                                                const std::vector<std::string>& spellings)
{
    std::vector<std::filesystem::path> found;
    std::error_code error;
    for (auto it = std::filesystem::recursive_directory_iterator(root, error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
        if (!it->is_regular_file(error))
            continue;
        // Binary mode and a string built from iterators keep the zero bytes that the wide
        // spellings need for a match.
        std::ifstream file(it->path(), std::ios::binary);
        const std::string content((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        for (const std::string& spelling : spellings)
            if (content.find(spelling) != std::string::npos) {
                found.push_back(it->path());
                // Lists a file once, even if it holds several spellings; the count at the end of
                // the test relies on that.
                break;
            }
    }
    return found;
}

TEST(LoginCanary, PasswordReachesNoFileAndNoTrace)
{
    const std::string canary = MakeCanary();
    kez::test::TestServerRoot root{"naming"};
    std::string failure;
    ASSERT_TRUE(kez::test::TestServerRoot::CreateServer("Canary", failure, canary, kez::test::kPort)) << failure;

    // Capturing starts before the program is made, so start-up and login are both recorded.
    kez::test::TraceLogCapture trace;
    auto app = std::make_unique<CKezDbManagerShellApp>();
    app->AttachToUiThread();
    kez::app::InstallSeams(*app);
    kez::test::MessageBoxResponder boxes(IDYES);
    ASSERT_TRUE(app->InitInstance());

    ASSERT_NO_FATAL_FAILURE(kez::test::LogInThroughTheDialog(L"Canary", L"Administrator", canary, kez::test::kPort));
    // Without a login that worked, finding no password later would prove little.
    ASSERT_EQ(CKezDbServers::Instance()->GetNumberOfServers(false, false, false), 1) << "the login went through";
    EXPECT_NE(app->GetCurrentServer(), nullptr);

    // Out again through the Server menu, the title rebuilt, the events logged, and the end.
    app->m_pMainWnd->SendMessage(WM_COMMAND, kLogoutAll, 0);
    EXPECT_EQ(CKezDbServers::Instance()->GetNumberOfServers(false, false, false), 0);
    EXPECT_EQ(app->GetCurrentServer(), nullptr) << "with the only server gone there is no current server";
    app->BuildAndSetMainWindowTitle();
    QCoreApplication::processEvents();
    // Read now, because the window is destroyed before the searches start.
    std::wstring title;
    app->m_pMainWnd->GetWindowText(title);
    app->m_pMainWnd->DestroyWindow();
    app->ExitInstance();
    kez::app::RemoveSeams();
    app.reset();

    const std::vector<std::string> spellings = Spellings(canary);
    EXPECT_EQ(kez::utils::ToUtf8(title).find(canary), std::string::npos);
    for (const kez::test::MessageBoxResponder::Box& box : boxes.Boxes())
        EXPECT_EQ(kez::utils::ToUtf8(box.text).find(canary), std::string::npos);
    // The counts are unsigned and cannot cancel out, so a sum of 0 means no hit at any of the five
    // levels.
    for (const std::string& spelling : spellings)
        EXPECT_EQ(trace.CountHolding(spelling, LM_TRACE) + trace.CountHolding(spelling, LM_DEBUG) +
                      trace.CountHolding(spelling, LM_INFO) + trace.CountHolding(spelling, LM_WARNING) +
                      trace.CountHolding(spelling, LM_ERROR),
                  0u);
    EXPECT_TRUE(FilesHolding(kez::test::TestEnvironment::Root(), spellings).empty());
    // The search itself finds the password where it is.
    const std::filesystem::path probe = kez::test::TestEnvironment::MakeTempDir("probe") / "probe.bin";
    // Writes the 32-bit spelling, the one with the most zero bytes. The unnamed stream closes at
    // the end of the statement, so the file is complete when the search reads it.
    std::ofstream(probe, std::ios::binary) << spellings[2];
    // Exactly one hit: the probe, and still no other file.
    EXPECT_EQ(FilesHolding(kez::test::TestEnvironment::Root(), spellings).size(), 1u);
}

} // namespace
