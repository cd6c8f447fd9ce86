#pragma once

#include "base/platform/dbcommon/VQZAddonEnums.h"
#include "base/platform/dbcommon/VQZTemplate.h"

#include <string>

namespace NVQZAddons {

// The template's XML (the form of CVQZAddonXML); readable indents it for display.
EVErrorCode GetTemplateXML(const CVQZTemplate& source, std::string& xml, bool readable);

} // namespace NVQZAddons
