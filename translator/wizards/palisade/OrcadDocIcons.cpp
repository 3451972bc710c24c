/*
 * Turns a path into an image index for the wizard's trees. DocKindOfPath names the document kind,
 * and DocIconIndex looks that kind up in the one icon manager held by gIcons. The manager is made
 * before its kinds are registered, since RegisterDocIcon does nothing without one; after the stop,
 * lookups answer -1 and the image list is nullptr.
 */
#include "OrcadDocIcons.h"

#include <memory>

#include "DocIconManager.h"
#include "RT_Runtime.h"
#include "SysUtils.h"

namespace {

// The OrCAD kinds by extension, the rest as the host has them.
class TOrcadDocIconManager : public TDocIconManager {
public:
    AnsiString GetKindOfFile(const AnsiString& fileName) override { return DocKindOfPath(fileName); }
};

std::unique_ptr<TOrcadDocIconManager> gIcons;

// The bitmap of the host's buttons folder for the OrCAD kinds; none (the
// host's shared icon) for the others.
AnsiString BitmapFileOf(const AnsiString& kind) {
    if (SameText(kind, "ORCAD7_DSN") || SameText(kind, "ORCAD7_OLB")) return GetButtonsFolder() + "OrcadSCH.bmp";
    if (SameText(kind, "ORCAD7_MAX") || SameText(kind, "ORCAD7_LLB")) return GetButtonsFolder() + "OrcadPCB.bmp";
    return AnsiString();
}

}  // namespace

void StartOrcadDocIcons() {
    gIcons = std::make_unique<TOrcadDocIconManager>();
    for (const char* kind : {"PCBPROJECT", "INTEGRATEDLIBRARY", "PCB", "PCBLIB", "SCH", "SCHLIB", "OUTPUTJOB",
                             "ORCAD7_DSN", "ORCAD7_MAX", "ORCAD7_OLB", "ORCAD7_LLB"})
        RegisterDocIcon(kind);
}

void StopOrcadDocIcons() { gIcons.reset(); }

TCustomImageList* OrcadDocIconImages() { return gIcons ? gIcons->Images() : nullptr; }

void RegisterDocIcon(const AnsiString& kind) {
    if (gIcons) gIcons->AddIcon(kind, BitmapFileOf(kind));
}

int DocIconIndex(const AnsiString& kind) { return gIcons ? gIcons->GetKindImageIndex(kind) : -1; }

AnsiString DocKindOfPath(const AnsiString& path) {
    // The extension keeps its dot and is compared in upper case, so "Main.max" and "MAIN.MAX" both
    // give "ORCAD7_MAX" before the host is asked.
    const AnsiString ext = UpperCase(ExtractFileExt(path));
    if (ext == ".DSN") return "ORCAD7_DSN";
    if (ext == ".MAX") return "ORCAD7_MAX";
    if (ext == ".OLB") return "ORCAD7_OLB";
    if (ext == ".LLB") return "ORCAD7_LLB";
    return HostDocumentKindOfFile(path);
}
