#include "gui/shell/frame/AboutBox.h"

#include "base/utilities/TextConversion.h"
#include "gui/controls/ModalDriver.h"
#include "gui/shell/startup/ModuleVersion.h"

#include <QApplication>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

TEST(AboutBoxTest, VersionsComeFromTheProgramAndItsLibraries)
{
    const SAboutVersions versions = kez::shell::GetAboutVersions();
    EXPECT_EQ(versions.program, kez::utils::FromUtf8(kez::shell::GetProgramVersion().ToString(true)));
    EXPECT_EQ(versions.programLong.rfind(versions.program, 0), 0u);
    EXPECT_EQ(versions.kezDbI, L"2.5.0.0");
    EXPECT_EQ(versions.kezArchive, L"1.0.0.0");
    // No importer module and no engine beside the test program.
    EXPECT_EQ(versions.kezDbImport, L"N/A");
    EXPECT_EQ(versions.importEngine, L"N/A");
    // The test program carries no version note, so the notice is the one the build gives.
    EXPECT_EQ(versions.rightsNotice, kez::shell::GetProgramRightsNotice());
    EXPECT_EQ(versions.rightsNotice.rfind(L"Copyright (C) ", 0), 0u) << "not a placeholder";
}

TEST(AboutBoxTest, OpensModallyAndClosesWithOk)
{
    std::wstring caption;
    auto* poll = new QTimer;
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, &caption] {
        QWidget* dialog = QApplication::activeModalWidget();
        if (dialog == nullptr || !dialog->isVisible())
            return;
        poll->stop();
        poll->deleteLater();
        caption = dialog->windowTitle().toStdWString();
        if (QPushButton* ok = kez::test::ButtonOf(*dialog, CDlgAbout::IDC_PB_OK))
            ok->click();
    });
    poll->start();
    kez::shell::ShowAboutBox();
    EXPECT_EQ(caption, L"About Kez QZ Manager");
}
