/*
 * Starts a template's values with nothing but an id.
 */
#include "base/platform/kezdbi/VQZTemplateValues.h"

CVQZTemplateValues::CVQZTemplateValues(const CUUID& id) : m_id(id) {}
