/*
 * Holds the parsing steps shared by all record objects and the small value records built on them.
 * A node goes through ParseNode, which gives its value to ParseTokens and its children to
 * HandleChild, while ReadFrom gives one line of a text file to ParseLineTokens. Derived records
 * override these hooks and seldom the steps themselves. Tokenizer delimiters are set before each
 * kind of read, since they stay in force until changed.
 */
#include "CsObject.h"

#include <algorithm>

#include "AsciiReader.h"

bool TCsObject::ParseText(const AnsiString& value) {
    TStringTokenizer tokens(value);
    return ParseTokens(tokens);
}

// The defaults accept any value and take no child, so a record overrides only the hooks it needs.
bool TCsObject::ParseTokens(TStringTokenizer&) { return true; }
bool TCsObject::ParseLineTokens(TStringTokenizer&) { return true; }
int TCsObject::HandleChild(const AnsiString&, TNode&) { return 0; }

bool TCsObject::ParseNode(TNode* node) {
    if (!node) return false;
    if (!ParseText(node->Value)) return false;
    // Keywords are upper-cased here, so every HandleChild must compare with upper-case words. The
    // result is dropped: a bad child never fails its parent.
    for (const auto& child : node->Children) HandleChild(UpperCase(child->Name), *child);
    return true;
}

bool TCsObject::ReadFrom(TAsciiReader& reader) {
    AnsiString line;
    if (!reader.ReadLine(line)) return false;
    TStringTokenizer tokens(line);
    return ParseLineTokens(tokens);
}

bool TCsFormat::ParseTokens(TStringTokenizer& tokens) {
    tokens.SetDelimiters(cArchiveBlanks);
    Kind = tokens.NextToken();
    if (Kind.empty()) return false;
    if (!tokens.TryReadDouble(Version)) return false;
    return tokens.TryReadDouble(SubVersion);
}

// The units are the name and value of the first child, so the usual walk over value and children
// is replaced. Divisor is not touched.
bool TCsResolution::ParseNode(TNode* node) {
    const TNode* first = node ? node->Child(0) : nullptr;
    if (!first) return false;
    UnitsName = first->Name;
    UnitsValue = first->Value;
    return true;
}

int TCsHeader::HandleChild(const AnsiString& keyword, TNode& child) {
    if (keyword == "FORMAT") return Format.ParseNode(&child);
    if (keyword == "RESOLUTION") return Resolution.ParseNode(&child);
    return 0;
}

bool TCsPoint::ParseTokens(TStringTokenizer& tokens) {
    tokens.SetDelimiters(cArchiveBlanks);
    if (!tokens.TryReadDouble(X)) return false;
    return tokens.TryReadDouble(Y);
}

bool TCsPoint::ParseLineTokens(TStringTokenizer& tokens) { return ParseTokens(tokens); }

void TCsPoint::ScaleAbout(const TCsPoint& centre, double factor) {
    // The distance from the centre is scaled: X 10 about centre 4 with factor 2 gives 6 * 2 + 4 =
    // 16. The centre itself does not move.
    X = (X - centre.X) * factor + centre.X;
    Y = (Y - centre.Y) * factor + centre.Y;
}

namespace {
AnsiString WithoutQuotes(AnsiString s) {
    s.erase(std::remove(s.begin(), s.end(), '"'), s.end());
    return s;
}
}  // namespace

// Splits at brackets: NAME (ALT) gives Name "NAME" and Value "ALT". Only the name is trimmed and
// required.
bool TNamePair::Parse(TStringTokenizer& tokens) {
    tokens.SetDelimiters("()");
    Name = Trim(WithoutQuotes(tokens.NextToken()));
    if (Name.empty()) return false;
    Value = WithoutQuotes(tokens.NextToken());
    return true;
}

bool TNamePair::ParseString(std::string_view text) {
    TStringTokenizer tokens(text);
    return Parse(tokens);
}

bool TPinName::Parse(TStringTokenizer& tokens) {
    tokens.SetDelimiters("=");
    Name = tokens.NextToken();
    if (Name.empty()) return false;
    Value = tokens.NextToken();
    return !Value.empty();
}

bool TPinLabel::Parse(TStringTokenizer& tokens) {
    tokens.SetDelimiters("=");
    Name = tokens.NextToken();
    if (Name.empty()) return false;
    // From here only quotes delimit, so a label may hold blanks or an equals sign.
    tokens.SetDelimiters("\"");
    Value = tokens.NextQuoted();
    return !Value.empty();
}

// Reads "1.2!A" as First 1, Second 2 and Rest "A". Both numbers are required, but Rest may be
// empty.
bool TPinPadMap::Parse(TStringTokenizer& tokens) {
    tokens.SetDelimiters(".!");
    if (!tokens.TryReadInteger(First)) return false;
    if (!tokens.TryReadInteger(Second)) return false;
    Rest = tokens.NextToken();
    return true;
}

bool ReadNodeDouble(const TNode& node, double& value) {
    TStringTokenizer t(node.Value);
    t.SetDelimiters(cArchiveBlanks);
    return t.TryReadDouble(value);
}

bool ReadNodeInteger(const TNode& node, int32_t& value) {
    TStringTokenizer t(node.Value);
    t.SetDelimiters(cArchiveBlanks);
    return t.TryReadInteger(value);
}

AnsiString FirstQuoted(std::string_view text) {
    TStringTokenizer t(text);
    t.SetDelimiters("\"");
    return t.NextQuoted();
}

AnsiString FirstToken(std::string_view text) {
    TStringTokenizer t(text);
    t.SetDelimiters(cArchiveBlanks);
    return t.NextToken();
}
