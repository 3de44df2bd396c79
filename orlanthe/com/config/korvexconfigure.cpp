/*
 * Serves section counts and node objects from the configuration tree that is current when a call
 * arrives. ReadYaml parses outside the lock and takes the mutex only to swap the pointer. Readers
 * go through tree(), which copies the shared pointer under the same mutex, and then work on their
 * copy without it.
 */
#include "orlanthe/com/config/korvexconfigure.h"

#include "orlanthe/com/config/conftreenode.h"
#include "orlanthe/com/platform/ansitext.h"
#include "orlanthe/com/platform/errorinfo.h"

#include <boost/interprocess/exceptions.hpp>

CKorvexConfigure::CKorvexConfigure(IUnknown *outer)
    : ComObjectRoot(outer), tree_(ConfigTree::empty())
{
}

IUnknown *CKorvexConfigure::findInterface(REFIID iid)
{
    if (iid == IID_IKorvexConfigure || iid == IID_IDispatch)
        return static_cast<IKorvexConfigure *>(this);
    return nullptr;
}

std::shared_ptr<const ConfigTree> CKorvexConfigure::tree() const
{
    std::lock_guard<std::mutex> guard(treeMutex_);
    return tree_;
}

// Filling the error object is best effort: when it cannot be made, hr still reaches the caller.
// SetErrorInfo takes its own reference, so both references gained here are released again.
HRESULT CKorvexConfigure::reportError(HRESULT hr, const std::string &description)
{
    ICreateErrorInfo *create = nullptr;
    if (SUCCEEDED(CreateErrorInfo(&create)) && create) {
        create->SetGUID(IID_NULL);
        create->SetDescription(AnsiText::toUtf16(description).c_str());
        IErrorInfo *info = nullptr;
        if (SUCCEEDED(create->QueryInterface(IID_IErrorInfo, reinterpret_cast<void **>(&info))) && info) {
            SetErrorInfo(0, info);
            info->Release();
        }
        create->Release();
    }
    return hr;
}

HRESULT CKorvexConfigure::ReadYaml(BSTR PathToConfigurationFile)
{
    // Declared outside the try block so that the handlers can name the file.
    std::string path;
    try {
        path = AnsiText::fromBstr(PathToConfigurationFile);
        std::shared_ptr<const ConfigTree> fresh = ConfigTree::readFile(path);
        std::lock_guard<std::mutex> guard(treeMutex_);
        tree_ = std::move(fresh);
        return S_OK;
    } catch (const boost::interprocess::interprocess_exception &e) {
        // This handler must stand before the one for std::exception, which is a base of the Boost
        // type and would catch it first. The result is 0x80070002.
        return reportError(HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND),
                           "Cannot open configuration file: " + path + " (" + e.what() + ")");
    } catch (const std::exception &e) {
        return reportError(E_FAIL, "Error reading configuration file " + path + ": " + e.what());
    } catch (...) {
        return reportError(E_FAIL, "Unknown error reading configuration file: " + path);
    }
}

HRESULT CKorvexConfigure::GetCountSections(LONG *SectionCount, BSTR SectionIdent)
{
    if (!SectionCount)
        return E_POINTER;
    const std::string key = AnsiText::fromBstr(SectionIdent);
    const std::shared_ptr<const ConfigTree> current = tree();
    // A lookup only: a missing key leaves no empty child behind.
    const auto &entries = current->top().entries();
    const auto found = entries.find(key);
    // A missing key and a key whose value is not a list both count 0 sections, and the call still
    // succeeds.
    if (found == entries.end() || found->second.kind() != YamlNode::List)
        *SectionCount = 0;
    else
        *SectionCount = LONG(found->second.items().size());
    return S_OK;
}

HRESULT CKorvexConfigure::SetCurrentSectionIndex(LONG, BSTR SectionIdent)
{
    AnsiText::fromBstr(SectionIdent);
    return S_OK;
}

HRESULT CKorvexConfigure::GetRootNode(IConfTreeNode **Node)
{
    if (!Node)
        return E_POINTER;
    *Node = nullptr;
    // The local pointer keeps the tree alive while create() works with a reference into it, even
    // if another thread swaps the tree meanwhile.
    const std::shared_ptr<const ConfigTree> current = tree();
    return SUCCEEDED(CConfTreeNode::create(current, current->top(), Node)) ? S_OK : E_FAIL;
}
