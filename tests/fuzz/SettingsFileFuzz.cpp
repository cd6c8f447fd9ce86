// Settings files come from other machines and other users: every byte sequence must be
// read or refused cleanly, without a crash, a hang or an unbounded allocation, and what
// is accepted must write back and read again as the same tree.
#include "base/utilities/TextConversion.h"
#include "base/utilities/VRegistryExportImport.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// Input and output files in a folder of this run's own, removed at exit.
class CFuzzFolder
{
public:
    CFuzzFolder()
    {
        std::string folder = (std::filesystem::temp_directory_path() / "kez-fuzz-settings-XXXXXX").string();
        if (::mkdtemp(folder.data()) == nullptr)
            std::abort();
        m_folder = folder;
    }
    ~CFuzzFolder()
    {
        std::error_code error;
        std::filesystem::remove_all(m_folder, error);
    }

    std::wstring Write(const std::uint8_t* data, std::size_t size) const
    {
        std::ofstream(Input(), std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
        return kez::utils::Utf8ToWide(Input().string());
    }
    std::filesystem::path Input() const { return m_folder / "input.kqzms"; }
    std::wstring Output() const { return kez::utils::Utf8ToWide((m_folder / "output.kqzms").string()); }

private:
    std::filesystem::path m_folder;
};

bool SameTree(const SRegistryKeyNode& left, const SRegistryKeyNode& right)
{
    if (left.name != right.name || left.subKeys.size() != right.subKeys.size() ||
        left.values.size() != right.values.size())
        return false;
    for (std::size_t i = 0; i < left.values.size(); ++i)
        if (left.values[i].name != right.values[i].name || left.values[i].type != right.values[i].type ||
            left.values[i].text != right.values[i].text)
            return false;
    for (std::size_t i = 0; i < left.subKeys.size(); ++i)
        if (!SameTree(left.subKeys[i], right.subKeys[i]))
            return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const CFuzzFolder folder;
    const std::wstring path = folder.Write(data, size);

    std::wstring computer;
    std::wstring user;
    std::uint64_t time = 0;
    CVRegistryExportImport::ReadSettingsFileHeader(path, &computer, &user, &time);

    SRegistryKeyNode tree;
    int code = -1;
    if (!CVRegistryExportImport::ReadSettingsFile(path, "manager", tree, &code))
        return 0;
    const std::uint64_t fixedTime = 1;
    if (!CVRegistryExportImport::WriteSettingsFile(folder.Output(), L"computer", L"user", &fixedTime, tree))
        std::abort();
    SRegistryKeyNode again;
    if (!CVRegistryExportImport::ReadSettingsFile(folder.Output(), "manager", again, &code) || !SameTree(tree, again))
        std::abort();
    return 0;
}
