// Entries of the editor state, the board record and object bounds.
#include <cstring>

#include "HostApi.h"
#include "PcbApiEntries.h"
#include "PcbHost.h"

namespace qelpcb::api {

PcbHandle Entry<PcbSlot_GetCurrentBoardHandle>::Run() { return PcbStore::HandleOf(CurrentBoard()); }

// Runs a host process by name and answers 0 for success and 1 for failure. A missing name, or a
// buffer with no terminator within its size, fails before the process is started.
int32_t Entry<PcbSlot_SendCommand>::Run(const char* process, char* parameters, uint16_t size, uint32_t) {
    if (!process) return 1;
    // The process may write its answer into the buffer, never past its size.
    if (parameters && size > 0 && !std::memchr(parameters, 0, size)) return 1;
    return RunHostProcess(process, parameters, size) ? 0 : 1;
}

void Entry<PcbSlot_Percent_Init>::Run(const PcbShortString* caption, int32_t total) {
    // A null caption starts the progress with an empty one.
    ProgressStart(caption ? caption->Str() : std::string(), total);
}
void Entry<PcbSlot_Percent_Update>::Run() { ProgressStep(); }
void Entry<PcbSlot_Percent_Finish>::Run() { ProgressFinish(); }

// Differs from the full-name entry below only in the flag given to BoardOfFile. A null path gives
// a null handle.
PcbHandle Entry<PcbSlot_GetBoardHandleFromFileName>::Run(const PcbShortString* path) {
    return path ? PcbStore::HandleOf(BoardOfFile(path->Str(), false)) : nullptr;
}

PcbHandle Entry<PcbSlot_GetBoardHandleFromFullFileName>::Run(const PcbShortString* path) {
    return path ? PcbStore::HandleOf(BoardOfFile(path->Str(), true)) : nullptr;
}

int32_t Entry<PcbSlot_QueryBoard>::Run(uint8_t d, PcbHandle board, int32_t* value0, PcbShortString* fileName,
                                       uint8_t* byte1, int32_t* value1, int32_t* value2, int32_t* value3,
                                       int32_t* value4, uint8_t* byte2, uint32_t* currentLayer, int32_t* value5) {
    PcbBoard* b = Store().ResolveBoard(board);
    if (!b) return 1;
    // The file name is the document's: a store does not rename it.
    const FieldId name = fld::Get().FileName;
    // Refreshes the field before the exchange, so that a fetch hands out the document's present
    // name.
    b->Fields().Set(name, Value::Text(b->FileName()));
    // Uses the generic exchange, which moves the values by position, so the arguments must keep
    // the order of the entry's parameters.
    const int32_t result = QueryObject<PcbSlot_QueryBoard>(d, board, value0, fileName, byte1, value1, value2, value3,
                                                           value4, byte2, currentLayer, value5);
    // A store has just put the caller's text into the field; this puts the document's name back.
    b->Fields().Set(name, Value::Text(b->FileName()));
    return result;
}

int32_t Entry<PcbSlot_QueryObjectBoundingRectangle>::Run(PcbHandle h, int32_t* left, int32_t* bottom, int32_t* right,
                                                         int32_t* top) {
    PcbObject* o = Store().Resolve(h);
    if (!o) return 1;
    // Bounds fills all four locals, and each is copied only where the caller gave a pointer, so a
    // caller may ask for a single edge. An unknown handle leaves the caller's variables alone.
    int32_t l = 0, b = 0, r = 0, t = 0;
    PcbStore::Bounds(*o, l, b, r, t);
    if (left) *left = l;
    if (bottom) *bottom = b;
    if (right) *right = r;
    if (top) *top = t;
    return 0;
}

void Entry<PcbSlot_GetDesignatorDisplayString>::Run(PcbHandle h, PcbShortString* text) {
    if (!text) return;
    // Cleared first, so an unknown handle, an object of another kind or a component without a
    // designator gives an empty text and not the buffer's old contents.
    text->Assign("");
    PcbObject* o = Store().Resolve(h);
    if (!o) return;
    const fld::Ids& f = fld::Get();
    if (o->Kind() == kText) {
        text->Assign(o->Fields().GetText(f.Text));
    } else if (o->Kind() == kComponent) {
        // A component shows the text of its designator.
        if (PcbObject* name = Store().FindById(o->Fields().GetRef(f.NameText)))
            text->Assign(name->Fields().GetText(f.Text));
    }
}

uint8_t Entry<PcbSlot_GetObjectIdFromObjectHandle>::Run(PcbHandle h) {
    PcbObject* o = Store().Resolve(h);
    // The answer 0 stands for a handle that does not resolve.
    return o ? o->Kind() : 0;
}

// Event routing ----------------------------------------------------------
// The note reads "EventRouter <code> source=<s> destination=<d> data=<x>",
// each handle as "none", "board <file>" or "<kind> #<id>".
namespace {
// Boards are tried before plain objects so that they are named by file. An object of kind 5 with
// id 12 reads "kind5 #12", and a handle that resolves to neither reads "unknown".
std::string Describe(PcbHandle h) {
    if (!h) return "none";
    if (PcbBoard* b = Store().ResolveBoard(h)) return "board " + b->FileName();
    PcbObject* o = Store().Resolve(h);
    return o ? "kind" + std::to_string(o->Kind()) + " #" + std::to_string(o->Id()) : "unknown";
}
}  // namespace

int32_t Entry<PcbSlot_EventRouter_SendMessage>::Run(PcbHandle source, PcbHandle destination, uint16_t code,
                                                   PcbHandle data) {
    // Without a current host nothing is noted, but the polygon below is still updated.
    if (host::Host* h = host::CurrentHost())
        h->NoteBoardUpdate("EventRouter " + std::to_string(code) + " source=" + Describe(source) +
                           " destination=" + Describe(destination) + " data=" + Describe(data));
    PcbObject* o = Store().Resolve(data);
    // Code 2 marks the polygon as waiting for a pour; code 3 counts one pour and clears the mark.
    // The messages 2, 2, 3 therefore raise PourCount by one, not two. Other codes and other
    // objects are only noted, and the answer is 0 in every case.
    if (o && o->Kind() == kPolygon && (code == 2 || code == 3)) {
        // The field names are interned once, at the first such message, and the ids are reused
        // afterwards.
        static const FieldId repour = InternField("RepourRequested"), count = InternField("PourCount");
        if (code == 2) {
            o->Fields().Set(repour, Value::Int(1));
        } else {
            o->Fields().Set(count, Value::Int(o->Fields().GetInt(count) + 1));
            o->Fields().Set(repour, Value::Int(0));
        }
    }
    return 0;
}

}  // namespace qelpcb::api
