/*
 * Parse methods here read grouped text records from a design file into fields, and Commit methods
 * later turn two kinds of record into changes on the host's board. A room becomes a confinement
 * rule, with a component class made first when the file lists its members. A test point creates
 * nothing: it searches its container, a board or a group, and sets a flag on the pads and vias it
 * finds at its location. The remaining records stop after parsing. Commit works only from the
 * fields, so Parse has to come first.
 */
#include "OrvelRooms.h"

#include "PCB_Interfaces.h"
#include "RT_PcbBinding.h"
#include "RT_PcbGroups.h"
#include "RT_PcbRules.h"
#include "YZANKeywords.h"
#include "YZANParser.h"

constexpr uint8_t cConfinementRule = 22;
constexpr uint8_t cScopeComponentClass = 5;

// ---------------------------------------------------------------------------
// Rooms

void TOrvelRoom::Parse() {
    if (!BeginParse()) return;
    // Kept for the warning in Commit, which runs when the parser has left this record.
    SourceLine = Parser->LineNo;
    // The name is read before the loop because it stands directly after the keyword, not in a
    // group of its own.
    Name = ReadString();
    ParseLoop([&](int32_t token) {
        switch (token) {
            case tkIsFixed: Fixed = ReadBoolean(); return true;
            // A second polygon group replaces the first, so Commit sees the last one read.
            case tkPoly: Polygon.reset(ParseChild<TOrvelPcbPoly>(this)); return true;
            case tkRoomAttrMgr:
                ParseInner([&](int32_t inner) {
                    if (inner != tkAttr) return false;
                    Attrs.emplace_back(ParseChild<TOrvelAttr>(this));
                    return true;
                });
                return true;
            case tkRoomFillPattern: {
                // A word outside these three leaves FillPattern at its earlier value, which is 0
                // unless another group has set it.
                const AnsiString word = ReadString();
                if (SameText(word, "Clear")) FillPattern = 0;
                else if (SameText(word, "Solid")) FillPattern = 1;
                else if (SameText(word, "Hatched")) FillPattern = 2;
                return true;
            }
            case tkRoomInclusionList:
                // Set even when the list turns out empty. Commit then makes a class without
                // members instead of falling back to the class of all components.
                HasInclusionList = true;
                ParseInner([&](int32_t inner) {
                    if (inner != tkRefDesRef) return false;
                    Inclusions.push_back(ReadString().str());
                    return true;
                });
                return true;
            case tkRoomPlacementSide: {
                const AnsiString word = ReadString();
                if (SameText(word, "roomTop")) PlacementSide = 0;
                else if (SameText(word, "roomBottom")) PlacementSide = 1;
                else if (SameText(word, "roomToporbottom")) PlacementSide = 2;
                return true;
            }
            default: return false;
        }
    });
}

// Builds the class in four steps: create, fetch into the wrapper, change and store, then add to
// the board. Without a handle it returns silently, and Commit still puts the class name into the
// rule's scope.
void TOrvelRoom::MakeComponentClass(const AnsiString& className, const std::vector<AnsiString>& designators) const {
    TPCBObjectClass objectClass(Pcb_CreateClassObjectEx(1));
    if (!objectClass.Handle) return;
    objectClass.Exchange(cPcbFetch);
    objectClass.Name = ShortString(className);
    // Cleared after the fetch, so the class holds just the listed designators.
    objectClass.Members.Clear();
    objectClass.ClassByte2 = 1;
    for (const AnsiString& designator : designators) objectClass.Members.Add(designator);
    objectClass.Exchange(cPcbStore);
    Pcb_AddObjectToContainer(BoardHandle, objectClass.Handle);
}

// The outline is checked before any host object is made, so a skipped room leaves neither a rule
// nor a class behind. The rule's general fields go through Exchange, its rectangle and layer
// through a separate call at the end.
void TOrvelRoom::Commit() {
    // The confinement area is the polygon's bounding box: without a polygon
    // that has points the rule would confine to an inverted, meaningless
    // rectangle.
    if (!Polygon || Polygon->Points.empty()) {
        LogImportWarning("Room " + Name.str() + " on line " + IntToStr(SourceLine) +
                         " has no outline polygon and was skipped");
        return;
    }
    TPcbRuleExt rule(Pcb_CreateRuleObject(cConfinementRule));
    if (!rule.Handle || !BoardHandle) return;
    Pcb_AddObjectToContainer(BoardHandle, rule.Handle);
    rule.Exchange(cPcbFetch);
    rule.Scope1.Clear();
    // Used as the scope when the file gives no inclusion list.
    AnsiString className = "All Components";
    if (HasInclusionList) {
        // The prefix joins the room name without a separator: room "PSU" gets class "RCCPSU". The
        // class is made before the rule refers to it by that name.
        className = "RCC" + Name.str();
        MakeComponentClass(className, Inclusions);
    }
    rule.Scope1.Add(cScopeComponentClass, ShortString(className));
    rule.Name = Name;
    rule.Exchange(cPcbStore);
    uint8_t kind = 0;
    // Only side 1 selects legacy layer 32. Sides 0 and 2 both give legacy layer 1, so an
    // either-side room is stored with the same layer as a top one.
    uint32_t layer = (PlacementSide == 1 ? LegacyLayerToLayer(32) : LegacyLayerToLayer(1)).Value;
    // Outline points (0,0), (500,200) and (300,900) give the rectangle (0,0) to (500,900), so a
    // room that is not rectangular also covers ground outside its outline.
    int32_t x1 = Polygon->MinX(), y1 = Polygon->MinY(), x2 = Polygon->MaxX(), y2 = Polygon->MaxY();
    Pcb_QueryRuleConfinementConstraint(cPcbStore, rule.Handle, &kind, &x1, &y1, &x2, &y2, &layer);
}

// ---------------------------------------------------------------------------
// Test points

void TOrvelTestPoint::Parse() {
    if (!BeginParse()) return;
    ParseLoop([&](int32_t token) {
        switch (token) {
            case tkPt: Location = ReadPoint(); return true;
            case tkIsFixed: Fixed = ReadBoolean(); return true;
            // Any other word means the top side, so an unknown word also resets an earlier bottom
            // setting.
            case tkTestPointSide: Bottom = SameText(ReadString(), "TestPointSideBottom"); return true;
            case tkTestPointSnapToCenter: SnapToCenter = ReadBoolean(); return true;
            case tkTestPointAssociation:
                // The second argument becomes the record's Kind. The group is consumed to its end,
                // which leaves the parser at the right place for the next one.
                Association.reset(ParseChild<TOrvelPassiveRecord>(this, uint8_t(91)));
                return true;
            default: return false;
        }
    });
}

// Coordinates are divided by 10000 for the message: X = 1250000 is reported as 125. Nothing is
// built when there is no import log.
void TOrvelTestPoint::ReportMissingTarget() {
    if (!ImportLog) return;
    LogImportWarning("Testpoint at (" + FloatToStr(Location.X / 10000.0L) + "," + FloatToStr(Location.Y / 10000.0L) +
                     ") ignored as no pad or via was found.");
}

// Takes one of two search paths depending on what the container handle stands for. Both mark each
// match rather than stopping at the first, so a pad and a via at the same spot both get the flag.
void TOrvelTestPoint::Commit() {
    const uint32_t padsAndVias = (1u << ePadObject) | (1u << eViaObject);  // one bit per object kind
    bool marked = false;
    auto mark = [&](IPCB_Primitive* object) {
        uint8_t kind = 0;
        object->GetObjectKind(kind);
        // The kind is asked again here, so marking does not rest on the iterator's filter alone.
        if (kind != ePadObject && kind != eViaObject) return;
        // Only the chosen side's flag is set and the other is left as it is. Two test points on
        // one pad, one per side, therefore add up.
        if (Bottom) object->SetBottomTestPoint(true);
        else object->SetTopTestPoint(true);
        marked = true;
    };
    if (ComPtr<IPCB_Board> board = HostInterfaceOf<IPCB_Board>(ContainerHandle)) {
        IPCB_BoardIterator* raw = nullptr;
        if (SUCCEEDED(board->BoardIterator_Create(raw)) && raw) {
            ComPtr<IPCB_BoardIterator> iterator = ComPtr<IPCB_BoardIterator>::attach(raw);
            iterator->AddFilter_ObjectSet(padsAndVias);
            // Both corners are the same point, which limits the search to objects at the test
            // point itself.
            iterator->AddFilter_Area(Location.X, Location.Y, Location.X, Location.Y);
            IPCB_Primitive* object = nullptr;
            for (iterator->FirstPCBObject(object); object; iterator->NextPCBObject(object)) {
                mark(object);
                object->Release();
                // Cleared after the release, so that a step which writes no new object ends the
                // loop instead of returning the released pointer.
                object = nullptr;
            }
            board->BoardIterator_Destroy(iterator.get());
        }
    } else if (ComPtr<IPCB_Group> group = HostInterfaceOf<IPCB_Group>(ContainerHandle)) {
        IPCB_BoardIterator* raw = nullptr;
        if (SUCCEEDED(group->GroupIterator_Create(raw)) && raw) {
            ComPtr<IPCB_BoardIterator> iterator = ComPtr<IPCB_BoardIterator>::attach(raw);
            // No area filter is set on this path, so the loop compares the location with each
            // object's bounds itself.
            iterator->AddFilter_ObjectSet(padsAndVias);
            IPCB_Primitive* object = nullptr;
            for (iterator->FirstPCBObject(object); object; iterator->NextPCBObject(object)) {
                TCoordRect r;
                object->GetBoundingRectangle(r);
                // The edges count as inside: with Left 100 and Right 200, X = 200 matches and 201
                // does not. The test uses the bounding rectangle, so a location just off the
                // corner of a round pad still matches.
                if (Location.X >= r.Left && Location.X <= r.Right && Location.Y >= r.Bottom && Location.Y <= r.Top)
                    mark(object);
                object->Release();
                object = nullptr;
            }
            group->GroupIterator_Destroy(iterator.get());
        }
    } else {
        // A container that is neither a board nor a group ends here without a warning.
        return;
    }
    // Also reached when no iterator could be created, in which case the warning is logged as well.
    if (!marked) ReportMissingTarget();
}

// ---------------------------------------------------------------------------

void TOrvelPassiveRecord::Parse() {
    if (!BeginParse()) return;
    // Nested groups are consumed whole: the record keeps nothing of them.
    while (Reading()) {
        const int32_t token = NextParserToken();
        // The depth is counted by hand since ParseLoop is not used here. An inner group raises
        // Level by one and its close lowers it again, so that close does not end the record.
        if (token == cTokenOpen) ++Level;
        else if (token == cTokenClose) --Level;
    }
}

// ---------------------------------------------------------------------------
// Records that make nothing

namespace {

// The index of the word in the list (case ignored), or current.
template <size_t N>
uint8_t WordIndex(const AnsiString& word, const char* const (&words)[N], uint8_t current) {
    // N comes from the array itself, so a list can grow without a separate count. The position is
    // the stored value, hence the order of a list must not change.
    for (size_t i = 0; i < N; ++i)
        if (SameText(word, words[i])) return static_cast<uint8_t>(i);
    // An unknown word keeps the field's present value, often its default.
    return current;
}

}  // namespace

void TOrvelFromTo::Parse() {
    // Answering false makes ParseFields skip the group without a log line. The same holds for the
    // records below.
    ParseFields([&](int32_t token) {
        switch (token) {
            case tkNetNameRef: NetName = ReadString(); return true;
            // Points are appended in file order, unlike the single Location of the other records,
            // where a later point replaces the earlier one.
            case tkPt: Points.push_back(ReadPoint()); return true;
            default: return false;
        }
    });
}

void TOrvelMarkPoint::Parse() {
    ParseFields([&](int32_t token) {
        switch (token) {
            case tkPt: Location = ReadPoint(); return true;
            case tkIsFlipped: Flipped = ReadBoolean(); return true;
            case tkIsVisible: Visible = ReadBoolean(); return true;
            default: return false;
        }
    });
}

void TOrvelInfoPoint::Parse() {
    // The position is the ViolationType value: "InfoPointWarningViolation" gives 1, and an unknown
    // word leaves the default 2.
    static const char* const violations[] = {"InfoPointErrorViolation", "InfoPointWarningViolation",
                                             "InfoPointIgnoredViolation", "InfoPointOverriddenViolation"};
    ParseFields([&](int32_t token) {
        switch (token) {
            case tkPt: Location = ReadPoint(); return true;
            case tkClearance: Clearance = ReadCoord(); return true;
            case tkDesc: Description = ReadString(); return true;
            case tkInfoPointRuleCategory: RuleCategory = ReadString(); return true;
            case tkInfoPointRuleType: RuleType = ReadString(); return true;
            case tkInfoPointViolationNumber: ViolationNumber = ReadInteger(); return true;
            case tkInfoPointViolationType:
                ViolationType = WordIndex(ReadString().str(), violations, ViolationType);
                return true;
            case tkSeverity: Severity = ReadString(); return true;
            default: return false;
        }
    });
}

void TOrvelRefPoint::Parse() {
    ParseFields([&](int32_t token) {
        if (token != tkPt) return false;
        Location = ReadPoint();
        return true;
    });
}

void TOrvelTable::Parse() {
    // Positions match the TableType numbers, so "drillTable" gives 2. A new word belongs at the
    // end, or the later types are renumbered.
    static const char* const types[] = {"noteTable",    "RevisionNoteTable", "drillTable",
                                        "SpareGateTable", "PowerTable",      "NetIndexTable"};
    static const char* const infos[] = {"DrillTableInfo", "PowerTableInfo", "NoteTableInfo"};
    ParseFields([&](int32_t token) {
        switch (token) {
            case tkTableType: TableType = WordIndex(ReadString().str(), types, TableType); return true;
            case tkTableInfo: TableInfo = WordIndex(ReadString().str(), infos, TableInfo); return true;
            case tkPt: Location = ReadPoint(); return true;
            case tkExtent:
                // Two values follow one keyword, width first. Each call consumes input, so these
                // lines cannot be swapped.
                ExtentWidth = ReadCoord();
                ExtentHeight = ReadCoord();
                return true;
            case tkRotation: Rotation = ReadFloat(); return true;
            case tkTextStyleRef: TextStyle = ReadString(); return true;
            case tkTitle: Title = ReadString(); return true;
            case tkWidth: Width = ReadCoord(); return true;
            default: return false;
        }
    });
}
