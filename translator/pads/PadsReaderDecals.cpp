// PCB decals (two layouts and the decal library), terminals, pad stacks,
// pads and via definitions.
#include "PadsPadStacks.h"
#include "PadsParts.h"
#include "PadsReader.h"
#include "PadsShapes.h"

namespace {

// Turns the decal and via parts of a PADS file into footprints, pad stacks, pads and vias on the
// board. The section loops hand one record at a time to a decal or via reader; a decal reader
// takes the counts from the header line and then reads its lists in file order, down to single
// pads. All of them share the scanner's current token and section_, so each reader must leave the
// scanner at the start of the next record. An object that fails to load is normally deleted by the
// method that created it; library decals are kept even then.
struct TPadShapeWord {
    const char* Word;
    uint8_t Shape;
};
// ReadPad upper-cases the word from the file and compares it whole, so "rt" finds RT and is not
// mistaken for R. The order of the rows has no effect.
constexpr TPadShapeWord kPadShapes[] = {
    {"R", cPadRound},          {"S", cPadSquare},         {"A", cPadAnnular},          {"O", cPadOctagonal},
    {"OF", cPadOvalFinger},    {"RF", cPadRectFinger},    {"RT", cPadRoundThermal},    {"ST", cPadSquareThermal},
    {"RA", cPadRoundAntiPad},  {"SA", cPadSquareAntiPad},
};

// Finds the words anywhere in the name and in any case, so "MyMicroVia2" counts as a via.
// ReadDecalItem acts on the answer only for file versions below 7.
bool IsViaDecalName(const AnsiString& name) {
    const AnsiString upper = UpperCase(name);
    for (const char* w : {"STANDARDVIA", "MICROVIA", "BURIEDVIA", "JMPVIA"})
        if (upper.find(w) != AnsiString::npos) return true;
    return false;
}

// The codes split into a multiple of 16 and a remainder of 0 to 2: the result is 3 less one per
// 16, plus 3 per unit of the remainder. For 17 that is 3 - 1 + 3 = 5, for 34 it is 3 - 2 + 6 = 7.
// An unlisted code keeps the text's current justification.
uint8_t LibraryJustification(int32_t value, uint8_t current) {
    switch (value) {
        case 0: return 3;
        case 1: return 6;
        case 2: return 9;
        case 16: return 2;
        case 17: return 5;
        case 18: return 8;
        case 32: return 1;
        case 33: return 4;
        case 34: return 7;
        default: return current;
    }
}

}  // namespace

// ---------------------------------------------------------------------------
// Pads and pad stacks

bool TPADSReader::ReadPad(TPad& pad, TPadHoleDef& hole, bool viaPad) {
    SkipLineEnds();
    AnsiString shapeWord;
    bool ok = ReadInteger(pad.Layer) && ReadNumber(pad.Width);
    if (ok) {
        ReadString(shapeWord);
        const AnsiString upper = UpperCase(shapeWord);
        bool known = false;
        for (const TPadShapeWord& s : kPadShapes)
            if (upper == s.Word) {
                pad.Shape = s.Shape;
                known = true;
                break;
            }
        // An unknown shape is only a warning: the pad goes on as round, and the rest of the line
        // is read by the round layout.
        if (!known) {
            pad.Shape = cPadRound;
            Log("Unknown pad shape: " + shapeWord + " in line:" + LineText() + ". Converting PAD shape to round form.", 1);
        }
        if (pad.Layer >= 1 && pad.Layer <= structure_->LayerCount - 1 && pad.Shape < 6)
            structure_->HasMidLayerPads = true;
        switch (pad.Shape) {
            case cPadOvalFinger:
            case cPadRectFinger:
                ok = ReadNumber(pad.FingerRotation) && ReadNumber(pad.Length) && ReadNumber(pad.FingerOffset);
                break;
            case cPadRoundThermal:
            case cPadSquareThermal: {
                // A via gives the outer size before the spoke angle, a decal
                // the angle first; the spoke width and count follow.
                double first = 0, second = 0;
                ok = ReadNumber(first) && ReadNumber(second) && ReadNumber(pad.SpokeWidth) &&
                     ReadInteger(pad.SpokeCount);
                // Example: a via's "60 45 10 4" and a decal's "45 60 10 4" both give Length 60,
                // ThermalRotation 45, SpokeWidth 10 and SpokeCount 4.
                pad.Length = viaPad ? first : second;
                pad.ThermalRotation = viaPad ? second : first;
                structure_->HasThermals = true;
                break;
            }
            default:
                // These shapes carry no finger values, so the length follows the width. Only an
                // annular pad may have one more number, its inner diameter, and a bad one there
                // fails the pad.
                pad.FingerRotation = 0;
                pad.FingerOffset = 0;
                pad.Length = pad.Width;
                if (pad.Shape == cPadAnnular && !AtLineEnd()) ok = ReadNumber(pad.InnerDiameter);
                break;
        }
        // A section whose remarks give pad lines without the corner radius
        // has none.
        if (ok && structure_->NewerLayout && remarkPadCornerRadius_ != 0 &&
            (pad.Shape == cPadSquare || pad.Shape == cPadRectFinger) && IsNumeric())
            ReadNumber(pad.CornerRadius);
        if (ok) {
            // The hole fields are optional and positional: drill, plating word, slot rotation,
            // slot length, slot offset. Their read results are not checked, so a bad one does not
            // fail the pad. An "N" clears the plating; no other word sets it again.
            if (!AtLineEnd()) ReadNumber(hole.Drill);
            if (!AtLineEnd()) {
                AnsiString plated;
                ReadString(plated);
                if (plated == "N") hole.PlatedHole = false;
            }
            if (!AtLineEnd()) ReadNumber(hole.SlotRotation);
            if (!AtLineEnd()) ReadNumber(hole.SlotLength);
            if (!AtLineEnd()) ReadNumber(hole.SlotOffset);
        }
    }
    // Done for good and bad pads alike, so that the caller's next pad begins on its own line.
    SkipRestOfLine();
    if (ok) {
        if (LogsEvents()) Log("Pad data loaded, line: " + LineText() + ".", 0);
    } else {
        Log("Bad pad data in line: " + LineText() + ".", 2);
    }
    return ok;
}

// Reads the PAD line (pin number, number of pad lines, optional hole data) and then the pad lines.
// On false the caller deletes the stack, together with whatever it had collected.
bool TPADSReader::ReadPadStack(TPadStack& stack) {
    SkipLineEnds();
    bool ok = true;
    if (kind_ == tkSignalKeyword && TokenIs("PAD")) {
        NextToken();
    } else {
        Log("'PAD' expected in line: " + LineText(), 2);
        ok = false;
    }
    if (ok) ok = ReadInteger(stack.PinNumber) && ReadInteger(stack.LayerCount);
    if (ok) {
        bool plated = true;
        if (!AtLineEnd()) {
            // The first token after the count is consumed as the plating word whatever it is; only
            // "N" makes the hole unplated. The drill is looked for after it.
            plated = !TokenIs("N");
            NextToken();
        }
        stack.Hole->PlatedHole = plated;
        if (!AtLineEnd()) {
            ReadNumber(stack.Hole->Drill);
            if (!AtLineEnd()) ReadNumber(stack.Hole->SlotRotation);
            if (!AtLineEnd()) ReadNumber(stack.Hole->SlotLength);
            if (!AtLineEnd()) ReadNumber(stack.Hole->SlotOffset);
        }
        SkipRestOfLine();
    } else {
        Log("Bad pad stack data in line: " + LineText() + ". Can't load pad stack.", 2);
    }
    // If the header was bad but gave a count, the pad lines are still read and thrown away to keep
    // the scanner in step. The first bad pad line ends the loop.
    for (int32_t i = 0; i < stack.LayerCount && !AtEndOfFile(); ++i) {
        auto* pad = new TPad(&stack);
        const bool padOk = ReadPad(*pad, *stack.Hole, false);
        if (!ok || !padOk) {
            delete pad;
            if (!padOk) {
                ok = false;
                break;
            }
            continue;
        }
        stack.Pads->AddItem(pad);
    }
    // Copied only after the last pad line, because any of those lines may change the shared hole.
    // With 30 in the header and 35 on the third pad line, all pads of the stack get 35.
    for (int i = 0; i < stack.PadCount(); ++i) {
        stack.GetPad(i)->Drill = stack.Hole->Drill;
        stack.GetPad(i)->Plated = stack.Hole->PlatedHole;
    }
    return ok;
}

// ---------------------------------------------------------------------------
// Decal parts

bool TPADSReader::ReadTerminal(TPADSFootPrint& decal) {
    SkipLineEnds();
    // The section ended before the announced number of terminals was reached. That is not reported
    // as a bad pin, and no pin is created.
    if (section_ != scPartDecal) return true;
    auto* pin = new TPadsPin(&decal);
    bool ok = true;
    // The X value may be glued to a leading T: "T-50.5" gives X = -50.5. A plain number without
    // the T is accepted too.
    if (!IsNumeric() && !token_.empty() && (token_[0] == 'T' || token_[0] == 't')) {
        double x = 0;
        if (TryStrToFloat(token_.substr(1), x)) {
            pin->X = x;
            NextToken();
        } else {
            ok = false;
        }
    } else {
        ok = kind_ == tkInteger || kind_ == tkNumber;
        if (ok) ReadNumber(pin->X);
    }
    if (ok) ok = ReadNumber(pin->Y) && ReadNumber(pin->NameX) && ReadNumber(pin->NameY);
    // Newer files name the pin after its coordinates (1, A, G1): connections
    // use that name. Without it the pin is known by its position.
    if (ok && !AtLineEnd()) ReadString(pin->Name);
    if (ok) {
        // Numbered from 1 by the pins kept so far, so a rejected terminal leaves no gap: if the
        // third is bad, the fourth gets index 3.
        pin->PinIndex = decal.Pins->Count() + 1;
        decal.Pins->AddItem(pin);
        if (LogsEvents()) Log("Loaded pin information for footprint: " + decal.Name + ".", 0);
    } else {
        Log("Invalid pin data discarded.", 2);
        delete pin;
    }
    SkipRestOfLine();
    return ok;
}

// A bad piece marks the result but does not stop the loop, so the lists that follow are still met
// at their own place. If the section ends early, the loop stops without counting that as a
// failure.
bool TPADSReader::ReadDecalPieces(TPADSFootPrint& decal, int32_t count) {
    bool ok = true;
    for (int32_t i = 0; i < count && !AtEndOfFile(); ++i) {
        const size_t mark = Mark();
        SkipLineEnds();
        if (section_ != scPartDecal) break;
        if (!ReadPiece(decal, true)) ok = false;
        if (!MadeProgress(mark, "a decal piece")) break;
    }
    return ok;
}

bool TPADSReader::ReadDecalTexts(TPADSFootPrint& decal, int32_t count) {
    bool ok = true;
    for (int32_t i = 0; i < count && !AtEndOfFile(); ++i) {
        const size_t mark = Mark();
        auto* text = new TPadsText(&decal);
        if (ReadText(*text)) {
            decal.Texts->AddItem(text);
        } else {
            delete text;
            ok = false;
        }
        if (!MadeProgress(mark, "a decal text")) break;
    }
    return ok;
}

// The section check sits in ReadTerminal. Once the section has ended, that call no longer moves
// the scanner, and MadeProgress stops the loop however large the count is.
bool TPADSReader::ReadDecalTerminals(TPADSFootPrint& decal, int32_t count) {
    bool ok = true;
    for (int32_t i = 0; i < count && !AtEndOfFile(); ++i) {
        const size_t mark = Mark();
        if (!ReadTerminal(decal)) ok = false;
        if (!MadeProgress(mark, "a decal terminal")) break;
    }
    return ok;
}

// Only a stack that was read completely joins the decal; a failed one is deleted and the next is
// tried.
bool TPADSReader::ReadDecalPadStacks(TPADSFootPrint& decal, int32_t count) {
    bool ok = true;
    for (int32_t i = 0; i < count && !AtEndOfFile(); ++i) {
        const size_t mark = Mark();
        SkipLineEnds();
        if (section_ != scPartDecal) break;
        auto* stack = new TPadStack(&decal);
        if (ReadPadStack(*stack)) {
            decal.PadStacks->AddItem(stack);
        } else {
            delete stack;
            ok = false;
        }
        if (!MadeProgress(mark, "a pad stack")) break;
    }
    return ok;
}

// Consumes the units word in every case, even when the file's basic units override it, because the
// header numbers come right after it. Without a valid word a library decal falls back to basic
// units and a design decal to the file's units.
void TPADSReader::ReadDecalUnitsWord(TPADSFootPrint& decal, bool library) {
    AnsiString word;
    ReadString(word);
    if (!library && structure_->FileUnits == cPadsUnitsBasic) {
        decal.LocalUnits = cPadsUnitsBasic;
    } else if (SameText(word, "M")) {
        decal.LocalUnits = cPadsUnitsMetric;
    } else if (SameText(word, "I")) {
        decal.LocalUnits = cPadsUnitsMils;
    } else if (library) {
        Log("WARNING: Footprint: " + decal.Name + " has no local units defined. Using basic units instead.", 1);
        decal.LocalUnits = cPadsUnitsBasic;
    } else {
        Log("WARNING: Footprint: " + decal.Name + " has no local units defined. Using global instead.", 1);
        decal.LocalUnits = structure_->FileUnits;
    }
}

// The name has already been read by ReadDecalItem, which needs it to recognise vias. A number
// standing here means the line has no units word, and the file's units apply.
bool TPADSReader::ReadDecalBefore30(TPADSFootPrint& decal) {
    if (IsNumeric())
        decal.LocalUnits = structure_->FileUnits;
    else
        ReadDecalUnitsWord(decal, false);
    bool ok = ReadNumber(decal.X) && ReadNumber(decal.Y) && ReadNumber(decal.LegacyValue1) &&
              ReadNumber(decal.LegacyValue2) && ReadNumber(decal.LegacyValue3) && ReadInteger(decal.PieceCount) &&
              ReadInteger(decal.TerminalCount) && ReadInteger(decal.PadStackCount);
    if (ok && !AtLineEnd()) ok = ReadInteger(decal.TextCount);
    SkipRestOfLine();
    // Without a valid header the counts cannot be relied on, so none of the lists is attempted.
    if (!ok) return false;
    // The call stands on the left of a plain &, so it runs even after an earlier list failed.
    // Written as ok && call, a bad piece would leave the texts, terminals and pad stacks unread in
    // the stream.
    ok = ReadDecalPieces(decal, decal.PieceCount) & ok;
    ok = ReadDecalTexts(decal, decal.TextCount) & ok;
    ok = ReadDecalTerminals(decal, decal.TerminalCount) & ok;
    ok = ReadDecalPadStacks(decal, decal.PadStackCount) & ok;
    return ok;
}

// Unlike the older layout, this one reads the name itself, has no legacy values, and may give a
// label count after the text count. The labels stand between the texts and the terminals, so the
// order of the calls must stay.
bool TPADSReader::ReadDecalFrom30(TPADSFootPrint& decal) {
    ReadString(decal.Name);
    ReadDecalUnitsWord(decal, false);
    bool ok = ReadNumber(decal.X) && ReadNumber(decal.Y) && ReadInteger(decal.PieceCount) &&
              ReadInteger(decal.TerminalCount) && ReadInteger(decal.PadStackCount);
    if (ok && !AtLineEnd()) ok = ReadInteger(decal.TextCount);
    if (ok && !AtLineEnd()) ok = ReadInteger(decal.LabelCount);
    SkipRestOfLine();
    if (!ok) return false;
    ok = ReadDecalPieces(decal, decal.PieceCount) & ok;
    ok = ReadDecalTexts(decal, decal.TextCount) & ok;
    if (decal.LabelCount > 0) ok = ReadLabelList(*decal.Labels, decal.LabelCount) & ok;
    ok = ReadDecalTerminals(decal, decal.TerminalCount) & ok;
    ok = ReadDecalPadStacks(decal, decal.PadStackCount) & ok;
    return ok;
}

// Chooses the layout by file version: 14 and up is the newer one. Below 7, a decal with a via name
// is handed to ReadVia and ends up among the vias instead of the footprints.
bool TPADSReader::ReadDecalItem() {
    TPADSPCBBoard& board = *structure_->Board;
    auto* decal = new TPADSFootPrint(&board);
    bool ok;
    if (Version() >= 14) {
        ok = ReadDecalFrom30(*decal);
    } else {
        ReadString(decal->Name);
        if (IsViaDecalName(decal->Name) && Version() < 7) {
            // The copy is needed because the name inside the decal dies with it on the next line,
            // while ReadVia still uses it.
            const AnsiString name = decal->Name;
            delete decal;
            return ReadVia(name);
        }
        ok = ReadDecalBefore30(*decal);
    }
    if (ok) {
        if (LogsEvents()) {
            Log("Loaded Footprint       :" + decal->Name, 0);
            Log("Number of pins         :" + IntToStr(decal->TerminalCount), 0);
        }
        const AnsiString name = decal->Name;
        board.Footprints->AddPadsItemObject(name, decal);
    } else {
        Log("Error Loading Footprint  :" + decal->Name, 2);
        delete decal;
    }
    return ok;
}

void TPADSReader::ReadDecalSection() {
    SkipRestOfLine();
    SkipLineEnds();
    bool allRead = true;
    while (section_ == scPartDecal) {
        const size_t before = p_;
        if (!ReadDecalItem()) allRead = false;
        SkipLineEnds();
        // A record that consumed nothing would be tried again forever; stepping one token on
        // guarantees that the loop ends.
        if (p_ == before) NextToken();
    }
    LogSectionFinished(allRead, "*DECALS*");
}

// ---------------------------------------------------------------------------
// The decal library

bool TPADSReader::ReadLibraryText(TPADSFootPrint& decal) {
    SkipLineEnds();
    auto* text = new TPadsText(&decal);
    int32_t mirrored = 0, justification = 0, unused = 0;
    const bool ok = ReadNumber(text->X) && ReadNumber(text->Y) && ReadNumber(text->Rotation) &&
                    ReadInteger(text->Layer) && ReadNumber(text->Height) && ReadNumber(text->LineWidth) &&
                    ReadInteger(mirrored) && ReadInteger(justification) && ReadInteger(unused);
    text->Mirrored = mirrored == 1;
    text->Justification = LibraryJustification(justification, text->Justification);
    AnsiString font;
    if (!AtLineEnd()) font = ReadRestOfLine();
    text->Bold = font.find("Bold") != AnsiString::npos;
    text->Italic = font.find("Italic") != AnsiString::npos;
    text->Text = ReadRestOfLine();
    NextToken();
    if (ok)
        decal.Texts->AddItem(text);
    else
        delete text;
    return ok;
}

// Gives a library decal a part and a part type of the same name, so that it stands on the board
// like a placed component. It must run after the texts are read, since the part's labels are
// copied from them.
void TPADSReader::AddDefaultPartAndType(TPADSFootPrint& decal) {
    TPADSPCBBoard& board = *structure_->Board;
    auto* part = new TPadsPart(&board);
    part->Name = decal.Name;
    part->PartTypeText = decal.Name;
    part->X = decal.X;
    part->Y = decal.Y;
    part->RefDesX = 100;
    part->RefDesY = 100;
    part->RefDesValue3 = 0;
    for (int i = 0; i < decal.TextListCount(); ++i) {
        const TPadsText* text = decal.GetShapeText(i);
        TPadsLabel* label = part->Labels->NewLabel();
        label->X = text->X;
        label->Y = text->Y;
        label->Rotation = text->Rotation;
        label->Mirrored = text->Mirrored;
        label->Height = text->Height;
        label->LineWidth = text->LineWidth;
        label->Layer = text->Layer;
        label->Justification = text->Justification;
        label->Text = text->Text;
        label->Visibility = 2;
        label->RightReading = 0;
    }
    part->LabelCount = part->Labels->Count();
    auto* type = new TPADSPartType(&board);
    type->Name = decal.Name;
    type->DecalNames = decal.Name;
    type->Units = cPadsUnitsMils;
    type->LogicFamily = "CAP";
    if (board.PartTypes->AddPadsItemObject(decal.Name, type) >= 0 && LogsEvents())
        Log("Loaded part type: " + decal.Name + ".", 0);
    board.Parts->AddPadsItemObject(decal.Name, part);
}

// Reads one library decal. It is added to the board even when its header is bad; the return value
// only tells the section loop that not everything was read.
bool TPADSReader::ReadLibraryDecal() {
    TPADSPCBBoard& board = *structure_->Board;
    auto* decal = new TPADSFootPrint(&board);
    ReadString(decal->Name);
    ReadDecalUnitsWord(*decal, true);
    int32_t texts1 = 0, texts2 = 0, unused = 0;
    const bool header = ReadNumber(decal->X) && ReadNumber(decal->Y) && ReadInteger(decal->AttributeCount) &&
                        ReadInteger(texts1) && ReadInteger(decal->PieceCount) && ReadInteger(texts2) &&
                        ReadInteger(decal->TerminalCount) && ReadInteger(decal->PadStackCount) &&
                        ReadInteger(unused);
    // The library counts its texts in two groups, one before the pieces and one after them. With 2
    // and 3 the decal has 5 texts, and the two loops below read them at their separate places.
    decal->TextCount = texts1 + texts2;
    SkipRestOfLine();
    // Passes over blank lines and lines starting with a quote until the first line of real data.
    // The attribute count from the header is not used for this.
    while (!AtEndOfFile() && (kind_ == tkLineEnd || (!token_.empty() && token_[0] == '"'))) {
        SkipRestOfLine();
        NextToken();
    }
    if (header) {
        // Failures inside the decal are logged by their readers; the decal
        // stays, so that what could be read is placed.
        for (int32_t i = 0; i < texts1 && !AtEndOfFile(); ++i) {
            const size_t mark = Mark();
            ReadLibraryText(*decal);
            if (!MadeProgress(mark, "a library text")) break;
        }
        ReadDecalPieces(*decal, decal->PieceCount);
        for (int32_t i = 0; i < texts2 && !AtEndOfFile(); ++i) {
            const size_t mark = Mark();
            ReadLibraryText(*decal);
            if (!MadeProgress(mark, "a library text")) break;
        }
        ReadDecalTerminals(*decal, decal->TerminalCount);
        ReadDecalPadStacks(*decal, decal->PadStackCount);
    }
    AddDefaultPartAndType(*decal);
    if (LogsEvents()) {
        Log("Loaded Footprint       :" + decal->Name, 0);
        Log("Number of pins         :" + IntToStr(decal->TerminalCount), 0);
    }
    const AnsiString name = decal->Name;
    board.Footprints->AddPadsItemObject(name, decal);
    return header;
}

void TPADSReader::ReadDecalLibraryBody() {
    SkipRestOfLine();
    SkipLineEnds();
    // The section is set by hand here, because the loop below as well as ReadDecalPieces,
    // ReadTerminal and ReadDecalPadStacks stop when it is not the decal section. An end already
    // reached is left standing, so an empty library reads nothing.
    if (section_ != scEnd) section_ = scPartDecal;
    bool allRead = true;
    while (section_ == scPartDecal) {
        const size_t before = p_;
        if (!ReadLibraryDecal()) allRead = false;
        SkipLineEnds();
        if (p_ == before) NextToken();
    }
    LogSectionFinished(allRead, "*DECALS*");
}

// ---------------------------------------------------------------------------
// Vias

bool TPADSReader::ReadVia(const AnsiString& name) {
    SkipLineEnds();
    TPADSPCBBoard& board = *structure_->Board;
    auto* via = new TPadsVia(&board);
    via->Name = name;
    bool ok;
    int32_t padLines = 0, skipLines = 0;
    const bool oldDecalVia = section_ == scPartDecal && Version() < 7;
    if (!oldDecalVia) {
        via->InViaSection = true;
        ReadString(via->Name);
        ok = ReadNumber(via->Drill) && ReadInteger(padLines);
        // The layer span is optional, but a start layer without a valid end layer fails the via.
        if (ok && !AtLineEnd()) ok = ReadInteger(via->StartLayer) && ReadInteger(via->EndLayer);
    } else {
        via->InViaSection = false;
        // Passes up to six header values that a via does not keep, and one "0" if it follows; then
        // come the number of lines to skip and the number of pad lines.
        for (int i = 0; i < 6 && !AtLineEnd(); ++i) NextToken();
        if (token_ == "0") NextToken();
        ok = ReadInteger(skipLines) && ReadInteger(padLines);
    }
    SkipRestOfLine();
    for (int32_t i = 0; i < skipLines && !AtEndOfFile(); ++i) {
        NextToken();
        SkipRestOfLine();
    }
    SkipLineEnds();
    if (oldDecalVia && ok) {
        if (TokenIsAfterLineEnds("PAD")) {
            // The first step leaves the PAD word, the second passes the pin number, and the count
            // then replaces the one from the header. "PAD 0 3" gives three pad lines.
            NextToken();
            NextToken();
            ok = ReadInteger(padLines);
            SkipRestOfLine();
        } else {
            Log("Error in line: " + LineText() + " at position " + IntToStr(tokenColumn_) +
                    ". Expected 'PAD' and found this: " + token_,
                2);
        }
    }
    // A failed pad fails the via; the later pad lines are still read, so
    // that the next via starts on its own line.
    TPadHoleDef hole;
    for (int32_t i = 0; i < padLines && !AtEndOfFile(); ++i) {
        const size_t mark = Mark();
        auto* pad = new TPad(via);
        pad->Plated = true;
        pad->Drill = 0;
        // The true selects the via order of the thermal values, outer size before angle.
        const bool padOk = ReadPad(*pad, hole, true);
        if (ok && padOk) {
            via->Pads->AddItem(pad);
        } else {
            ok = false;
            delete pad;
        }
        if (!MadeProgress(mark, "a via pad")) break;
    }
    if (ok) {
        if (LogsEvents()) Log("Loaded via: " + via->Name, 0);
        const AnsiString key = via->Name;
        board.Vias->AddPadsItemObject(key, via);
    } else {
        Log("Error loading data for via: " + via->Name + ". Data will be discarded.", 2);
        delete via;
    }
    return ok;
}

void TPADSReader::ReadViaSection() {
    SkipRestOfLine();
    SkipLineEnds();
    bool allRead = true;
    while (section_ == scVia) {
        const size_t before = p_;
        // The name passed is not used in this section, as ReadVia takes it from the via's own
        // line.
        if (!ReadVia(AnsiString())) allRead = false;
        SkipLineEnds();
        if (p_ == before) NextToken();
    }
    LogSectionFinished(allRead, "*VIA*");
}
