#pragma once

#include <string>

namespace kez::tavik {

// The ODBC driver manager is opened when the first source is (OdbcLibrary.cpp forwards the
// entries the source calls): a console that never imports never loads it. False with the
// loader's message when it cannot be opened; CTavikSource::Open checks it first.
bool LoadOdbcLibrary(std::string& message);

} // namespace kez::tavik
