#include "OrcadDocIcons.h"

#include <memory>

#include "Graphics.h"
#include "ImgList.h"
#include "Images.h"
#include "RT_ClientAPI.h"
#include "RT_ClientServerInterface.h"
#include "RT_ImportHostServices.h"
#include "SysUtils.h"

namespace {

std::unique_ptr<TCustomImageList> gImages;
TStringList* gIndexes = nullptr;  // kind -> image index, sorted

TStringList& Indexes() {
    if (!gIndexes) {
        gIndexes = new TStringList;
        gIndexes->SetSorted(true);
        gIndexes->SetDuplicates(dupIgnore);
        gIndexes->SetCaseSensitive(false);
    }
    return *gIndexes;
}

// The image of the kind: a bitmap of the host's buttons folder for the
// OrCAD kinds, else a copy of the host's shared icon.
void LoadImage(const AnsiString& kind, TBitmap& image) {
    AnsiString file;
    if (SameText(kind, "ORCAD7_DSN") || SameText(kind, "ORCAD7_OLB")) file = "OrcadSCH.bmp";
    else if (SameText(kind, "ORCAD7_MAX") || SameText(kind, "ORCAD7_LLB")) file = "OrcadPCB.bmp";
    if (!file.empty()) {
        const AnsiString path = UpperCase(IncludeTrailingPathDelimiter(GetHostSystemFolder()) + "BUTTONS/") + file;
        if (FileExists(path)) {
            try {
                image.LoadFromFile(path);
            } catch (...) {
                // A bitmap the host cannot read leaves the icon empty.
            }
        }
        return;
    }
    TCustomImageList* shared = GetMainImageList();
    const int index = GetDocumentImageIndex(kind);
    if (shared && index >= 0) shared->GetBitmap(index, &image);
}

}  // namespace

void StartOrcadDocIcons() {
    gImages = std::make_unique<TCustomImageList>(nullptr);
    gImages->SetWidth(16);
    gImages->SetHeight(16);
    Indexes().Clear();
    for (const char* kind : {"PCBPROJECT", "INTEGRATEDLIBRARY", "PCB", "PCBLIB", "SCH", "SCHLIB", "OUTPUTJOB",
                             "ORCAD7_DSN", "ORCAD7_MAX", "ORCAD7_OLB", "ORCAD7_LLB"})
        RegisterDocIcon(kind);
}

void StopOrcadDocIcons() {
    delete gIndexes;
    gIndexes = nullptr;
    gImages.reset();
}

TCustomImageList* OrcadDocIconImages() { return gImages.get(); }

void RegisterDocIcon(const AnsiString& kind) {
    if (!gImages || Indexes().IndexOf(kind) >= 0) return;
    TBitmap image;
    image.SetWidth(16);
    image.SetHeight(16);
    LoadImage(kind, image);
    const int index = gImages->AddMasked(&image, image.TransparentColor());
    Indexes().AddObject(kind, reinterpret_cast<void*>(static_cast<intptr_t>(index)));
}

int DocIconIndex(const AnsiString& kind) {
    if (!gIndexes) return -1;
    const int at = gIndexes->IndexOf(kind);
    return at < 0 ? -1 : static_cast<int>(reinterpret_cast<intptr_t>(gIndexes->Objects(at)));
}

AnsiString DocKindOfPath(const AnsiString& path) {
    const AnsiString ext = UpperCase(ExtractFileExt(path));
    if (ext == ".DSN") return "ORCAD7_DSN";
    if (ext == ".MAX") return "ORCAD7_MAX";
    if (ext == ".OLB") return "ORCAD7_OLB";
    if (ext == ".LLB") return "ORCAD7_LLB";
    WideString kind;
    if (ComPtr<IClient> client = GetClient()) client->GetDocumentKindOfFile(AnsiToWide(path), kind);
    return WideToAnsiString(kind);
}
