// PSpice model libraries: the index of a library's subcircuits and models,
// and the extraction of its entries (with the subcircuits they call) into
// lines and into a file, the log taking every line.
#include "FuzzImport.h"
#include "FuzzSupport.h"
#include "PSpiceModelImport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The model reader asks the host whether the library exists: without a
    // host every input would end at that question.
    fuzz::StartImportHost();
    TPSpiceModelFile file(fuzz::WriteInput(data, size, "models.lib"));
    file.BuildIndex();
    file.Log = fuzz::NewSinkLogSection();
    // A library may name thousands of entries: the first ones are enough.
    for (const TStringList* names : {&file.SubcircuitNames, &file.ModelNames}) {
        for (int i = 0; i < names->Count() && i < 32; ++i) {
            const AnsiString name = names->Strings(i);
            bool isModel = false;
            file.FindModel(name, isModel);
            TStringList lines;
            file.ExtractModel(name, lines);
        }
    }
    if (file.SubcircuitNames.Count() > 0)
        file.ExtractToFile(file.SubcircuitNames.Strings(0), fuzz::WorkFolder() + "extracted.lib");
    return 0;
}
