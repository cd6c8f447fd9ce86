/*
 * The factories fill a plan; the constructor saves the plan in force before it sets the new one,
 * and the destructor sets the saved one again, so nested writers must end in reverse order.
 */
#include "support/FaultInjectingWriter.h"

namespace kez::test {

FaultInjectingWriter FaultInjectingWriter::FailAfterBytes(std::uint64_t bytes, int error)
{
    win::SafeFile::FaultPlan plan;
    plan.failAfterBytes = bytes;
    plan.error = error;
    // Built directly in the caller's object, as copying is deleted.
    return FaultInjectingWriter(plan);
}

FaultInjectingWriter FaultInjectingWriter::FailRename(int error)
{
    win::SafeFile::FaultPlan plan;
    plan.failRename = true;
    plan.error = error;
    return FaultInjectingWriter(plan);
}

FaultInjectingWriter::FaultInjectingWriter(const win::SafeFile::FaultPlan& plan)
    : m_previous(win::SafeFile::GetFaultPlan())
{
    win::SafeFile::SetFaultPlan(plan);
}

FaultInjectingWriter::~FaultInjectingWriter()
{
    win::SafeFile::SetFaultPlan(m_previous);
}

} // namespace kez::test
