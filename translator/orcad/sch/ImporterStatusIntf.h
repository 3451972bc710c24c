// The importer framework's log section and status handler, as the database
// object calls them: the framework's own interfaces.
#pragma once

#include "../../framework/RT_Importer.h"
