/*
 * Sends menu commands to the main frame and observes what opens. The deploy agent test registers
 * two doubles globally for its own duration, one reporting an installed agent and one recording
 * the properties display, so the parent window and the port can be checked. The dialog tests face
 * a modal loop that blocks the sender, so a polling timer is armed before the command is sent and
 * closes the dialog from inside that loop.
 */
#include "gui/shell/frame/MainFrame.h"

#include "MainFrameFixture.h"

#include "base/platform/win/Messages.h"
#include "base/utilities/RecordingErrorReportUi.h"
#include "base/utilities/TextConversion.h"
#include "gui/controls/DlgAbout.h"
#include "gui/controls/ModalDriver.h"
#include "gui/controls/WindowsManager.h"
#include "gui/shell/frame/MainMenuCommandIds.h"
#include "gui/shell/frame/MainMenuTemplate.h"
#include "gui/shell/startup/LocalDeployAgent.h"

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Runs the action on the first visible modal window once it is up.
void WhenModalShown(std::function<void(QWidget&)> action)
{
    // Call this before the command that opens the dialog: SendMessage returns only after the modal
    // loop has ended, so the timer is what gets control while the dialog is up.
    auto* poll = new QTimer;
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, action] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr || !modal->isVisible())
            return;
        poll->stop();
        // Deletion is deferred because this code runs inside the timer's own timeout signal.
        // Stopping first keeps another tick from running the action again if it enters an event
        // loop.
        poll->deleteLater();
        action(*modal);
    });
    poll->start();
}

// An agent installed in a folder of the test; its service never runs.
class InstalledAgent : public kez::shell::ILocalDeployAgent
{
public:
    explicit InstalledAgent(std::wstring folder) : m_folder(std::move(folder))
    {
        // Registration returns the agent set before, and the destructor puts that one back, so
        // nested instances must be destroyed in reverse order of creation.
        m_previous = kez::shell::SetLocalDeployAgent(this);
    }
    ~InstalledAgent() override { kez::shell::SetLocalDeployAgent(m_previous); }
    bool IsInstalled(std::wstring* folder) override
    {
        if (folder != nullptr)
            *folder = m_folder;
        return true;
    }
    std::wstring GetServiceExecutable() override { return m_folder + L"not-running-service"; }

private:
    std::wstring m_folder;
    kez::shell::ILocalDeployAgent* m_previous = nullptr;
};

class RecordingLocalAgentProperties : public kez::shell::IDeployAgentProperties
{
public:
    RecordingLocalAgentProperties() { m_previous = kez::shell::SetDeployAgentProperties(this); }
    ~RecordingLocalAgentProperties() override { kez::shell::SetDeployAgentProperties(m_previous); }
    void DisplayRunningAgentProperties(CWnd*) override { ++online; }
    void DisplayLocal(CWnd* pMainFrame, const SDeployAgentConfiguration& config,
                      const std::vector<SDeployAgentServer>&) override
    {
        parents.push_back(pMainFrame);
        ports.push_back(config.portUDP);
    }
    int online = 0;
    std::vector<CWnd*> parents;
    std::vector<std::uint32_t> ports;

private:
    kez::shell::IDeployAgentProperties* m_previous = nullptr;
};

class MainFrameToolsTest : public kez::test::MainFrameFixture
{
protected:
    void TearDown() override
    {
        MainFrameFixture::TearDown();
        // Checked after the base teardown, so windows closed there do not count as left over.
        EXPECT_TRUE(CVWindowsManager::HasNoManagedWindows());
    }
};

} // namespace

TEST_F(MainFrameToolsTest, ConfigureDeployAgentOpensTheFilesProperties)
{
    const fs::path config = fs::path(kez::utils::ToUtf8(kez::shell::GetLocalDeployAgentConfigPath()));
    fs::create_directories(config.parent_path());
    std::ofstream(config, std::ios::binary | std::ios::trunc) << "$TOKEN_FILE_VERSION$=\"1\"\r\n$PortUDP$=\"7000\"\r\n";
    InstalledAgent agent(L"/nonexistent/agent/");
    RecordingLocalAgentProperties properties;
    frame->SendMessage(WM_COMMAND, ID_TOOLS_CONFIGURE_DEPLOY_AGENT, 0);
    fs::remove(config);
    // Ends the test if the properties were not opened exactly once, since the next lines index the
    // first element.
    ASSERT_EQ(properties.parents.size(), 1u);
    EXPECT_EQ(properties.parents[0], frame);
    // The port can only come from the $PortUDP$ entry written above, which shows that the file was
    // read.
    EXPECT_EQ(properties.ports[0], 7000u);
    EXPECT_EQ(properties.online, 0);
    EXPECT_EQ(KezDebug::GetRecordingErrorReportUi().GetReportCount(), 0u);
}

TEST_F(MainFrameToolsTest, AboutAndSettingsCommandsOpenTheirDialogs)
{
    std::wstring about;
    WhenModalShown([&about](QWidget& shown) {
        about = shown.windowTitle().toStdWString();
        if (QPushButton* ok = kez::test::ButtonOf(shown, CDlgAbout::IDC_PB_OK))
            ok->click();
    });
    frame->SendMessage(WM_COMMAND, ID_INFO_ABOUT, 0);
    EXPECT_EQ(about, L"About Kez QZ Manager");

    for (UINT id : {ID_TOOLS_EXPORT_SETTINGS, ID_TOOLS_IMPORT_SETTINGS}) {
        bool fileDialog = false;
        WhenModalShown([&fileDialog](QWidget& shown) {
            fileDialog = qobject_cast<QFileDialog*>(&shown) != nullptr;
            // Rejecting ends the modal loop without a chosen file, so SendMessage can return.
            if (auto* dialog = qobject_cast<QDialog*>(&shown))
                dialog->reject();
        });
        frame->SendMessage(WM_COMMAND, id, 0);
        EXPECT_TRUE(fileDialog) << id;
    }
}
