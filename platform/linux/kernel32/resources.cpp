// Lookup in the program's compiled resources.
#include "kernel32/resources.h"

// Defined by the table that tools/rc generates from the resource script. Weak, so that a program or
// test linked without that table still links: the symbols are then null and it has no resources.
// They are declared only, never given a default value here, which the compiler would take as the
// constant it could fold into the lookup.
[[gnu::weak]] extern const LayerResource LayerResourceTable[];
[[gnu::weak]] extern const int LayerResourceCount;

const LayerResource *LayerFindResource(WORD type, WORD id)
{
    if (&LayerResourceCount == nullptr)
        return nullptr;
    for (int i = 0; i < LayerResourceCount; ++i)
        if (LayerResourceTable[i].type == type && LayerResourceTable[i].id == id)
            return &LayerResourceTable[i];
    return nullptr;
}
