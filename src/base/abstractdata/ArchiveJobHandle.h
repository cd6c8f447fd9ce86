#pragma once

#include <cstdint>

class CVDBArchive;

// The open archive that the jobs of one job thread share: loaded to the level a job needs,
// reopened for a change, unloaded. Only the archive's job thread uses it.
class IArchiveJobHandle
{
public:
    virtual ~IArchiveJobHandle() = default;

    // Level 1 header, 2 header and tables, 3 whole content; force loads again from level 0.
    virtual bool LoadToLevel(int level, bool force) = 0;
    // Opens the archive for a change with the job's mode word; the job ends it with CloseFile.
    virtual bool ReOpenArchive(std::uint32_t mode) = 0;
    virtual bool Unload() = 0;
    // 0 not loaded, 1 header, 2 header and tables, 3 whole content.
    virtual int GetLoadLevel() const = 0;
    virtual CVDBArchive& GetArchive() = 0;
};
