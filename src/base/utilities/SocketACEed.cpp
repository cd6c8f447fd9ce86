#include "base/utilities/SocketACEed.h"

// Filled with the connection's implementation.
