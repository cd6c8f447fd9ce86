/*
 * Checks for null first, then applies the engine's rules for object names.
 */
#include "base/platform/kezdbi/FilePoolNames.h"

#include "base/platform/engineapi/NameRules.h"

bool CFilePoolNames::IsValidName(const char* name)
{
    return name != nullptr && kez::engine::NameRules::IsValid(name, kez::engine::NameRules::EKind::object);
}
