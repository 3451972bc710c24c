// The skin images of the control set, drawn at build time by skingen and
// compiled into every library that carries the control set. Registering
// puts them among this library's own raw-data resources (the compressed
// alpha stream of AlphaImage.h); nothing is decoded until a skin is used.
#pragma once

void RegisterXPSkinResources();
void UnregisterXPSkinResources();
// Bytes of the compressed resource, or nullptr (for tests of the stream).
const unsigned char* XPSkinResourceData(const char* name, unsigned long& size);
