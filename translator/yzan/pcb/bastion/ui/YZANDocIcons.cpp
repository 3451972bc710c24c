/*
 * Sorts file names into icon kinds by their extension and keeps the single icon manager that the
 * wizard's trees share. CreateYZANDocIcons has to run before the lookups give anything: until
 * then, and again after FreeYZANDocIcons, they answer -1 or nullptr and AddDocIcon does nothing.
 * Both the class override and the free function go through YZANDocKindOfFile, so they agree on
 * each file.
 */
#include "YZANDocIcons.h"

#include <memory>

#include "RT_Runtime.h"
#include "SysUtils.h"

namespace {

std::unique_ptr<TDocIconManagerYZAN> gIcons;

}  // namespace

AnsiString TDocIconManagerYZAN::GetKindOfFile(const AnsiString& fileName) { return YZANDocKindOfFile(fileName); }

AnsiString YZANDocKindOfFile(const AnsiString& fileName) {
    // The extension keeps its dot, hence ".PCB" below; "board.pcb" gives "YZAN16_PCB" because
    // SameText ignores case.
    const AnsiString ext = ExtractFileExt(fileName);
    if (SameText(ext, ".PCB")) return "YZAN16_PCB";
    if (SameText(ext, ".SCH")) return "YZAN16_SCH";
    if (SameText(ext, ".LIA")) return "YZAN16_LIA";
    return HostDocumentKindOfFile(fileName);
}

// The host's folders are taken as they are: the file system tells letter
// case apart, so an upper-cased folder would name another one.
AnsiString YZANDocIconFile(const AnsiString& kind) {
    if (SameText(kind, "YZAN16_PCB")) return GetButtonsFolder() + "YZANPcbDoc.bmp";
    if (SameText(kind, "YZAN16_SCH")) return GetButtonsFolder() + "YZANSchDoc.bmp";
    if (SameText(kind, "YZAN16_LIA")) return GetButtonsFolder() + "YZANLibDoc.bmp";
    if (SameText(kind, "CSV")) return GetDocumentImagesFolder() + "CSV.bmp";
    if (SameText(kind, "MDB")) return GetDocumentImagesFolder() + "MDB.bmp";
    return AnsiString();
}

void CreateYZANDocIcons() {
    if (gIcons) return;
    // The manager must be in place before the loop, since AddDocIcon skips its work while gIcons
    // is empty.
    gIcons = std::make_unique<TDocIconManagerYZAN>();
    for (const char* kind : {"PCBPROJECT", "INTEGRATEDLIBRARY", "PCB", "PCBLIB", "SCH", "SCHLIB", "OUTPUTJOB",
                             "DATABASELIB", "YZAN16_PCB", "YZAN16_SCH", "YZAN16_LIA", "CSV", "MDB"})
        AddDocIcon(kind);
}

void FreeYZANDocIcons() { gIcons.reset(); }

void AddDocIcon(const AnsiString& kind) {
    if (gIcons) gIcons->AddIcon(kind, YZANDocIconFile(kind));
}

int GetDocIconIndex(const AnsiString& kind) { return gIcons ? gIcons->GetKindImageIndex(kind) : -1; }

TCustomImageList* YZANDocIconImages() { return gIcons ? gIcons->Images() : nullptr; }

TDocIconManagerYZAN* YZANDocIconManager() { return gIcons.get(); }
