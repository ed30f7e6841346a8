// The parameter data of a class-info state a host hands the unit: blocks of
// one element's parameters, each a scope, an element and a count, then count
// pairs of parameter ID and value, every field a big-endian 32-bit word.
// Apple's class library walks those blocks without checking their length, so
// the shell checks them first.
#pragma once

#include <CoreFoundation/CoreFoundation.h>

// False when state is a dictionary whose data entry is a data object that
// ends inside a block; true otherwise (no data, or data of another type, is
// the class library's to judge).
bool classInfoDataIsWhole(CFPropertyListRef state);
