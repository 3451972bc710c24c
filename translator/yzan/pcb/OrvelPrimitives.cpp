// The primitive records of layer contents, multi-layer objects and
// component definitions, by their keyword.
#include "OrvelLibrary.h"
#include "YZANKeywords.h"

TOrvelObject* ParsePrimitiveRecord(TOrvelObject* parent, int32_t token, bool multiLayer) {
    (void)parent;
    (void)multiLayer;
    switch (token) {
        default: return nullptr;  // no record of this reader: the caller skips and logs the group
    }
}
