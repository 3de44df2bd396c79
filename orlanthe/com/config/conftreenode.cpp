/*
 * Exposes one node of a parsed configuration tree as a COM object. Callers read it as a scalar,
 * look up a map child by name, or walk its children with a reset call followed by repeated next
 * calls. Each child handed out is a new object holding its own share of the tree, so it stays
 * usable after its parent is released.
 */
#include "orlanthe/com/config/conftreenode.h"

#include "orlanthe/com/config/scalarreader.h"
#include "orlanthe/com/platform/ansitext.h"

HRESULT CConfTreeNode::create(const std::shared_ptr<const ConfigTree> &tree, const YamlNode &node, IConfTreeNode **out)
{
    IConfTreeNode *object = nullptr;
    const HRESULT hr = ComObjectRoot::createInstance<CConfTreeNode>(nullptr, IID_IConfTreeNode,
                                                                    reinterpret_cast<void **>(&object));
    if (FAILED(hr))
        return hr;
    // The constructor has already bound the new object to an empty tree; this moves it to the real
    // node before the caller sees it.
    static_cast<CConfTreeNode *>(object)->bind(tree, node);
    *out = object;
    return S_OK;
}

CConfTreeNode::CConfTreeNode(IUnknown *outer)
    : ComObjectRoot(outer)
{
    // Binding to an empty tree keeps node_ non-null, so the methods can dereference it without a
    // check.
    const std::shared_ptr<const ConfigTree> empty = ConfigTree::empty();
    bind(empty, empty->top());
}

void CConfTreeNode::bind(const std::shared_ptr<const ConfigTree> &tree, const YamlNode &node)
{
    tree_ = tree;
    // A plain pointer into the tree, kept valid by tree_; node must therefore belong to the tree
    // passed with it.
    node_ = &node;
    // Both cursors start at the end, so the next calls yield a null node until the matching reset
    // is called.
    listCursor_ = node.items().end();
    mapCursor_ = node.entries().end();
}

IUnknown *CConfTreeNode::findInterface(REFIID iid)
{
    if (iid == IID_IConfTreeNode || iid == IID_IDispatch)
        return static_cast<IConfTreeNode *>(this);
    return nullptr;
}

HRESULT CConfTreeNode::CheckHasListElements(VARIANT_BOOL *isHasListElement)
{
    if (!isHasListElement)
        return E_POINTER;
    *isHasListElement = node_->items().empty() ? 0 : 1;
    return S_OK;
}

HRESULT CConfTreeNode::CheckHasMapElements(VARIANT_BOOL *isHasMapElement)
{
    if (!isHasMapElement)
        return E_POINTER;
    *isHasMapElement = node_->entries().empty() ? 0 : 1;
    return S_OK;
}

HRESULT CConfTreeNode::GetNextListItem(IConfTreeNode **Node)
{
    if (!Node)
        return E_POINTER;
    *Node = nullptr;
    // The end of the list is reported as S_OK with a null node, so callers must test the pointer,
    // not the result code.
    if (listCursor_ == node_->items().end())
        return S_OK;
    if (FAILED(create(tree_, *listCursor_, Node)))
        return E_FAIL;
    // Advancing only after success means a failed call can be repeated for the same item.
    ++listCursor_;
    return S_OK;
}

HRESULT CConfTreeNode::ResetListItem()
{
    listCursor_ = node_->items().begin();
    return S_OK;
}

HRESULT CConfTreeNode::GetMapItemByIdent(BSTR ItemIdent, IConfTreeNode **Node)
{
    if (!Node)
        return E_POINTER;
    *Node = nullptr;
    const std::string key = AnsiText::fromBstr(ItemIdent);
    const auto found = node_->entries().find(key);
    if (found == node_->entries().end())
        return S_OK;
    return SUCCEEDED(create(tree_, found->second, Node)) ? S_OK : E_FAIL;
}

HRESULT CConfTreeNode::ResetMapItem()
{
    mapCursor_ = node_->entries().begin();
    return S_OK;
}

HRESULT CConfTreeNode::GetNextMapItem(BSTR *MapIdent, IConfTreeNode **Node)
{
    if (!Node)
        return E_POINTER;
    *Node = nullptr;
    if (mapCursor_ == node_->entries().end())
        return S_OK;
    // The name is optional and is written only when an entry remains; at the end of the map
    // MapIdent is left untouched.
    if (MapIdent)
        *MapIdent = AnsiText::toBstr(mapCursor_->first);
    if (FAILED(create(tree_, mapCursor_->second, Node)))
        return E_FAIL;
    ++mapCursor_;
    return S_OK;
}

HRESULT CConfTreeNode::GetInt(LONG *outValue)
{
    if (!outValue)
        return E_POINTER;
    *outValue = ScalarReader::readInt(*node_);
    return S_OK;
}

HRESULT CConfTreeNode::GetUint64(ULONGLONG *outValue)
{
    if (!outValue)
        return E_POINTER;
    *outValue = ScalarReader::readUint64(*node_);
    return S_OK;
}

HRESULT CConfTreeNode::GetUint32(ULONG *outValue)
{
    if (!outValue)
        return E_POINTER;
    *outValue = ScalarReader::readUint32(*node_);
    return S_OK;
}

HRESULT CConfTreeNode::GetDouble(double *outValue)
{
    if (!outValue)
        return E_POINTER;
    *outValue = ScalarReader::readDouble(*node_);
    return S_OK;
}

HRESULT CConfTreeNode::GetString(BSTR *outValue)
{
    if (outValue)
        *outValue = AnsiText::toBstr(ScalarReader::readText(*node_));
    return S_OK;
}

HRESULT CConfTreeNode::GetBool(VARIANT_BOOL *boolValue)
{
    if (!boolValue)
        return E_POINTER;
    // The truth value goes through the integer reading: 0 gives 0, while 7 or -1 both give 1.
    LONG value = 0;
    GetInt(&value);
    *boolValue = value != 0 ? 1 : 0;
    return S_OK;
}
