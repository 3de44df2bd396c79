#pragma once
// Included in front of every unit of the project by the build (see
// cmake/KorvexTargets.cmake): registers the unit's compile date and time.
#ifdef __cplusplus
#include "core/build/buildtime.h"
namespace {
[[maybe_unused]] const bool korvexUnitBuildTimeRegistered = registerBuildTime(__DATE__, __TIME__);
}
#endif
