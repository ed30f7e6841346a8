// All of the platform's object layer this stand-in has.
#pragma once

#include <CoreFoundation/CFBase.h>
#include <CoreFoundation/CFByteOrder.h>
