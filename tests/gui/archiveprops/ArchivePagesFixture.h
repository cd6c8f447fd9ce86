#pragma once

// Archive files written by a test and the sheet that shows one object of them.

#include "ArchiveFileTestSheet.h"

#include "base/platform/kezarchive/KzaModel.h"
#include "base/platform/kezdbi/FileToken.h"
#include "gui/shell/seams/ArchiveViewSeams.h"
#include "support/MessageBoxResponder.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace kez::archiveprops::test {

// Objects of the archives of the reference pages' cases, files "a", "b" and "c".
inline const CUUID kA("A0000000-0000-0000-0000000000000001");
inline const CUUID kB("B0000000-0000-0000-0000000000000002");
inline const CUUID kC("C0000000-0000-0000-0000000000000003");

// A reference of an archive file to the object of the type.
inline kez::kza::ReferenceRecord Reference(const CUUID& uuid, std::uint16_t type)
{
    kez::kza::ReferenceRecord reference;
    reference.uuid = uuid;
    reference.type = type;
    return reference;
}

// The sheets the pages opened for other objects: their rows' UUID, name, type and archive
// type name, and the title.
class CRecordingArchiveFileProperties : public kez::shell::IArchiveFileProperties
{
public:
    struct SOpened
    {
        CUUID uuid;
        std::wstring name;
        std::uint16_t type;
        std::wstring typeName;
        std::wstring title;
    };
    bool DisplayRow(const SFilePathParts& archive, const CRowFiles& row, const std::wstring& title,
                    CWnd* parent) override
    {
        return Display(archive, {&row}, title, parent);
    }
    bool Display(const SFilePathParts&, const std::vector<const CRowFiles*>& rows, const std::wstring& title,
                 CWnd*) override
    {
        for (const CRowFiles* row : rows) {
            const AD<std::wstring>* typeName = row->GetColumnHolder<std::wstring>(CRowFiles::eColTypeNameText);
            opened.push_back({row->GetUUID(), row->GetName().GetText(), row->GetType(),
                              typeName && typeName->Get() ? *typeName->Get() : L"", title});
        }
        return true;
    }
    std::vector<SOpened> opened;
};

class ArchivePagesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_dir = kez::test::TestEnvironment::MakeTempDir("archivepages");
        m_previous = kez::shell::SetArchiveFileProperties(&properties);
    }
    void TearDown() override
    {
        if (sheet)
            sheet->Close();
        kez::shell::SetArchiveFileProperties(m_previous);
    }

    // The archive file of the content; an empty path after a failed write.
    std::string Write(const kez::test::ArchiveContent& content)
    {
        const std::string path = (m_dir / ("a" + std::to_string(m_count++) + ".kza")).string();
        EXPECT_TRUE(content.Write(path));
        return path;
    }
    // A file that is no archive at all.
    std::string WriteDamaged()
    {
        const std::string path = (m_dir / "damaged.kza").string();
        std::ofstream(path) << "KZA? not an archive";
        return path;
    }

    // Opens the sheet of the object on the archive with the pages; null when it did not open.
    CTestArchiveFileSheet* Open(const std::string& path, const CUUID& uuid, const std::wstring& name,
                                std::uint16_t type, std::uint64_t size,
                                const std::vector<CDlgPropertyPageBase* (*)(IArchiveFileSheet&)>& makers)
    {
        const CRowFiles row(0, uuid, name, type, size, false);
        sheet = new CTestArchiveFileSheet(row, path);
        if (!sheet->Open(makers)) {
            sheet->Close();
            sheet = nullptr;
        }
        return sheet;
    }
    template <class Page> Page* FirstPage() const { return sheet ? dynamic_cast<Page*>(sheet->GetPage(0)) : nullptr; }

    static std::string Narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }

    CTestArchiveFileSheet* sheet = nullptr;
    kez::test::MessageBoxResponder boxes;
    CRecordingArchiveFileProperties properties;

private:
    kez::shell::IArchiveFileProperties* m_previous = nullptr;
    std::filesystem::path m_dir;
    int m_count = 0;
};

} // namespace kez::archiveprops::test
