#include "vireo/db/DataPacketError.h"
