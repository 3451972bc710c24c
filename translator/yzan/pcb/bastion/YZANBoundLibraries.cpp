/*
 * Loads two optional DLLs from one folder and offers their exports to the plug-in as function
 * pointers. The constructor binds them, the destructor unloads them, and one process-wide pointer
 * lets the controller and the file objects reach the current instance. Callers test that pointer
 * and then the entry they need, since either may be null. BinaryFileInfo and Translate make these
 * tests for the converter themselves and turn its result codes into a bool.
 */
#include "YZANBoundLibraries.h"

#include "ErrorInfo.h"
#include "SysUtils.h"
#include "WinFiles.h"

namespace {

TYZANBoundLibraries* gLibraries = nullptr;

// Only a file in the folder itself is loaded, by its full path.
HMODULE LoadFromFolder(const AnsiString& folder, const char* name) {
    const AnsiString path = IncludeTrailingPathDelimiter(folder) + name;
    if (!FileExists(path)) return nullptr;
    return LoadLibrary(path);
}

template <class T>
void Bind(HMODULE module, const char* name, T& entry) {
    // A null module gives a null entry, so the constructor binds the loader's exports without
    // first asking whether it loaded.
    entry = module ? reinterpret_cast<T>(GetProcAddress(module, name)) : nullptr;
}

}  // namespace

TYZANBoundLibraries* YZANBoundLibraries() { return gLibraries; }
void SetYZANBoundLibraries(TYZANBoundLibraries* libraries) { gLibraries = libraries; }

TYZANBoundLibraries::TYZANBoundLibraries(const AnsiString& systemFolder) {
    if (systemFolder.empty()) return;
    SchematicLoader = LoadFromFolder(systemFolder, "Lintel.DLL");
    Bind(SchematicLoader, "IsValidSCHDesign", IsValidSCHDesign);
    Bind(SchematicLoader, "ConstructAsciiFile", ConstructAsciiFile);
    Bind(SchematicLoader, "DestroyAsciiFile", DestroyAsciiFile);
    Bind(SchematicLoader, "ObjectSupports", ObjectSupports);
    Bind(SchematicLoader, "SCHLIB_RunImport", SCHLIB_RunImport);
    Bind(SchematicLoader, "SCHLIB_GetExamples", SCHLIB_GetExamples);
    Converter = LoadFromFolder(systemFolder, "YzanB2A.dll");
    if (!Converter) return;
    GetYzanFileInfo = reinterpret_cast<TGetYzanFileInfo>(GetProcAddress(Converter, "GetYzanFileInfo"));
    TranslateBinToAscii = reinterpret_cast<TTranslateBinToAscii>(GetProcAddress(Converter, "TranslateBinToAscii"));
    // The converter is kept whole or not at all: with either export missing, both pointers are
    // cleared before the DLL goes, so none points into an unloaded module.
    if (!ConverterBound()) {
        GetYzanFileInfo = nullptr;
        TranslateBinToAscii = nullptr;
        FreeLibrary(Converter);
        Converter = nullptr;
    }
}

TYZANBoundLibraries::~TYZANBoundLibraries() {
    // Another instance may have been registered since; only this one's own registration is
    // withdrawn.
    if (gLibraries == this) gLibraries = nullptr;
    if (Converter) FreeLibrary(Converter);
    if (SchematicLoader) FreeLibrary(SchematicLoader);
}

bool TYZANBoundLibraries::BinaryFileInfo(const AnsiString& fileName, uint8_t& kind, uint8_t& format) const {
    kind = 0;
    format = 0;
    if (!ConverterBound()) return false;
    int32_t type = 0, fileFormat = 0;
    if (GetYzanFileInfo(fileName.c_str(), &type, &fileFormat) != 0) return false;
    // The converter counts its types differently from the document kinds: a library arrives as 6
    // and becomes 3, a netlist arrives as 7 and becomes 2.
    switch (type) {
        case 1:
        case 2: kind = 1; break;
        case 3: kind = 0; break;
        case 6: kind = 3; break;
        case 7: kind = 2; break;
        default: return false;
    }
    // kind is already set at this point, so a caller may read it only after a true result.
    if (fileFormat != 1 && fileFormat != 2) return false;
    format = static_cast<uint8_t>(fileFormat);
    return true;
}

bool TYZANBoundLibraries::Translate(const AnsiString& source, const AnsiString& destination) const {
    return ConverterBound() && TranslateBinToAscii(source.c_str(), destination.c_str()) == 0;
}

AnsiString TYZANBoundLibraries::RunSchematicLibraryImport(IYZANImporter_AsciiFile* file, IHandler_Status* status,
                                                    IProject* project, const AnsiString& folder,
                                                    IYZANImporter_LogSection* logSection) const {
    if (!SCHLIB_RunImport) return AnsiString();
    const WideString wideFolder = AnsiToWide(folder);
    // The loader answers nothing: a build of the symbols that stopped leaves
    // its reason as the thread's error information.
    SetErrorInfo(0, nullptr);
    SCHLIB_RunImport(file, status, project, wideFolder.c_str(), logSection);
    return TakeErrorInfoText();
}
