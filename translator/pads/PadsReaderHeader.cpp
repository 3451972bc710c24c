// The *PCB* and *SCH* header parameter blocks.
#include <iterator>

#include "PadsReader.h"
#include "PadsUtils.h"

namespace {

// Each value picks one case of the switch in ReadHeaderSetting. Several keyword rows share hSkip,
// which stores nothing and lets the rest of the line be dropped.
enum THandler {
    hDisplayUnits, hViaMode, hLineWidth, hTextSize, hOrigin, hSkip, hHatchGrid, hRouteWidth, hThermalWidth,
    hThermalFlags, hHatchAngle, hMaxLayer, hCurrentSheet, hGrid, hConnectionWidth, hBusWidth, hBusMiter,
    hPowerGroundVisible, hPinNameSize, hDotGrid, hTieDotSize, hPartNameSize, hPinNumberSize, hNetNameSize,
    hSheetSize, hOffPageVisible, hOffPagePerLine, hSeparators, hDefaultFont, hBorder
};

// One table row: up to eight alternative keywords and the setting they select. Slots left out of
// an initializer are null, which is why the matching loop tests the pointer before using it.
struct TKeywordRow {
    const char* Words[8];
    THandler Handler;
};

// Tested in this order; a row matches when one of its words occurs in the
// token (SHEET must equal it).
constexpr TKeywordRow kRows[] = {
    {{"UNITS"}, hDisplayUnits},
    {{"VIAMODE"}, hViaMode},
    {{"LINEWIDTH"}, hLineWidth},
    {{"TEXTSIZE"}, hTextSize},
    {{"ORIGIN"}, hOrigin},
    {{"KPTHATCHGRID"}, hSkip},
    {{"HATCHGRID"}, hHatchGrid},
    {{"SROUTLWID"}, hRouteWidth},
    {{"THERLINEWID"}, hThermalWidth},
    {{"THERFLAGS"}, hThermalFlags},
    {{"HATCHANG"}, hHatchAngle},
    {{"MAXIMUMLAYER"}, hMaxLayer},
    {{"REFNAMESIZE", "PadToPad", "PadToTrack", "TrackToTrack"}, hSkip},
    {{"Highlight", "ApFlags", "MemRut", "PwrRut", "MazRut", "ViaRut", "JobName"}, hSkip},
    {{"CUR"}, hCurrentSheet},
    {{"USERGRID"}, hGrid},
    {{"CONNWIDTH"}, hConnectionWidth},
    {{"BUSWIDTH"}, hBusWidth},
    {{"BUSANGLE"}, hBusMiter},
    {{"NNVISPWRGND"}, hPowerGroundVisible},
    {{"PCBFLAGS"}, hSkip},
    {{"PINNAMESIZE"}, hPinNameSize},
    {{"JOBTIME"}, hSkip},
    {{"DOTGRID"}, hDotGrid},
    {{"BACKUPTIME"}, hSkip},
    {{"TIEDOTSIZE"}, hTieDotSize},
    {{"PARTNAMESIZE"}, hPartNameSize},
    {{"PINNOSIZE"}, hPinNumberSize},
    {{"NETNAMESIZE"}, hNetNameSize},
    {{"REAL"}, hSkip},
    {{"SHEET"}, hSheetSize},
    {{"FIELDCOL", "HIRCOL", "LINCOL", "TXTCOL", "CONCOL", "BUSCOL"}, hSkip},
    {{"PTXCOL", "COMCOL", "NMCOL", "PNMCOL", "PINCOL", "NETCOL", "FBGCOL"}, hSkip},
    {{"OFFREFVIEW"}, hOffPageVisible},
    {{"OFFREFNUM"}, hOffPagePerLine},
    {{"SHEETNUMSEP"}, hSeparators},
    {{"Default"}, hDefaultFont},
    {{"BORDER"}, hBorder},
};

// Returns the position of the word in kSizes, so "B" gives 1, "A3" gives 8 and "F" gives 10. The
// order of the table is therefore part of the stored value and must not change. An unknown word
// gives 4, the same code as "E".
uint8_t SheetSizeCode(const AnsiString& word) {
    static const char* const kSizes[] = {"A", "B", "C", "D", "E", "A0", "A1", "A2", "A3", "A4", "F"};
    for (uint8_t i = 0; i < 11; ++i)
        if (word == kSizes[i]) return i;
    return 4;
}

}  // namespace

// Reads keyword lines until the scanner reports a section other than the PCB or schematic header.
// The token that ended the block stays current, so the caller can carry on from it.
void TPADSReader::ReadHeaderBlock() {
    SkipRestOfLine();
    for (;;) {
        NextToken();
        // This test follows NextToken directly, because fetching a token can move the reader into
        // the next section. Testing later would match that section's first token against the
        // header keywords.
        if (section_ != scPCB && section_ != scSch) return;
        if (kind_ == tkLineEnd) continue;
        // The first matching row wins, so row order matters: KPTHATCHGRID contains HATCHGRID and
        // has to be tested first, or its value would overwrite the hatch grid. A token that
        // matches no row is passed over alone, and the next token of the same line is then tried
        // as a keyword.
        for (int row = 0; row < static_cast<int>(std::size(kRows)); ++row) {
            const TKeywordRow& r = kRows[row];
            bool match = false;
            // SHEET needs an exact comparison because its row stands before SHEETNUMSEP. A
            // substring match would take the separator line for a sheet size.
            if (r.Handler == hSheetSize)
                match = TokenIs("SHEET");
            else
                for (const char* w : r.Words)
                    if (w && PadsContainsOrEquals(w, token_)) {
                        match = true;
                        break;
                    }
            if (match) {
                // The row index is passed rather than the handler; ReadHeaderSetting looks the
                // handler up again and consumes the rest of the line.
                ReadHeaderSetting(row);
                break;
            }
        }
    }
}

// On entry the current token is still the keyword. The function steps past it, lets one case read
// the values, and then drops whatever is left on the line. On unreadable values some cases store a
// default, while others leave the field as it was.
void TPADSReader::ReadHeaderSetting(int row) {
    TPADSParameters& pcb = structure_->Parameters;
    TPadsLogicParameters& logic = structure_->LogicParameters;
    const bool isLogic = IsLogic();
    // Divides the built-in PCB defaults to bring them to the file's coordinate scale. Going by the
    // messages, 100000 stands for 10 mils before the division, so the factor must be nonzero here.
    const double factor = structure_->CoordinateFactor;
    // Reads two integers into two fields. The first field is stored before the second number is
    // read, so a line with one number still changes it, but the result is false and no success
    // message is logged.
    auto readPair = [&](int32_t& a, int32_t& b) {
        int32_t x = 0, y = 0;
        if (!ReadInteger(x)) return false;
        a = x;
        if (!ReadInteger(y)) return false;
        b = y;
        return true;
    };
    NextToken();
    switch (kRows[row].Handler) {
        case hDisplayUnits: {
            int32_t v = 0;
            if (ReadInteger(v)) {
                // The file counts units from 0 and the stored code counts from 1, so 0, 1 and 2
                // become 1, 2 and 3. Other numbers leave the current display units in place.
                if (v >= 0 && v <= 2) pcb.DisplayUnits = static_cast<uint8_t>(v + 1);
                Log("Loaded display units.", 0);
                // Display units stand in for file units when nothing has set the latter yet. File
                // units that are already known are not overridden.
                if (structure_->FileUnits == cPadsUnitsNone) {
                    structure_->SetFileUnits(pcb.DisplayUnits);
                    Log("Using display units, as default file units.", 1);
                }
            }
            break;
        }
        case hViaMode: {
            AnsiString mode;
            ReadString(mode);
            // T and B are the accepted modes; other text, including an empty string, falls back to
            // T with a warning.
            if (mode == "T" || mode == "B") {
                pcb.ViaMode = mode;
                Log("Loaded via mode global setting.", 0);
            } else {
                pcb.ViaMode = "T";
                Log("Error loading via mode global setting, using 'through' via as default.", 1);
            }
            break;
        }
        case hLineWidth: {
            bool ok;
            // Schematics keep an integer width in the logic parameters, while boards keep a
            // floating-point width in the board parameters. If the number can't be read, the field
            // keeps its earlier value.
            if (isLogic) {
                int32_t v = 0;
                ok = ReadInteger(v);
                if (ok) logic.LogicLineWidth = v;
            } else {
                double v = 0;
                ok = ReadNumber(v);
                if (ok) pcb.DefaultLineWidth = v;
            }
            Log(ok ? "Loaded line width default setting." : "Error loading line width default setting.", ok ? 0 : 1);
            break;
        }
        case hTextSize: {
            bool ok;
            if (isLogic) {
                int32_t h = 0, w = 0;
                ok = ReadInteger(h) && ReadInteger(w);
                // Height and width are taken as a pair: if either can't be read, both get their
                // defaults, 100 and 10.
                logic.TextHeight = ok ? h : 100;
                logic.TextWidth = ok ? w : 10;
            } else {
                double h = 0, w = 0;
                ok = ReadNumber(h) && ReadNumber(w);
                // The board defaults are the same 100 and 10 expressed in file coordinates:
                // 1000000 and 100000 divided by the factor.
                pcb.TextSize = ok ? h : 1000000 / factor;
                pcb.TextLineWidth = ok ? w : 100000 / factor;
            }
            if (ok)
                Log("Loaded text size global setting.", 0);
            else
                Log("Error loading text size global setting. Using default text size of 100, 10.", 1);
            break;
        }
        case hOrigin: {
            double x = 0, y = 0;
            // Both coordinates go through locals, so the stored origin is not left half updated
            // when the second number can't be read.
            if (ReadNumber(x) && ReadNumber(y)) {
                pcb.OriginX = x;
                pcb.OriginY = y;
                Log("Board origin information succesfuly loaded.", 0);
            } else {
                structure_->SetDefaultOrigin();
                Log("Board origin information not found. Seting default board origin on the midle of the board.", 1);
            }
            break;
        }
        case hHatchGrid: {
            double v = 0;
            if (ReadNumber(v)) {
                pcb.HatchGrid = v;
                Log("Loaded hatch grid global setting.", 0);
            } else {
                pcb.HatchGrid = 100000 / factor;
                Log("Error loading hatch grid global setting. Using default hatch grid size of 10 mils.", 1);
            }
            break;
        }
        case hRouteWidth: {
            double v = 0;
            if (ReadNumber(v)) {
                pcb.RouteLineWidth = v;
                Log("Loaded line width global setting.", 0);
            } else {
                pcb.RouteLineWidth = 100000 / factor;
                Log("Error loading routed line width global setting. Using default routed line width size of 10 mils.",
                    1);
            }
            break;
        }
        case hThermalWidth: {
            double v = 0;
            if (ReadNumber(v)) {
                pcb.ThermalLineWidth = v;
                Log("Loaded thermal width global setting.", 0);
            } else {
                pcb.ThermalLineWidth = 100000 / factor;
                Log("Error loading thermal width global setting. Using default thermal width size of 10 mils.", 1);
            }
            break;
        }
        case hThermalFlags: {
            int32_t v = 0;
            if (ReadInteger(v)) {
                pcb.ThermalFlags = v;
                Log("Loaded thermal flags global setting.", 0);
            } else {
                pcb.ThermalFlags = 0;
                Log("Error loading thermal flags global setting. Using default thermal flags.", 1);
            }
            break;
        }
        case hHatchAngle: {
            double v = 0;
            if (ReadNumber(v)) {
                pcb.HatchAngle = v;
                Log("Loaded hatch angle global setting.", 0);
            } else {
                pcb.HatchAngle = 0;
                Log("Error loading hatch angle global setting. Using default hatch angle of 0 degrees.", 1);
            }
            break;
        }
        case hMaxLayer: {
            int32_t v = 0;
            if (ReadInteger(v)) {
                // A value equal to the limit is accepted. Above the limit, or when no number can
                // be read, the board's maximum routing layer is not touched here.
                if (v <= structure_->MaxRoutingLayerLimit) {
                    structure_->Board->SetMaxRoutingLayer(v);
                    Log("Loaded maximum routing layer global setting.", 0);
                } else {
                    Log("Maximum routing layer " + IntToStr(v) + " in line: " + LineText() + " is above the limit of " +
                            IntToStr(structure_->MaxRoutingLayerLimit) +
                            " layers. Trying to reconstruct maximum routing layer.",
                        1);
                }
            } else {
                Log("Error loading maximum routing layer global setting. Trying to reconstruct maximum routing layer.",
                    1);
            }
            break;
        }
        case hCurrentSheet: {
            // The CUR row needs a second word containing SHEET before the number. For "CUR SHEET
            // 3" the current token is SHEET at this point, and the next one supplies 3.
            if (PadsContainsOrEquals("SHEET", token_)) {
                NextToken();
                int32_t v = 0;
                if (ReadInteger(v)) {
                    logic.CurrentSheet = v;
                    Log("Loaded Current Sheet.", 0);
                }
            }
            break;
        }
        case hGrid:
            if (readPair(logic.UserGridX, logic.UserGridY)) Log("Loaded Grid Settings.", 0);
            break;
        case hConnectionWidth: {
            int32_t v = 0;
            if (ReadInteger(v)) {
                logic.ConnectionWidth = v;
                Log("Loaded default connection width.", 0);
            }
            break;
        }
        case hBusWidth: {
            int32_t v = 0;
            if (ReadInteger(v)) {
                logic.BusWidth = v;
                Log("Loaded default bus width.", 0);
            }
            break;
        }
        case hBusMiter: {
            int32_t v = 0;
            if (ReadInteger(v)) {
                logic.BusMiterLength = v;
                Log("Loaded default bus miter angle length.", 0);
            }
            break;
        }
        case hPowerGroundVisible: {
            int32_t v = 0;
            if (ReadInteger(v)) {
                // Here a positive number turns visibility on, whereas the off-page flag further
                // down accepts exactly 1. A value of 2 therefore counts as on here and as off
                // there.
                logic.PowerGroundNetNamesVisible = v > 0;
                Log("Loaded net name visibility flag.", 0);
            }
            break;
        }
        case hPinNameSize:
            if (readPair(logic.PinNameHeight, logic.PinNameWidth)) Log("Loaded pin name size.", 0);
            break;
        case hDotGrid: {
            int32_t v = 0;
            if (ReadInteger(v)) {
                logic.DotGrid = v;
                Log("Loaded dot grid spacing.", 0);
            }
            break;
        }
        case hTieDotSize: {
            int32_t v = 0;
            if (ReadInteger(v)) logic.TieDotSize = v;
            break;
        }
        case hPartNameSize:
            if (readPair(logic.PartNameHeight, logic.PartNameWidth)) Log("Loaded part name size.", 0);
            break;
        case hPinNumberSize:
            if (readPair(logic.PinNumberHeight, logic.PinNumberWidth)) Log("Loaded pin number size.", 0);
            break;
        case hNetNameSize:
            if (readPair(logic.NetNameHeight, logic.NetNameWidth)) Log("Loaded default net name size.", 0);
            break;
        case hSheetSize: {
            // The size is the second word after the keyword, so one more token is skipped. In
            // "SHEET SIZE A3" the current token is SIZE, this call moves to A3, and the stored
            // code is 8.
            NextToken();
            logic.SheetSize = SheetSizeCode(token_);
            Log("Loaded sheet size setting.", 0);
            break;
        }
        case hOffPageVisible: {
            int32_t v = 0;
            if (ReadInteger(v)) {
                logic.OffPageSheetNumbersVisible = v == 1;
                Log("Loaded net name sheet number visibility flag.", 0);
            }
            break;
        }
        case hOffPagePerLine: {
            int32_t v = 0;
            if (ReadInteger(v)) {
                logic.OffPageSheetNumbersPerLine = v;
                Log("Loaded net name sheet number per line setting.", 0);
            }
            break;
        }
        case hSeparators: {
            // The first character of the token becomes the left separator and the last one the
            // right, so "[]" gives "[" and "]", and a single character serves as both. The empty
            // test matters because size() - 1 would wrap around on an empty token.
            if (!AtLineEnd() && !token_.empty()) {
                logic.SheetNumberLeftSeparator = token_.substr(0, 1);
                logic.SheetNumberRightSeparator = token_.substr(token_.size() - 1);
                Log("Loaded sheet number separators.", 0);
            }
            break;
        }
        case hDefaultFont: {
            // As with the sheet size, one word between the keyword and the value is stepped over.
            // The font name is a single token.
            NextToken();
            if (!AtLineEnd()) {
                logic.DefaultFontName = token_;
                Log("Loaded default font name.", 0);
            }
            break;
        }
        case hBorder: {
            if (!AtLineEnd()) {
                logic.BorderName = token_;
                Log("Loaded border name.", 0);
            }
            break;
        }
        case hSkip: break;
    }
    // Drops values that a case did not use. Without this, ReadHeaderBlock would try them as
    // keywords.
    SkipRestOfLine();
}
