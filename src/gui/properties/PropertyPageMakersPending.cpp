// Pages whose window is not made yet: the sheet leaves them out.
#include "gui/properties/PropertyPageMakers.h"

namespace kez::properties {

} // namespace kez::properties
