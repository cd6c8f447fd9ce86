// Token files are written by the console but also edited by hand and read by the deploy
// agent service: any content must read cleanly or fail with a result code, and whatever
// reads cleanly and is written again must read back the same.
#include "base/utilities/TokenFileToken.h"
#include "base/utilities/TokenFileUtility.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

// Opens the token access of the base class to the fuzzer and defines tokens 1 to 3. Token 0, which
// the fuzzer also reads, is not added here but comes from the base.
class CFuzzTokenFile : public CTokenFileUtility
{
public:
    // The tokens are defined in this constructor because a virtual call made while the base is
    // being constructed would not reach the override below.
    explicit CFuzzTokenFile(const std::filesystem::path& path) : CTokenFileUtility(path.wstring()) { DefineTokens(); }

    std::string Value(int id) const { return GetTokenValue(id); }
    // The found token is used without a null check, so the id must be a defined one.
    int Number(int id) const { return FindToken(id)->GetNumericValue(); }
    void CopyValuesFrom(const CFuzzTokenFile& other)
    {
        for (int id : {1, 2, 3})
            FindToken(id)->SetValue(other.Value(id));
    }

    using CTokenFileUtility::FindTokenValue;

protected:
    void DefineTokens() override
    {
        AddToken(1, std::make_unique<CTokenFileToken<STokenFileTokenNumeric>>("Port", "6100"));
        AddToken(2, std::make_unique<CTokenFileToken<STokenFileTokenStringEmptyIsValid>>("Name", "agent"));
        AddToken(3, std::make_unique<CTokenFileToken<STokenFileTokenNumeric>>("Timeout", "30"));
    }
    void GetHeader(std::string& header) const override { header += "# agent configuration\n"; }
};

// A plain array, so the removal at exit still finds the name after static destructors.
char g_szFolder[4096];

// Makes a private folder on the first call and returns the same one afterwards, so parallel fuzzer
// processes do not share files.
std::filesystem::path Folder()
{
    if (g_szFolder[0] == '\0') {
        const std::string name = (std::filesystem::temp_directory_path() / "kez-tokenfile-fuzz-XXXXXX").string();
        // The copy below writes no terminator; the NUL is the zero already in the static array. A
        // name may therefore have 4095 characters at most.
        if (name.size() >= sizeof(g_szFolder))
            std::abort();
        name.copy(g_szFolder, name.size());
        if (::mkdtemp(g_szFolder) == nullptr)
            std::abort();
        // Registered once per process, as this branch runs only while the name is empty. The error
        // code keeps a failed removal from throwing during exit.
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(g_szFolder, ignored);
        });
    }
    return g_szFolder;
}

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    for (const char* name : {"TOKEN_FILE_VERSION", "Port", "name", "", "$"}) {
        std::string value;
        // A value that is found must stay on one line and contain no further equals sign.
        if (CFuzzTokenFile::FindTokenValue(name, text, value))
            Check(value.find_first_of("=\n") == std::string::npos);
    }

    const std::filesystem::path input = Folder() / "input.cfg";
    const std::filesystem::path output = Folder() / "output.cfg";
    // The folder lasts for the whole process, so the files of the previous input have to go first.
    std::filesystem::remove(input);
    std::filesystem::remove(output);
    // The temporary stream is flushed and closed at the end of this statement, before Read opens
    // the file.
    std::ofstream(input, std::ios::binary) << text;

    CFuzzTokenFile read(input);
    const int result = read.Read();
    Check(result >= CTokenFileUtility::eReadOk && result <= CTokenFileUtility::eReadWrongVersion);
    if (result != CTokenFileUtility::eReadOk)
        return 0;
    Check(read.Number(0) == 1);
    // The results are not used: the conversion just has to survive whatever numeric text was
    // accepted.
    read.Number(1);
    read.Number(3);

    CFuzzTokenFile written(output);
    written.CopyValuesFrom(read);
    // A refused write is a valid end, as there is then nothing to read back.
    if (written.Write() != CTokenFileUtility::eWriteOk)
        return 0;
    CFuzzTokenFile again(output);
    Check(again.Read() == CTokenFileUtility::eReadOk);
    for (int id : {1, 2, 3})
        Check(again.Value(id) == read.Value(id));
    return 0;
}
