#pragma once

// The display texts of the add-on codes: template types, stages and entry data types.
// A code outside the known ones reads "Unknown!".

#include <string>

namespace kez::addons {

// 0 "User defined", 1 "System", 2 "Kez".
std::wstring GetTemplateTypeText(int type);
// -1 "Retired", 0 "Draft", 1 "Imported", 2 "Copied", 3 "From archive", 99 "Published".
std::wstring GetStageText(int stage);
// 0 "Undefined!", 12 "String", 13 "UUID", 14 "Date", 15 "Number", 51 "XML".
std::wstring GetDataTypeText(int dataType);

} // namespace kez::addons
