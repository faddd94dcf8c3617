// The store platform (StorePlatform::Current), kept in core: the boot and the save code reach the platform too.
#pragma once

#include "core/store_platform.h"
