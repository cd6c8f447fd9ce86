#include "platform/kezdbi/VDBFile.h"

#include <stdexcept>

// Unit access, version, history, pictures, keywords and links of CVDBFile. Not built yet:
// every call fails (errUnknown, "not available").

namespace {
constexpr int errUnknown = -32768;
}

int CVDBFile::GetFragmentCount(std::uint32_t) const
{
    return -1;
}
int CVDBFile::Seek(std::uint32_t, std::int64_t, bool)
{
    return Fail(errUnknown, "unspecified error: not available");
}
bool CVDBFile::ReadForTokens(bool tokens)
{
    m_readTokens = tokens;
    return false;
}
std::uint32_t CVDBFile::ReadNextTokenEx()
{
    throw std::runtime_error("not available");
}
std::uint32_t CVDBFile::GetNextToken()
{
    throw std::runtime_error("not available");
}
bool CVDBFile::IsEOU()
{
    return true;
}
std::uint32_t CVDBFile::Read(void*, std::uint32_t)
{
    return 0;
}
std::uint32_t CVDBFile::GetBinarySize() const noexcept
{
    return 0;
}
std::uint32_t CVDBFile::GetFileStatus(FileState& state) const
{
    state = FileState{};
    return 0;
}
std::uint64_t CVDBFile::GetVirtualFilePos() const
{
    return 0;
}
CVersionTag CVDBFile::GetVersion() const
{
    return {};
}
int CVDBFile::GetHistory(std::vector<CVHistoryEntry>& history) const
{
    history.clear();
    return 0;
}
bool CVDBFile::GetIcon(CVPBM&) const
{
    return false;
}
bool CVDBFile::GetSmallIcon(CVPBM&) const
{
    return false;
}
CVKeyword* CVDBFile::GetCVKeyword(int)
{
    return nullptr;
}
int CVDBFile::EnumReferences(const GUID&, CKezDbI::EnumTreeCallback, void*, std::uint32_t, int) const
{
    return -1;
}
int CVDBFile::EnumReferences(const GUID&, const CKezDbI::EnumTreeFunction&, void*, std::uint32_t, int) const
{
    return -1;
}
int CVDBFile::EnumFileLinks(const GUID&, CKezDbI::EnumTreeCallback, void*, std::uint32_t, int) const
{
    return -1;
}
int CVDBFile::EnumFileLinks(const GUID&, const CKezDbI::EnumTreeFunction&, void*, std::uint32_t, int) const
{
    return -1;
}
bool CVDBFile::SetOwner(int, const GUID&)
{
    return false;
}
bool CVDBFile::SetDateCreated(const GUID&, std::int64_t)
{
    return false;
}
bool CVDBFile::SetDateModified(const GUID&, std::int64_t)
{
    return false;
}
std::size_t CVDBFile::Pull(void*, std::size_t)
{
    return 0;
}
void CVDBFile::Unposition() {}
bool CVDBFile::Position(std::uint32_t)
{
    return false;
}
