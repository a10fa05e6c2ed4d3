#pragma once

// The checked file writer lives in platform/ so that every writer can use it.
#include "platform/ExportFile.h"
