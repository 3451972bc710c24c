// Replaces a placed macro by names: a net label on the wire at each of its
// pins, then a sheet symbol with one entry per pin (each continued by a
// short wire and a net label of the same name), or in ports mode one port
// per pin with its wire and label.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "ComBase.h"
#include "SchInterfaces.h"
#include "WinStrings.h"

struct TPinLocation {
    int32_t X = 0;
    int32_t Y = 0;
    uint8_t Side = 0;  // 0 left, 1 right, 2 top, 3 bottom
    int32_t ElectricalType = 0;
};

class TSheetSymbolConverter {
public:
    TSheetSymbolConverter(ISch_Component* component, bool portsMode, const AnsiString& entryPrefix,
                          const AnsiString& fileBaseName);

    bool Convert();
    // The sheet entries' and ports' I/O kind of a pin's electrical type.
    static int32_t IOTypeOf(int32_t electricalType);

    ComPtr<ISch_SheetSymbol> SheetSymbol;
    ComPtr<ISch_Component> Component;
    AnsiString FileBaseName;
    AnsiString EntryPrefix;
    // The sheet symbol's file-name text (the macro sheet's file name).
    AnsiString SheetFileName;
    ComPtr<ISch_Document> Sheet;
    std::vector<std::pair<AnsiString, TPinLocation>> Entries;
    int32_t NameCounter = 1;
    std::vector<ComPtr<ISch_Wire>> SheetWires;
    int32_t InstanceNumber = 0;
    int32_t SheetWidth = 0;
    int32_t SheetHeight = 0;
    bool PortsMode;

private:
    bool CollectPins();
    bool PlacePinLabels();
    void MakeSheetSymbol();
    void MakePorts();
    bool HasEntry(const AnsiString& name) const;
};
