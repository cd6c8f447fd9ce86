/*
 * Checks the texts of the transfer's progress line, which join a phase word with an object part
 * built from the entry's name.
 */
#include "gui/archiveswindow/transfer/ArchiveTransferTexts.h"

#include "base/platform/kezarchive/VDBArchive.h"

#include <gtest/gtest.h>

namespace {

SArchiveUpdateRecord Record(const std::string& name, std::uint32_t flags)
{
    SArchiveUpdateRecord record;
    record.m_entry.m_strName = name;
    record.m_uiFlags = flags;
    return record;
}

} // namespace

TEST(ArchiveTransferTextsTest, TheProgressLineNamesThePhaseAndOnlyANamedEntry)
{
    const std::uint32_t writing = CVDBArchive::eNotifyWriting;
    const struct
    {
        std::string name;
        // Expected object part; it is empty for a missing name and for the placeholder "N/A".
        // Names arrive as UTF-8 and come out wide, so the bytes c3 a9 become the single character
        // U+00E9.
        std::wstring part;
    } cases[] = {
        {"scene.ma", L" - Object: scene.ma"},
        {"", L""},
        {"N/A", L""},
        {"\xc3\xa9t\xc3\xa9.txt", L" - Object: \u00e9t\u00e9.txt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ArchiveProgressObjectPart(Record(c.name, writing).m_entry), c.part);
        EXPECT_EQ(ArchiveProgressNotifyText(Record(c.name, writing)), L"Writing" + c.part);
        EXPECT_EQ(ArchiveProgressFileErrorText(Record(c.name, writing)), L"Error: writing" + c.part);
        // Without a flag there is no phase word, and the object part stands alone.
        EXPECT_EQ(ArchiveProgressNotifyText(Record(c.name, 0)), c.part);
    }
}
