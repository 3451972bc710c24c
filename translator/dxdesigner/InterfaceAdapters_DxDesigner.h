// The plug-in's adapted-object manager: importer files, options and the
// log report's classes, whose adapters hand out further interfaces through
// this manager only.
#pragma once

#include "ImporterFile.h"
#include "LogReport.h"

TAdaptedObjectManager& DxDesignerObjectManager();
void InitInterfaceAdaptersDxDesignerUnit();
void FinalizeInterfaceAdaptersDxDesignerUnit();

using TDxDesignerLogSectionAdapter = TManagedLogSectionAdapter<DxDesignerObjectManager>;
using TDxDesignerLogReportAdapter = TManagedLogReportAdapter<DxDesignerObjectManager>;
