#include "base/platform/kezdbi/VQZAddons.h"

#include "base/platform/dbcommon/VQZAddonXML.h"

namespace NVQZAddons {

EVErrorCode GetTemplateXML(const CVQZTemplate& source, std::string& xml, bool readable)
{
    return CVQZAddonXML::GetTemplateXML(source, xml, readable);
}

} // namespace NVQZAddons
