#pragma once
// The drawing floor moved to platform/draw/; this path stays for the files that still use it.
#include "platform/draw/display.h"
