#pragma once

namespace kez::test {

// Whether this run reaches the default naming service's servers through the engine service on
// loopback (KEZ_TEST_ENGINE=remote) rather than embedded.
bool IsRemoteEngineRun();

} // namespace kez::test
