// The readable form of a sheet or library for `quorin dump`.
#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <sstream>

#include "SchFile.h"

namespace sch {
namespace {

// Host units as mils, without trailing zeros ("12.5mil").
std::string Mils(int32_t units) {
    // The sign is set apart because the whole part alone would lose it: -5000 divides to 0, yet
    // must read "-0.5mil".
    const bool negative = units < 0;
    // Widened before the negation, since INT32_MIN has no positive counterpart in 32 bits.
    const int64_t a = negative ? -static_cast<int64_t>(units) : units;
    std::string s = (negative ? "-" : "") + std::to_string(a / 10000);
    // The four digits keep the leading zeros of the fraction: 10050 leaves 50, printed as "0050"
    // and cut to "005", which gives "1.005mil". A zero fraction is left out with its point, so the
    // cutting loop always meets a digit other than 0.
    if (const int64_t frac = a % 10000) {
        char digits[8];
        std::snprintf(digits, sizeof digits, "%04" PRId64, frac);
        std::string d = digits;
        while (d.back() == '0') d.pop_back();
        s += "." + d;
    }
    return s + "mil";
}

// Escapes quotes, backslashes, line breaks and tabs, so that a text with these stays on its
// object's one line. Other bytes, those of multi-byte UTF-8 characters among them, pass as they
// are.
std::string Quoted(const WideString& w) {
    std::string out = "\"";
    for (char c : WideToUtf8(w)) {
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                out += c;
        }
    }
    return out + "\"";
}

std::string PointText(TLocation p) { return "(" + Mils(p.X) + "," + Mils(p.Y) + ")"; }

std::string FontText(const SchContext& ctx, int32_t id) {
    std::string s = std::to_string(id);
    // An id the table doesn't know is printed as the bare number; a known one reads like "1 (Times
    // New Roman 10)".
    if (const SchFont* f = ctx.fonts.Find(id)) s += " (" + WideToUtf8(f->name) + " " + std::to_string(f->size) + ")";
    return s;
}

std::string ValueText(const TSchObject& o, const SchValue& v, SchCat cat) {
    // The std::get calls below throw when the variant holds another type, so a value that doesn't
    // fit its category ends here as "?".
    if (!FitsCategory(v, cat)) return "?";
    switch (cat) {
        case SchCat::Bool:
            return std::get<bool>(v) ? "True" : "False";
        case SchCat::Angle: {
            char text[40];
            std::snprintf(text, sizeof text, "%.10g", std::get<double>(v));
            return text;
        }
        case SchCat::Text:
            return Quoted(std::get<WideString>(v));
        case SchCat::Point:
            return PointText(std::get<TLocation>(v));
        case SchCat::Points: {
            std::string s = "[";
            // A length above 1 means that something already follows the opening bracket, so the
            // first entry gets no separator.
            for (const TLocation& p : std::get<std::vector<TLocation>>(v)) s += (s.size() > 1 ? " " : "") + PointText(p);
            return s + "]";
        }
        case SchCat::Texts: {
            std::string s = "[";
            for (const WideString& t : std::get<std::vector<WideString>>(v)) s += (s.size() > 1 ? ", " : "") + Quoted(t);
            return s + "]";
        }
        case SchCat::Coord:
            return Mils(std::get<int32_t>(v));
        case SchCat::Color: {
            char text[16];
            std::snprintf(text, sizeof text, "0x%06X", static_cast<unsigned>(std::get<int32_t>(v)));
            return text;
        }
        case SchCat::FontRef:
            return FontText(*o.Context(), std::get<int32_t>(v));
        case SchCat::Int:
            return std::to_string(std::get<int32_t>(v));
    }
    return "?";
}

void PropsLine(std::ostringstream& out, const TSchObject& o) {
    o.Props().ForEach([&](SchProp prop, const SchValue& value) {
        const SchPropInfo& info = PropInfo(prop);
        out << ' ' << info.name << '=' << ValueText(o, value, info.cat);
    });
}

// Writes the object before its children, each level two blanks further in. The current object is
// told by its address, so a null current marks none.
void DumpObject(std::ostringstream& out, const TSchObject& o, int depth, const TSchObject* current) {
    out << std::string(static_cast<size_t>(2 * depth), ' ') << o.Info().name;
    if (&o == current) out << " (current)";
    PropsLine(out, o);
    out << '\n';
    for (const auto& c : o.Children()) DumpObject(out, *c, depth + 1, current);
}

size_t CountObjects(const TSchObject& o) {
    // Counts what lies below o but not o itself: a document with two children, one of them holding
    // three leaves, gives 2 + 3 = 5.
    size_t n = o.Children().size();
    for (const auto& c : o.Children()) n += CountObjects(*c);
    return n;
}

}  // namespace

std::string DumpDocumentText(TSchObject* document) {
    std::ostringstream out;
    const bool library = document->Kind() == eSchLibrary;
    out << (library ? "Schematic library " : "Schematic sheet ") << WideToUtf8(document->DocumentName()) << '\n';
    out << "Sheet size " << Mils(document->SheetWidth()) << " x " << Mils(document->SheetHeight()) << ", "
        << CountObjects(*document) << " objects";
    if (library) {
        size_t components = 0;
        // Only direct children count as components here, while the object count before it covers
        // every level.
        for (const auto& c : document->Children()) components += c->Kind() == eSchComponent ? 1 : 0;
        out << " in " << components << " components";
    }
    out << '\n';
    out << "Document";
    PropsLine(out, *document);
    out << '\n';
    for (const auto& c : document->Children()) DumpObject(out, *c, 0, library ? document->CurrentComponent() : nullptr);
    // The junctions the editor adds of its own, apart from the sheet's
    // objects (a sheet's own junction at one of them is said).
    if (library) return out.str();
    // Only sheets get this far. A sheet without implied junctions ends without the heading.
    const std::vector<host::SheetSpot> implied = ImpliedJunctions(document);
    if (implied.empty()) return out.str();
    std::vector<host::SheetSpot> own;
    for (const auto& c : document->Children())
        if (c->Kind() == eSchJunction) own.push_back({c->Point(SchProp::Location).X, c->Point(SchProp::Location).Y});
    // binary_search below needs its range sorted by the same order. The implied junctions are
    // printed in the order they came in.
    std::sort(own.begin(), own.end());
    out << "Implied junctions (" << implied.size() << ")\n";
    for (const host::SheetSpot& p : implied) {
        out << "  " << PointText({p.X, p.Y});
        if (std::binary_search(own.begin(), own.end(), p)) out << " (the sheet's own junction too)";
        out << '\n';
    }
    return out.str();
}

}  // namespace sch
