/*
 * Reads the header records of a board design: its title details, field sets, notes and grid
 * definitions. A Parse method gives up if BeginParse fails, takes its fixed leading words in
 * order, then hands the rest to ParseLoop, whose callback returns true for a token it has dealt
 * with. The design record builds field sets, which build fields and notes, and the list a child is
 * added to owns it.
 */
#include "OrvelDesignInfo.h"

#include "YZANKeywords.h"
#include "YZANParser.h"

void TOrvelFieldDef::Parse() {
    if (!BeginParse()) return;
    Name = ReadString();
    Value = ReadString();
    // No further token is claimed, but the loop still takes the parser through the rest of the
    // record.
    ParseLoop([](int32_t) { return false; });
}

void TOrvelNoteDef::Parse() {
    if (!BeginParse()) return;
    Number = ReadInteger();
    Text = ReadString();
    const ShortString shape = ReadString();
    // Any other word leaves the shape as it was.
    if (SameText(shape, "box")) Shape = nsBox;
    else if (SameText(shape, "circle")) Shape = nsCircle;
    else if (SameText(shape, "triangle")) Shape = nsTriangle;
    else if (SameText(shape, "none")) Shape = nsNone;
    ParseLoop([](int32_t) { return false; });
}

void TOrvelFieldSet::Parse() {
    if (!BeginParse()) return;
    Name = ReadString();
    ParseLoop([&](int32_t token) {
        switch (token) {
            case tkFieldDef: FieldDefs.emplace_back(ParseChild<TOrvelFieldDef>(this)); return true;
            case tkNoteDef: NoteDefs.emplace_back(ParseChild<TOrvelNoteDef>(this)); return true;
            // Revision notes share the class of plain notes; only the list they land in tells them
            // apart.
            case tkRevisionNoteDef: RevisionNoteDefs.emplace_back(ParseChild<TOrvelNoteDef>(this)); return true;
            default: return false;
        }
    });
}

void TOrvelDesignInfo::Parse() {
    if (!BeginParse()) return;
    ParseLoop([&](int32_t token) {
        switch (token) {
            // A repeated word overwrites the earlier value, while repeated field sets add up.
            case tkDesignTitle: Title = ReadString(); return true;
            case tkDesignAuthor: Author = ReadString(); return true;
            case tkDesignDate: Date = ReadString(); return true;
            case tkDesignTime: Time = ReadString(); return true;
            case tkDesignRevision: Revision = ReadString(); return true;
            case tkFieldSet: FieldSets.emplace_back(ParseChild<TOrvelFieldSet>(this)); return true;
            default: return false;
        }
    });
}

void TOrvelGridDfns::Parse() {
    if (!BeginParse()) return;
    ParseLoop([&](int32_t token) {
        switch (token) {
            // The origin's point normally sits inside "relOrigin"; a bare
            // "pt" is taken as well.
            case tkRelOrigin:
                ParseInner([&](int32_t inner) {
                    if (inner != tkPt) return false;
                    RelOrigin = ReadPoint();
                    return true;
                });
                // The word counts as handled even when it held no point; RelOrigin then keeps its
                // value.
                return true;
            case tkPt: RelOrigin = ReadPoint(); return true;
            case tkGrid: Grids.push_back(ReadString()); return true;
            default: return false;
        }
    });
}
