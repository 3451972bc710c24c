// The PSpice template of a Capture part (the netlist line PSpice writes for
// it, with "@" attributes and "%" pin references) as the host's simulation
// model of the imported component: a "SIM" implementation with the model
// name and a pin map, and the parameters "Netlist" and "Spice Prefix".
#pragma once

#include "ComBase.h"
#include "OrcadImporterIntf.h"
#include "SchInterfaces.h"

class TPSpiceTemplateImporter {
public:
    // templateText may be empty: the component's "PSpiceTemplate" is used.
    TPSpiceTemplateImporter(const AnsiString& templateText, ILogSection* log, const AnsiString& modelName,
                            ISch_Component* component);
    // False without a component or a template; otherwise the model is
    // written (unless the model name is empty or "*") and the answer is true.
    bool Import();

    const AnsiString& NetlistTemplate() const { return FNetlistTemplate; }
    const AnsiString& PinMap() const { return FPinMap; }

private:
    void MapPins();
    void WriteModel();

    ComPtr<ILogSection> FLog;
    AnsiString FTemplate;
    ComPtr<ISch_Component> FComponent;
    AnsiString FModelName;
    AnsiString FPinMap;
    AnsiString FNetlistTemplate;
    AnsiString FSpicePrefix;
    bool FUsesValue = false;
};

// The parameter of that name (ignoring case), made and added when missing.
ComPtr<ISch_Parameter> FindOrAddSchParameter(ISch_BasicContainer* object, const AnsiString& name);
// The text of the first parameter of that name (ignoring case), or empty.
AnsiString GetSchParameterValue(ISch_BasicContainer* object, const AnsiString& name);
