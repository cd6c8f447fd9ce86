/*
 * Defines the runtime class by which CTestKindFrame can be created dynamically.
 */
#include "TestKindFrame.h"

namespace kez::serverdiff::test {

IMPLEMENT_DYNCREATE(CTestKindFrame, "CTestKindFrame", CServerDiffTypeBaseFrame)

} // namespace kez::serverdiff::test
