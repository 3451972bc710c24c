// *MISC* and *CAM*: layer data with colours, the CAM documents, and the
// hand-over to the RULES_SECTION reader.
#include "PadsReader.h"
#include "RT_DocumentUtils.h"

namespace {

// The position in kWords is the code stored in the document, so inserting or moving a word changes
// the codes of the words after it. SameText ignores case: "routing" gives 2, and a word that is
// not listed gives 9.
uint8_t PlotTypeCode(const AnsiString& word) {
    static const char* const kWords[] = {"CUSTOM",  "PLANE",    "ROUTING",       "PASTE_MASK",  "SOLDER_MASK",
                                         "ASSEMBLY", "DRILL_DRAWING", "NC_DRILL", "VERIFY_PHOTO"};
    for (uint8_t i = 0; i < 9; ++i)
        if (SameText(word, kWords[i])) return i;
    return 9;
}

// Works like PlotTypeCode: "Photo" gives 2, and 4 stands for a word outside the table.
uint8_t DeviceTypeCode(const AnsiString& word) {
    static const char* const kWords[] = {"PRINTER", "PEN", "PHOTO", "DRILL"};
    for (uint8_t i = 0; i < 4; ++i)
        if (SameText(word, kWords[i])) return i;
    return 4;
}

}  // namespace

// ---------------------------------------------------------------------------
// Section loops

void TPADSReader::ReadMiscSection() {
    // A failed block clears allRead for the closing log entry, but the rest of the section is
    // still read.
    bool allRead = true;
    // Only the blocks at the outer level of the section are read: a LAYER
    // keyword inside another block (the pages of a document list) is no
    // layer data.
    int depth = 0;
    while (section_ == scMisc) {
        SkipLineEnds();
        if (section_ != scMisc) break;
        if (depth == 0 && TokenIs("RULES_SECTION")) {
            if (!ReadRulesSection()) allRead = false;
        } else if (depth == 0 && TokenIs("CAM_SECTION")) {
            if (!ReadCamSection()) allRead = false;
        } else if (depth == 0 && TokenIs("LAYER") && !structure_->LayersLoaded) {
            // Once LayersLoaded is set, a further LAYER block is not read, and its braces go
            // through the depth count below. A failed read leaves the flag false, so a later LAYER
            // block is tried again.
            if (!ReadLayerData()) allRead = false;
        } else if (token_ == "{") {
            ++depth;
        } else if (token_ == "}") {
            // A stray closing brace must not push depth below zero, or the tests for depth == 0
            // would miss the blocks that follow.
            if (depth > 0) --depth;
        }
        // A block reader can run on into the next section. NextToken would then swallow a token
        // that belongs to that section's reader.
        if (section_ != scMisc) break;
        NextToken();
    }
    LogSectionFinished(allRead, "*MISC*");
}

void TPADSReader::ReadCamRulesSection() {
    bool allRead = true;
    while (section_ == scCam) {
        // Braces are not counted here, so a RULES_SECTION is taken at whatever depth it stands;
        // other tokens are passed over one by one. The && keeps ReadRulesSection from running
        // without its keyword.
        if (TokenIsAfterLineEnds("RULES_SECTION") && !ReadRulesSection()) allRead = false;
        if (section_ != scCam) break;
        NextToken();
    }
    LogSectionFinished(allRead, "*MISC*");
}

// ---------------------------------------------------------------------------
// Layers

bool TPADSReader::ReadColors(int32_t* colors) {
    // The position in this table is the index into the caller's colors array, which therefore
    // needs room for 13 values: ROUTE goes to colors[0], KEEPOUT to colors[12].
    static const char* const kSlots[] = {"ROUTE",  "VIA",      "PAD",   "COPPER",   "2DLINE",        "TEXT",  "ERROR",
                                         "TOPCOMPONENT", "BOTTOMCOMPONENT", "REFDES", "PARTTYPE", "ATTRIBUTE",
                                         "KEEPOUT"};
    NextToken();
    // Newer files write "COLORS :" before the block, as the rule blocks do.
    if (TokenIsAfterLineEnds(":")) NextToken();
    bool ok = TokenIsAfterLineEnds("{");
    while (section_ == scMisc && !AtEndOfFile() && !TokenIsAfterLineEnds("}")) {
        int slot = -1;
        for (int i = 0; i < 13; ++i)
            if (TokenIs(kSlots[i])) slot = i;
        if (slot >= 0) {
            int32_t value = 0;
            // A known slot without a readable integer keeps its earlier value and makes the whole
            // call fail, which in turn makes ReadLayer drop the layer.
            if (NextInteger(value))
                colors[slot] = value;
            else
                ok = false;
        } else {
            // Unknown words are passed over without failing, and so is the opening brace. The loop
            // stops on the closing brace and leaves it as the current token for the caller to step
            // over.
            NextToken();
        }
    }
    return ok;
}

// Expects the reader just behind the layer number, which ReadLayerData has already taken. The new
// layer belongs to this method until AddPadsItemObject; before that, a failure has to delete it.
bool TPADSReader::ReadLayer(int32_t number) {
    bool ok = TokenIsAfterLineEnds("{");
    auto* layer = new TPadsLayer(structure_->Board);
    layer->Number = number;
    while (section_ == scMisc && !AtEndOfFile() && !TokenIsAfterLineEnds("}")) {
        if (TokenIs("LAYER_NAME")) {
            // The rest of the line is taken, not one word, so a name with blanks in it such as
            // "Inner Layer 2" stays whole.
            layer->LayerName = TrimRight(ReadRestOfLine());
        } else if (TokenIs("LAYER_TYPE")) {
            NextString(layer->LayerType);
        } else if (TokenIs("PLANE")) {
            NextString(layer->Plane);
        } else if (TokenIs("ROUTING_DIRECTION")) {
            NextString(layer->RoutingDirection);
        } else if (TokenIs("COMPONENT")) {
            NextString(layer->Component);
        } else if (TokenIs("ROUTABLE")) {
            NextString(layer->Routable);
        } else if (TokenIs("VISIBLE")) {
            NextString(layer->Visible);
        } else if (TokenIs("SELECTABLE")) {
            NextString(layer->Selectable);
        } else if (TokenIs("ENABLED")) {
            NextString(layer->Enabled);
        } else if (TokenIs("COLORS")) {
            if (!ReadColors(layer->Colors->Colors.data())) ok = false;
            // ReadColors stops on the closing brace of its own block. Without this step the loop
            // condition would take that brace for the end of the layer and lose the fields after
            // COLORS.
            NextToken();
        } else if (TokenIs("LAYER_THICKNESS")) {
            // An unreadable number here or in the next two fields rejects the layer, while the
            // results of the NextString calls above are not checked.
            if (!NextNumber(layer->LayerThickness)) ok = false;
        } else if (TokenIs("COPPER_THICKNESS")) {
            if (!NextNumber(layer->CopperThickness)) ok = false;
        } else if (TokenIs("DIELECTRIC")) {
            if (!NextNumber(layer->Dielectric)) ok = false;
        } else if (TokenIs("NET")) {
            AnsiString net;
            NextString(net);
            // The net is recorded in the structure under the layer number and not in the layer
            // object, so several NET lines in one block each add an entry.
            structure_->AddPlaneNet(net, number);
        } else if (TokenIs("ASSOCIATED_SILK_SCREEN")) {
            layer->AssociatedSilkScreen = TrimRight(ReadRestOfLine());
        } else if (TokenIs("ASSOCIATED_PASTE_MASK")) {
            layer->AssociatedPasteMask = TrimRight(ReadRestOfLine());
        } else if (TokenIs("ASSOCIATED_SOLDER_MASK")) {
            layer->AssociatedSolderMask = TrimRight(ReadRestOfLine());
        } else if (TokenIs("ASSOCIATED_ASSEMBLY")) {
            layer->AssociatedAssembly = TrimRight(ReadRestOfLine());
        } else {
            NextToken();
        }
    }
    if (!ok) {
        Log("Error loading information for layer: " + IntToStr(number), 2);
        delete layer;
        return false;
    }
    // Layers are filed by name, so a nameless one needs a substitute: layer 5 starts from
    // "Layer_5", and MakeUniqueName gets the list of layers already filed.
    if (layer->LayerName.empty()) layer->LayerName = MakeUniqueName(*structure_->Layers, "Layer_" + IntToStr(number), false);
    const AnsiString name = layer->LayerName;
    structure_->Layers->AddPadsItemObject(name, layer);
    if (LogsEvents()) Log("Loaded information for layer: " + IntToStr(number), 0);
    return true;
}

bool TPADSReader::ReadLayerData() {
    SkipRestOfLine();
    Log("Information about layers found in file.", 0);
    bool ok = TokenIsAfterLineEnds("{");
    while (section_ == scMisc && !AtEndOfFile() && !TokenIsAfterLineEnds("}")) {
        if (TokenIs("LAYER")) {
            NextToken();
            // LAYER counts as the start of a layer only when an integer follows; otherwise the
            // word is passed over and the block stays valid.
            if (kind_ == tkInteger) {
                int32_t number = 0;
                ReadInteger(number);
                if (!ReadLayer(number)) ok = false;
            }
        }
        if (section_ != scMisc) break;
        NextToken();
    }
    // True only if the opening brace was found and no layer failed. Layers that were read
    // correctly stay in the list even when another one fails.
    structure_->LayersLoaded = ok;
    if (ok)
        Log("Information about layers sucessfuly loaded.", 0);
    else
        Log("Error loading information about layers.", 2);
    return ok;
}

// ---------------------------------------------------------------------------
// CAM documents

bool TPADSReader::SkipTable() {
    // The contents of the table are not kept. The first closing brace ends it, so this works only
    // for tables without nested blocks. The result is false when the section ends before the table
    // does.
    NextToken();
    if (!NextTokenIs("{")) return false;
    while (section_ == scMisc && !AtEndOfFile() && !TokenIs("}")) NextToken();
    if (TokenIs("}")) NextToken();
    return section_ == scMisc;
}

bool TPADSReader::ReadCamDocument() {
    NextToken();
    const AnsiString name = ReadWordsToLineEnd();
    // The document is in the list before its fields are read, so after a failure it stays there
    // with the values set so far.
    TPADSCamDocument* document = structure_->CamSection->Documents->AddDocument(name);
    bool ok = true;
    // A document without a block is no error and keeps its initial values.
    if (!NextTokenIs("{")) return ok;
    for (;;) {
        // Each pass steps first and tests afterwards, so a branch has to leave the last token it
        // used as the current one. Stepping further would skip the next keyword.
        NextToken();
        SkipLineEnds();
        if (TokenIs("}") || section_ != scMisc || AtEndOfFile()) break;
        if (TokenIs("DOC_PLOT_TYPE")) {
            NextToken();
            if (LogsEvents())
                Log("Loaded plot type from position " + IntToStr(tokenColumn_) + " in line: " + LineText() + ".", 0);
            document->PlotType = PlotTypeCode(token_);
        } else if (TokenIs("DOC_DEVICE_TYPE")) {
            NextToken();
            if (LogsEvents())
                Log("Loaded CAM device type from position " + IntToStr(tokenColumn_) + " in line: " + LineText() + ".",
                    0);
            document->DeviceType = DeviceTypeCode(token_);
        } else if (TokenIs("DOC_LAYER_NUMBERS")) {
            NextToken();
            while (!AtLineEnd()) {
                int32_t layer = 0;
                if (!ReadInteger(layer)) {
                    ok = false;
                    break;
                }
                // Layers count from 1 and the set from 0, so layer 1 sets entry 0 and layer 30
                // sets entry 29. Numbers outside 1 to 30 are ignored without an error.
                if (layer >= 1 && layer <= 30) document->LayerSet[static_cast<size_t>(layer - 1)] = true;
            }
            // The break above leaves only the number loop; this one ends the document.
            if (!ok) break;
        } else if (TokenIs("DOC_PAD_OVERSIZE")) {
            if (!NextNumber(document->PadOversize)) ok = false;
        }
    }
    if (TokenIs("}")) NextToken();
    return ok;
}

bool TPADSReader::ReadCamDocumentList() {
    NextToken();
    if (!NextTokenIs("{")) return false;
    bool ok = true;
    for (;;) {
        NextToken();
        SkipLineEnds();
        if (TokenIs("}") || section_ != scMisc || AtEndOfFile()) break;
        if (TokenIs("CAM_DOC_DIRECTORY")) {
            NextToken();
            structure_->CamSection->Documents->Directory = token_;
        } else if (TokenIs("CAM_DOC_NAME")) {
            // A failed document ends the list, while a failed list or table in ReadCamSection only
            // clears ok and lets the loop go on.
            if (!ReadCamDocument()) {
                ok = false;
                break;
            }
        }
    }
    if (TokenIs("}")) NextToken();
    return ok;
}

bool TPADSReader::ReadCamSection() {
    if (!TokenIs("CAM_SECTION")) return false;
    NextToken();
    if (!NextTokenIs("{")) return false;
    bool ok = true;
    for (;;) {
        NextToken();
        SkipLineEnds();
        if (TokenIs("}") || section_ != scMisc || AtEndOfFile()) break;
        if (TokenIs("CAM_DOC_LIST")) {
            if (!ReadCamDocumentList()) ok = false;
        } else if (TokenIs("CAM_DRILL_SPEED_FEED_TABLE") || TokenIs("CAM_APERTURE_TABLE") ||
                   TokenIs("CAM_DRILL_SYMBOL_TABLE")) {
            if (!SkipTable()) ok = false;
        } else if (TokenIs("CAM_AUGMENT_ON_THE_FLY")) {
            // Steps onto the setting's value so that the next pass does not test it as a keyword.
            NextToken();
        }
    }
    if (TokenIs("}")) NextToken();
    return ok;
}
