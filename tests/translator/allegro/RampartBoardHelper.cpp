/*
 * Writes a synthetic extract as lines of fields ended by "!", and tallies alongside it what an
 * import of that file is expected to hold. The eight views go out one after another, each opened
 * by a header that fixes the columns of the records after it, so a record must follow its own
 * view's header. Etch, pin and placement positions come from the same two functions of the
 * component index, which keeps the views in agreement. The tallies are raised by hand next to the
 * records they stand for, so a change to the records needs the matching change to the count.
 */
#include "RampartBoardHelper.h"

#include <fstream>
#include <map>
#include <vector>

namespace rampartest {

namespace {

// Serves two views: alone for the geometry view, and appended to the definition columns for the
// symbol definition view. A column added here widens the records of both.
const char* const kGeometryColumns[] = {"CLASS",          "SUBCLASS",       "GRAPHIC_DATA_NAME", "RECORD_TAG",
                                        "GRAPHIC_DATA_1", "GRAPHIC_DATA_2", "GRAPHIC_DATA_3",    "GRAPHIC_DATA_4",
                                        "GRAPHIC_DATA_5", "GRAPHIC_DATA_6", "GRAPHIC_DATA_7",    "GRAPHIC_DATA_8",
                                        "GRAPHIC_DATA_9", "GRAPHIC_DATA_10", "NET_NAME",         "PAD_FLASH",
                                        "PAD_STACK_NAME", "PAD_SHAPE_NAME", "DRILL_HOLE_X",      "DRILL_HOLE_Y",
                                        "PAD_TYPE"};
// These seven come first in the symbol definition view; with the 21 geometry columns behind them
// its header names 28.
const char* const kDefinitionColumns[] = {"SYM_NAME", "REFDES", "PIN_NUMBER", "PIN_NAME", "PIN_X", "PIN_Y",
                                          "PIN_TYPE"};

using TRecord = std::map<std::string, std::string>;

// Holds the open file and the columns of the current view, which is the only state that links a
// record to its header.
class TWriter {
public:
    // Binary mode keeps the "\r\n" of Line as written; a text stream on Windows would turn it into
    // "\r\r\n".
    explicit TWriter(const std::string& path) : out_(path, std::ios::binary) {}
    // Headers, job lines and records all pass through here, so the count covers the whole file.
    void Line(const std::string& text) {
        out_ << text << "\r\n";
        ++lines_;
    }
    // Writes two lines, the column names and a fixed job line, and replaces the column list that
    // Record lays its fields out by.
    void Header(const std::vector<std::string>& columns) {
        columns_ = columns;
        std::string text = "A!";
        for (const std::string& c : columns) text += c + "!";
        Line(text);
        Line("J!generated.brd!Thu Dec 17 07:00:00 2026!0!0!0!0!0.0001!mils!");
    }
    // Walks the header's columns, not the map, so the field count matches the header: a column
    // without a value gives an empty field. With columns NET_NAME and REFDES, a map holding only
    // REFDES=U0 gives "S!!U0!". A key that is no column of the view is dropped silently.
    void Record(const TRecord& values) {
        std::string text = "S!";
        for (const std::string& c : columns_) {
            auto it = values.find(c);
            text += (it == values.end() ? std::string() : it->second) + "!";
        }
        Line(text);
    }
    int Lines() const { return lines_; }

private:
    std::ofstream out_;
    std::vector<std::string> columns_;
    int lines_ = 0;
};

std::string N(long long v) { return std::to_string(v); }

// A closed box of four lines of one record tag.
void Box(TWriter& w, TRecord base, int x1, int y1, int x2, int y2) {
    // Corners in order round the box; line k runs from corner k to corner (k + 1) % 4, so the
    // fourth line ends where the first began. The record is a by-value copy, so the caller's
    // fields stay untouched.
    const int xs[] = {x1, x2, x2, x1}, ys[] = {y1, y1, y2, y2};
    for (int k = 0; k < 4; ++k) {
        base["GRAPHIC_DATA_NAME"] = "LINE";
        base["GRAPHIC_DATA_1"] = N(xs[k]);
        base["GRAPHIC_DATA_2"] = N(ys[k]);
        base["GRAPHIC_DATA_3"] = N(xs[(k + 1) % 4]);
        base["GRAPHIC_DATA_4"] = N(ys[(k + 1) % 4]);
        base["GRAPHIC_DATA_5"] = "0";
        w.Record(base);
    }
}

}  // namespace

TGeneratedBoard WriteGeneratedBoard(const std::string& path, int components) {
    TGeneratedBoard board;
    TWriter w(path);
    const int columns = 50;
    // The extra row makes room for a partly filled one: 120 components fill two rows and part of a
    // third, giving a height of 400 + 3 * 400 = 1600. The width stays 15400 however few there are.
    const int width = 400 + columns * 300, height = 400 + (components / columns + 1) * 400;
    // Component 53 stands in column 3 of row 1, at x = 200 + 3 * 300 = 1100 and y = 200 + 400 =
    // 600.
    auto xOf = [&](int i) { return 200 + (i % columns) * 300; };
    auto yOf = [&](int i) { return 200 + (i / columns) * 400; };

    w.Header({"BOARD_NAME", "BOARD_UNITS", "BOARD_EXTENTS_X1", "BOARD_EXTENTS_Y1", "BOARD_EXTENTS_X2",
              "BOARD_EXTENTS_Y2"});
    w.Record({{"BOARD_NAME", "generated"}, {"BOARD_UNITS", "mils"}, {"BOARD_EXTENTS_X1", "0"},
              {"BOARD_EXTENTS_Y1", "0"}, {"BOARD_EXTENTS_X2", N(width)}, {"BOARD_EXTENTS_Y2", N(height)}});
    w.Header({"LAYER_SUBCLASS", "LAYER_CONDUCTOR", "LAYER_USE", "LAYER_ARTWORK", "LAYER_THICKNESS"});
    // Written as raw lines, these bypass the column lookup, so their fields must be kept in the
    // header's order by hand.
    w.Line("S!!NO!!!0!");
    w.Line("S!TOP!YES!!POSITIVE!1.2!");
    w.Line("S!!NO!!!10!");
    w.Line("S!GND!YES!EMBEDDED_PLANE!NEGATIVE!1.4!");
    w.Line("S!!NO!!!10!");
    w.Line("S!BOTTOM!YES!!POSITIVE!1.2!");

    // Pins 1 and 2 of each component on its own net, pin 3 on the next
    // one's, pin 4 on GND.
    board.Nets = components + 1;
    w.Header({"NET_NAME", "REFDES", "PIN_NUMBER", "PIN_NAME"});
    for (int i = 0; i < components; ++i)
        for (int p = 1; p <= 4; ++p) {
            // The modulo wraps the last component round to N0: with three components, pin 3 of U2
            // is on N0. Pin 3 thus adds no net beyond one per component and GND.
            const std::string net = p == 4 ? "GND" : "N" + N(p == 3 ? (i + 1) % components : i);
            w.Record({{"NET_NAME", net}, {"REFDES", "U" + N(i)}, {"PIN_NUMBER", N(p)}, {"PIN_NAME", "P" + N(p)}});
        }
    // A header without records still counts as a view, so the file keeps its eight views in order.
    w.Header({"NET_NAME", "NET_SPACING_TYPE"});
    w.Header({"PAD_NAME", "REC_NUMBER", "LAYER", "PADSHAPE1", "PADWIDTH", "PADHGHT"});
    w.Line("S!PAD60!1!TOP!CIRCLE!60!60!");
    // On the ~DRILL rows the PADSHAPE1 column holds a number where the other rows hold a shape
    // name.
    w.Line("S!PAD60!2!~DRILL!30!30!30!");
    w.Line("S!VIA24!1!TOP!CIRCLE!24!24!");
    w.Line("S!VIA24!2!BOTTOM!CIRCLE!24!24!");
    w.Line("S!VIA24!3!~DRILL!12!12!12!");

    w.Header(std::vector<std::string>(std::begin(kGeometryColumns), std::end(kGeometryColumns)));
    int tag = 1;
    // Reads the current tag but does not advance it; the caller raises tag once a whole object is
    // written. With tag 7, the calls nextTag(1) and nextTag(2) give "7 1 0" and "7 2 0".
    auto nextTag = [&](int second = 1) { return N(tag) + " " + N(second) + " 0"; };
    Box(w, {{"CLASS", "BOARD GEOMETRY"}, {"SUBCLASS", "OUTLINE"}, {"RECORD_TAG", nextTag()},
            {"GRAPHIC_DATA_10", "Polygon"}},
        0, 0, width, height);
    // The outline's four lines count as tracks too. For 20 components the total is 4 + 2 * 20 + 4
    // * 2 = 52, the last term coming from the two groups of every tenth component.
    board.BoardTracks += 4;
    ++tag;
    for (int i = 0; i < components; ++i) {
        const int x = xOf(i), y = yOf(i);
        const std::string net = "N" + N(i);
        for (int t = 0; t < 2; ++t) {
            w.Record({{"CLASS", "ETCH"}, {"SUBCLASS", "TOP"}, {"GRAPHIC_DATA_NAME", "LINE"}, {"RECORD_TAG", nextTag()},
                      {"GRAPHIC_DATA_1", N(x + 100)}, {"GRAPHIC_DATA_2", N(y + t * 50)},
                      {"GRAPHIC_DATA_3", N(x + 150)}, {"GRAPHIC_DATA_4", N(y + t * 50)}, {"GRAPHIC_DATA_5", "8"},
                      {"GRAPHIC_DATA_10", "Connect"}, {"NET_NAME", net}});
            ++tag;
        }
        board.BoardTracks += 2;
        // Joins the right ends of the two lines above: from (x + 150, y) to (x + 150, y + 50)
        // round the centre (x + 150, y + 25), with radius 25.
        w.Record({{"CLASS", "ETCH"}, {"SUBCLASS", "TOP"}, {"GRAPHIC_DATA_NAME", "ARC"}, {"RECORD_TAG", nextTag()},
                  {"GRAPHIC_DATA_1", N(x + 150)}, {"GRAPHIC_DATA_2", N(y)}, {"GRAPHIC_DATA_3", N(x + 150)},
                  {"GRAPHIC_DATA_4", N(y + 50)}, {"GRAPHIC_DATA_5", N(x + 150)}, {"GRAPHIC_DATA_6", N(y + 25)},
                  {"GRAPHIC_DATA_7", "25"}, {"GRAPHIC_DATA_8", "8"}, {"GRAPHIC_DATA_9", "COUNTERCLOCKWISE"},
                  {"GRAPHIC_DATA_10", "Connect"}, {"NET_NAME", net}});
        ++tag;
        ++board.Arcs;
        // One via gives two records, one per layer, under a single tag; tag and count move on only
        // after both.
        for (const char* layer : {"TOP", "BOTTOM"})
            w.Record({{"CLASS", "VIA CLASS"}, {"SUBCLASS", layer}, {"GRAPHIC_DATA_NAME", "CIRCLE"},
                      {"RECORD_TAG", nextTag()}, {"GRAPHIC_DATA_3", "24"}, {"NET_NAME", net},
                      {"PAD_STACK_NAME", "VIA24"}, {"DRILL_HOLE_X", N(x + 150)}, {"DRILL_HOLE_Y", N(y + 100)},
                      {"PAD_TYPE", "Regular"}});
        ++tag;
        ++board.Vias;
        // Components 0, 10, 20 and so on go further, so 25 components bring three of these groups.
        if (i % 10 != 0) continue;
        // A copper shape with a void (one record tag, two outlines).
        Box(w, {{"CLASS", "ETCH"}, {"SUBCLASS", "BOTTOM"}, {"RECORD_TAG", nextTag(1)},
                {"GRAPHIC_DATA_10", "Shape"}, {"NET_NAME", "GND"}},
            x, y, x + 250, y + 300);
        Box(w, {{"CLASS", "ETCH"}, {"SUBCLASS", "BOTTOM"}, {"RECORD_TAG", nextTag(2)}, {"GRAPHIC_DATA_10", "Void"}},
            x + 50, y + 50, x + 100, y + 100);
        ++tag;
        ++board.Polygons;
        ++board.CutOuts;
        // Lies between the copper shape, which ends at y + 300, and the next row at y + 400. The
        // route keep-out below is the same box drawn in by 10 on each side.
        Box(w, {{"CLASS", "PACKAGE KEEPOUT"}, {"SUBCLASS", "TOP"}, {"RECORD_TAG", nextTag()},
                {"GRAPHIC_DATA_10", "Shape"}},
            x, y + 320, x + 250, y + 380);
        ++tag;
        ++board.ConfinementRules;
        Box(w, {{"CLASS", "ROUTE KEEPOUT"}, {"SUBCLASS", "TOP"}, {"RECORD_TAG", nextTag()},
                {"GRAPHIC_DATA_10", "Shape"}},
            x + 10, y + 330, x + 240, y + 370);
        ++tag;
        ++board.KeepoutRegions;
        w.Record({{"CLASS", "MANUFACTURING"}, {"SUBCLASS", "SILKSCREEN_TOP"}, {"GRAPHIC_DATA_NAME", "TEXT"},
                  {"RECORD_TAG", nextTag()}, {"GRAPHIC_DATA_1", N(x)}, {"GRAPHIC_DATA_2", N(y - 50)},
                  {"GRAPHIC_DATA_3", "0"}, {"GRAPHIC_DATA_4", "NO"}, {"GRAPHIC_DATA_5", "LEFT"},
                  {"GRAPHIC_DATA_6", "1 0 40 50 0 0 0 0"}, {"GRAPHIC_DATA_7", "Group " + N(i / 10)}});
        ++tag;
        ++board.Texts;
        // As i is a multiple of 10 here, the test on 20 alternates the subclass: 0 gives ~TFM, 10
        // gives ~BFM.
        w.Record({{"CLASS", "MANUFACTURING"}, {"SUBCLASS", i % 20 == 0 ? "~TFM" : "~BFM"},
                  {"GRAPHIC_DATA_NAME", "SQUARE"}, {"RECORD_TAG", nextTag()}, {"GRAPHIC_DATA_1", N(x + 200)},
                  {"GRAPHIC_DATA_2", N(y - 50)}, {"GRAPHIC_DATA_3", "20"}, {"GRAPHIC_DATA_4", "20"}});
        ++tag;
        board.BoardTracks += 4;
    }

    std::vector<std::string> definition(std::begin(kDefinitionColumns), std::end(kDefinitionColumns));
    for (const char* c : kGeometryColumns) definition.push_back(c);
    w.Header(definition);
    for (int i = 0; i < components; ++i) {
        const int x = xOf(i), y = yOf(i);
        const std::string refDes = "U" + N(i);
        for (int p = 1; p <= 4; ++p) {
            // Pins stand at x, x + 25, x + 50 and x + 75, in board coordinates and not relative to
            // the component. Their tags start again at 1 for each component.
            const int px = x + (p - 1) * 25;
            w.Record({{"SYM_NAME", "SOIC4"}, {"REFDES", refDes}, {"CLASS", "PIN"}, {"SUBCLASS", "TOP"},
                      {"GRAPHIC_DATA_NAME", "CIRCLE"}, {"RECORD_TAG", N(p) + " 1 0"}, {"GRAPHIC_DATA_1", N(px)},
                      {"GRAPHIC_DATA_2", N(y)}, {"GRAPHIC_DATA_3", "60"}, {"GRAPHIC_DATA_4", "60"},
                      {"PIN_NUMBER", N(p)}, {"PIN_NAME", "P" + N(p)}, {"PIN_X", N(px)}, {"PIN_Y", N(y)},
                      {"PAD_STACK_NAME", "PAD60"}, {"PAD_SHAPE_NAME", "CIRCLE 60"}, {"PIN_TYPE", "IO"}});
        }
        board.Pads += 4;
        // Reaches 20 beyond the first and the last pin: x - 20 to x + 95, with pin 4 at x + 75.
        w.Record({{"SYM_NAME", "SOIC4"}, {"REFDES", refDes}, {"CLASS", "PACKAGE GEOMETRY"},
                  {"SUBCLASS", "SILKSCREEN_TOP"}, {"GRAPHIC_DATA_NAME", "LINE"}, {"RECORD_TAG", "9 1 0"},
                  {"GRAPHIC_DATA_1", N(x - 20)}, {"GRAPHIC_DATA_2", N(y - 40)}, {"GRAPHIC_DATA_3", N(x + 95)},
                  {"GRAPHIC_DATA_4", N(y - 40)}, {"GRAPHIC_DATA_5", "5"}, {"GRAPHIC_DATA_10", "Other"}});
        ++board.ComponentTracks;
        // This text is not added to board.Texts, which counts the group texts only.
        w.Record({{"SYM_NAME", "SOIC4"}, {"REFDES", refDes}, {"CLASS", "REF DES"}, {"SUBCLASS", "SILKSCREEN_TOP"},
                  {"GRAPHIC_DATA_NAME", "TEXT"}, {"RECORD_TAG", "10 1 0"}, {"GRAPHIC_DATA_1", N(x)},
                  {"GRAPHIC_DATA_2", N(y + 60)}, {"GRAPHIC_DATA_3", "0"}, {"GRAPHIC_DATA_4", "NO"},
                  {"GRAPHIC_DATA_5", "LEFT"}, {"GRAPHIC_DATA_6", "1 0 50 60 0 0 0 0"}, {"GRAPHIC_DATA_7", refDes}});
    }
    w.Header({"SYM_TYPE", "SYM_NAME", "REFDES", "SYM_X", "SYM_Y", "SYM_MIRROR", "SYM_ROTATE"});
    for (int i = 0; i < components; ++i)
        w.Record({{"SYM_TYPE", "PACKAGE"}, {"SYM_NAME", "SOIC4"}, {"REFDES", "U" + N(i)}, {"SYM_X", N(xOf(i))},
                  {"SYM_Y", N(yOf(i))}, {"SYM_MIRROR", "NO"}, {"SYM_ROTATE", "0"}});
    board.Components = components;
    // Taken after the last record, as later lines would be missed. One component gives 66: 16
    // header and job lines and 50 records. The stream closes when the writer goes out of scope on
    // return.
    board.Lines = w.Lines();
    return board;
}

}  // namespace rampartest
