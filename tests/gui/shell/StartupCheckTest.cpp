/*
 * Checks how startup reacts to the presence or absence of the 'jpeg' image codec: the result, the
 * call on the target and the message box. The first test passes format lists by hand, so its
 * outcome does not depend on the machine's image plugins. The last uses the overload without a
 * list and compares it with what Qt reports. A missing codec clears the target once and, unless
 * the run is unattended, raises one box.
 */
#include "gui/shell/startup/StartupCheck.h"

#include "support/MessageBoxResponder.h"

#include <gtest/gtest.h>

#include <QImageReader>

using namespace kez::shell;

namespace {

class RecordingTarget : public IStartupCheckTarget
{
public:
    void ClearImport2xAllowed() override { ++cleared; }
    int cleared = 0;
};

struct CheckCase
{
    const char* name;
    std::vector<std::string> formats;
    bool unattended;
    bool expectPresent;
    std::size_t expectBoxes;
};

TEST(StartupCheckTest, CodecPresentOrMissing)
{
    // The name must match exactly: the third row has "jpg" but not "jpeg" and still counts as
    // missing.
    const std::vector<CheckCase> cases = {
        {"codec present", {"bmp", "jpeg", "jpg", "png"}, false, true, 0},
        {"codec present, unattended", {"jpeg"}, true, true, 0},
        {"codec missing", {"bmp", "jpg", "png"}, false, false, 1},
        {"codec missing, unattended", {"bmp", "png"}, true, false, 0},
        {"no formats at all", {}, false, false, 1},
    };
    for (const CheckCase& c : cases) {
        kez::test::MessageBoxResponder boxes;
        RecordingTarget target;
        EXPECT_EQ(CheckImportantFilesInWorkingDirectory(c.unattended, c.formats, target), c.expectPresent) << c.name;
        EXPECT_EQ(target.cleared, c.expectPresent ? 0 : 1) << c.name;
        // Stops on a wrong count, because Last() below needs a recorded box.
        ASSERT_EQ(boxes.Count(), c.expectBoxes) << c.name;
        if (c.expectBoxes > 0) {
            EXPECT_EQ(boxes.Last().text, BuildMissingCodecMessage(L"Kez QZ Manager")) << c.name;
            EXPECT_EQ(boxes.Last().type & MB_ICONMASK, MB_ICONEXCLAMATION) << c.name;
        }
    }
}

TEST(StartupCheckTest, MessageNamesTheCodecAndTheImport)
{
    const std::wstring text = BuildMissingCodecMessage(L"Kez QZ Manager");
    EXPECT_NE(text.find(L"the important image codec 'jpeg'!\n"), std::wstring::npos);
    EXPECT_NE(text.find(L"to run Kez QZ Manager properly.\nIcons will not be displayed correctly!\n\n"),
              std::wstring::npos);
    EXPECT_NE(text.find(L"Note: '2.x Import' will be disabled, because it would not work as expected!"),
              std::wstring::npos);
}

TEST(StartupCheckTest, QtFormatsAgreeWithTheCheck)
{
    const bool hasJpeg = QImageReader::supportedImageFormats().contains("jpeg");
    kez::test::MessageBoxResponder boxes;
    RecordingTarget target;
    // Unattended, so no box is expected whichever way this machine's plugins decide.
    EXPECT_EQ(CheckImportantFilesInWorkingDirectory(true, target), hasJpeg);
    EXPECT_EQ(target.cleared, hasJpeg ? 0 : 1);
    EXPECT_EQ(boxes.Count(), 0u);
}

} // namespace
