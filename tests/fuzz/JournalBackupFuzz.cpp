// Journal backup files are read from wherever the user picked them: every byte sequence
// must read cleanly, without a crash, a hang or an unbounded allocation.
#include "base/utilities/TextConversion.h"
#include "base/utilities/VJournalBackupXmlFile.h"
#include "base/utilities/VXmlDocumentHolder.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// One input file in a folder of this run's own, removed at exit.
class CInputFile
{
public:
    CInputFile()
    {
        std::string folder = (std::filesystem::temp_directory_path() / "kez-fuzz-journal-XXXXXX").string();
        if (::mkdtemp(folder.data()) == nullptr)
            std::abort();
        m_folder = folder;
        m_path = m_folder / "input.xml";
    }
    ~CInputFile()
    {
        std::error_code error;
        std::filesystem::remove_all(m_folder, error);
    }

    std::wstring Write(const std::uint8_t* data, std::size_t size) const
    {
        std::ofstream(m_path, std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
        return kez::utils::Utf8ToWide(m_path.string());
    }

private:
    std::filesystem::path m_folder;
    std::filesystem::path m_path;
};

bool Touch(const VSysJournalData& record, void* userData)
{
    *static_cast<std::size_t*>(userData) += record.Data.size() + record.ApplicationID.ToString().size();
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const CInputFile input;
    const std::wstring path = input.Write(data, size);

    CVJournalBackupXmlFile file;
    file.OpenForRead(path);
    std::size_t total = file.GetServer().size() + file.GetNamingService().size();
    file.ReadRecordsAndClose(Touch, &total);
    std::vector<VSysJournalData> records;
    file.ReadAll(path, records);

    CVXmlDocumentHolder holder(std::string(reinterpret_cast<const char*>(data), size), CVXmlDocumentHolder::eSourceText,
                               false);
    GetKezApplicationNodes(holder.GetDocument(), 1);
    return 0;
}
