// The schematic archive root ("CADSTARSCM"): assignments with terminal codes
// and sheet settings, and a library of schematic symbols with terminals.
#pragma once

#include "CsSymbol.h"

// Declares the data a schematic archive is parsed into. The archive root holds the assignments and
// the library, the assignments hold code definitions and settings, and each class passes child
// records down through HandleChild. Constructors install the schematic subclasses behind base
// class pointers, and the typed getters rely on that.
class TCsSchCodeDefs : public TCsCodeDefs {
public:
    TCsSetObjectList<TCsTerminalCode> TerminalCodes;
    int HandleChild(const AnsiString& keyword, TNode& child) override;
    TCsTerminalCode* FindTerminalCode(const AnsiString& id) const { return TerminalCodes.Find(id); }
};

class TCsDesignArea : public TCsObject {
public:
    TCsList<TCsPoint> Points;
    int HandleChild(const AnsiString& keyword, TNode& child) override;
    int PointCount() const { return static_cast<int>(Points.size()); }
    TCsPoint* Point(int index) const;
};

class TCsSettings : public TCsObject {
public:
    TCsDesignArea DesignArea;
    int HandleChild(const AnsiString& keyword, TNode& child) override;
};

class TCsSchAssignments : public TCsAssignments {
public:
    TCsSettings Settings;
    TCsSchAssignments() { CodeDefs = std::make_unique<TCsSchCodeDefs>(); }
    int HandleChild(const AnsiString& keyword, TNode& child) override;
    // The cast is unchecked, so CodeDefs must stay the TCsSchCodeDefs made by the constructor.
    TCsSchCodeDefs& SchCodeDefs() const { return static_cast<TCsSchCodeDefs&>(*CodeDefs); }
};

class TCsSchSymbol : public TCsSymbol {
public:
    TCsList<TCsTerminal> Terminals;
    TCsRecordCounts Pending;  // PINLABELLOC
    int HandleChild(const AnsiString& keyword, TNode& child) override;
};

class TCsSchLibrary : public TCsLibrary {
public:
    int HandleChild(const AnsiString& keyword, TNode& child) override;
};

class TCsSchArchive : public TCsArchive {
public:
    TCsSchArchive();
    int HandleChild(const AnsiString& keyword, TNode& child) override;
    // Valid only while Assignments holds the TCsSchAssignments that the constructor put there.
    TCsSchAssignments& GetAssignments() const { return static_cast<TCsSchAssignments&>(*Assignments); }
    TCsLibrary& GetLibrary() const { return *Library; }
};
