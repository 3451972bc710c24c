// The adapters through which the wizard, the other plug-ins and the
// schematic loader reach Bastion's file objects: IYZANImporter_AsciiFile on
// every file object and IYZANImporter_LIAFile on libraries.
#pragma once

#include "RT_Importer_YZAN.h"

class TYZANAsciiFile;

// Maps the file objects' adapters in the plug-in's adapted-object manager.
void MapYZANFileAdapters();

// A file object handed out as an interface (a clone, say) goes back here:
// the object is freed and the reference cleared. Nothing for nil.
void DestroyYZANFileObject(IYZANImporter_AsciiFile*& file);
