// The ViewDraw line-record reader: the bytes as a sheet and as a symbol.
#include "DxObject.h"
#include "DxReader.h"
#include "DxSymbol.h"
#include "FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = fuzz::WriteInput(data, size, "part.1");
    ComPtr<ILogSection> log = fuzz::NewSinkLogSection();
    {
        TDxSheet sheet;
        TDxReader reader;
        reader.ReadFile(path, log.get(), &sheet);
    }
    TDxReader reader;
    std::unique_ptr<TDxSymbol> symbol = reader.ReadSymbol(path, log.get());
    return 0;
}
