// The host schematic server's interfaces (SchInterfaces.h) and the small
// routines every schematic importer needs: finding the server, walking an
// object's children of a kind, finding a pin or parameter by name,
// collecting objects into lists, adding them to a container, destroying an
// object through the server, and the file name of a document of a kind.
//
// Lists hold object references (ISch_BasicContainer::ObjectReference); the
// caller owns the list, not the objects. Failing host calls raise
// (EOleException).
#pragma once

#include <memory>

#include "Classes.h"
#include "ComBase.h"
#include "SchInterfaces.h"
#include "WinStrings.h"

// The client's server module "SCH" as the schematic server; nil without a
// client, without that module, or when the module does not answer it.
ComPtr<ISch_ServerInterface> GetSchServer();

// The live object behind a reference, nil when the reference is none or its
// object is gone (or there is no schematic server).
ComPtr<ISch_BasicContainer> SchObjectFromReference(void* reference);

// The first pin / parameter directly below the object whose name equals the
// name ignoring case; nil when none.
ComPtr<ISch_Pin> FindSchPinByName(ISch_BasicContainer* object, const AnsiString& name);
ComPtr<ISch_Parameter> FindSchParameterByName(ISch_BasicContainer* object, const AnsiString& name);

// The references of the object's children of the kinds, in the host's order.
std::unique_ptr<TList> GetSchChildObjects(ISch_BasicContainer* object, const TObjectSet& kinds);
std::unique_ptr<TList> ListSchObjects(ISch_BasicContainer* container, const TObjectSet& kinds);
std::unique_ptr<TList> GetSchImplementations(ISch_Component* component);  // kind 44
std::unique_ptr<TList> GetSchComponents(ISch_Document* document);         // kind 24
std::unique_ptr<TList> GetSchParameters(ISch_BasicContainer* object);     // kind 25
std::unique_ptr<TList> GetComponentPinList(ISch_Component* component);    // kind 35, those that are pins

// Adds, in list order, every entry that is a schematic object to the
// container; nothing when the container is absent.
void AddObjectsToSchContainer(ISch_BasicContainer* container, const TList* list);

// Clears the caller's reference and has the schematic server destroy the
// object; with no schematic server the object is only let go.
void DestroySchObject(ComPtr<ISch_Component>& object);
void DestroySchObject(ComPtr<ISch_Implementation>& object);
void DestroySchObject(ComPtr<ISch_Parameter>& object);

// The name a document of that kind takes for a file: unchanged when it
// holds ";", is already of the kind (libraries excepted) or carries the
// kind's extension; else in the same folder with the kind's extension, a
// sheet keeping the old extension in its name ("top.dsn" -> "top_dsn.SchDoc").
AnsiString MakeFileNameForKind(const AnsiString& fileName, const AnsiString& kind);
