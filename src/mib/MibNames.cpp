#include "mib/MibNames.h"

#include <algorithm>
#include <map>
#include <atomic>
#include <mutex>
#include <string_view>

#include "base/ThreadCaches.h"

namespace kerrowan::mib {
namespace {

using TRef = std::pair<uint32_t, uint32_t>;  // module, definition

// No OID that SNMP carries is longer (RFC 2578 section 3.5); a deeper chain
// of definitions is a file's mistake, and would cost memory by its square.
constexpr size_t MaxArcs = 128;
constexpr TRef NoRef{UINT32_MAX, UINT32_MAX};

// Finds what a name means where a module uses it: its own definitions, then
// the module it imports the name from, then any module at all (vendor files
// often use names they never import).
class TScope {
public:
    explicit TScope(const std::vector<TModule>& Modules) : Modules(Modules) {
        for (uint32_t M = 0; M < Modules.size(); ++M) {
            ByModule.emplace(Modules[M].Name, M);
            for (uint32_t D = 0; D < Modules[M].Definitions.size(); ++D) {
                Own[{M, Modules[M].Definitions[D].Name}] = D;
                Anywhere.emplace(Modules[M].Definitions[D].Name, TRef{M, D});
            }
            for (const auto& Type : Modules[M].Types) TypeAnywhere.emplace(Type.first, M);
        }
    }

    TRef Value(uint32_t Module, const std::string& Name) const {
        if (const auto Found = Own.find({Module, Name}); Found != Own.end()) return {Module, Found->second};
        if (const auto From = Imported(Module, Name); From != UINT32_MAX)
            if (const auto Found = Own.find({From, Name}); Found != Own.end()) return {From, Found->second};
        const auto Found = Anywhere.find(Name);
        return Found == Anywhere.end() ? NoRef : Found->second;
    }

    // The type Name as Module sees it, and the module that defines it.
    const TTypeDefinition* Type(uint32_t& Module, const std::string& Name) const {
        const auto Look = [&](uint32_t In) -> const TTypeDefinition* {
            const auto Found = Modules[In].Types.find(Name);
            if (Found == Modules[In].Types.end()) return nullptr;
            Module = In;
            return &Found->second;
        };
        if (const TTypeDefinition* Found = Look(Module)) return Found;
        if (const auto From = Imported(Module, Name); From != UINT32_MAX)
            if (const TTypeDefinition* Found = Look(From)) return Found;
        const auto Found = TypeAnywhere.find(Name);
        return Found == TypeAnywhere.end() ? nullptr : Look(Found->second);
    }

private:
    const std::vector<TModule>& Modules;
    std::multimap<std::string, uint32_t, std::less<>> ByModule;
    std::map<std::pair<uint32_t, std::string>, uint32_t> Own;
    std::map<std::string, TRef, std::less<>> Anywhere;
    std::map<std::string, uint32_t, std::less<>> TypeAnywhere;  // the first module defining each type

    uint32_t Imported(uint32_t Module, const std::string& Name) const {
        const auto Import = Modules[Module].Imports.find(Name);
        if (Import == Modules[Module].Imports.end()) return UINT32_MAX;
        const auto From = ByModule.find(Import->second);
        return From == ByModule.end() ? UINT32_MAX : From->second;
    }
};

// The roots of the tree, which no module defines.
bool RootArc(const std::string& Name, uint32_t& Arc) {
    if (Name == "ccitt" || Name == "itu-t") Arc = 0;
    else if (Name == "iso") Arc = 1;
    else if (Name == "joint-iso-ccitt" || Name == "joint-iso-itu-t") Arc = 2;
    else return false;
    return true;
}

// Every definition's arcs, each parent resolved before its children
// without recursion (a chain may be as long as a file makes it), a cycle or
// an unknown parent leaving the definitions on it unresolved.
class TResolver {
public:
    TResolver(const std::vector<TModule>& Modules, const TScope& Scope) : Modules(Modules), Scope(Scope) {
        for (const TModule& Module : Modules) State.emplace_back(Module.Definitions.size());
    }

    const std::vector<uint32_t>* Arcs(TRef Ref) {
        std::vector<TRef> Stack{Ref};
        while (!Stack.empty()) {
            const TRef Top = Stack.back();
            TEntry& Entry = At(Top);
            if (Entry.Mark == Done || Entry.Mark == Failed) {
                Stack.pop_back();
                continue;
            }
            const TDefinition& Definition = Modules[Top.first].Definitions[Top.second];
            const TOidStep& First = Definition.Value.front();
            TRef Parent = NoRef;
            uint32_t Root = 0;
            if (First.Number < 0 && !RootArc(First.Name, Root)) Parent = Scope.Value(Top.first, First.Name);
            if (Parent != NoRef && At(Parent).Mark != Done && At(Parent).Mark != Failed) {
                if (Entry.Mark == Waiting) {
                    Entry.Mark = Failed;  // a cycle
                    Stack.pop_back();
                    continue;
                }
                Entry.Mark = Waiting;
                Stack.push_back(Parent);
                continue;
            }
            Finish(Entry, Definition, Parent, Root);
            Stack.pop_back();
        }
        const TEntry& Entry = At(Ref);
        return Entry.Mark == Done ? &Entry.Arcs : nullptr;
    }

private:
    enum TMark { Unseen, Waiting, Done, Failed };
    struct TEntry {
        TMark Mark = Unseen;
        std::vector<uint32_t> Arcs;
    };
    const std::vector<TModule>& Modules;
    const TScope& Scope;
    std::vector<std::vector<TEntry>> State;

    TEntry& At(TRef Ref) { return State[Ref.first][Ref.second]; }

    void Finish(TEntry& Entry, const TDefinition& Definition, TRef Parent, uint32_t Root) {
        const TOidStep& First = Definition.Value.front();
        Entry.Mark = Failed;
        if (First.Number >= 0) {
            Entry.Arcs = {static_cast<uint32_t>(First.Number)};
        } else if (Parent != NoRef) {
            if (At(Parent).Mark != Done || At(Parent).Arcs.size() >= MaxArcs) return;
            Entry.Arcs = At(Parent).Arcs;
        } else if (!First.Name.empty() && RootArc(First.Name, Root)) {
            Entry.Arcs = {Root};
        } else {
            return;
        }
        for (size_t I = 1; I < Definition.Value.size(); ++I) {
            if (Definition.Value[I].Number < 0 || Entry.Arcs.size() >= MaxArcs) return;
            Entry.Arcs.push_back(static_cast<uint32_t>(Definition.Value[I].Number));
        }
        Entry.Mark = Done;
    }
};

bool OneArcType(std::string_view Type) {
    for (const std::string_view Whole : {"INTEGER", "Integer32", "Unsigned32", "Gauge32", "Gauge", "Counter32", "Counter",
                                         "TimeTicks", "Counter64"})
        if (Type == Whole) return true;
    return false;
}

// The type an object's SYNTAX names, followed through textual conventions
// (and plain named types) to the base type; a few steps at most, so that a
// loop of types ends.
void Follow(TMibNode& Node, const TSyntax& Syntax, uint32_t Module, const TScope& Scope) {
    Node.Labels = Syntax.Labels;
    Node.FixedSize = Syntax.FixedSize;
    std::string Type = Syntax.Type;
    for (int Step = 0; Step < 8 && !OneArcType(Type) && Type != "IpAddress" && Type != "NetworkAddress"; ++Step) {
        const TTypeDefinition* Named = Scope.Type(Module, Type);
        if (Named == nullptr) break;
        if (Node.Convention.empty()) Node.Convention = Type;
        if (Node.Hint.empty()) Node.Hint = Named->Hint;
        if (Node.Labels.empty()) Node.Labels = Named->Syntax.Labels;
        if (Node.FixedSize < 0) Node.FixedSize = Named->Syntax.FixedSize;
        if (Named->Syntax.Type == Type) break;
        Type = Named->Syntax.Type;
    }
    Node.BaseType = Type;
}

// Arcs that stand for printable ASCII, as a quoted text; otherwise dotted.
std::string StringIndex(const std::vector<uint32_t>& Arcs, size_t From, size_t Count) {
    std::string Text = "\"";
    for (size_t I = From; I < From + Count; ++I) {
        if (Arcs[I] < 0x20 || Arcs[I] > 0x7E || Arcs[I] == '"') {
            Text.clear();
            for (size_t J = From; J < From + Count; ++J) Text.append(J == From ? "" : ".").append(std::to_string(Arcs[J]));
            return Text;
        }
        Text += static_cast<char>(Arcs[I]);
    }
    return Text + "\"";
}

std::mutex LoadedLock;
std::shared_ptr<const TMibNames> Loaded;
// One more each time another set is loaded.
std::atomic<uint64_t> LoadedGeneration{1};

// The set a thread uses, and how deep its uses of it go.
struct TThreadsNames {
    std::shared_ptr<const TMibNames> Names;
    uint64_t Generation = 0;
    int Depth = 0;
};
TThreadsNames& ThreadsNames() {
    thread_local TThreadsNames Mine;
    return Mine;
}

}  // namespace

TMibNames::TMibNames(std::vector<TModule> Given) {
    for (TModule& Base : BaseModules())
        if (std::none_of(Given.begin(), Given.end(), [&](const TModule& Module) { return Module.Name == Base.Name; }))
            Given.push_back(std::move(Base));
    const TScope Scope(Given);
    TResolver Resolver(Given, Scope);
    std::map<TRef, uint32_t> NodeOf;
    for (uint32_t M = 0; M < Given.size(); ++M) {
        for (uint32_t D = 0; D < Given[M].Definitions.size(); ++D) {
            const std::vector<uint32_t>* Arcs = Resolver.Arcs({M, D});
            if (Arcs == nullptr) continue;
            const TDefinition& Definition = Given[M].Definitions[D];
            TMibNode Node;
            Node.Module = Given[M].Name;
            Node.Name = Definition.Name;
            Node.Kind = Definition.Kind;
            Node.Arcs = *Arcs;
            Node.Description = Definition.Description;
            Node.ImpliedLast = Definition.ImpliedLast;
            if (Definition.Kind == TNodeKind::Object) Follow(Node, Definition.Syntax, M, Scope);
            NodeOf[{M, D}] = Place(std::move(Node));
        }
    }
    // The index objects, once every node is known; an entry that AUGMENTS
    // another takes its index, so it comes after all the others.
    for (const bool Augmenting : {false, true}) {
        for (const auto& [Ref, Number] : NodeOf) {
            const TDefinition& Definition = Given[Ref.first].Definitions[Ref.second];
            // A definition whose OID another module named first adds nothing.
            if (Definition.Augments != Augmenting || Nodes[Number].Module != Given[Ref.first].Name) continue;
            for (const std::string& Name : Definition.Index) {
                const auto Found = NodeOf.find(Scope.Value(Ref.first, Name));
                if (Found == NodeOf.end()) continue;
                if (!Augmenting) {
                    Nodes[Number].Index.push_back(Found->second);
                } else if (Found->second != Number) {
                    Nodes[Number].Index = Nodes[Found->second].Index;
                    Nodes[Number].ImpliedLast = Nodes[Found->second].ImpliedLast;
                }
            }
        }
    }
}

uint32_t TMibNames::Place(TMibNode Node) {
    uint32_t Branch = 0;
    for (const uint32_t Arc : Node.Arcs) {
        auto& Children = Tree[Branch].Children;
        const auto Found = std::lower_bound(Children.begin(), Children.end(), std::make_pair(Arc, uint32_t{0}));
        if (Found != Children.end() && Found->first == Arc) {
            Branch = Found->second;
            continue;
        }
        const auto Next = static_cast<uint32_t>(Tree.size());
        Children.insert(Found, {Arc, Next});
        Tree.emplace_back();
        Branch = Next;
    }
    // Named already, by a module before: that name stands.
    if (Tree[Branch].Node >= 0) return static_cast<uint32_t>(Tree[Branch].Node);
    Tree[Branch].Node = static_cast<int32_t>(Nodes.size());
    Nodes.push_back(std::move(Node));
    return static_cast<uint32_t>(Tree[Branch].Node);
}

std::pair<const TMibNode*, size_t> TMibNames::Find(const std::vector<uint32_t>& Arcs) const {
    std::pair<const TMibNode*, size_t> Best{nullptr, 0};
    uint32_t Branch = 0;
    for (size_t I = 0; I < Arcs.size(); ++I) {
        const auto& Children = Tree[Branch].Children;
        const auto Found = std::lower_bound(Children.begin(), Children.end(), std::make_pair(Arcs[I], uint32_t{0}));
        if (Found == Children.end() || Found->first != Arcs[I]) break;
        Branch = Found->second;
        if (Tree[Branch].Node >= 0) Best = {&Nodes[static_cast<size_t>(Tree[Branch].Node)], I + 1};
    }
    return Best;
}

const TMibNode* TMibNames::Exactly(const std::vector<uint32_t>& Arcs) const {
    const auto [Node, Known] = Find(Arcs);
    return Known == Arcs.size() ? Node : nullptr;
}

std::string TMibNames::Name(const std::vector<uint32_t>& Arcs) const {
    const auto [Node, Known] = Find(Arcs);
    return Node == nullptr ? std::string() : Name(*Node, Arcs, Known);
}

std::string TMibNames::Name(const TMibNode& Node, const std::vector<uint32_t>& Arcs, size_t Known) const {
    return Node.Module + "::" + Node.Name + Instance(Node, Arcs, Known);
}

// The instance after a table's column, read by its entry's INDEX: an
// integer takes one arc, an IpAddress four, a string or OID of fixed size
// that many, another its length first (unless IMPLIED and last). Anything
// that does not fit leaves the arcs as they are.
std::string TMibNames::Instance(const TMibNode& Column, const std::vector<uint32_t>& Arcs, size_t From) const {
    std::string Plain;
    for (size_t I = From; I < Arcs.size(); ++I) Plain.append(".").append(std::to_string(Arcs[I]));
    if (From >= Arcs.size() || Column.Kind != TNodeKind::Object || Column.Arcs.size() < 2) return Plain;
    const TMibNode* Entry = Exactly(std::vector<uint32_t>(Column.Arcs.begin(), Column.Arcs.end() - 1));
    if (Entry == nullptr || Entry->Index.empty()) return Plain;
    std::string Text;
    size_t At = From;
    for (size_t Part = 0; Part < Entry->Index.size(); ++Part) {
        const TMibNode& Index = Nodes[Entry->Index[Part]];
        const size_t Left = Arcs.size() - At;
        size_t Count = 0;
        bool Counted = false;
        if (OneArcType(Index.BaseType)) {
            Count = 1;
        } else if (Index.BaseType == "IpAddress" || Index.BaseType == "NetworkAddress") {
            Count = 4;
        } else if (Index.BaseType == "OCTET STRING" || Index.BaseType == "OBJECT IDENTIFIER") {
            if (Index.FixedSize >= 0) Count = static_cast<size_t>(Index.FixedSize);
            else if (Entry->ImpliedLast && Part + 1 == Entry->Index.size()) Count = Left;
            else if (Left > 0) Count = Arcs[At], Counted = true;
        } else {
            return Plain;
        }
        if (Counted) ++At;
        if (Counted ? Count > Left - 1 : Count > Left) return Plain;
        if (Count == 1 && OneArcType(Index.BaseType)) {
            Text.append(".").append(std::to_string(Arcs[At]));
        } else if (Index.BaseType == "OCTET STRING") {
            Text.append(".").append(StringIndex(Arcs, At, Count));
        } else {
            for (size_t I = At; I < At + Count; ++I) Text.append(".").append(std::to_string(Arcs[I]));
        }
        At += Count;
    }
    return At == Arcs.size() ? Text : Plain;
}

std::shared_ptr<const TMibNames> LoadedNames() {
    const std::lock_guard<std::mutex> Hold(LoadedLock);
    return Loaded;
}

void SetLoadedNames(std::shared_ptr<const TMibNames> Names) {
    const std::lock_guard<std::mutex> Hold(LoadedLock);
    Loaded = std::move(Names);
    ++LoadedGeneration;
}

TNamesNow::TNamesNow() {
    if constexpr (!ThreadCaches) {
        const std::lock_guard<std::mutex> Hold(LoadedLock);
        Held = Loaded;
        Names = Held.get();
        return;
    }
    TThreadsNames& Mine = ThreadsNames();
    // Only the outermost use takes a new set: the ones within it see the same.
    if (Mine.Depth++ == 0 && Mine.Generation != LoadedGeneration.load(std::memory_order_acquire)) {
        const std::lock_guard<std::mutex> Hold(LoadedLock);
        Mine.Names = Loaded;
        Mine.Generation = LoadedGeneration.load(std::memory_order_relaxed);
    }
    Names = Mine.Names.get();
}

TNamesNow::~TNamesNow() {
    if constexpr (ThreadCaches) --ThreadsNames().Depth;
}

}  // namespace kerrowan::mib
