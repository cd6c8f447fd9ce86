#include "controls/VListCtrl.h"

#include <algorithm>
