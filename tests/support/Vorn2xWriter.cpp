#include "support/Vorn2xWriter.h"
