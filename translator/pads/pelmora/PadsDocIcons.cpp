/*
 * Holds one icon manager for document kinds and answers icon lookups from it. StartPadsDocIcons
 * creates the manager and fills it, StopPadsDocIcons drops it, and outside that span adding does
 * nothing and lookups give -1 or nullptr. The manager's own file lookup goes through
 * PadsDocKindOfPath.
 */
#include "PadsDocIcons.h"

#include <memory>

#include "DocIconManager.h"
#include "RT_Runtime.h"
#include "SysUtils.h"

namespace {

class TPadsDocIconManager : public TDocIconManager {
public:
    AnsiString GetKindOfFile(const AnsiString& fileName) override { return PadsDocKindOfPath(fileName); }
};

std::unique_ptr<TPadsDocIconManager> gIcons;

}  // namespace

AnsiString PadsDocIconBitmap(const AnsiString& kind) {
    // The part-type and CAE decal libraries share the PCB bitmap, although they belong to
    // schematics.
    for (const char* pcb : {"PADS_PCB", "PADS_PCBLib", "PADS_PartLib", "PADS_CAELib"})
        if (SameText(kind, pcb)) return GetButtonsFolder() + "PADSPCB.bmp";
    if (SameText(kind, "PADS_Logic")) return GetButtonsFolder() + "PADSSCH.bmp";
    return AnsiString();
}

void StartPadsDocIcons() {
    // The manager has to exist before the loop, since AddPadsDocIcon skips its work while the
    // pointer is null.
    gIcons = std::make_unique<TPadsDocIconManager>();
    for (const char* kind : {"PCBPROJECT", "PCB", "PCBLIB", "PADS_PCB", "PADS_Logic", "PADS_PCBLib", "PADS_PartLib",
                             "PADS_CAELib", "SCH", "SCHLIB"})
        AddPadsDocIcon(kind);
}

void StopPadsDocIcons() { gIcons.reset(); }

void AddPadsDocIcon(const AnsiString& kind) {
    if (gIcons) gIcons->AddIcon(kind, PadsDocIconBitmap(kind));
}

int GetPadsDocIconIndex(const AnsiString& kind) { return gIcons ? gIcons->GetKindImageIndex(kind) : -1; }

TCustomImageList* PadsDocIconImages() { return gIcons ? gIcons->Images() : nullptr; }

AnsiString PadsDocKindOfPath(const AnsiString& path) {
    // The extension alone decides, so a text file of other content also counts as PADS_Logic.
    const AnsiString ext = UpperCase(ExtractFileExt(path));
    if (ext == ".ASC") return "PADS_PCB";
    if (ext == ".D") return "PADS_PCBLib";
    if (ext == ".P") return "PADS_PartLib";
    if (ext == ".TXT") return "PADS_Logic";
    if (ext == ".C") return "PADS_CAELib";
    return HostDocumentKindOfFile(path);
}

TDocIconManager* PadsDocIconManager() { return gIcons.get(); }
