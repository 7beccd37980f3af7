// What every exchange with GIS files shares: whether this build has GDAL,
// the refusal when it has not, and (inside src/gis only) the handles that
// close GDAL objects and turn GDAL's errors into this program's errors.
#pragma once

#include <string>

namespace tessaret {

// True when the program was built with GDAL.
bool GdalAvailable();

// UsageError naming `command` when the program was built without GDAL.
void RequireGdal(const std::string& command);

}  // namespace tessaret
