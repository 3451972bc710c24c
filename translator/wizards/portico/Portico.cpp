// Portico: the host workspace's importer of OrCAD CIS files, offered as an
// importer plug-in.
#include "HostImporterProxy.h"
#include "RT_Startup.h"

namespace {

class TImporterController_OrcadCIS : public THostImporterProxy {
public:
    TImporterController_OrcadCIS()
        : THostImporterProxy({"GetImporterController_OrcadCIS", "OrcadCIS", "Orcad CIS Files"}) {}
};

void Start() { SetImporterController(new TImporterController_OrcadCIS); }

}  // namespace

QUORIN_LIBRARY_STARTUP(Start, StopHostImporterProxy)
QUORIN_IMPORTER_ENTRY_POINT()
