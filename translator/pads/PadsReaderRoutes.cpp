// *ROUTE* (signals, connections, routed corners), *POUR*, and the marks of
// the layers that carry pour outlines and tracks.
#include "PadsParts.h"
#include "PadsReader.h"
#include "PadsShapes.h"

namespace {
// Both codes count as route data, so a change from scRoute to scConnection does not end the signal
// and segment loops.
bool InRoute(uint8_t section) { return section == scRoute || section == scConnection; }
// A loose test: an empty text and a lone "E" also pass, and signs do not. ReadRouteSection checks
// for empty names and signs itself, and a wrong yes there only costs IsPinReference an extra
// lookup.
bool IsDigitText(const AnsiString& s) {
    for (char c : s)
        if ((c < '0' || c > '9') && c != '.' && c != 'e' && c != 'E') return false;
    return true;
}
}  // namespace

bool TPADSReader::IsPinReference() const {
    if (kind_ == tkLineEnd || kind_ == tkEndOfFile || kind_ == tkSection) return false;
    // Corner lines start with a number; only a board with parts named like
    // numbers needs the lookup for them.
    if ((kind_ == tkInteger || kind_ == tkNumber) && !numericPartNames_) return false;
    // Only the part name is checked, not the pin: "U1.3" looks up "U1", and a token without a dot
    // is looked up whole. The parts must therefore be loaded before the routes, or no connection
    // would be recognised.
    const size_t dot = token_.find('.');
    const AnsiString part = token_.substr(0, dot);
    if (part.empty()) return false;
    return structure_->Board->Parts->FindObject(part) != nullptr;
}

// ---------------------------------------------------------------------------
// *ROUTE*

void TPADSReader::ReadRouteSection() {
    bool allRead = true;
    // Decided once, before the first signal, because IsPinReference relies on it for tokens that
    // are numbers. One matching name is enough, so the search stops there.
    numericPartNames_ = false;
    const TStringList_AutoDestructObjects& parts = *structure_->Board->Parts;
    for (int i = 0; i < parts.Count() && !numericPartNames_; ++i) {
        const AnsiString name = parts.Strings(i);
        const AnsiString head = name.substr(0, name.find('.'));
        // A part "10" or "-5" sets the flag, "12A" does not. The name is cut at the dot as in
        // IsPinReference.
        numericPartNames_ = !head.empty() && (IsDigitText(head) || head[0] == '-' || head[0] == '+');
    }
    for (;;) {
        SkipLineEnds();
        if (!InRoute(section_) || AtEndOfFile()) break;
        if (TokenIs("*SIGNAL*")) {
            const size_t before = p_;
            if (!ReadSignal()) allRead = false;
            if (p_ == before) NextToken();
        } else {
            // Passes over what stands outside a signal, including the remains of one that
            // ReadSignal left early.
            NextToken();
        }
    }
    LogSectionFinished(allRead, "*ROUTE*");
}

bool TPADSReader::ReadSignal() {
    TPADSPCBBoard& board = *structure_->Board;
    NextToken();
    // A signal may occur more than once. A known name reuses the existing object, and the new
    // connections are added to it.
    TPadsSignal* signal = board.FindSignal(token_);
    if (signal) {
        NextToken();
    } else {
        signal = new TPadsSignal(&board);
        ReadString(signal->Name);
        if (LogsEvents()) Log("Loading Signal: " + signal->Name, 0);
        const AnsiString name = signal->Name;
        if (board.Signals->AddPadsItemObject(name, signal) < 0) return false;
    }
    // The signal's line: its values are copied into every connection. Files
    // that end the line with other words (a colour, a layer set) keep the
    // values read up to there.
    TPadsPinPairConnection header(nullptr);
    // Each value is read only if the current token has the fitting kind. For "10 3 0.5 RED", Width
    // is 10, HeaderValue2 is 3 and HeaderValue3 is 0.5; RED fits no later test, so the other
    // values keep their initial state.
    if (IsNumeric()) ReadNumber(header.Width);
    if (kind_ == tkInteger) ReadInteger(header.HeaderValue2);
    if (IsNumeric()) ReadNumber(header.HeaderValue3);
    if (IsNumeric()) ReadNumber(header.HeaderValue4);
    if (kind_ == tkInteger) ReadInteger(header.HeaderValue5);
    if (kind_ == tkInteger) ReadInteger(header.HeaderValue6);
    if (kind_ == tkInteger) ReadInteger(header.HeaderValue7);
    SkipRestOfLine();
    bool ok = true;
    for (;;) {
        SkipLineEnds();
        // A token that names no known part also ends the signal. ReadRouteSection then skips ahead
        // to the next *SIGNAL*.
        if (!InRoute(section_) || TokenIs("*SIGNAL*") || !IsPinReference()) break;
        const size_t before = p_;
        // A failed connection is remembered for the result, but the following ones are still
        // tried.
        if (!ReadConnection(*signal, header)) ok = false;
        if (p_ == before) NextToken();
    }
    if (ok) {
        if (LogsEvents()) Log("Loaded connection list for signal:" + signal->Name, 0);
    } else {
        Log("Error loading connection list for signal: " + signal->Name, 2);
    }
    return ok;
}

bool TPADSReader::ReadConnection(TPadsSignal& signal, const TPadsPinPairConnection& header) {
    SkipLineEnds();
    auto* connection = new TPadsPinPairConnection(&signal);
    // Takes over the values of the signal line, so each connection carries its own copy.
    connection->Width = header.Width;
    connection->HeaderValue2 = header.HeaderValue2;
    connection->HeaderValue3 = header.HeaderValue3;
    connection->HeaderValue4 = header.HeaderValue4;
    connection->HeaderValue5 = header.HeaderValue5;
    connection->HeaderValue6 = header.HeaderValue6;
    connection->HeaderValue7 = header.HeaderValue7;
    bool ok = true;
    ReadString(connection->PinA);
    // The call stands before && ok so that it runs even after an earlier failure. Reuse data may
    // follow either pin, hence the second try after PinB.
    if (!AtLineEnd()) ok = ReadReuse(*connection) && ok;
    if (!AtLineEnd()) ReadString(connection->PinB);
    if (!AtLineEnd()) ok = ReadReuse(*connection) && ok;
    // The line may end after any of these fields. A value that is present but no integer rejects
    // the connection.
    if (!AtLineEnd()) ReadString(connection->PairText);
    if (!AtLineEnd() && !ReadInteger(connection->PairValue1)) ok = false;
    if (!AtLineEnd() && !ReadInteger(connection->PairValue2)) ok = false;
    SkipRestOfLine();
    if (!ok) {
        Log("Error in line: " + LineText() + ". Bad  connection header information for signal: " + signal.Name, 2);
        delete connection;
        return false;
    }
    // The signal receives the connection before its segments are read. A bad segment makes the
    // result false, but the connection stays with the segments that were good.
    signal.Connections->AddItem(connection);
    if (LogsEvents())
        Log("Loaded connection header information from line: " + LineText() + ". For signal: " + signal.Name, 0);
    return ReadSegments(*connection);
}

bool TPADSReader::ReadSegments(TPadsPinPairConnection& connection) {
    bool ok = true;
    for (;;) {
        SkipLineEnds();
        // There is no count of corners, so the list runs until something else begins: another
        // section, a signal or the first pin of the next connection. That is why a corner's
        // leading number must not pass for a pin reference.
        if (!InRoute(section_) || kind_ == tkSection || AtEndOfFile() || TokenIs("*SIGNAL*") || IsPinReference())
            break;
        const size_t before = p_;
        if (!ReadSegment(connection)) ok = false;
        if (p_ == before) NextToken();
    }
    if (ok) {
        if (LogsEvents())
            Log("Loaded segment/track list for connection from pin: " + connection.PinA + " to pin: " + connection.PinB,
                0);
    } else {
        Log("Error loading connection list for connection from pin: " + connection.PinA + " to pin: " +
                connection.PinB,
            2);
    }
    return ok;
}

bool TPADSReader::ReadSegment(TPadsPinPairConnection& connection) {
    SkipLineEnds();
    TPADSPCBBoard& board = *structure_->Board;
    auto* segment = new TPadsTrackOrArc(&connection);
    // A corner line may leave out its layer and then lies on the one last read. lastLayer_ is a
    // member, so it also carries over from one connection to the next.
    segment->Layer = lastLayer_;
    bool ok = ReadNumber(segment->X) && ReadNumber(segment->Y);
    // A number after X and Y means the layout with layer number, width and flags. Anything else,
    // also the end of the line, goes to the branch with the optional via and a layer word.
    if (ok && IsNumeric()) {
        ok = ReadInteger(segment->Layer) && ReadNumber(segment->Width) && ReadInteger(segment->SegmentFlags);
        if (ok) {
            // Remembered only when layer, width and flags have all been read, so a broken line
            // does not pass its layer on.
            lastLayer_ = segment->Layer;
            if (!AtLineEnd()) {
                const AnsiString upper = UpperCase(token_);
                // These two words have their own steps below. The empty branch keeps them from
                // being looked up as a via or handed to ReadReuse.
                if (upper == "THERMAL" || upper == "TEARDROP") {
                } else if (upper == "CCW" || upper == "CW") {
                    AnsiString direction;
                    ReadString(direction);
                    segment->ArcDirection = direction;
                } else if (board.HasVia(token_)) {
                    AnsiString via;
                    ReadString(via);
                    segment->ViaName = via;
                } else if (Version() < 14) {
                    // The unknown name is only logged, and the segment is still kept. From version
                    // 14 on the word is tried as reuse data instead.
                    Log("Error in line: " + LineText() + ". Unknown via name: " + token_ + ".", 2);
                } else {
                    ReadReuse(*segment);
                }
            }
            // THERMAL, TEARDROP and JUMPER are tested one after the other without going back, so a
            // line may have several of them, but only in this order.
            if (TokenIs("THERMAL")) {
                segment->Thermal = true;
                NextToken();
            }
            if (TokenIs("TEARDROP")) {
                structure_->HasTeardrops = true;
                segment->Teardrop = true;
                NextToken();
                if (TokenIs("P")) {
                    segment->PadTeardrop = true;
                    NextToken();
                    TPadsTrackOrArc::TRare& rare = segment->MutableRare();
                    // The length is tried only after a readable width. Missing numbers do not
                    // reject the segment.
                    if (ReadNumber(rare.PadTeardropWidth)) ReadNumber(rare.PadTeardropLength);
                    // The flags word is optional, and N or JUMPER here already starts the next
                    // group. In "TEARDROP P 10 5 N 8 4" the pad gets 10 and 5 without flags, and N
                    // then opens the net values 8 and 4.
                    if (!AtLineEnd() && !TokenIs("JUMPER") && !TokenIs("N")) {
                        rare.PadTeardropFlags = token_;
                        NextToken();
                    }
                }
                if (TokenIs("N")) {
                    segment->NetTeardrop = true;
                    NextToken();
                    TPadsTrackOrArc::TRare& rare = segment->MutableRare();
                    if (ReadNumber(rare.NetTeardropWidth)) ReadNumber(rare.NetTeardropLength);
                    if (!AtLineEnd() && !TokenIs("JUMPER")) {
                        rare.NetTeardropFlags = token_;
                        NextToken();
                    }
                }
            }
            if (TokenIs("JUMPER")) {
                NextToken();
                TPadsTrackOrArc::TRare& rare = segment->MutableRare();
                ReadString(rare.JumperName);
                // The word after the jumper name is stored as it stands, without a check.
                rare.JumperEnd = token_;
                NextToken();
            }
            if (!AtLineEnd()) ReadReuse(*segment);
        }
    } else if (ok) {
        if (!AtLineEnd() && board.HasVia(token_)) {
            AnsiString via;
            ReadString(via);
            segment->ViaName = via;
        }
        int32_t layer = 0;
        // An empty token yields 0, which fails the letter tests, so substr(1) is never taken of
        // it. "t2" gives letter T and layer 2; "T" and "TOP" are no layer words, because no number
        // follows the letter.
        const char letter = token_.empty() ? 0 : UpCase(token_[0]);
        const bool layerWord = (letter == 'B' || letter == 'M' || letter == 'N' || letter == 'T') &&
                               TryStrToInt(token_.substr(1), layer) && token_.size() > 1;
        if (!AtLineEnd() && layerWord) {
            segment->LayerLetter = AnsiString(1, letter);
            segment->Layer = layer;
            lastLayer_ = layer;
            NextToken();
            // The width may be missing, but if something is there, it must be a number. One
            // further word is then passed over.
            if (!AtLineEnd()) ok = ReadNumber(segment->Width);
            if (ok && !AtLineEnd()) NextToken();
        } else if (!AtLineEnd()) {
            // Only logged: the segment is kept on lastLayer_. A line that simply ends here does
            // the same without a message.
            Log("Error in line: " + LineText() + ". Can't load layer data for net segment in connection:" +
                    connection.PinA + " to pin " + connection.PinB,
                2);
        }
    }
    SkipRestOfLine();
    if (!ok) {
        Log("Error in line: " + LineText() + ". Bad connection/track data.", 2);
        delete segment;
        return false;
    }
    connection.Segments->AddItem(segment);
    // Layers above the limit are stored in the segment but not reported to the board as routing
    // layers.
    if (segment->Layer <= structure_->MaxRoutingLayerLimit) board.SetMaxRoutingLayer(segment->Layer);
    if (LogsEvents()) Log("Loaded connection segment/track from line:" + LineText(), 0);
    return true;
}

// ---------------------------------------------------------------------------
// *POUR*

bool TPADSReader::ReadPourPiece(TPadsPour& pour) {
    // A pour that announces more pieces than the section holds gets false here, and ReadPour then
    // rejects it.
    if (section_ != scPour) return false;
    SkipLineEnds();
    auto* piece = new TPadsPourPolygon(&pour);
    ReadString(piece->PieceType);
    bool ok = ReadInteger(piece->PointCount) && ReadInteger(piece->ArcCount) && ReadNumber(piece->Width) &&
              ReadInteger(piece->Layer);
    piece->CornerCount = piece->PointCount + piece->ArcCount;
    SkipRestOfLine();
    // Points and arcs share one list with one line each, so 4 points and 1 arc give 5 passes. A
    // bad header gives 0, and no corner is read.
    const int64_t corners = ok ? int64_t(piece->PointCount) + piece->ArcCount : 0;
    bool cornersOk = true;
    for (int64_t i = 0; i < corners && !AtEndOfFile(); ++i) {
        const size_t mark = Mark();
        SkipLineEnds();
        auto* corner = new TPadsLinePrimitive(piece);
        bool cornerOk = ReadNumber(corner->X) && ReadNumber(corner->Y);
        // More text after X and Y makes the corner an arc, and then both angles are required.
        if (cornerOk && !AtLineEnd()) {
            corner->IsArc = true;
            cornerOk = ReadNumber(corner->StartAngle) && ReadNumber(corner->SweepAngle);
        }
        SkipRestOfLine();
        if (!cornerOk) cornersOk = false;
        // Tests the flag for the whole piece, not only this corner. After the first bad corner the
        // later ones are read just to get past their lines, since the piece is dropped anyway.
        if (!cornersOk) {
            Log("Bad line primitive data from line: " + LineText() + ". Primitive not loaded.", 2);
            delete corner;
            continue;
        }
        piece->Corners->AddItem(corner);
        if (LogsEvents())
            Log(corner->IsArc ? "Loaded arc primitive for pour polygon from line: " + LineText() + "."
                              : "Loaded line primitive for pour polygon from line: " + LineText() + ".",
                0);
        if (!MadeProgress(mark, "a pour corner")) break;
    }
    ok = ok && cornersOk;
    if (ok) {
        pour.Pieces->AddItem(piece);
        if (LogsEvents()) Log("Loaded pour polygon.", 0);
    } else {
        Log("Bad pour polygon.", 2);
        delete piece;
    }
    return ok;
}

bool TPADSReader::ReadPour() {
    TPADSPCBBoard& board = *structure_->Board;
    auto* pour = new TPadsPour(&board);
    ReadString(pour->Name);
    ReadString(pour->PourType);
    bool ok = ReadNumber(pour->X) && ReadNumber(pour->Y) && ReadInteger(pour->PieceCount);
    if (ok) {
        ReadString(pour->PourFlags);
        if (!AtLineEnd()) ReadString(pour->Owner);
        if (!AtLineEnd()) ReadString(pour->NetName);
    }
    SkipRestOfLine();
    // Tried between the header line and the first piece, so that ReadPourPiece does not take reuse
    // data for a piece header. The result does not affect the pour.
    ReadReuse(*pour);
    if (ok)
        for (int32_t i = 0; i < pour->PieceCount && !AtEndOfFile(); ++i) {
            const size_t mark = Mark();
            // One bad piece rejects the whole pour, but the others are still read so that the
            // reader ends up behind them.
            if (!ReadPourPiece(*pour)) ok = false;
            if (!MadeProgress(mark, "a pour piece")) break;
        }
    if (!ok) {
        Log("Error loading pour shape: " + pour->Name, 2);
        delete pour;
        return false;
    }
    if (LogsEvents()) Log("Loaded pour shape: " + pour->Name, 0);
    const AnsiString name = pour->Name;
    board.Pours->AddPadsItemObject(name, pour);
    return true;
}

void TPADSReader::ReadPourSection() {
    SkipRestOfLine();
    SkipLineEnds();
    bool allRead = true;
    while (section_ == scPour) {
        const size_t before = p_;
        if (!ReadPour()) allRead = false;
        SkipLineEnds();
        if (p_ == before) NextToken();
    }
    LogSectionFinished(allRead, "*POURS*");
}

void TPADSReader::MarkPourAndTrackLayers() {
    TPADSPCBBoard& board = *structure_->Board;
    // Needs the pours, signals and layers to be loaded. Without pours neither flag is set, so on
    // such a board an unset HasTracks does not mean that a layer has no tracks.
    if (board.Pours->Count() == 0) return;
    auto layerAt = [&](int32_t layer) -> TPadsLayer* {
        // Layer numbers come from the file. Those outside 1 to LayerCount give null, and the
        // callers then mark nothing.
        if (layer <= 0 || layer > structure_->LayerCount) return nullptr;
        return structure_->GetLayer(layer);
    };
    for (int i = 0; i < board.Pours->Count(); ++i) {
        const TPadsPour* pour = board.GetPour(i);
        // Only outlines count, and the first piece alone decides the layer. PieceCount is the
        // number from the header, so the pointer is still checked after GetPiece.
        if (UpperCase(pour->PourType) != "POUROUT" || pour->PieceCount <= 0) continue;
        const TPadsAbstractPolygon* first = pour->GetPiece(0);
        if (!first) continue;
        if (TPadsLayer* layer = layerAt(first->Layer)) layer->HasPourOutline = true;
    }
    for (int s = 0; s < board.Signals->Count(); ++s) {
        const TPadsSignal* signal = board.GetSignal(s);
        for (int c = 0; c < signal->ConnectionCount(); ++c) {
            // Segments that named no layer count for the one they took over from lastLayer_ in
            // ReadSegment.
            const TPadsPinPairConnection* connection = signal->GetConnection(c);
            for (int k = 0; k < connection->SegmentCount(); ++k)
                if (TPadsLayer* layer = layerAt(connection->GetSegment(k)->Layer)) layer->HasTracks = true;
        }
    }
}
