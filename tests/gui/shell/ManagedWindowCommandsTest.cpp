/*
 * Checks the table that maps menu commands to managed window ids, using the error recorder to see
 * when a lookup complains. Several commands may share a window: 33020 and 33011 both lead to 289.
 */
#include "gui/shell/frame/ManagedWindowCommands.h"

#include "base/utilities/RecordingErrorReportUi.h"
#include "gui/shell/frame/MainMenuCommandIds.h"

#include <gtest/gtest.h>

namespace {

TEST(ManagedWindowCommandsTest, EveryMenuCommandOpensItsWindow)
{
    KezDebug::CRecordingErrorReportUi& recorder = KezDebug::GetRecordingErrorReportUi();
    // The recorder is shared, so reports from earlier tests would spoil the counts below.
    recorder.Reset();
    recorder.SetEcho(false);
    kez::shell::InstallManagedWindowCommands();
    // Installing twice must not add entries again; the size check below would then exceed the 18
    // cases.
    kez::shell::InstallManagedWindowCommands();

    struct Case
    {
        unsigned command;
        unsigned window;
    };
    const Case cases[] = {
        {32814, 212}, {33012, 171}, {33020, 289}, {33011, 289}, {33025, 291}, {32993, 291},
        {33019, 382}, {33007, 157}, {33006, 446}, {33619, 694}, {33502, 715}, {33141, 714},
        {33627, 716}, {33628, 717}, {33138, 718}, {33139, 721}, {33070, 719}, {33071, 720},
    };
    EXPECT_EQ(kez::shell::GetManagedWindowCommands().size(), std::size(cases));
    for (const Case& c : cases) {
        unsigned window = 0;
        EXPECT_TRUE(CVWindowsManager::GetWindowIdOfCommand(&c.command, &window)) << c.command;
        EXPECT_EQ(window, c.window) << c.command;
    }
    EXPECT_EQ(recorder.GetReportCount(), 0u);

    const unsigned layoutSave = ID_LAYOUT_SAVE;
    // A command without a window fails and files one report.
    EXPECT_FALSE(CVWindowsManager::GetWindowIdOfCommand(&layoutSave, nullptr));
    EXPECT_EQ(recorder.GetReportCount(), 1u);
    recorder.SetEcho(true);
}

} // namespace
