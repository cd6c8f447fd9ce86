#include "base/platform/kezdbi/VKeyword.h"

CVKeyword::CVKeyword(std::int16_t id, const char* name) : m_id(id), m_name(name != nullptr ? name : "") {}

CVKeyword::CVKeyword(std::int16_t id, std::string name) : m_id(id), m_name(std::move(name)) {}
