// The kinds of schematic object the server makes: their numbers, names,
// the interfaces each answers and the values a new one starts with.
#pragma once

#include <bitset>
#include <cstdint>
#include <string>
#include <string_view>

#include "SchProperties.h"

namespace sch {

// The interfaces of the schematic objects, one bit each.
enum class SchFace : uint8_t {
    BasicContainer,
    GraphicalObject,
    Line,
    BusEntry,
    Rectangle,
    RoundRectangle,
    Image,
    TextFrame,
    Arc,
    EllipticalArc,
    Pie,
    Ellipse,
    Polygon,
    Polyline,
    Bezier,
    Wire,
    Bus,
    Junction,
    Symbol,
    NoERC,
    Label,
    ComplexText,
    Parameter,
    Designator,
    SheetName,
    SheetFileName,
    NetLabel,
    PowerObject,
    CrossSheetConnector,
    Pin,
    Port,
    SheetEntry,
    SheetSymbol,
    Template,
    Component,
    Implementation,
    Document,
    Sheet,
    Lib,
    Count
};
using SchFaces = std::bitset<static_cast<size_t>(SchFace::Count)>;

struct SchKindInfo {
    int32_t id;
    const char* name;  // the kind's name in files and dumps
    SchFaces faces;
    bool Has(SchFace f) const { return faces.test(static_cast<size_t>(f)); }
};

// nullptr for a number the server does not make.
const SchKindInfo* FindKind(int32_t id);
// By the name of files and dumps (exact spelling); nullptr when unknown.
const SchKindInfo* FindKindByName(std::string_view name);
// The name of a kind, or "Kind<n>" for an unknown one.
std::string KindName(int32_t id);

// The properties a new object of the kind starts with, kept once per kind
// (sorted by property); nullptr for a number the server does not make.
const SchDefaults* KindDefaults(int32_t id);

}  // namespace sch
