// The resources that user32 loads: the program's compiled table, unless a test has put one of its
// own in a resource's place.
#include <map>
#include <utility>

#include "hooks/user32_hooks.h"
#include "kernel32/resources.h"
#include "user32/window.h"

namespace {

struct AddedResource {
    std::vector<BYTE> bytes;
    LayerResource resource;
};

std::map<std::pair<WORD, WORD>, AddedResource> Added;

} // namespace

void LayerAddResource(WORD type, WORD id, std::vector<BYTE> data)
{
    AddedResource &added = Added[{type, id}];
    added.bytes = std::move(data);
    added.resource = {type, id, added.bytes.data(), static_cast<DWORD>(added.bytes.size())};
}

void LayerClearAddedResources(void) { Added.clear(); }

const LayerResource *LayerUserResource(WORD type, WORD id)
{
    auto found = Added.find({type, id});
    return found != Added.end() ? &found->second.resource : LayerFindResource(type, id);
}
