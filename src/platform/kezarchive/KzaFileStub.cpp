// Stand-in for the file layer until its implementation is merged: every file call fails.

#include "platform/kezarchive/KzaFile.h"

namespace kez::kza {

struct KzaFile::Impl
{
    FileSummary summary;
    std::string path;
    std::string text = "the archive file layer is not available";
};

KzaFile::KzaFile() : m_impl(std::make_unique<Impl>()) {}
KzaFile::~KzaFile() = default;
int KzaFile::Probe(const std::string&)
{
    return kIoError;
}
bool KzaFile::Open(const std::string&, Access)
{
    return false;
}
void KzaFile::Close() {}
bool KzaFile::IsOpen() const noexcept
{
    return false;
}
const std::string& KzaFile::GetPath() const noexcept
{
    return m_impl->path;
}
KzaFile::Access KzaFile::GetAccess() const noexcept
{
    return Access::Read;
}
const FileSummary& KzaFile::GetSummary() const noexcept
{
    return m_impl->summary;
}
bool KzaFile::NeedPassword() const noexcept
{
    return false;
}
bool KzaFile::Unlock(std::string_view)
{
    return false;
}
bool KzaFile::ReadModel(ArchiveModel&, bool)
{
    return false;
}
bool KzaFile::ReadChunk(const ChunkRecord&, std::vector<std::uint8_t>&) const
{
    return false;
}
bool KzaFile::GetSegments(std::vector<SegmentInfo>&) const
{
    return false;
}
int KzaFile::GetLastError() const noexcept
{
    return kIoError;
}
const std::string& KzaFile::GetLastErrorText() const noexcept
{
    return m_impl->text;
}

struct KzaWriter::Impl
{
    std::string text = "the archive file layer is not available";
};

KzaWriter::KzaWriter() : m_impl(std::make_unique<Impl>()) {}
KzaWriter::~KzaWriter() = default;
bool KzaWriter::BeginNew(const std::string&, std::string_view)
{
    return false;
}
bool KzaWriter::BeginChange(KzaFile&)
{
    return false;
}
bool KzaWriter::BeginPack(KzaFile&)
{
    return false;
}
bool KzaWriter::SetPassword(std::string_view)
{
    return false;
}
bool KzaWriter::AppendUnitData(UnitRecord&, const UnitReader&)
{
    return false;
}
bool KzaWriter::CopyUnitData(UnitRecord&, const KzaFile&)
{
    return false;
}
bool KzaWriter::Commit(ArchiveModel&, bool)
{
    return false;
}
void KzaWriter::Abort() {}
int KzaWriter::GetLastError() const noexcept
{
    return kIoError;
}
const std::string& KzaWriter::GetLastErrorText() const noexcept
{
    return m_impl->text;
}

} // namespace kez::kza
