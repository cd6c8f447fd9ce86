/*
 * Creates a probe whose other values keep their in-class defaults.
 */
#include "base/platform/dbcommon/VQZTemplateValues.h"

CVQZTemplateValues::CVQZTemplateValues(const CUUID& id) : m_id(id) {}
