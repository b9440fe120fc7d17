// The names a set of MIB modules gives the OID tree, resolved across the
// modules by their imports, with each object's type as its textual
// convention gives it: what the record shows beside numbers.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "mib/MibModule.h"

namespace kerrowan::mib {

// A named node: its module and name, and for an object its type followed
// through its textual conventions to the base type, with the labels, the
// display hint and the size fixed on the way.
struct TMibNode {
    std::string Module;
    std::string Name;
    TNodeKind Kind = TNodeKind::Node;
    std::vector<uint32_t> Arcs;
    std::string BaseType;
    std::string Convention;  // the textual convention's name, or empty
    std::string Hint;
    std::vector<std::pair<int64_t, std::string>> Labels;
    int FixedSize = -1;
    std::vector<uint32_t> Index;  // the index objects, as node numbers
    bool ImpliedLast = false;
    std::string Description;
};

class TMibNames {
public:
    // The names of Modules, with the base SMI's modules added where
    // Modules has none of the same name. Where two modules name the same
    // OID, the one that comes first keeps it.
    explicit TMibNames(std::vector<TModule> Modules);

    // The node of the longest named prefix of Arcs, or null, and how many
    // arcs it covers.
    std::pair<const TMibNode*, size_t> Find(const std::vector<uint32_t>& Arcs) const;

    // "MODULE::name" with what follows it as an instance: read by the
    // object's INDEX where the types allow, or the arcs as they are.
    // Empty when no prefix of Arcs is named.
    std::string Name(const std::vector<uint32_t>& Arcs) const;
    // The same, for Arcs already found: Node covering Known of them.
    std::string Name(const TMibNode& Node, const std::vector<uint32_t>& Arcs, size_t Known) const;

    const TMibNode& Node(uint32_t Number) const { return Nodes[Number]; }
    size_t NodeCount() const { return Nodes.size(); }

private:
    struct TBranch {
        std::vector<std::pair<uint32_t, uint32_t>> Children;  // arc, branch; sorted by arc
        int32_t Node = -1;
    };
    std::vector<TBranch> Tree{1};
    std::vector<TMibNode> Nodes;

    uint32_t Place(TMibNode Node);
    const TMibNode* Exactly(const std::vector<uint32_t>& Arcs) const;
    std::string Instance(const TMibNode& Column, const std::vector<uint32_t>& Arcs, size_t From) const;
};

// The modules every MIB builds on (SNMPv2-SMI, SNMPv2-TC, RFC1155-SMI and
// the like), as module files give them.
std::vector<TModule> BaseModules();

// The names the record uses now, and a new set of them in their place:
// loaded off the window's thread and read on any.
std::shared_ptr<const TMibNames> LoadedNames();
void SetLoadedNames(std::shared_ptr<const TMibNames> Names);

// The names loaded, as this thread uses them while it lives: looked up
// with no lock and no count shared with other threads unless another set
// was loaded since, and the same for every use within it, so that what is
// made at once is made with one set. Null when none are loaded.
class TNamesNow {
public:
    TNamesNow();
    ~TNamesNow();
    TNamesNow(const TNamesNow&) = delete;
    TNamesNow& operator=(const TNamesNow&) = delete;
    const TMibNames* get() const { return Names; }
    const TMibNames* operator->() const { return Names; }
    explicit operator bool() const { return Names != nullptr; }

private:
    const TMibNames* Names = nullptr;
    // Where threads keep no set of their own, this use's.
    std::shared_ptr<const TMibNames> Held;
};

}  // namespace kerrowan::mib
