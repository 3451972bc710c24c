// The readable dump of a board or library: what `quorin dump` prints.
//
//   PCB document "name" (board)
//   Board: CurrentLayer=TopLayer ...
//   Layer stack: TopLayer > BottomLayer
//   Layer InternalPlane1: NetName="GND"       (only layers that differ from a new board)
//   Nets (2)
//     Net #3 Name="GND" ...
//   Components (1)
//     Component #7 Pattern="DIP14" ...
//       Pads (14)
//         Pad #8 ...
#include <cmath>
#include <cstring>
#include <sstream>
#include <unordered_map>

#include <nlohmann/json.hpp>

#include "PcbDocumentFormat.h"
#include "PcbSchema.h"
#include "PcbStore.h"
#include "RT_PCB.h"
#include "WinStrings.h"

namespace qelpcb {

namespace {

// Objects are numbered as in the saved file: the board 1, then everything
// it holds in the order the file lists it.
const std::unordered_map<const PcbObject*, int64_t>* g_numbers = nullptr;

// Gives 0 when no dump is running or when the object was never numbered, so a reference to such an
// object prints as "#0" and does not fail.
int64_t Number(const PcbObject* o) {
    if (!g_numbers) return 0;
    auto it = g_numbers->find(o);
    return it == g_numbers->end() ? 0 : it->second;
}

// Falls back to the plain decimal number when the value does not fit 32 bits, when the lookup
// throws and when it gives an empty name, so an odd layer value in a board cannot stop the dump.
std::string LayerName(int64_t value) {
    if (value < 0 || value > 0xFFFFFFFFll) return std::to_string(value);
    try {
        const std::string n = LayerToStringById(TV7_Layer(static_cast<uint32_t>(value)));
        if (!n.empty()) return n;
    } catch (...) {
    }
    return std::to_string(value);
}

// The text is converted to UTF-8 before it is escaped. That order works byte by byte, because the
// bytes of a multi-byte UTF-8 character are all 0x80 or above and cannot be mistaken for a quote,
// a backslash or a newline.
std::string Quoted(const std::string& ansi) {
    std::string out = "\"";
    for (char c : AnsiToUtf8(ansi)) {
        if (c == '"' || c == '\\') out += '\\';
        // A raw newline would split an object over two lines and break the one-line-per-object
        // form.
        if (c == '\n') {
            out += "\\n";
            continue;
        }
        out += c;
    }
    return out + "\"";
}

std::string Real(double r) {
    if (!std::isfinite(r)) return std::isnan(r) ? "NaN" : (r > 0 ? "Infinity" : "-Infinity");
    return nlohmann::json(r).dump();
}

// What a reference shows: the name of what it names, else its number.
std::string RefText(ObjectId id) {
    // An id of zero and an id whose object no longer exists both print as "none".
    if (!id) return "none";
    const PcbObject* o = PcbStore::Instance().FindById(id);
    if (!o) return "none";
    const fld::Ids& f = fld::Get();
    std::string label;
    if (o->Kind() == kNet || o->Kind() == kObjectClass || o->Kind() == kRule)
        label = o->Fields().GetText(f.Name);
    else if (o->Kind() == kText)
        label = o->Fields().GetText(f.Text);
    else if (o->Kind() == kComponent)
        label = o->Fields().GetText(f.Pattern);
    // A net numbered 3 and named GND gives: Net #3 "GND". With an empty label only the kind and
    // number remain.
    return std::string(KindName(o->Kind())) + " #" + std::to_string(Number(o)) +
           (label.empty() ? "" : " " + Quoted(label));
}

std::string ValueText(FieldId id, const Value& v) {
    switch (v.type()) {
        case Value::Type::Int:
            return FieldFormOf(id) == FieldForm::Layer ? LayerName(v.AsInt()) : std::to_string(v.AsInt());
        case Value::Type::Real:
            return Real(v.AsReal());
        case Value::Type::Text:
            return Quoted(v.Bytes());
        case Value::Type::Ref:
            return "(" + RefText(v.AsRef()) + ")";
        case Value::Type::Blob: {
            const std::string& b = v.Bytes();
            // Only the test against npos matters: it tells a blob of nothing but zeros from one
            // with content. An empty blob also ends up here and prints as "<0 zero bytes>".
            const size_t used = b.find_last_not_of('\0');
            return used == std::string::npos ? "<" + std::to_string(b.size()) + " zero bytes>"
                                             : "<" + std::to_string(b.size()) + " bytes>";
        }
        case Value::Type::None:
            break;
    }
    return "?";
}

std::string FieldsText(const FieldMap& map) {
    std::string out;
    map.ForEachField([&](FieldId id, const Value& v) {
        if (!out.empty()) out += ' ';
        out += FieldName(id) + "=" + ValueText(id, v);
    });
    return out;
}

// Takes the layer numbers 0 to 82 that index the layer records, not the wider layer values
// LayerName takes; 1 to 82 are converted first, and a number outside that range prints as it is.
std::string LegacyName(int32_t index) {
    if (index == 0) return "NoLayer";
    if (index > 0 && index <= 82) return LayerName(LegacyLayerToLayer(static_cast<uint8_t>(index)).Value);
    return std::to_string(index);
}

// Prints what FieldsText leaves out: values kept by index, record lists and the outline. Empty
// ones get no heading, and the text is set two spaces deeper than the indent passed in.
void DumpSections(const PcbObject& o, const std::string& indent, std::ostringstream& out) {
    for (const auto& f : o.IndexedFields()) {
        if (f.values.empty()) continue;
        const bool byLayer = FieldFormOf(f.field) == FieldForm::LayerIndex;
        out << indent << "  " << FieldName(f.field) << ":";
        f.values.ForEach([&](int32_t index, const Value& v) {
            out << ' ' << (byLayer ? LegacyName(index) : std::to_string(index)) << '=' << ValueText(f.field, v);
        });
        out << '\n';
    }
    for (const auto& l : o.Lists()) {
        if (l.records.empty()) continue;
        out << indent << "  " << FieldName(l.field) << " (" << l.records.size() << ")\n";
        for (const FieldMap& r : l.records) out << indent << "    " << FieldsText(r) << '\n';
    }
    if (!o.Segments().empty()) {
        // The heading counts one less than the number of records, while the loop prints every
        // record: five records give "4 vertices" followed by five points.
        out << indent << "  Outline (" << (o.Segments().size() - 1) << " vertices):";
        for (const SegmentRecord& s : o.Segments()) {
            int32_t x, y;
            // The coordinates start at bytes 1 and 5 of the record, which are not aligned for an
            // int32_t, so they are copied out and not read through a cast pointer.
            std::memcpy(&x, &s[1], 4);
            std::memcpy(&y, &s[5], 4);
            out << ' ' << (s[0] ? std::to_string(s[0]) + ":" : "") << '(' << x << ',' << y << ')';
        }
        out << '\n';
    }
}

// Recurses through the containers. With an empty indent the headings start at column 0, the
// objects at 2, and their sections and child headings at 4.
void DumpChildren(const PcbObject& container, const std::string& indent, std::ostringstream& out) {
    for (int k = 0; k < kKindSlots; ++k) {
        const auto& list = container.Children(k);
        if (list.empty()) continue;
        // The first object decides the heading for the whole list.
        const bool footprints = list.front()->IsFootprint();
        out << indent << (footprints ? "Footprints" : KindHeading(k)) << " (" << list.size() << ")\n";
        for (const auto& c : list) {
            out << indent << "  " << KindName(c->Kind()) << " #" << Number(c.get());
            const std::string fields = FieldsText(c->Fields());
            if (!fields.empty()) out << ' ' << fields;
            out << '\n';
            DumpSections(*c, indent + "  ", out);
            if (c->HasChildren()) DumpChildren(*c, indent + "    ", out);
        }
    }
}

}  // namespace

std::string DumpBoard(const PcbBoard& board, const std::string& title) {
    std::unordered_map<const PcbObject*, int64_t> numbers;
    numbers[&board] = 1;
    // C++17 evaluates the right side before numbers[&o] inserts its entry. With only the board in
    // the map the size is 1, so the first new object gets 2.
    PcbStore::ForEach(board, [&](PcbObject& o) { numbers[&o] = static_cast<int64_t>(numbers.size()) + 1; });
    g_numbers = &numbers;
    // Clears the global pointer on every way out, exceptions included. It is declared after the
    // map and so is destroyed before it, which keeps g_numbers from pointing at a dead map.
    struct Done {
        ~Done() { g_numbers = nullptr; }
    } done;
    std::ostringstream out;
    out << (board.IsLibrary() ? "PCB library " : "PCB document ") << Quoted(title) << '\n';
    out << "Board: " << FieldsText(board.Fields()) << '\n';
    DumpSections(board, "", out);

    // The stack from the layer no other layer lies above, and the layers
    // whose values differ from a new board's.
    const fld::Ids& f = fld::Get();
    std::unique_ptr<PcbBoard> fresh = PcbStore::Instance().CreateBoard(board.IsLibrary());
    int first = 0;
    for (int n = 1; n <= 82 && !first; ++n) {
        // A layer outside the stack has both links at 0, so a missing previous link alone does not
        // mark the top. If no layer has a next link, the stack line is left out.
        const FieldMap* l = board.Layer(n);
        if (l->GetInt(f.PrevLayer) == 0 && l->GetInt(f.NextLayer) != 0) first = n;
    }
    if (first) {
        out << "Layer stack:";
        int n = first, guard = 0;
        // The guard ends the walk after 82 layers, so links that form a loop cannot hang the dump.
        while (n >= 1 && n <= 82 && guard++ < 82) {
            out << (n == first ? " " : " > ") << LegacyName(n);
            n = static_cast<int>(board.Layer(n)->GetInt(f.NextLayer));
        }
        out << '\n';
    }
    for (int n = 1; n <= 82; ++n) {
        const FieldMap& l = *board.Layer(n);
        if (l == *fresh->Layer(n)) continue;
        out << "Layer " << LegacyName(n) << ": " << FieldsText(l) << '\n';
    }
    // Must come after the last comparison with the new board and before reset, while fresh still
    // holds the pointer to pass on.
    PcbStore::Instance().ForgetBoard(fresh.get());
    fresh.reset();

    if (board.IsLibrary())
        out << "Current footprint: "
            << (board.CurrentFootprint() ? Quoted(board.CurrentFootprint()->Fields().GetText(f.Pattern))
                                         : std::string("none"))
            << '\n';
    DumpChildren(board, "", out);
    return out.str();
}

}  // namespace qelpcb
