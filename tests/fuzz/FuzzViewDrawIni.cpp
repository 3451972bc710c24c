// The DxDesigner viewdraw.ini reader: the bytes as a project folder's
// viewdraw.ini, loaded, every library it names resolved and checked, with the
// log taking every line.
#include "FuzzSupport.h"
#include "ViewDrawIniFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::WriteInput(data, size, "viewdraw.ini");
    TViewDrawIniFile ini(fuzz::WorkFolder());
    ComPtr<ILogSection> log = fuzz::NewSinkLogSection();
    ini.SetLogSection(log.get());
    if (!ini.Load()) return 0;
    for (int32_t i = 0; i < ini.GetLibraryCount() && i < 64; ++i) {
        const AnsiString alias = ini.GetLibraryAlias(i);
        AnsiString path;
        ini.FindLibrary(alias, path);
        ini.GetLibraryPath(i);
        ini.GetSymbolFolder(alias);
    }
    ini.CheckLibraries();
    ini.ToCoordPoint(TPoint2D{12.5, -7.5});
    return 0;
}
