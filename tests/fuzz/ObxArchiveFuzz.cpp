// A 2.x archive is listed and written out as the import does: whatever the names and
// references inside it, nothing is written outside the target folder, no link is made and
// every reported file lies below the target.
#include "KzaFuzzFile.h"

#include "base/import2x/ArchiveContent.h"
#include "base/utilities/TextConversion.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

namespace fs = std::filesystem;
using namespace Kez26Utilities;

namespace {

class CListed : public CCallbackUserData
{
public:
    std::set<std::wstring> paths;
    std::wstring target;
};

void OnListed(const SArchiveObjectInfo& info, SArchiveWriteControl*, CCallbackUserData* userData)
{
    auto* listed = dynamic_cast<CListed*>(userData);
    if (info.iKind < -1 || info.iKind > 4 || (info.iKind >= 0 && !IsConfinedRelativePath(info.strRelativePath)))
        std::abort();
    if (info.iKind >= 0 && listed->paths.size() < 8)
        listed->paths.insert(info.strRelativePath);
}

void OnWritten(const SArchiveObjectInfo& info, SArchiveWriteControl*, CCallbackUserData* userData)
{
    const auto* listed = dynamic_cast<CListed*>(userData);
    if (info.iKind == -1)
        return;
    if (info.iKind > 4 || !IsConfinedRelativePath(info.strRelativePath) ||
        info.strFilePath.compare(0, listed->target.size() + 1, listed->target + L"/") != 0)
        std::abort();
}

// Only the target folder below out, and below it only folders and regular files.
void CheckConfined(const fs::path& out, const fs::path& target)
{
    for (const fs::directory_entry& entry : fs::directory_iterator(out)) {
        if (entry.path() != target)
            std::abort();
    }
    if (!fs::exists(target))
        return;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(target)) {
        if (entry.is_symlink() || !(entry.is_directory() || entry.is_regular_file()))
            std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::wstring archive = kez::utils::Utf8ToWide(kez::fuzz::WriteInput(data, size));
    const fs::path out = fs::path(kez::fuzz::InputFolder()) / "out";
    const fs::path target = out / "target";
    std::error_code ignored;
    fs::remove_all(out, ignored);
    fs::create_directories(target);

    CListed listed;
    listed.target = kez::utils::Utf8ToWide(target.string());
    const int listResult = GetArchiveContentInfo(archive, OnListed, nullptr, &listed);

    SArchiveWriteControl control;
    const int writeResult = WriteArchiveToDisk(archive, listed.target, OnWritten, nullptr, &control, &listed);
    if (listResult != writeResult)
        std::abort();
    CheckConfined(out, target);

    // Again over what was written, keeping it, with a selection whose references are followed.
    control.ucKeepExistingFiles = 1;
    WriteArchiveToDisk(archive, listed.target, OnWritten, &listed.paths, &control, &listed);
    CheckConfined(out, target);
    fs::remove_all(out, ignored);
    return 0;
}
