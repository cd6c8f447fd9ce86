#pragma once

#include "base/platform/win/SafeFile.h"

#include <cerrno>
#include <cstdint>
#include <optional>

namespace kez::test {

// Arms the safe file writer's faults for its lifetime, then restores the plan before it.
// Every file opened meanwhile fails as asked: after a number of its bytes (a full disk),
// or at the final rename.
class FaultInjectingWriter
{
public:
    static FaultInjectingWriter FailAfterBytes(std::uint64_t bytes, int error = ENOSPC);
    static FaultInjectingWriter FailRename(int error = EIO);

    explicit FaultInjectingWriter(const win::SafeFile::FaultPlan& plan);
    ~FaultInjectingWriter();
    FaultInjectingWriter(const FaultInjectingWriter&) = delete;
    FaultInjectingWriter& operator=(const FaultInjectingWriter&) = delete;

private:
    std::optional<win::SafeFile::FaultPlan> m_previous;
};

} // namespace kez::test
