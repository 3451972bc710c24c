// Cornice: the host workspace's importer of Q4LT design databases, offered
// as an importer plug-in.
#include "HostImporterProxy.h"
#include "RT_Startup.h"

namespace {

class TImporterController_Q4LT : public THostImporterProxy {
public:
    TImporterController_Q4LT() : THostImporterProxy({"GetImporterController", "Q4LT", "Q4LT DDB Files"}) {}
};

void Start() { SetImporterController(new TImporterController_Q4LT); }

}  // namespace

QUORIN_LIBRARY_STARTUP(Start, StopHostImporterProxy)
QUORIN_IMPORTER_ENTRY_POINT()
