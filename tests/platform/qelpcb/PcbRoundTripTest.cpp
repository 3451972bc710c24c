// A board with one object of every kind, every value of every entry set
// through the exports, saved, and loaded by a fresh host: every value reads
// back equal.
#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <tuple>
#include <utility>

#include "QelPcbTestHelper.h"

using namespace qelpcbtest;

namespace {

// The values of an entry, by its function type.
template <class F>
struct QueryValues;
// Takes the value types out of an export's signature by stripping the pointers after direction and
// handle: a function ending in (int32_t*, uint8_t*) gives tuple<int32_t, uint8_t>. The general
// template is only declared, so an export of another shape fails to compile.
template <class R, class... P>
struct QueryValues<R (*)(uint8_t, PcbHandle, P*...)> {
    using type = std::tuple<P...>;
};
template <class F>
struct IndexedValues;
template <class R, class I, class... P>
struct IndexedValues<R (*)(uint8_t, PcbHandle, I, P*...)> {
    using type = std::tuple<P...>;
};
template <class F>
struct LayerValues;
// The same for exports that take the layer byte before the board handle.
template <class R, class... P>
struct LayerValues<R (*)(uint8_t, uint8_t, PcbHandle, P*...)> {
    using type = std::tuple<P...>;
};

// Handles compare by what they name: kind and place in the board's walk.
using Identify = std::function<std::string(PcbHandle)>;

// One deterministic value per type and seed; handles keep what they hold.
template <class T>
void Fill(T& v, uint64_t seed) {
    // The exact types have to be tested before the general integral case, since uint8_t and
    // uint32_t are integral too. Values start at 1, so a stored value differs from a zeroed one:
    // seed 100 gives 21 here.
    if constexpr (std::is_same_v<T, uint8_t>) {
        v = static_cast<uint8_t>(1 + seed % 80);  // also a valid legacy layer
    } else if constexpr (std::is_same_v<T, uint32_t>) {
        v = static_cast<uint32_t>(1 + seed % 82);  // a layer value
    } else if constexpr (std::is_integral_v<T>) {
        // Spreads the seeds over both signs, from -1000000000 to 999999999, which fits 32 bits.
        // Seed 100 gives 443576100.
        const int64_t spread = static_cast<int64_t>((seed * 2654435761u) % 2000000000u) - 1000000000;
        // 16-bit types keep the low 16 bits. 64-bit types are multiplied by 4099, which takes most
        // values beyond 32 bits, so a value cut to 32 bits on the way would show.
        v = static_cast<T>(sizeof(T) == 2 ? spread & 0xFFFF : spread * (sizeof(T) == 8 ? 4099 : 1));
    } else if constexpr (std::is_floating_point_v<T>) {
        // Halves and eighths are exact in binary, so no rounding disturbs the comparison. Seed 100
        // gives 50.125.
        v = static_cast<T>(seed) * 0.5 + 0.125;
    } else if constexpr (std::is_same_v<T, PcbShortString>) {
        // Windows-1252 text with a byte above 127; some seeds fill all 255.
        std::string s = "t" + std::to_string(seed) + "\xE9";
        if (seed % 7 == 0) s.resize(255, 'x');
        v.Assign(s);
    } else if constexpr (std::is_same_v<T, PcbHandle>) {
        // kept as fetched: a handle value names an object of the board
    } else if constexpr (std::is_same_v<T, PcbDoublePair>) {
        // The two halves differ, so a swapped pair is noticed.
        v.First = seed + 0.5;
        v.Second = seed + 0.75;
    } else {
        // Other types are filled as raw bytes, so they must be plain data without pointers or
        // constructors of their own. The step of 13 makes neighbouring bytes differ.
        for (size_t i = 0; i < sizeof(T); ++i) reinterpret_cast<uint8_t*>(&v)[i] = static_cast<uint8_t>(seed + i * 13);
    }
}

// Turns a value into text, so that values of different types can be compared as one string and a
// failure shows them. Handles go through id because their addresses mean nothing after a restart.
template <class T>
std::string Text(const T& v, const Identify& id) {
    if constexpr (std::is_integral_v<T>) {
        return std::to_string(static_cast<int64_t>(v));
    } else if constexpr (std::is_floating_point_v<T>) {
        char b[64];
        // Seventeen significant digits are enough to tell any two doubles apart.
        snprintf(b, sizeof b, "%.17g", static_cast<double>(v));
        return b;
    } else if constexpr (std::is_same_v<T, PcbShortString>) {
        return "'" + v.Str() + "'";
    } else if constexpr (std::is_same_v<T, PcbHandle>) {
        return v ? id(v) : "nil";
    } else if constexpr (std::is_same_v<T, PcbDoublePair>) {
        return Text(v.First, id) + "/" + Text(v.Second, id);
    } else {
        std::string s;
        // Compares the whole memory of the value, so any padding bytes count as well.
        for (size_t i = 0; i < sizeof(T); ++i) s += std::to_string(reinterpret_cast<const uint8_t*>(&v)[i]) + ",";
        return s;
    }
}

template <class Tuple>
std::string TupleText(const Tuple& t, const Identify& id) {
    std::string out;
    // The fold over the comma operator runs from left to right, so the text lists the values in
    // parameter order.
    std::apply([&](const auto&... v) { ((out += Text(v, id) + " "), ...); }, t);
    return out;
}

template <class Tuple>
void FillTuple(Tuple& t, uint64_t seed) {
    // Each seed gets its own block of numbers: seed 3 fills 300, 301, 302 and so on. Blocks of
    // different entries stay apart as long as an entry has at most 100 values.
    uint64_t n = seed * 100;
    std::apply([&](auto&... v) { (Fill(v, n++), ...); }, t);
}

// An exchange of one entry on one handle, as text for comparison.
struct Exchange {
    std::string name;
    // A d of 0 stores and 1 fetches. With fill set, values made from seed replace what was there
    // before the call. The text returned has to be the same for a store and for the fetch after
    // it.
    std::function<std::string(uint8_t d, bool fill, uint64_t seed, const Identify& id)> run;
};

// Wraps an export of the plain shape. The handle is passed as a function and looked up at each
// run, because objects get new handles when the host restarts.
template <class F>
Exchange Query(const char* name, F fn, std::function<PcbHandle()> handle,
               std::function<void(typename QueryValues<F>::type&)> fixup = {}) {
    // The name is copied into the Exchange's string here. That matters because some callers pass
    // the characters of a temporary string.
    return {name, [=](uint8_t d, bool fill, uint64_t seed, const Identify& id) {
                typename QueryValues<F>::type values{};
                const PcbHandle h = handle();
                // Fill leaves handles alone, so without this fetch a store would send nil for each
                // handle that the fixup does not set.
                std::apply([&](auto&... v) { fn(1, h, &v...); }, values);  // start from what the host has
                if (fill) {
                    FillTuple(values, seed);
                    // Runs after the filling, so what it sets wins over the generated value.
                    if (fixup) fixup(values);
                }
                int32_t r = 0;
                std::apply(
                    [&](auto&... v) {
                        // Some exports return nothing. For those r stays 0 and the text still
                        // starts with a result.
                        if constexpr (std::is_void_v<decltype(fn(d, h, &v...))>)
                            fn(d, h, &v...);
                        else
                            r = fn(d, h, &v...);
                    },
                    values);
                // The result code is part of the text, so a store that returns another code than
                // the fetch counts as a difference.
                return std::to_string(r) + ": " + TupleText(values, id);
            }};
}

// Wraps an export that takes an index. The index goes into the name so that a failure tells which
// one broke.
template <class F>
Exchange Indexed(const char* name, F fn, std::function<PcbHandle()> handle, int index) {
    return {std::string(name) + "[" + std::to_string(index) + "]",
            [=](uint8_t d, bool fill, uint64_t seed, const Identify& id) {
                typename IndexedValues<F>::type values{};
                const PcbHandle h = handle();
                // Unlike Query there is no fetch first: a fetch starts from zeroed values, and a
                // store would send nil for a handle.
                if (fill) FillTuple(values, seed);
                const int32_t r = std::apply([&](auto&... v) { return fn(d, h, index, &v...); }, values);
                return std::to_string(r) + ": " + TupleText(values, id);
            }};
}

// Wraps an export that takes a layer. The layer is narrowed to a byte in the call, so it must be
// below 256.
template <class F>
Exchange Layer(const char* name, F fn, std::function<PcbHandle()> board, int layer) {
    return {std::string(name) + "[" + std::to_string(layer) + "]",
            [=](uint8_t d, bool fill, uint64_t seed, const Identify& id) {
                typename LayerValues<F>::type values{};
                const PcbHandle b = board();
                if (fill) FillTuple(values, seed);
                const int32_t r = std::apply([&](auto&... v) { return fn(d, static_cast<uint8_t>(layer), b, &v...); }, values);
                return std::to_string(r) + ": " + TupleText(values, id);
            }};
}

// Serves polygons and split planes, whose exports share the record buffer but not all fields. It
// first fetches the current state. With d 0 it then changes the fields and stores them, and with d
// 1 it fetches a second time. The net is never changed and goes back as it was fetched.
std::string OutlineText(bool polygon, PcbHandle h, uint8_t d, int32_t vertices, uint64_t seed, const Identify& id) {
    // The buffer is static and shared by every call, so it is cleared first. Otherwise records of
    // the previous outline could show up in the text of this one.
    static PcbSegmentRecord records[PcbMaxSegmentRecords];
    std::memset(records, 0, sizeof records);
    uint16_t stateFlags = 0, objectWord = 0;
    uint32_t layer = 0;
    PcbHandle net = nullptr;
    uint8_t moveable = 0, b1 = 0, b2 = 0, b3 = 0, b4 = 0, hatch = 0, b0 = 0;
    int32_t v1 = 0, v2 = 0, v3 = 0, count = 0;
    if (polygon)
        PCB(QueryPolygon)(1, h, &stateFlags, &objectWord, &layer, &net, &moveable, &b1, &b2, &b3, &v1, &v2, &b4,
                          &hatch, &v3, &b0, &count, records);
    else
        PCB(QuerySplitPlane)(1, h, &stateFlags, &objectWord, &layer, &net, &moveable, &b1, &count, records);
    // There is no fill flag here: a store always writes generated values. The vertices and seed
    // arguments are used only in this branch.
    if (d == 0) {
        stateFlags = static_cast<uint16_t>(seed);
        objectWord = static_cast<uint16_t>(seed + 1);
        layer = polygon ? 1 : 40;
        moveable = 1;
        b1 = 3, b2 = 4, b3 = 5, b4 = 6, hatch = 2, b0 = 7, v1 = 100000, v2 = 110000, v3 = -5;
        count = vertices;
        for (int32_t i = 0; i < vertices; ++i) {
            records[i].Kind = static_cast<uint8_t>(i % 2);
            // With seed 90 the corners start at (90000, 0), (90037, -53) and (90074, -106), so no
            // two records are alike and their order can be checked.
            records[i].X = static_cast<int32_t>(seed * 1000 + i * 37);
            records[i].Y = -static_cast<int32_t>(i * 53);
            for (int k = 0; k < 28; ++k) records[i].HostValues[k] = static_cast<uint8_t>(i + k);
        }
        // The outline is closed by repeating the first record after the last one. The count leaves
        // it out, so a count of 4 uses five records, and vertices must stay below
        // PcbMaxSegmentRecords.
        records[vertices] = records[0];
    }
    const int32_t r =
        polygon ? PCB(QueryPolygon)(d, h, &stateFlags, &objectWord, &layer, &net, &moveable, &b1, &b2, &b3, &v1, &v2,
                                    &b4, &hatch, &v3, &b0, &count, records)
                : PCB(QuerySplitPlane)(d, h, &stateFlags, &objectWord, &layer, &net, &moveable, &b1, &count, records);
    // Fields that the split plane export does not have are left out of its text, since they would
    // only show the local defaults.
    std::string out = std::to_string(r) + ": " + std::to_string(stateFlags) + " " + std::to_string(objectWord) + " " +
                      std::to_string(layer) + " " + (net ? id(net) : "nil") + " " + std::to_string(moveable) + " " +
                      std::to_string(b1) + " " +
                      (polygon ? std::to_string(b2) + " " + std::to_string(b3) + " " + std::to_string(b4) + " " +
                                     std::to_string(v1) + " " + std::to_string(v2) + " " + std::to_string(v3) + " " +
                                     std::to_string(hatch) + " " + std::to_string(b0)
                               : std::string()) +
                      " count " + std::to_string(count);
    // Runs up to and including count to print the closing record too. The second condition keeps a
    // large count from reading past the buffer.
    for (int32_t i = 0; i <= count && i < PcbMaxSegmentRecords; ++i) {
        out += " [" + std::to_string(records[i].Kind) + " " + std::to_string(records[i].X) + " " +
               std::to_string(records[i].Y);
        for (int k = 0; k < 28; ++k) out += "," + std::to_string(records[i].HostValues[k]);
        out += "]";
    }
    return out;
}

// Holds the test board and the list of exchanges run on it. Build makes the objects, Collect gives
// them names such as "2#1", and Exchanges returns entries that look objects up by these names when
// they run. After a restart board_ has to be set and Collect called again before any entry is run,
// because all earlier handles belong to the old host.
class PcbRoundTrip : public QelPcbTest {
protected:
    // The objects of the test board, found again after a reload by walking.
    std::map<std::string, PcbHandle> objects_;
    PcbHandle board_ = nullptr;
    // Set by the test before any store, because the QueryBoard entry writes it back as the board's
    // file name.
    std::string path_;

    // An unknown name gives nil and not a failure. The test checks beforehand that the first
    // object of each kind exists.
    PcbHandle Get(const std::string& name) {
        auto it = objects_.find(name);
        return it == objects_.end() ? nullptr : it->second;
    }

    // Names every object of the board in the order the walk gives them.
    void Collect() {
        // After a restart the map still holds handles of the old host, and these must not be
        // matched against new ones.
        objects_.clear();
        // A name is made of the kind and the place within that kind, counted from 0: the second
        // pad of the walk is "2#1". Names match across a restart only if the walk keeps its order.
        for (uint8_t kind = 1; kind <= 26; ++kind) {
            int n = 0;
            for (PcbHandle o : Objects(board_, kind, 2))
                objects_[std::to_string(kind) + "#" + std::to_string(n++)] = o;
        }
        objects_["board"] = board_;
    }

    // The reverse of Get, by a search through the whole map. A handle the walk did not give
    // becomes "foreign", so a reference to an object that is not on the board is visible in the
    // text.
    std::string IdentityOf(PcbHandle h) {
        for (const auto& [name, o] : objects_)
            if (o == h) return name;
        return "foreign";
    }

    // For kinds that the general create call can make. Dimensions, rules and classes have create
    // calls of their own in Build.
    PcbHandle Make(uint8_t kind, PcbHandle container) {
        PcbHandle o = PCB(CreateObject)(kind);
        EXPECT_NE(o, nullptr) << "kind " << int(kind);
        EXPECT_EQ(PCB(AddObjectToContainer)(container, o), 0) << "kind " << int(kind);
        return o;
    }

    void Build() {
        board_ = PCB(GetCurrentBoardHandle)();
        ASSERT_NE(board_, nullptr);
        PcbHandle net = Make(8, board_);
        // The component is made before the rest because it is the container of the next two
        // objects.
        PcbHandle component = Make(9, board_);
        Make(2, component);  // a pad of the component
        Make(4, component);
        // Kinds 8 and 9 are missing because they were made above, and 13, 15 and 16 because they
        // are made below. A second pad and a second track are made here, now directly on the
        // board.
        for (uint8_t kind : {1, 2, 3, 4, 5, 6, 7, 10, 11, 12, 14, 17, 18, 19, 20, 21, 22}) Make(kind, board_);
        PcbHandle dimension = PCB(CreateDimensionObject)(6);
        ASSERT_EQ(PCB(AddObjectToContainer)(board_, dimension), 0);
        PcbHandle rule = PCB(CreateRuleObject)(2);
        ASSERT_EQ(PCB(AddObjectToContainer)(board_, rule), 0);
        PcbHandle cls = PCB(CreateClassObjectEx)(0);
        ASSERT_EQ(PCB(AddObjectToContainer)(board_, cls), 0);
        (void)net;
    }

    // Lists everything the test stores and compares. The order matters twice: a later entry can
    // overwrite values of an earlier one on the same object, and the test matches results before
    // and after the restart by position.
    std::vector<Exchange> Exchanges() {
        std::vector<Exchange> e;
        // Returns a function that looks the name up when called and keeps its own copy of the
        // name. It holds this, so the entries must not outlive the fixture.
        auto h = [this](const char* name) { return std::function<PcbHandle()>([this, n = std::string(name)] { return Get(n); }); };
        auto board = h("board");
        // Common values of every primitive.
        for (const char* p : {"1#0", "2#0", "2#1", "3#0", "4#0", "4#1", "5#0", "6#0", "11#0", "12#0", "18#0", "21#0"}) {
            // The fourth value of this export is the net. It is set to a real net so that a
            // reference between objects is stored and has to be found again after loading.
            e.push_back(Query((std::string("QueryPrimitive ") + p).c_str(), PCB(QueryPrimitive), h(p),
                              [this](auto& v) { std::get<3>(v) = Get("8#0"); }));
            e.push_back(Query((std::string("BitField2 ") + p).c_str(), PCB(GetObjectBitField2), h(p)));
            e.push_back(Query((std::string("BitField3 ") + p).c_str(), PCB(GetObjectBitField3), h(p)));
        }
        // Fits only exports whose fourth value is the net handle. The from-to and the region have
        // it at another position and bring their own fixup.
        auto withNet = [this](auto& v) { std::get<3>(v) = Get("8#0"); };
        e.push_back(Query("QueryArc", PCB(QueryArc), h("1#0"), withNet));
        e.push_back(Query("QueryPad", PCB(QueryPad), h("2#0"), withNet));
        e.push_back(Query("QueryPadCache", PCB(QueryPadCache), h("2#0")));
        for (int layer : {0, 1, 39, 54}) e.push_back(Indexed("QueryPadConnectToLayer", PCB(QueryPadConnectToLayer), h("2#0"), layer));
        e.push_back(Query("QueryVia", PCB(QueryVia), h("3#0"), withNet));
        e.push_back(Query("QueryTrack", PCB(QueryTrack), h("4#0"), withNet));
        e.push_back(Query("QueryTrack in a component", PCB(QueryTrack), h("4#1"), withNet));
        e.push_back(Query("QueryText", PCB(QueryText), h("5#0"), withNet));
        e.push_back(Query("QueryTrueTypeTextInfo", PCB(QueryTrueTypeTextInfo), h("5#0")));
        e.push_back(Query("QueryBarCodeTextInfo", PCB(QueryBarCodeTextInfo), h("5#0")));
        e.push_back(Query("QueryFill", PCB(QueryFill), h("6#0"), withNet));
        // The net is the eighth value here, hence index 7.
        e.push_back(Query("QueryFromTo", PCB(QueryFromTo), h("7#0"), [this](auto& v) { std::get<7>(v) = Get("8#0"); }));
        e.push_back(Query("QueryNet", PCB(QueryNet), h("8#0")));
        e.push_back(Query("QueryComponent", PCB(QueryComponent), h("9#0")));
        e.push_back(Query("QueryComponentEx", PCB(QueryComponentEx), h("9#0")));
        e.push_back(Query("QueryComponentSourceLinks", PCB(QueryComponentSourceLinks), h("9#0")));
        e.push_back(Query("QueryDefaultPCB3DModel", PCB(QueryDefaultPCB3DModel), h("9#0")));
        e.push_back(Query("QueryComponentKind", PCB(QueryComponentKind), h("9#0")));
        e.push_back(Query("QueryComponentChannelOffset", PCB(QueryComponentChannelOffset), h("9#0")));
        // The net is the fifth value here, hence index 4.
        e.push_back(Query("QueryRegion", PCB(QueryRegion), h("11#0"), [this](auto& v) { std::get<4>(v) = Get("8#0"); }));
        // These entries all work on the same dimension. Where two of them cover the same value,
        // the later store wins.
        e.push_back(Query("QueryDimension", PCB(QueryDimension), h("13#0")));
        e.push_back(Query("QueryExtDimension", PCB(QueryExtDimension), h("13#0")));
        e.push_back(Query("QueryLinearDimension", PCB(QueryLinearDimension), h("13#0")));
        e.push_back(Query("QueryAngularDimension", PCB(QueryAngularDimension), h("13#0")));
        e.push_back(Query("QueryLeaderDimension", PCB(QueryLeaderDimension), h("13#0")));
        e.push_back(Query("QueryBaselineDimension", PCB(QueryBaselineDimension), h("13#0")));
        e.push_back(Query("QueryCoordinate", PCB(QueryCoordinate), h("14#0")));
        e.push_back(Query("QueryClass", PCB(QueryClass), h("15#0")));
        // As with the dimension, one rule takes the stores of all rule entries in turn.
        e.push_back(Query("QueryRule", PCB(QueryRule), h("16#0")));
        e.push_back(Query("QueryRuleEx", PCB(QueryRuleEx), h("16#0")));
        e.push_back(Query("QueryRuleExt", PCB(QueryRuleExt), h("16#0")));
        e.push_back(Query("QueryRuleExtEx", PCB(QueryRuleExtEx), h("16#0")));
        e.push_back(Query("QueryRuleClearanceConstraint", PCB(QueryRuleClearanceConstraint), h("16#0")));
        e.push_back(Query("QueryRuleMaxMinLengthConstraint", PCB(QueryRuleMaxMinLengthConstraint), h("16#0")));
        e.push_back(Query("QueryRuleMaxMinWidthConstraintExt", PCB(QueryRuleMaxMinWidthConstraintExt), h("16#0")));
        e.push_back(Query("QueryRuleRoutingViaStyleRuleExt", PCB(QueryRuleRoutingViaStyleRuleExt), h("16#0")));
        e.push_back(Query("QueryRuleRoutingTopologyRule", PCB(QueryRuleRoutingTopologyRule), h("16#0")));
        e.push_back(Query("QueryRulePowerPlaneConnectStyleRule", PCB(QueryRulePowerPlaneConnectStyleRule), h("16#0")));
        e.push_back(Query("QueryRulePasteMaskExpansionRule", PCB(QueryRulePasteMaskExpansionRule), h("16#0")));
        e.push_back(Query("QueryRuleSolderMaskExpansionRule", PCB(QueryRuleSolderMaskExpansionRule), h("16#0")));
        e.push_back(Query("QueryRuleViasUnderSMDConstraint", PCB(QueryRuleViasUnderSMDConstraint), h("16#0")));
        e.push_back(Query("QueryRuleConfinementConstraint", PCB(QueryRuleConfinementConstraint), h("16#0")));
        e.push_back(Query("QueryManualFromTo", PCB(QueryManualFromTo), h("17#0")));
        e.push_back(Query("QueryViolation", PCB(QueryViolation), h("19#0")));
        e.push_back(Query("QueryEmbedded", PCB(QueryEmbedded), h("20#0")));
        e.push_back(Query("QueryEmbeddedBoard", PCB(QueryEmbeddedBoard), h("21#0")));
        // The board record and its settings.
        // The board's file name is its document's: a store does not rename it.
        e.push_back(Query("QueryBoard", PCB(QueryBoard), board, [this](auto& v) { std::get<1>(v).Assign(path_); }));
        e.push_back(Query("QueryBoardGridsEx", PCB(QueryBoardGridsEx), board));
        e.push_back(Query("QueryBoardSplitPlaneMode", PCB(QueryBoardSplitPlaneMode), board));
        e.push_back(Query("QueryBoardEngineeringChangeOrderOptions", PCB(QueryBoardEngineeringChangeOrderOptions), board));
        e.push_back(Query("QueryBoardOutputOptions", PCB(QueryBoardOutputOptions), board));
        e.push_back(Query("QueryBoardGerberOptions", PCB(QueryBoardGerberOptions), board));
        e.push_back(Query("QueryBoardPrinterOptions", PCB(QueryBoardPrinterOptions), board));
        e.push_back(Query("QueryBoardAdvancedPlacerOptions", PCB(QueryBoardAdvancedPlacerOptions), board));
        e.push_back(Query("QueryBoardExternalDielectrics", PCB(QueryBoardExternalDielectrics), board));
        for (int i : {1, 55, 109}) {
            e.push_back(Indexed("QueryBoardOutputOptionsPlotLayers", PCB(QueryBoardOutputOptionsPlotLayers), board, i));
            e.push_back(Indexed("QueryBoardOutputOptionsFlipLayers", PCB(QueryBoardOutputOptionsFlipLayers), board, i));
        }
        for (int i : {1, 8}) e.push_back(Indexed("QueryBoardPrinterOptionsPlotterPen", PCB(QueryBoardPrinterOptionsPlotterPen), board, i));
        for (int i : {1, 40, 82}) {
            e.push_back(Indexed("QueryBoardPrinterOptionsCompositeLayer", PCB(QueryBoardPrinterOptionsCompositeLayer), board, i));
            e.push_back(Indexed("QueryBoardLayerInfo", PCB(QueryBoardLayerInfo), board, i));
        }
        for (int l : {1, 2, 32, 33, 57, 82}) {
            e.push_back(Layer("QueryLayer", PCB(QueryLayer), board, l));
            e.push_back(Layer("QueryLayerDielectric", PCB(QueryLayerDielectric), board, l));
        }
        for (int l : {39, 54}) e.push_back(Layer("QueryInternalPlane", PCB(QueryInternalPlane), board, l));
        // Lists.
        e.push_back({"class members", [this](uint8_t d, bool fill, uint64_t seed, const Identify&) {
                         PcbHandle c = Get("15#0");
                         if (fill && d == 0) {
                             // Emptied first, so the class holds exactly the three new names. Seed
                             // 90 gives M90, M91 and M92.
                             PCB(RemoveAllMembersFromClass)(c);
                             for (int i = 0; i < 3; ++i) {
                                 const PcbShortString m = PcbShortString::From("M" + std::to_string(seed + i));
                                 PCB(AddMemberToClass)(c, &m);
                             }
                         }
                         std::string out;
                         PcbShortString m{};
                         // The first result other than 0 ends the list, so no count is needed.
                         for (int i = 0; PCB(GetMemberFromClassAt)(c, i, &m) == 0; ++i) out += m.Str() + " ";
                         return out;
                     }});
        e.push_back({"sub-scopes", [this](uint8_t d, bool fill, uint64_t seed, const Identify&) {
                         PcbHandle r = Get("16#0");
                         if (fill && d == 0) {
                             for (uint8_t scope : {0, 1}) {
                                 PCB(SetState_DeleteAllSubScopes)(r, scope);
                                 // Scope 0 gets one sub-scope and scope 1 gets two, so mixing the
                                 // two lists up changes the counts.
                                 for (int i = 0; i <= scope; ++i) {
                                     // Names of 255 characters fill the short string completely:
                                     // the first is all 'a', the second all 'b'.
                                     const PcbShortString n = PcbShortString::From(std::string(255, char('a' + i)));
                                     PCB(SetState_AddSubscope)(r, scope, static_cast<uint8_t>(seed + i), &n, 1, 2,
                                                              -1, 2, 300000, int32_t(seed));
                                 }
                             }
                         }
                         std::string out;
                         for (uint8_t scope : {0, 1}) {
                             const int32_t n = PCB(GetState_SubScopesCount)(r, scope);
                             out += "scope " + std::to_string(scope) + ": " + std::to_string(n);
                             for (int32_t i = 0; i < n; ++i) {
                                 uint8_t k = 0, b1 = 0, b2 = 0;
                                 PcbShortString name{};
                                 int32_t v1 = 0, v2 = 0, v3 = 0, v4 = 0;
                                 PCB(GetState_SubscopeAt)(r, scope, i, &k, &name, &b1, &b2, &v1, &v2, &v3, &v4);
                                 out += " (" + std::to_string(k) + " " + name.Str() + " " + std::to_string(b1) + " " +
                                        std::to_string(b2) + " " + std::to_string(v1) + " " + std::to_string(v2) + " " +
                                        std::to_string(v3) + " " + std::to_string(v4) + ")";
                             }
                         }
                         return out;
                     }});
        e.push_back({"references and text locations", [this](uint8_t d, bool fill, uint64_t seed, const Identify& id) {
                         PcbHandle dim = Get("13#0");
                         if (fill && d == 0) {
                             // Nothing is cleared before these two are added, unlike the class and
                             // the sub-scopes. The test runs this store once.
                             PCB(References_Add)(dim, Get("4#0"), 10, 20, 0);
                             // A reference without an object has to survive as well; it reads back
                             // as nil with -1.
                             PCB(References_Add)(dim, nullptr, 0, 0, -1);
                             int32_t count = 3;
                             // The count is stored first, then each of the three locations it
                             // covers. With seed 90 these are (90, 0), (91, -1) and (92, -2).
                             PCB(TextLocations_Count)(0, dim, &count);
                             for (int32_t i = 0; i < 3; ++i) {
                                 int32_t x = int32_t(seed) + i, y = -i;
                                 PCB(TextLocations_At)(0, dim, i, &x, &y);
                             }
                         }
                         std::string out;
                         int32_t refs = 0, locations = 0;
                         PCB(References_Count)(1, dim, &refs);
                         for (int32_t i = 0; i < refs; ++i) {
                             PcbHandle o = nullptr;
                             int32_t x = 0, y = 0, a = 0;
                             PCB(References_At)(1, dim, i, &o, &x, &y, &a);
                             // The object is printed by its name on the board, so this also checks
                             // that the reference points to the same track after loading.
                             out += "(" + (o ? id(o) : std::string("nil")) + " " + std::to_string(x) + " " +
                                    std::to_string(y) + " " + std::to_string(a) + ")";
                         }
                         PCB(TextLocations_Count)(1, dim, &locations);
                         for (int32_t i = 0; i < locations; ++i) {
                             int32_t x = 0, y = 0;
                             PCB(TextLocations_At)(1, dim, i, &x, &y);
                             out += " <" + std::to_string(x) + "," + std::to_string(y) + ">";
                         }
                         return out;
                     }});
        e.push_back({"layer pairs", [this](uint8_t d, bool fill, uint64_t seed, const Identify&) {
                         if (fill && d == 0) {
                             int32_t count = 2;
                             // Here the direction is the last argument, while the call for a
                             // single pair takes it first.
                             PCB(QueryBoardLayerPairsCount)(board_, &count, 0);
                             for (int32_t i = 0; i < 2; ++i) {
                                 // The two pairs are 1-32 and 1-31.
                                 uint32_t l1 = 1, l2 = 32 - i;
                                 uint8_t b2 = uint8_t(seed), b1 = uint8_t(i);
                                 PCB(QueryBoardLayerPairAt)(0, board_, i, &l1, &l2, &b2, &b1);
                             }
                         }
                         int32_t count = 0;
                         std::string out = std::to_string(PCB(QueryBoardLayerPairsCount)(board_, &count, 1)) + ":";
                         for (int32_t i = 0; i < count; ++i) {
                             uint32_t l1 = 0, l2 = 0;
                             uint8_t b2 = 0, b1 = 0;
                             PCB(QueryBoardLayerPairAt)(1, board_, i, &l1, &l2, &b2, &b1);
                             out += " " + std::to_string(l1) + "-" + std::to_string(l2) + "/" + std::to_string(b2) + "/" +
                                    std::to_string(b1);
                         }
                         return out;
                     }});
        e.push_back({"pad stack", [this](uint8_t d, bool fill, uint64_t seed, const Identify&) {
                         PcbHandle pad = Get("2#0");
                         if (fill && d == 0) {
                             uint8_t mode = 2;
                             // The stack mode is stored before the values of the single layers.
                             PCB(QueryPadStackMode)(0, pad, &mode);
                             for (uint8_t l = 0; l <= 82; ++l) {
                                 // Shapes run 9, 1, 2, 3 and again 9 from layer 0 on. The 9 stands
                                 // in where the remainder is 0, so no layer is given shape 0.
                                 PCB(SetPadShapeOnLayer)(pad, l, uint8_t(l % 4 == 0 ? 9 : l % 4));
                                 // Each layer gets its own size: with seed 90, layer 3 is 3090 by
                                 // 6000.
                                 PCB(SetPadSizeOnLayer)(pad, l, int32_t(seed) + l * 1000, l * 2000);
                                 PCB(SetCRPctOnLayer)(pad, l, uint8_t(l % 100));
                             }
                         }
                         std::string out;
                         uint8_t mode = 0;
                         PCB(QueryPadStackMode)(1, pad, &mode);
                         out += "mode " + std::to_string(mode);
                         for (uint8_t l = 0; l <= 82; ++l) {
                             uint8_t shape = 0, pct = 0;
                             int32_t x = 0, y = 0, r = 0;
                             PCB(QueryPadOrViaShapeOnLayer)(pad, l, &shape);
                             PCB(QueryPadOrViaSizeOnLayer)(pad, l, &x, &y);
                             // The corner radius is never stored by this entry. It is only read,
                             // and has to be the same after loading.
                             PCB(QueryPadCornerRadiusOnLayer)(pad, l, &r);
                             PCB(QueryPadCRPercentageOnLayer)(pad, l, &pct);
                             out += " " + std::to_string(shape) + "/" + std::to_string(x) + "/" + std::to_string(y) +
                                    "/" + std::to_string(r) + "/" + std::to_string(pct);
                         }
                         return out;
                     }});
        // The outline entries ignore the fill flag, since OutlineText goes by the direction alone.
        // The three outlines have 4, 5 and 3 corners.
        e.push_back({"polygon outline", [this](uint8_t d, bool, uint64_t seed, const Identify& id) {
                         return OutlineText(true, Get("10#0"), d, 4, seed, id);
                     }});
        // The board's outline goes through the polygon export too, as the object of kind 26.
        e.push_back({"board outline", [this](uint8_t d, bool, uint64_t seed, const Identify& id) {
                         return OutlineText(true, Get("26#0"), d, 5, seed, id);
                     }});
        e.push_back({"split plane outline", [this](uint8_t d, bool, uint64_t seed, const Identify& id) {
                         return OutlineText(false, Get("22#0"), d, 3, seed, id);
                     }});
        return e;
    }
};

// Runs in three passes: store each entry and fetch it at once, fetch all entries again as the
// expected state, then load the saved file in a fresh host and compare. A final save of the loaded
// board is compared with the first file.
TEST_F(PcbRoundTrip, EveryValueOfEveryKindSurvivesSaveAndAFreshHost) {
    path_ = Folder() + "every_kind.PcbDoc";
    const std::string& path = path_;
    IServerDocument* doc = NewDocument("PCB", path);
    ASSERT_NE(doc, nullptr);
    Build();
    Collect();
    // One object of each kind the object model names, the board's outline included.
    for (uint8_t kind : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 26})
        EXPECT_NE(Get(std::to_string(kind) + "#0"), nullptr) << "kind " << int(kind);
    // Looks into objects_ at the time of the call, so the same function serves the new host once
    // Collect has run again.
    Identify id = [this](PcbHandle h) { return IdentityOf(h); };

    std::vector<Exchange> exchanges = Exchanges();
    // Counts up with each entry, so every entry stores values of its own block.
    uint64_t seed = 1;
    for (Exchange& e : exchanges) {
        // A store followed at once by a fetch gives back what was stored.
        const std::string stored = e.run(0, true, seed++, id);
        // Nothing is filled in, so the seed of 0 has no effect.
        const std::string fetched = e.run(1, false, 0, id);
        EXPECT_EQ(fetched, stored) << e.name;
    }
    // Values later entries share with earlier ones are now the later ones'.
    std::vector<std::string> expected;
    // The texts of the first pass cannot serve as the expected state, hence this second fetch
    // after the last store and before the save.
    for (Exchange& e : exchanges) expected.push_back(e.run(1, false, 0, id));
    ASSERT_EQ(Save(doc, path), S_OK);
    const std::string firstText = ReadFile(path);

    Start();  // a fresh host, the library loaded again
    IServerDocument* again = Open(path);
    ASSERT_NE(again, nullptr);
    // The old board handle ended with the old host, so the board is looked up again by its path.
    board_ = BoardOf(path);
    ASSERT_NE(board_, nullptr);
    Collect();
    // Built anew because the entries hold function pointers taken before the library was loaded
    // again. The order is the same as before, so position i still belongs to expected[i].
    exchanges = Exchanges();
    for (size_t i = 0; i < exchanges.size(); ++i) EXPECT_EQ(exchanges[i].run(1, false, 0, id), expected[i]) << exchanges[i].name;

    // Saving the loaded board again gives the same bytes.
    const std::string second = Folder() + "again.PcbDoc";
    // Saved under another name, which leaves the first file as it was.
    ASSERT_EQ(Save(again, second), S_OK);
    // Comparing the files also covers content that none of the entries reads.
    EXPECT_EQ(ReadFile(second), firstText);
}

}  // namespace
