// *PARTTYPE*, *PART*, *JUMPER* and *CLUSTER*.
#include "PadsParts.h"
#include "PadsReader.h"

// ---------------------------------------------------------------------------
// Part types

bool TPADSReader::ReadPartType() {
    // Outside the section there is nothing to read, and that counts as success, so it does not
    // spoil the section's result.
    if (section_ != scPartType) return true;
    TPADSPCBBoard& board = *structure_->Board;
    auto* type = new TPADSPartType(&board);
    ReadString(type->Name);
    ReadString(type->DecalNames);
    type->Units = cPadsUnitsMils;
    // The first test also skips line ends, so the second one looks at the same token and must stay
    // behind it. The unit letter is optional; without it the type stays in mils.
    if (TokenIsAfterLineEnds("I") || TokenIs("M")) {
        AnsiString units;
        ReadString(units);
        type->Units = SameText(units, "M") ? cPadsUnitsMetric : cPadsUnitsMils;
    }
    ReadString(type->LogicFamily);
    int32_t attributes = 0, gates = 0, signalPins = 0, pinNames = 0, fifth = 0;
    // The && chain reads the four counts in file order and stops at the first bad one. Only these
    // counts decide whether the type is kept; gaps in the lists below do not reject it.
    const bool ok = ReadInteger(attributes) && ReadInteger(gates) && ReadInteger(signalPins) && ReadInteger(pinNames);
    if (ok) {
        // A fifth integer marks the longer header. With four, the values move up one place: "1 2 3
        // 0" becomes gates 1, signal pins 2, pin names 3, flags 0 and no attributes. The
        // assignments run from the last count to the first so that none is overwritten before it
        // is copied.
        if (kind_ == tkInteger) {
            ReadInteger(fifth);
        } else {
            // The older header has one count fewer.
            fifth = pinNames;
            pinNames = signalPins;
            signalPins = gates;
            gates = attributes;
            attributes = 0;
        }
        SkipRestOfLine();
    }
    type->AttributeCount = attributes;
    type->GateCount = gates;
    type->SignalPinCount = signalPins;
    type->PinMapCount = pinNames;
    type->Flags = fifth;
    if (ok) {
        // The counts come from the file and may exceed what is there, so the loops below also stop
        // at the end of the section or file.
        auto inSection = [&] { return section_ == scPartType && !AtEndOfFile(); };
        if (attributes > 0) {
            SkipLineEnds();
            // Each attribute takes one whole line, and its text is not stored. MadeProgress ends
            // the loop if a pass leaves the reader where it was.
            for (int32_t i = 0; i < attributes && inSection(); ++i) {
                const size_t mark = Mark();
                SkipWholeLine();
                if (AtEndOfFile() || !MadeProgress(mark, "a part-type attribute line")) break;
            }
        }
        if (gates > 0) {
            SkipLineEnds();
            // Skips lines until one starts with G or S in either case; only the first letter is
            // tested.
            while (inSection() && !(token_.size() > 0 && (UpCase(token_[0]) == 'G' || UpCase(token_[0]) == 'S'))) {
                SkipRestOfLine();
                SkipLineEnds();
            }
            for (int32_t g = 0; g < gates && inSection(); ++g) {
                SkipLineEnds();
                NextToken();
                NextToken();
                int32_t pins = 0;
                // Two tokens are passed before the pin count. A gate whose count is unreadable is
                // left out, and the part type stays.
                if (!ReadInteger(pins)) continue;
                for (int32_t counted = 0; counted < pins && inSection();) {
                    // Line ends are not counted, so the pins of a gate may run over several lines.
                    // With a count of 3, "A", line end, "B", "C" ends the loop after "C".
                    if (kind_ != tkLineEnd) ++counted;
                    NextToken();
                }
            }
            SkipRestOfLine();
        }
        if (signalPins > 0) {
            for (int32_t counted = 0; counted < signalPins && inSection();) {
                if (UpperCase(token_) == "SIGPIN") {
                    SkipRestOfLine();
                    // Leaves before NextToken, so the reader does not move on past the last SIGPIN
                    // line.
                    if (++counted == signalPins) break;
                }
                NextToken();
            }
            SkipRestOfLine();
        }
        if (pinNames > 0) {
            for (int32_t counted = 0; counted < pinNames && inSection();) {
                if (kind_ != tkLineEnd) {
                    // The names enter the pin map in file order, and here too they may spread over
                    // several lines.
                    type->PinMap->Add(token_);
                    ++counted;
                }
                NextToken();
            }
            SkipRestOfLine();
        }
    }
    if (!ok) {
        Log("Error loading part type: " + type->Name + ". Data will be discarded!", 2);
        delete type;
        return false;
    }
    // The name is copied because the log entry comes after the hand-over, when type is no longer
    // used. A negative result only suppresses that entry.
    const AnsiString name = type->Name;
    if (board.PartTypes->AddPadsItemObject(name, type) >= 0 && LogsEvents()) Log("Loaded part type: " + name + ".", 0);
    return true;
}

void TPADSReader::ReadPartTypeSection() {
    SkipRestOfLine();
    SkipLineEnds();
    bool allRead = true;
    while (section_ == scPartType) {
        const size_t before = p_;
        if (!ReadPartType()) allRead = false;
        SkipLineEnds();
        // A pass that did not move the reader would repeat forever, so one token is given up. The
        // other section loops in this group do the same.
        if (p_ == before) NextToken();
    }
    LogSectionFinished(allRead, "*PARTTYPE*");
}

// ---------------------------------------------------------------------------
// Parts

bool TPADSReader::ReadPart() {
    if (section_ != scPart) return true;
    TPADSPCBBoard& board = *structure_->Board;
    auto* part = new TPadsPart(&board);
    ReadString(part->Name);
    ReadString(part->PartTypeText);
    bool ok = ReadNumber(part->X) && ReadNumber(part->Y) && ReadNumber(part->Rotation);
    // Two flags are needed: values says that the line can be read further, ok that the part will
    // be kept. A wrong letter below clears only ok, so the remaining fields and the labels are
    // still read before the part is dropped.
    bool values = ok;
    if (values) {
        if (TokenIs("U"))
            part->Glued = false;
        else if (TokenIs("G"))
            part->Glued = true;
        else
            ok = false;
        if (!AtLineEnd()) NextToken();
        if (TokenIs("N"))
            part->Mirrored = false;
        else if (TokenIs("M"))
            part->Mirrored = true;
        else
            ok = false;
        if (!AtLineEnd()) NextToken();
        // Before version 14 three more numbers stand in front of the decal index. Without reading
        // them here, the first of them would be taken for AltDecalIndex.
        if (Version() < 14)
            values = ReadNumber(part->RefDesX) && ReadNumber(part->RefDesY) && ReadNumber(part->RefDesValue3);
        if (values) values = ReadInteger(part->AltDecalIndex);
        if (!values) ok = false;
    }
    if (values) {
        // From here on the line may end after any field, and missing ones keep their initial
        // values. A cluster field that is present but unreadable rejects the part, while an
        // unreadable label count does not.
        if (!AtLineEnd() && !ReadInteger(part->ClusterId)) ok = false;
        if (!AtLineEnd() && !ReadInteger(part->ClusterAttribute)) ok = false;
        if (!AtLineEnd()) ReadString(part->BrotherId);
        if (!AtLineEnd()) ReadInteger(part->LabelCount);
    }
    if (kind_ == tkLineEnd) NextToken();
    // This also runs for a part that a wrong letter has ruled out, so that its labels are not left
    // for the next ReadPart call to take as a part.
    if (!ReadLabelList(*part->Labels, part->LabelCount)) {
        // A label that could not be read is left out; the part stays.
    }
    if (!ok) {
        delete part;
        return false;
    }
    const AnsiString name = part->Name;
    board.Parts->AddPadsItemObject(name, part);
    return true;
}

void TPADSReader::ReadPartSection() {
    SkipRestOfLine();
    SkipLineEnds();
    bool allRead = true;
    while (section_ == scPart) {
        const size_t before = p_;
        if (!ReadPart()) allRead = false;
        SkipLineEnds();
        if (p_ == before) NextToken();
    }
    LogSectionFinished(allRead, "*PART*");
}

// ---------------------------------------------------------------------------
// Jumpers and clusters

bool TPADSReader::ReadJumper() {
    if (section_ != scJumper) return true;
    TPADSPCBBoard& board = *structure_->Board;
    auto* jumper = new TPadsJumper(&board);
    ReadString(jumper->Name);
    bool ok = ReadNumber(jumper->X) && ReadNumber(jumper->Y) && ReadNumber(jumper->Rotation);
    if (ok) {
        ReadString(jumper->Word);
        ok = ReadNumber(jumper->Value1) && ReadNumber(jumper->Value2) && ReadNumber(jumper->Value3);
    }
    // Version 14 and later give a label count here. For earlier files LabelCount keeps its initial
    // value, and the next word goes to Word2.
    if (ok && Version() > 13) ok = ReadInteger(jumper->LabelCount);
    if (ok && !AtLineEnd()) ReadString(jumper->Word2);
    if (ok && !AtLineEnd()) ReadString(jumper->Word3);
    SkipRestOfLine();
    // Unlike in ReadPart, a label that cannot be read rejects the whole jumper.
    if (!ReadLabelList(*jumper->Labels, jumper->LabelCount)) ok = false;
    if (!ok) {
        Log("Bad jumper data in line: " + LineText() + ". Jumper not Loaded.", 2);
        delete jumper;
        return false;
    }
    if (LogsEvents()) Log("Loaded jumper: " + jumper->Name, 0);
    const AnsiString name = jumper->Name;
    board.Jumpers->AddPadsItemObject(name, jumper);
    return true;
}

void TPADSReader::ReadJumperSection() {
    SkipRestOfLine();
    SkipLineEnds();
    bool allRead = true;
    while (section_ == scJumper) {
        const size_t before = p_;
        SkipLineEnds();
        // Skipping line ends can reach the next section, so section_ is tested again before a
        // jumper is read.
        if (section_ != scJumper) break;
        if (!ReadJumper()) allRead = false;
        SkipLineEnds();
        if (p_ == before) NextToken();
    }
    LogSectionFinished(allRead, "*JUMPER*");
}

bool TPADSReader::ReadCluster() {
    if (section_ != scCluster) return true;
    TPADSPCBBoard& board = *structure_->Board;
    auto* cluster = new TPadsCluster(&board);
    ReadString(cluster->ClusterName);
    // The fields have a fixed order and none is optional. The chain stops at the first failure,
    // and here the results of the three ReadString calls count as well.
    const bool ok = ReadNumber(cluster->X) && ReadNumber(cluster->Y) && ReadInteger(cluster->Value1) &&
                    ReadInteger(cluster->Value2) && ReadInteger(cluster->Value3) && ReadString(cluster->Text1) &&
                    ReadString(cluster->Text2) && ReadString(cluster->Text3);
    if (!ok) {
        // Logged before the delete because the message uses the cluster's name.
        Log("Error in line: " + LineText() + ". Can't load data for cluster: " + cluster->ClusterName, 2);
        delete cluster;
        return false;
    }
    if (LogsEvents()) Log("Loaded cluster: " + cluster->ClusterName + ".", 0);
    const AnsiString name = cluster->ClusterName;
    board.Clusters->AddPadsItemObject(name, cluster);
    return true;
}

void TPADSReader::ReadClusterSection() {
    SkipRestOfLine();
    SkipLineEnds();
    bool allRead = true;
    while (section_ == scCluster) {
        const size_t before = p_;
        if (!ReadCluster()) allRead = false;
        SkipLineEnds();
        if (p_ == before) NextToken();
    }
    LogSectionFinished(allRead, "*CLUSTER*");
}
