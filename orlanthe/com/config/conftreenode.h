#pragma once

#include "orlanthe/com/config/configtree.h"
#include "orlanthe/com/server/comobjectroot.h"
#include "orlanthe/com/server/dispatchtables.h"

#include <memory>

// Coclass ConfTreeNode: a handle on one node of a read configuration, with
// a cursor over its list items and one over its map entries (in key byte
// order). Both cursors start at the end. Made on its own it stands for an
// empty tree.
class CConfTreeNode final : public ComObjectRoot, public DualInterface<IConfTreeNode>
{
public:
    // A new node object for node, which lives in tree.
    static HRESULT create(const std::shared_ptr<const ConfigTree> &tree, const YamlNode &node, IConfTreeNode **out);

    explicit CConfTreeNode(IUnknown *outer);

    KORVEX_COM_DELEGATING_UNKNOWN

    HRESULT CheckHasListElements(VARIANT_BOOL *isHasListElement) override;
    HRESULT CheckHasMapElements(VARIANT_BOOL *isHasMapElement) override;
    HRESULT GetNextListItem(IConfTreeNode **Node) override;
    HRESULT ResetListItem() override;
    HRESULT GetMapItemByIdent(BSTR ItemIdent, IConfTreeNode **Node) override;
    HRESULT ResetMapItem() override;
    HRESULT GetNextMapItem(BSTR *MapIdent, IConfTreeNode **Node) override;
    HRESULT GetInt(LONG *outValue) override;
    HRESULT GetUint64(ULONGLONG *outValue) override;
    HRESULT GetUint32(ULONG *outValue) override;
    HRESULT GetDouble(double *outValue) override;
    HRESULT GetString(BSTR *outValue) override;
    HRESULT GetBool(VARIANT_BOOL *boolValue) override;

protected:
    IUnknown *findInterface(REFIID iid) override;

private:
    void bind(const std::shared_ptr<const ConfigTree> &tree, const YamlNode &node);

    std::shared_ptr<const ConfigTree> tree_;
    const YamlNode *node_;
    YamlNode::Items::const_iterator listCursor_;
    YamlNode::Entries::const_iterator mapCursor_;
};
