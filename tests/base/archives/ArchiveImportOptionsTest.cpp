#include "base/archives/ArchiveImportOptions.h"

#include "base/options/OptionsArchivesImport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

namespace {

using O = COptionsArchivesImport;

TEST(ArchiveImportOptionsTest, DefaultsComeFromTheOptionGroup)
{
    // A group without stored values gives its built-in defaults.
    const O empty(HKEY_CURRENT_USER);
    SArchiveImportOptions options;
    options.m_bForceLinkNameCreation = false;
    options.m_bKeepOldNames = true;
    options.LoadDefaults(empty);
    EXPECT_EQ(options.m_nImportMode, O::g_nImportModeRebuildOriginalStructure);
    EXPECT_EQ(options.m_nOverwriteMode, O::g_nOverwriteModeOverwrite);
    EXPECT_TRUE(options.m_bForceLinkNameCreation);
    EXPECT_FALSE(options.m_bKeepOldNames);
    EXPECT_FALSE(options.m_bOverwriteByName);
    EXPECT_FALSE(options.m_bTryContinueAfterError);
    for (const bool kept : {options.m_bKeepCreateDate, options.m_bKeepModifyDate, options.m_bKeepFileOwner,
                            options.m_bKeepAccessRights, options.m_bImportAddOns, options.m_bImportKeywords})
        EXPECT_TRUE(kept);
    EXPECT_EQ(options.GetModeBits(), 0x15A4F1u);

    // Each value lands in its own field.
    O changed(HKEY_CURRENT_USER);
    ASSERT_TRUE(changed.SetOptionValue<int>(O::idDefaultImportMode, 3));
    ASSERT_TRUE(changed.SetOptionValue<int>(O::idDefaultOverwriteMode, 4));
    ASSERT_TRUE(changed.SetOptionValue<bool>(O::idDefaultOverwriteByName, true));
    ASSERT_TRUE(changed.SetOptionValue<bool>(O::idDefaultKeepModifyDate, false));
    ASSERT_TRUE(changed.SetOptionValue<bool>(O::idDefaultImportKeywords, false));
    options.LoadDefaults(changed);
    EXPECT_EQ(options.m_nImportMode, 3);
    EXPECT_EQ(options.m_nOverwriteMode, 4);
    EXPECT_TRUE(options.m_bOverwriteByName);
    EXPECT_FALSE(options.m_bKeepModifyDate);
    EXPECT_FALSE(options.m_bImportKeywords);
    EXPECT_TRUE(options.m_bKeepCreateDate);
}

TEST(ArchiveImportOptionsTest, EachOptionSetsItsModeBits)
{
    // Starting from the defaults (0x15A4F1), one change each.
    struct Case
    {
        const char* name;
        std::function<void(SArchiveImportOptions&)> change;
        std::uint32_t bits;
    };
    const std::vector<Case> cases = {
        {"defaults", [](SArchiveImportOptions&) {}, 0x15A4F1},
        {"keep old names", [](SArchiveImportOptions& o) { o.m_bKeepOldNames = true; }, 0x05A4F1},
        {"overwrite by name", [](SArchiveImportOptions& o) { o.m_bOverwriteByName = true; }, 0x17A4F1},
        {"no forced link names", [](SArchiveImportOptions& o) { o.m_bForceLinkNameCreation = false; }, 0x1584F1},
        {"try to continue", [](SArchiveImportOptions& o) { o.m_bTryContinueAfterError = true; }, 0x15ACF1},
        {"creation date", [](SArchiveImportOptions& o) { o.m_bKeepCreateDate = false; }, 0x15A4E1},
        {"modification date", [](SArchiveImportOptions& o) { o.m_bKeepModifyDate = false; }, 0x11A4F1},
        {"owner", [](SArchiveImportOptions& o) { o.m_bKeepFileOwner = false; }, 0x15A4D1},
        {"access rights", [](SArchiveImportOptions& o) { o.m_bKeepAccessRights = false; }, 0x15A4B1},
        {"add-ons", [](SArchiveImportOptions& o) { o.m_bImportAddOns = false; }, 0x14A4F1},
        {"keywords", [](SArchiveImportOptions& o) { o.m_bImportKeywords = false; }, 0x15A471},
        {"copy to the target only", [](SArchiveImportOptions& o) { o.m_nImportMode = 1; }, 0x1524F1},
        {"structure under the target", [](SArchiveImportOptions& o) { o.m_nImportMode = 3; }, 0x15A4F1},
        {"unknown import mode", [](SArchiveImportOptions& o) { o.m_nImportMode = 7; }, 0x1524F1},
        {"duplicate", [](SArchiveImportOptions& o) { o.m_nOverwriteMode = 2; }, 0x15A5F0},
        {"skip", [](SArchiveImportOptions& o) { o.m_nOverwriteMode = 3; }, 0x15A6F0},
        {"interactive is skip", [](SArchiveImportOptions& o) { o.m_nOverwriteMode = 4; }, 0x15A6F0},
        {"unknown overwrite mode", [](SArchiveImportOptions& o) { o.m_nOverwriteMode = 0; }, 0x15A6F0},
        {"everything off",
         [](SArchiveImportOptions& o) {
             o = SArchiveImportOptions();
             o.m_bKeepOldNames = true;
             o.m_bForceLinkNameCreation = false;
             o.m_nImportMode = 1;
             o.m_nOverwriteMode = 3;
         },
         0x400 | 0x200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SArchiveImportOptions options;
        options.LoadDefaults(O(HKEY_CURRENT_USER));
        c.change(options);
        EXPECT_EQ(options.GetModeBits(), c.bits) << std::hex << options.GetModeBits();
    }
}

} // namespace
