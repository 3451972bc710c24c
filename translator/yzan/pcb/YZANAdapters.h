// The adapters that serve the Y-ZAN importer interfaces on the plug-in's
// data objects (options, preference, log report and sections), and the
// plug-in's adapted-object manager that hands them out.
#pragma once

#include "AbstractObject.h"
#include "RT_Importer_YZAN.h"

// The plug-in's manager, with every adapter of this unit mapped.
TMappedAdaptedObjectManager& YZANObjectManager();

// The interface iid of a data object of this plug-in, or an empty one.
template <class T>
ComPtr<T> YZANInterfaceOf(TAdaptedObject* object) {
    ComPtr<T> intf;
    YZANObjectManager().GetInterface(object, intf);
    return intf;
}
