#pragma once

// The program has one queue template, kept with the utilities.
#include "base/utilities/Queue.h"
