/*
 * Tells document kinds by file extension and keeps the one icon manager that the start and stop
 * functions make and free. The kind names GetKindOfFile returns must match those registered with
 * AddIcon in StartPADSOrcadDocIcons, or the lookup and the icon part ways.
 */
#include "PADSOrcadDocIcons.h"

#include <memory>

#include "RT_Runtime.h"
#include "SysUtils.h"

namespace {

std::unique_ptr<TPADSOrcadDocIconManager> gIcons;

}  // namespace

AnsiString TPADSOrcadDocIconManager::GetKindOfFile(const AnsiString& fileName) {
    // The extension is put in capitals first, so "board.asc" gives PADS_PCB as well; the literals
    // compared below must stay in capitals.
    const AnsiString ext = UpperCase(ExtractFileExt(fileName));
    if (ext == ".DSN") return "ORCAD7_DSN";
    if (ext == ".OLB") return "ORCAD7_OLB";
    if (ext == ".ASC") return "PADS_PCB";
    if (ext == ".D") return "PADS_PCBLib";
    return TDocIconManager::GetKindOfFile(fileName);
}

void StartPADSOrcadDocIcons() {
    if (gIcons) return;
    gIcons = std::make_unique<TPADSOrcadDocIconManager>();
    for (const char* kind : {"PCBPROJECT", "PCB", "PCBLIB", "SCH", "SCHLIB", "INTEGRATEDLIBRARY"})
        gIcons->AddIcon(kind, AnsiString());
    const AnsiString buttons = GetButtonsFolder();
    gIcons->AddIcon("ORCAD7_DSN", buttons + "OrcadSCH.bmp");
    gIcons->AddIcon("ORCAD7_OLB", buttons + "OrcadSCH.bmp");
    gIcons->AddIcon("PADS_PCB", buttons + "PADSPCB.bmp");
    gIcons->AddIcon("PADS_PCBLib", buttons + "PADSPCB.bmp");
}

void StopPADSOrcadDocIcons() { gIcons.reset(); }

TPADSOrcadDocIconManager* PADSOrcadDocIcons() { return gIcons.get(); }
