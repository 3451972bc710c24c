/*
 * Implements the lookups and ownership of part types, parts, texts, labels, signals and their
 * connections. Items find shared data by climbing to the file structure, and return an empty, zero
 * or false result when they are not attached to one. Net names and track widths are resolved along
 * the parent chain from segment to connection, and from there to the signal or the file's default.
 * Rule scopes are tested at two levels: a signal knows defaults, net classes and nets, while a
 * connection also knows groups and pin pairs.
 */
#include "PadsParts.h"

#include "PadsRules.h"

// ---------------------------------------------------------------------------
// Part types and parts

TPADSPartType::TPADSPartType(TPADSPCBBoard* board)
    : TPADSItem(board), PinMap(new TStringList_AutoDestructObjects(true, false)) {}

TPADSPartType::~TPADSPartType() { delete PinMap; }

AnsiString TPADSPartType::GetPinMapEntry(int index) const {
    // Pin numbers start at 1 and list positions at 0, so pin 1 reads Strings(0). With 8 entries, 0
    // and 9 both give an empty string.
    if (index <= 0 || index > PinMap->Count()) return AnsiString();
    return PinMap->Strings(index - 1);
}

TPadsLabeledItem::TPadsLabeledItem(TPADSPCBBoard* board) : TPADSItem(board), Labels(new TPADSLabelList(this)) {}

TPadsLabeledItem::~TPadsLabeledItem() { delete Labels; }

AnsiString TPadsPart::GetPinMapEntry(int index) const {
    const TPadsFileStructure* root = GetFileStructure(this);
    if (!root) return AnsiString();
    const TPADSPartType* type = root->Board->FindPartType(Name);
    return type ? type->GetPinMapEntry(index) : AnsiString();
}

const TPadsLabel* TPadsPart::RefDesLabel() const {
    for (int i = 0; i < Labels->Count(); ++i) {
        const TPadsLabel* label = Labels->GetLabel(i);
        // SameText ignores case, and the first matching label wins.
        if (SameText(label->Text, "Ref.Des.")) return label;
    }
    return nullptr;
}

double TPadsPart::GetRefDesX() const {
    const TPadsFileStructure* root = GetFileStructure(this);
    if (!root) return 0;
    // From version 14 on the position comes from the reference designator label, and RefDesX is
    // not consulted even if that label is absent; the result is then 0. GetRefDesY must keep the
    // same version limit, or the two coordinates would come from different sources.
    if (root->FileVersion >= 14) {
        const TPadsLabel* label = RefDesLabel();
        return label ? label->X : 0;
    }
    return RefDesX;
}

double TPadsPart::GetRefDesY() const {
    const TPadsFileStructure* root = GetFileStructure(this);
    if (!root) return 0;
    if (root->FileVersion >= 14) {
        const TPadsLabel* label = RefDesLabel();
        return label ? label->Y : 0;
    }
    return RefDesY;
}

// ---------------------------------------------------------------------------
// Texts and labels

void TPadsText::SetFontLine(const AnsiString& line) {
    const size_t blank = line.find(' ');
    if (blank == AnsiString::npos) return;
    // Everything after the first blank is the font name, and angle brackets mark a stroke font. "0
    // <Plain>" gives Plain with StrokeFont true, "0 Arial" gives Arial with false. A line without
    // a blank leaves both fields as they were.
    const AnsiString rest = Trim(line.substr(blank));
    if (rest.size() > 2 && rest.front() == '<' && rest.back() == '>') {
        FontName = rest.substr(1, rest.size() - 2);
        StrokeFont = true;
    } else {
        FontName = rest;
        StrokeFont = false;
    }
}

TPadsLabel::TPadsLabel(TPADSLabelList* list) : TPadsText(list) {}

TPADSLabelList::~TPADSLabelList() {
    // The list stores plain pointers, so each label is deleted through its real type before the
    // entries are cleared.
    for (int i = Items.Count() - 1; i >= 0; --i) delete static_cast<TPadsLabel*>(Items.Items(i));
    Items.Clear();
}

// The list owns the new label; the caller fills it in but must not delete it.
TPadsLabel* TPADSLabelList::NewLabel() {
    auto* label = new TPadsLabel(this);
    Items.Add(label);
    return label;
}

// ---------------------------------------------------------------------------
// Signals and connections

TPadsSignal::TPadsSignal(TPADSPCBBoard* board) : TPADSItem(board), Connections(new TList_AutoDestructItems) {}

TPadsSignal::~TPadsSignal() { delete Connections; }

void TPadsSignal::ReleaseConnections() {
    delete Connections;
    // An empty list replaces the old one at once, since GetConnection uses Connections without a
    // null test.
    Connections = new TList_AutoDestructItems;
}

TPadsPinPairConnection* TPadsSignal::GetConnection(int index) const {
    return Connections->ItemAs<TPadsPinPairConnection>(index);
}

bool TPadsSignal::InNetClass(const AnsiString& className) const {
    const TPadsFileStructure* root = GetFileStructure(this);
    if (!root) return false;
    const TPadsNetClass* netClass = root->FindNetClass(className);
    if (!netClass) return false;
    for (int i = 0; i < netClass->Nets->Count(); ++i)
        if (netClass->Nets->Strings(i) == Name) return true;
    return false;
}

bool TPadsSignal::MatchesScope(const TPadsRuleScope& scope) const {
    switch (scope.ScopeType) {
        case cPadsScopeDefault: return true;
        case cPadsScopeNetClass: return InNetClass(scope.ScopeName);
        case cPadsScopeNet: return Name == scope.ScopeName;
        // Group and connection scopes need pins, which a signal as a whole does not have, so they
        // never match here.
        default: return false;
    }
}

TPadsPinPairConnection::TPadsPinPairConnection(TPadsSignal* signal)
    : TPADSItem(signal), Segments(new TList_AutoDestructItems) {}

TPadsPinPairConnection::~TPadsPinPairConnection() { delete Segments; }

void TPadsPinPairConnection::GetNetName(AnsiString& name) const {
    name = Parent ? Parent->Name : AnsiString();
}

TPadsTrackOrArc* TPadsPinPairConnection::GetSegment(int index) const {
    return Segments->ItemAs<TPadsTrackOrArc>(index);
}

namespace {

// Whole pin references: "U1.1,R2.2" names the connection between U1.1 and
// R2.2 in either order, and never U1.10.
bool PairNamesPins(const AnsiString& pair, const AnsiString& pinA, const AnsiString& pinB) {
    AnsiString a, b;
    // Splitting first and then comparing whole pins is what keeps U1.1 from matching the start of
    // U1.10.
    SplitPinPair(pair, a, b);
    return (a == pinA && b == pinB) || (a == pinB && b == pinA);
}

}  // namespace

bool TPadsPinPairConnection::InGroup(const AnsiString& groupName) const {
    const TPadsFileStructure* root = GetFileStructure(this);
    if (!root) return false;
    const TPadsPinPairGroup* group = root->FindPinPairGroup(groupName);
    if (!group) return false;
    for (int i = 0; i < group->PinPairs->Count(); ++i)
        if (PairNamesPins(group->PinPairs->Strings(i), PinA, PinB)) return true;
    return false;
}

bool TPadsPinPairConnection::MatchesScope(const TPadsRuleScope& scope) const {
    const TPadsSignal* signal = Signal();
    switch (scope.ScopeType) {
        case cPadsScopeDefault: return true;
        // The signal is tested first because a connection without a parent has no net to compare.
        case cPadsScopeNetClass: return signal && signal->InNetClass(scope.ScopeName);
        case cPadsScopeNet: return signal && signal->Name == scope.ScopeName;
        case cPadsScopeGroup: return InGroup(scope.ScopeName);
        case cPadsScopeConnection: return PairNamesPins(scope.ScopeName, PinA, PinB);
        default: return false;
    }
}

double TPadsPinPairConnection::GetWidth() const {
    // Width 0 means inherited: the connection falls back to the file's default line width.
    if (Width != 0) return Width;
    const TPadsFileStructure* root = GetFileStructure(this);
    return root ? root->Parameters.DefaultLineWidth : 0;
}

void TPadsTrackOrArc::GetNetName(AnsiString& name) const {
    // Passes the request up; a parent connection then fills in the name of its signal.
    if (Parent)
        Parent->GetNetName(name);
    else
        name.clear();
}

// Segments without rare values share one default object, so reading allocates nothing for each of
// them. A reference taken before the first MutableRare call keeps showing those defaults and not
// the later values.
const TPadsTrackOrArc::TRare& TPadsTrackOrArc::Rare() const {
    static const TRare* none = new TRare;
    return rare_ ? *rare_ : *none;
}

TPadsTrackOrArc::TRare& TPadsTrackOrArc::MutableRare() {
    // Allocated on first write only; later calls return the same object.
    if (!rare_) rare_ = std::make_unique<TRare>();
    return *rare_;
}

double TPadsTrackOrArc::GetWidth() const {
    if (Width != 0) return Width;
    // The cast is unchecked, so a segment's parent has to be a connection. With 0 on both segment
    // and connection and a default of 8, the width is 8.
    const auto* connection = static_cast<const TPadsPinPairConnection*>(Parent);
    return connection ? connection->GetWidth() : 0;
}
