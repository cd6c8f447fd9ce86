// Journal exchange files are imported from wherever the user picked them: every byte sequence
// must load or be refused with a reason, without a crash, a hang or an unbounded allocation.
// A refused file loads nothing; what loads saves again and loads back as the same entries.
#include "base/journal/JournalExchangeFile.h"
#include "base/utilities/TextConversion.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

// The input and the saved copy in a folder of this run's own, removed at exit.
class CFolder
{
public:
    CFolder()
    {
        std::string folder = (std::filesystem::temp_directory_path() / "kez-fuzz-exchange-XXXXXX").string();
        if (::mkdtemp(folder.data()) == nullptr)
            std::abort();
        m_folder = folder;
    }
    ~CFolder()
    {
        std::error_code error;
        std::filesystem::remove_all(m_folder, error);
    }

    std::wstring Path(const char* name) const { return kez::utils::Utf8ToWide((m_folder / name).string()); }

private:
    std::filesystem::path m_folder;
};

bool SameEntry(const SVSysJournalData& a, const SVSysJournalData& b)
{
    return a.Date.sec() == b.Date.sec() && a.ApplicationID == b.ApplicationID && a.SystemID == b.SystemID &&
           a.AlertLevel == b.AlertLevel && a.Data == b.Data;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const CFolder folder;
    const std::wstring input = folder.Path("input.xml");
    std::ofstream(kez::utils::WideToUtf8(input), std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));

    CJournalExchangeFile file;
    const int count = file.Load(input);
    if (count < 0) {
        Check(!file.GetFailure().text.empty() && file.GetEntries().empty() && file.GetServerText().empty() &&
              file.Enumerate(nullptr, nullptr) == -1);
        return 0;
    }
    Check(static_cast<std::size_t>(count) == file.GetEntries().size());

    const std::wstring copy = folder.Path("copy.xml");
    CJournalExchangeFile saved;
    Check(saved.Save(copy, file.GetServerText(), file.GetHostText(), file.GetEntries()) == 0);
    CJournalExchangeFile again;
    Check(again.Load(copy) == count);
    Check(again.GetServerText() == file.GetServerText() && again.GetHostText() == file.GetHostText());
    for (std::size_t i = 0; i < file.GetEntries().size(); ++i)
        Check(SameEntry(file.GetEntries()[i], again.GetEntries()[i]));
    return 0;
}
