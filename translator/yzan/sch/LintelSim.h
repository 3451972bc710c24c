// Simulation models: the Sim* attributes of a symbol give its host component
// an implementation of model type "SIM" with model name, model file, pin
// map, netlist template and parameters, or update the one it has.
#pragma once

#include <map>

#include "LintelAttr.h"
#include "LintelObjects.h"

namespace lintel {

struct TParameterData {
    AnsiString Key;
    AnsiString Name;
    AnsiString Value;
    int32_t Property1 = 0;
    int32_t Property2 = 0;
    int32_t FieldNumber = 0;
};

// Parameters by key: sorted as text without regard to case ("F10" before
// "F2"); a key that is there already keeps its first entry.
class TParameterDataList {
public:
    // The entry's position, -1 when its key was there.
    int32_t Add(const AnsiString& key, const AnsiString& name, const AnsiString& value, int32_t p1 = 0,
                int32_t p2 = 0);
    const std::vector<TParameterData>& Items() const { return items_; }
    std::vector<TParameterData>& Items() { return items_; }

private:
    std::vector<TParameterData> items_;
};

class TSIMModelFactory {
public:
    TSIMModelFactory(ISch_Component* component, const TOwnedList<TOrvelAttr>& attributes);
    // False without a simulation type or component.
    bool MakeModel();

    // The steps, open for tests.
    AnsiString AttributeValue(const AnsiString& name) const;
    AnsiString RewritePinMap(const AnsiString& map) const;
    AnsiString ExpandTemplate(const AnsiString& text, const AnsiString& name, int32_t fieldNumber) const;
    static AnsiString CleanUpTemplate(const AnsiString& text);
    void ApplyDefaults();
    // The netlist template after every parameter's expansion and the clean-up.
    AnsiString FinalTemplate();

    ComPtr<ISch_Component> Component;
    const TOwnedList<TOrvelAttr>& Attributes;
    AnsiString SimType, ModelName, ModelFile, PinList, NetlistTemplate, SpicePrefix;
    AnsiString Kind = "General";
    AnsiString SubKind = "Generic Editor";
    AnsiString Defaults;
    TParameterDataList Parameters;

private:
    void Read();
    void CreateModel();
    void UpdateModel(ISch_Implementation* implementation);
    void AddDataFileLink(ISch_Implementation* implementation) const;
};

// Makes or updates the component's simulation model from the attributes;
// logs a line when the host refuses.
void MakeSimulationModel(ISch_Component* component, const TOwnedList<TOrvelAttr>& attributes);

}  // namespace lintel
