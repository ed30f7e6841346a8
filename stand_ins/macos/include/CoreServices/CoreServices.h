// The platform's core services, as far as audio units use them: the
// Component Manager.
#pragma once

#include <CarbonCore/Components.h>
