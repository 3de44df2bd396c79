#pragma once

#include "orlanthe/com/config/configtree.h"
#include "orlanthe/com/server/comobjectroot.h"
#include "orlanthe/com/server/dispatchtables.h"

#include <memory>
#include <mutex>

// Coclass KorvexConfigure: reads one YAML file into a tree and hands out
// node objects on it. A read builds a new tree and takes its place only
// when it succeeded, so a failed read leaves the earlier tree readable;
// node objects share the tree they came from, so they stay valid after a
// later read or after this object is released.
class CKorvexConfigure final : public ComObjectRoot, public DualInterface<IKorvexConfigure>
{
public:
    explicit CKorvexConfigure(IUnknown *outer);

    KORVEX_COM_DELEGATING_UNKNOWN

    HRESULT ReadYaml(BSTR PathToConfigurationFile) override;
    HRESULT GetCountSections(LONG *SectionCount, BSTR SectionIdent) override;
    HRESULT SetCurrentSectionIndex(LONG SectionIndex, BSTR SectionIdent) override;
    HRESULT GetRootNode(IConfTreeNode **Node) override;

protected:
    IUnknown *findInterface(REFIID iid) override;

private:
    std::shared_ptr<const ConfigTree> tree() const;
    // Sets the thread's error object for this class and returns hr.
    static HRESULT reportError(HRESULT hr, const std::string &description);

    mutable std::mutex treeMutex_;
    std::shared_ptr<const ConfigTree> tree_;
};
