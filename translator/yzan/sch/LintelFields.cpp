/*
 * Reads the design information, its field sets and the fields placed on a sheet, and builds each
 * field into its host container. A field holds just a name, or a note number, and looks its value
 * up in the field set attached to it. The order is Load, then AttachFieldSet, which also decides
 * whether the value has several lines, then Build. Build links the field to a sheet parameter of
 * the design when one matches; otherwise it places the value itself, as a label or as multi-line
 * text.
 */
#include "LintelFields.h"

#include "LintelDesign.h"
#include "LintelKeywords.h"
#include "RT_ClientServerInterface.h"
#include "Rt_Schematic.h"
#include "SysUtils.h"
#include "YZANParser.h"

namespace lintel {

void TOrvelFieldDef::Load() {
    Name = ReadString();
    Value = ReadString();
}

void TOrvelNoteDef::Load() {
    Number = ReadInteger();
    Text = ReadString();
    LoadGroup([&](int32_t token) {
        if (token != tkNoteAnnotation) return eUnknown;
        static const char* const words[4] = {"box", "circle", "triangle", "none"};
        const AnsiString word = ReadString();
        // The position in the word list is the stored code, so the order of the words matters. An
        // unknown word leaves Annotation as it was.
        for (uint8_t i = 0; i < 4; ++i)
            if (SameText(word, words[i])) Annotation = i;
        return eRead;
    });
}

void TOrvelFieldSet::Load() {
    Name = ReadString();
    LoadGroup([&](int32_t token) {
        switch (token) {
            case tkFieldDef: {
                auto def = std::make_unique<TOrvelFieldDef>(this);
                def->Load();
                FieldDefs.push_back(std::move(def));
                // A definition reads just its two strings and is reported as eRead, while notes,
                // which run a LoadGroup of their own, are reported as eChildLoaded.
                return eRead;
            }
            case tkNote:
            case tkRevisionNote: {
                auto note = std::make_unique<TOrvelNoteDef>(this);
                note->Load();
                (token == tkNote ? Notes : RevisionNotes).push_back(std::move(note));
                return eChildLoaded;
            }
            default: return eUnknown;
        }
    });
}

void TOrvelDesignInfo::Load() {
    LoadGroup([&](int32_t token) {
        switch (token) {
            case tkDesignTitle: Title = ReadString(); return eRead;
            case tkDesignAuthor: Author = ReadString(); return eRead;
            case tkDesignDate: Date = ReadString(); return eRead;
            case tkDesignTime: Time = ReadString(); return eRead;
            case tkDesignRevision: Revision = ReadString(); return eRead;
            case tkFieldSet: {
                auto set = std::make_unique<TOrvelFieldSet>(this);
                set->Load();
                FieldSets.push_back(std::move(set));
                return eChildLoaded;
            }
            default: return eUnknown;
        }
    });
}

// The comparison is exact, including case, and the first set of that name wins. The set stays
// owned by this object, so the pointer must not outlive it.
TOrvelFieldSet* TOrvelDesignInfo::FindFieldSet(const AnsiString& name) const {
    for (const auto& set : FieldSets)
        if (set->Name == name) return set.get();
    return nullptr;
}

// Translates a field name into the host's parameter name; a name not in the table passes
// unchanged. Two rows, Filename and Sheet Name, lead to the same parameter, DocumentName.
AnsiString FieldParameterName(const AnsiString& fieldName) {
    static const char* const table[][2] = {
        {"Filename", "DocumentName"},     {"Current Date", "CurrentDate"},     {"Current Time", "CurrentTime"},
        {"Sheet Number", "SheetNumber"},  {"Number Of Sheets", "SheetTotal"},  {"Modified Date", "ModifiedDate"},
        {"Approved By", "ApprovedBy"},    {"Checked By", "CheckedBy"},         {"Company Name", "CompanyName"},
        {"Drawing Number", "DocumentNumber"}, {"Drawn By", "DrawnBy"},         {"Sheet Name", "DocumentName"}};
    for (const auto& row : table)
        if (fieldName == row[0]) return row[1];
    return fieldName;
}

AnsiString ParameterSpecialString(const AnsiString& name) {
    if (name == "SheetName") return "=DocumentName";
    return "=" + name;
}

void TOrvelField::Load() {
    // The head: a quoted name, or a note or revision note with its number.
    int32_t depth = 0;
    while (!ParserDone()) {
        const int32_t t = Parser->NextToken();
        if (t == cTokenString) {
            Name = Parser->TokenText;
            break;
        }
        if (t == cTokenOpen) {
            ++depth;
        } else if (t == cTokenClose) {
            // A close at depth 0 belongs to the field itself, so there is no group left to read
            // and LoadGroup must not run.
            if (depth == 0) return;  // the field ended with its head
            --depth;
        } else if (t == tkNote || t == tkRevisionNote) {
            // These fixed words are what ResolveValue and FindParameter compare with, so they have
            // to change together.
            Name = t == tkNote ? "note" : "revisionNote";
            Number = ReadInteger();
            // Skips the rest of the note's own group so that LoadGroup starts at field level. For
            // (note 3) the open raises depth to 1, 3 is read as the number, and the close brings
            // depth back to 0.
            while (depth > 0 && !ParserDone()) {
                const int32_t u = Parser->NextToken();
                if (u == cTokenOpen) ++depth;
                else if (u == cTokenClose) --depth;
            }
            break;
        }
    }
    LoadGroup([&](int32_t token) {
        switch (token) {
            case tkPt: Location = ReadPoint(); return eRead;
            case tkRotation: Rotation = ReadFloat(); return eRead;
            case tkIsFlipped: IsFlipped = ReadBoolean(); return eRead;
            case tkJustify: {
                const int32_t code = JustificationCode(ReadString());
                // A negative code marks an unknown word, and the former justification stays.
                if (code >= 0) Justify = static_cast<uint8_t>(code);
                return eRead;
            }
            case tkTextStyleRef: TextStyleRef = ReadString(); return eRead;
            default: return eUnknown;
        }
    });
}

// Must run before Build, which relies on IsMultiLine. The set is not owned and is read again
// during Build, so it has to live until then. A null set gives an empty value.
void TOrvelField::AttachFieldSet(const TOrvelFieldSet* set) {
    FieldSet = set;
    IsMultiLine = SplitLines();
}

// Notes are found by number and other fields by name without regard to case; the first match wins.
// A missing entry and an empty one both return an empty string, and Build treats them alike.
AnsiString TOrvelField::ResolveValue() const {
    if (!FieldSet) return AnsiString();
    if (Name == "note" || Name == "revisionNote") {
        for (const auto& note : Name == "note" ? FieldSet->Notes : FieldSet->RevisionNotes)
            if (note->Number == Number) return note->Text;
        return AnsiString();
    }
    for (const auto& def : FieldSet->FieldDefs)
        if (SameText(def->Name, Name)) return def->Value;
    return AnsiString();
}

bool TOrvelField::SplitLines() {
    Lines = SplitTextLines(ResolveValue());
    // "A\r\nB" makes two lines and returns true; "A\r\n" makes one and returns false.
    return Lines.size() > 1;
}

ComPtr<ISch_Parameter> TOrvelField::FindParameter() const {
    // Notes have no sheet parameter, so they are placed by their own text.
    if (!Design || Design->SheetParams.empty() || Name == "note" || Name == "revisionNote") return nullptr;
    const AnsiString wanted = FieldParameterName(Name);
    for (TSchObjectHandle handle : Design->SheetParams) {
        ComPtr<ISch_BasicContainer> object = SchObjectFromReference(handle);
        ComPtr<ISch_Parameter> parameter = object ? object.as<ISch_Parameter>() : nullptr;
        // Handles that lead to no object, or to one that is not a parameter, are passed over.
        if (!parameter) continue;
        WideString name;
        parameter->GetState_Name(name);
        if (SameText(WideToAnsiString(name), wanted)) return parameter;
    }
    return nullptr;
}

void TOrvelField::Build() {
    ComPtr<ISch_BasicContainer> container = Container();
    if (!container) return;
    const AnsiString value = ResolveValue();
    ComPtr<ISch_Parameter> parameter = FindParameter();
    AnsiString parameterName;
    if (parameter) {
        WideString name;
        parameter->GetState_Name(name);
        parameterName = WideToAnsiString(name);
    }
    // A multi-line value becomes separate text only without a parameter; with one, the value goes
    // into the parameter and a label refers to it.
    if (!value.empty() && !parameter && IsMultiLine) {
        PlaceTextFrame(value);
        return;
    }
    ComPtr<ISch_Label> label = NewSchObjectAs<ISch_Label>(eSchLabel);
    if (!label) return;
    OleCheck(container->AddSchObject(label.get()));
    if (value.empty()) {
        // Without value and parameter the label's text is empty, and PlaceLabel then leaves it
        // unplaced.
        OleCheck(label->SetState_Text(AnsiToWide(parameter ? ParameterSpecialString(parameterName) : AnsiString())));
    } else if (parameter) {
        // The value is stored in the parameter and the label just names it: for Drawn By with
        // value "AB", DrawnBy receives "AB" and the label reads "=DrawnBy".
        OleCheck(parameter->SetState_Text(AnsiToWide(value)));
        OleCheck(label->SetState_Text(AnsiToWide("=" + parameterName)));
    } else {
        OleCheck(label->SetState_Text(AnsiToWide(value)));
    }
    PlaceLabel(label.get());
}

void TOrvelField::PlaceLabel(ISch_Label* label) {
    WideString text;
    label->GetState_Text(text);
    if (text.empty()) return;
    ComPtr<ISch_Preferences> preferences;
    if (ComPtr<ISch_ServerInterface> server = GetSchServer())
        preferences =
            ComFetch<ISch_Preferences>([&](ISch_Preferences*& p) { return server->GetState_SchPreferences(p); });
    // The switch stays on until the last statement of this method, so a return added in between
    // would leave it on.
    if (preferences) OleCheck(preferences->SetState_ImportSwitch(true));
    const TLocation at = Corrected(Location);
    OleCheck(label->SetState_Location(at));
    int32_t j = Justify, turns = QuarterTurnsOf(Rotation);
    bool mirrored = IsFlipped;
    UprightJustification(j, turns, mirrored);
    if (const int32_t font = TextStyleFont(*this, TextStyleRef)) OleCheck(label->SetState_FontId(font));
    OleCheck(label->SetState_Justification(JustificationToHost(j)));
    if (turns & 3) OleCheck(label->RotateBy90(at, turns & 3));
    if (mirrored) OleCheck(label->Mirror(at));
    if (ComPtr<ISch_BasicContainer> container = Container())
        if (ComPtr<ISch_GraphicalObject> owner = container.as<ISch_GraphicalObject>()) {
            // The label takes the colour of its container.
            int32_t colour = 0;
            owner->GetState_Color(colour);
            OleCheck(label->SetState_Color(colour));
        }
    if (preferences) OleCheck(preferences->SetState_ImportSwitch(false));
}

// The text object is temporary; what remains is what BuildMultiLine adds to the container.
// SplitLines has to come first, as the measuring works on Lines.
void TOrvelField::PlaceTextFrame(const AnsiString& value) {
    // A text of the value placed and measured as a free text's frame.
    TOrvelText text(this);
    text.HostContainer = HostContainer;
    text.OriginX = OriginX;
    text.OriginY = OriginY;
    text.Location = Location;
    text.Text = value;
    text.TextStyleRef = TextStyleRef;
    text.Rotation = Rotation;
    text.IsFlipped = IsFlipped;
    text.Justify = Justify;
    text.SplitLines();
    text.BuildMultiLine();
}

}  // namespace lintel
