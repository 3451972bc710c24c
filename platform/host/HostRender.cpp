/*
 * Draws a saved document file as a picture, for callers in the program and for the command line.
 * RunRenderCommand turns its arguments into options and calls RenderDocumentFile, which parses the
 * JSON, picks the board or sheet drawing by the file's format and refuses versions it does not
 * know. Schematic files of version 2 first get their shared values filled in. Failures travel back
 * as a text in the outcome, which the command prints before it answers with its exit code.
 */
#include "HostRender.h"

#include <fstream>
#include <ostream>
#include <sstream>
#include <vector>

#include <nlohmann/json.hpp>

#include "HostRenderInternal.h"

namespace host {
namespace {

// From version 2 on, a schematic object leaves out the values it shares with
// its kind, which the file gives once in "defaults": they are put back, so
// that the drawing reads every version alike.
void FillKindValues(nlohmann::json& doc) {
    // Without an object of defaults there is nothing to put back, and the document stays as it is.
    const auto defaults = doc.find("defaults");
    if (defaults == doc.end() || !defaults->is_object()) return;
    // Objects still to be filled, kept in a list of its own so that deep nesting costs no call
    // depth. The pointers stay good because filling adds keys to objects and never resizes the
    // arrays they point into.
    std::vector<nlohmann::json*> open;
    auto fill = [&](nlohmann::json& o) {
        if (!o.is_object()) return;
        // A value of the object's own wins, even a null one. With defaults of width 1 and color 5
        // for its kind, an object that gives width 2 keeps it and gains color 5.
        if (const auto kind = o.find("kind"); kind != o.end() && kind->is_string())
            if (const auto values = defaults->find(kind->get<std::string>());
                values != defaults->end() && values->is_object())
                for (const auto& [key, value] : values->items())
                    if (!o.contains(key)) o[key] = value;
        if (const auto kids = o.find("children"); kids != o.end() && kids->is_array())
            for (auto& k : *kids) open.push_back(&k);
    };
    // The document entry is filled at once and its children are queued; the top-level objects are
    // queued after them. The order does not matter, since each object depends only on itself and
    // the defaults.
    if (const auto d = doc.find("document"); d != doc.end()) fill(*d);
    if (const auto objects = doc.find("objects"); objects != doc.end() && objects->is_array())
        for (auto& o : *objects) open.push_back(&o);
    while (!open.empty()) {
        nlohmann::json* o = open.back();
        open.pop_back();
        fill(*o);
    }
}

}  // namespace

bool RenderDocumentFile(const std::string& path, const RenderOptions& options, RenderOutcome& outcome) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        outcome.error = "cannot read " + path;
        return false;
    }
    nlohmann::json doc;
    try {
        doc = nlohmann::json::parse(in);
    } catch (const std::exception&) {
        outcome.error = path + " is no document the host saved (not JSON)";
        return false;
    }
    const std::string format = doc.is_object() ? doc.value("format", "") : std::string();
    // A version that is missing or no whole number, such as "2" in quotes, counts as 0, which both
    // range checks below refuse.
    const int version = doc.is_object() && doc.contains("version") && doc["version"].is_number_integer()
                            ? doc["version"].get<int>()
                            : 0;
    if (format == "QuorinPcbDocument" || format == "QuorinPcbLibrary") {
        // Version 3 writes runs of layers only where the drawing reads none
        // (a via's sizes): it draws as version 2. Version 4 names the
        // defaults an object lacks in sets instead of nulls: a field left
        // out draws with its kind's default either way.
        if (version < 1 || version > 4) {
            outcome.error = path + " is a board of version " + std::to_string(version) + ", which this host does not read";
            return false;
        }
        return render::RenderBoard(doc, format == "QuorinPcbLibrary", options, outcome);
    }
    if (format == "QuorinSchematicSheet" || format == "QuorinSchematicLibrary") {
        if (version < 1 || version > 2) {
            outcome.error = path + " is a schematic document of version " + std::to_string(version) +
                            ", which this host does not read";
            return false;
        }
        // Must come before the drawing, which expects each object to carry its values itself.
        if (version >= 2) FillKindValues(doc);
        return render::RenderSheet(doc, format == "QuorinSchematicLibrary", options, outcome);
    }
    outcome.error = format.empty() ? path + " is no document the host saved"
                                   : path + " holds a " + format + ", which has no picture (boards, PCB libraries, "
                                            "sheets and schematic libraries have)";
    return false;
}

int RunRenderCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    RenderOptions options;
    std::string document;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Takes the argument after the current one and moves i past it, so the loop does not read
        // it again as an option. At the end of the list it answers false and changes nothing.
        auto value = [&](std::string& into) {
            if (i + 1 >= args.size()) return false;
            into = args[++i];
            return true;
        };
        std::string v;
        if (a == "--to") {
            if (!value(options.output)) break;
        } else if (a == "--layers") {
            if (!value(v)) break;
            std::stringstream list(v);
            // Empty names are skipped: "A,,B" gives the two layers A and B.
            for (std::string l; std::getline(list, l, ',');)
                if (!l.empty()) options.layers.insert(l);
        } else if (a == "--width") {
            if (!value(v)) break;
            try {
                // Text that is no number, or one too large for an int, throws and becomes 0. That
                // lies outside the range, so one message covers both cases.
                options.width = std::stoi(v);
            } catch (const std::exception&) {
                options.width = 0;
            }
            if (options.width < 64 || options.width > 20000) {
                err << "quorin render: --width takes a number of pixels from 64 to 20000\n";
                return 2;
            }
        } else if (a == "--component") {
            // The first argument that does not begin with "--" is the document; a second one ends
            // in the unknown argument message.
            if (!value(options.component)) break;
        } else if (document.empty() && a.rfind("--", 0) != 0) {
            document = a;
        } else {
            err << "quorin render: unknown argument \"" << a << "\"\n";
            return 2;
        }
    }
    // The length is checked first, because size() - 4 would wrap around for a shorter name. Only
    // the spellings .png and .PNG count here.
    const bool png = options.output.size() >= 4 &&
                     (options.output.compare(options.output.size() - 4, 4, ".png") == 0 ||
                      options.output.compare(options.output.size() - 4, 4, ".PNG") == 0);
    if (document.empty() || options.output.empty() || (!png && !render::IsSvg(options.output))) {
        err << "quorin render: expected DOC --to FILE.svg|FILE.png [--layers LIST] [--width PX] [--component NAME]\n";
        return 2;
    }
    RenderOutcome outcome;
    // Exit code 1 means the document could not be drawn, while 2 is kept for wrong arguments.
    if (!RenderDocumentFile(document, options, outcome)) {
        err << "quorin render: " << outcome.error << '\n';
        return 1;
    }
    out << "Rendered " << outcome.kind << ' ' << document << " to " << options.output << " (" << outcome.drawn
        << " objects";
    if (!outcome.layersDrawn.empty()) out << " on " << outcome.layersDrawn.size() << " layers";
    if (outcome.impliedJunctions)
        out << " and " << outcome.impliedJunctions << (outcome.impliedJunctions == 1 ? " junction" : " junctions")
            << " of the editor's own";
    out << ")\n";
    // Adds up the boxed objects and lists them by kind: 2 of kind arc and 1 of kind text give 3
    // and "arc 2, text 1". The warning goes to err, and the command still answers 0.
    size_t boxed = 0;
    std::string kinds;
    for (const auto& [kind, n] : outcome.boxed) {
        boxed += n;
        kinds += (kinds.empty() ? "" : ", ") + kind + " " + std::to_string(n);
    }
    if (boxed) err << "Warning: " << boxed << " objects drawn as their bounding box (" << kinds << ")\n";
    return 0;
}

}  // namespace host
