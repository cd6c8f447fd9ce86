#pragma once

#include <string>

namespace kez::engine {

// The PostgreSQL client library is opened when the first server kept in PostgreSQL is
// (PgLibrary.cpp forwards the entries the stores call): a program that never opens one never
// loads it, nor the libraries it pulls in. False with the loader's message when it cannot be
// opened; connections check it first.
bool LoadPgLibrary(std::string& message);

} // namespace kez::engine
