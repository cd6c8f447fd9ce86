#pragma once

#include "base/platform/win/WinTypes.h"

namespace KezAD {

// "CVArchivesInterface::m_stcuiMessage": the message every archive job posts to its
// receiver window. Its WPARAM is the CVJobMessage* (the finished message as its
// CVJobMessageFinished part), owned by the receiver; its LPARAM is 0. A message that is
// never delivered is deleted with the rows it carries.
UINT GetArchiveJobMessage();

} // namespace KezAD
