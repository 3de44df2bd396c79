#pragma once

#include "orlanthe/com/platform/idispatch.h"

#include <vector>

class IConfTreeNode;
struct MethodInfo;
struct TComTagRefference2;

// The arguments of one Invoke call, read in the method's parameter order
// (DISPPARAMS hold them last first). [in] values are checked and coerced
// before the call; [out] and [out, retval] values are written to storage of
// their own and handed to the caller afterwards, so that a method always
// writes through a pointer of its declared type.
class DispatchArguments
{
public:
    DispatchArguments(const MethodInfo &method, DISPPARAMS *params);
    DispatchArguments(const DispatchArguments &) = delete;
    DispatchArguments &operator=(const DispatchArguments &) = delete;

    // Checks count and types. On a type fault *argumentError is the
    // argument's index in DISPPARAMS.
    HRESULT prepare(UINT *argumentError);

    LONG inLong(int index) const { return slots_[index].longValue; }
    VARIANT_BOOL inBool(int index) const { return slots_[index].boolValue; }
    // Borrowed from the caller.
    BSTR inBstr(int index) const { return slots_[index].text; }
    // A shallow copy of the caller's value (by value, still the caller's).
    VARIANT inVariant(int index) const { return slots_[index].variant; }

    LONG *outLong(int index) { return &slots_[index].longValue; }
    VARIANT_BOOL *outBool(int index) { return &slots_[index].boolValue; }
    BSTR *outBstr(int index) { return &slots_[index].text; }
    ULONG *outUint32(int index) { return &slots_[index].uint32Value; }
    ULONGLONG *outUint64(int index) { return &slots_[index].uint64Value; }
    double *outDouble(int index) { return &slots_[index].doubleValue; }
    IConfTreeNode **outNode(int index) { return &slots_[index].node; }
    TComTagRefference2 **outRecords(int index) { return &slots_[index].records; }

    // Hands the [out] values to the caller's references and the retval to
    // result (when given). Whatever the method wrote is handed over, also
    // after a failure, so nothing it allocated is lost.
    void commit(VARIANT *result);

private:
    struct Slot
    {
        VARIANT *source = nullptr;
        LONG longValue = 0;
        VARIANT_BOOL boolValue = 0;
        BSTR text = nullptr;
        ULONG uint32Value = 0;
        ULONGLONG uint64Value = 0;
        double doubleValue = 0;
        IConfTreeNode *node = nullptr;
        TComTagRefference2 *records = nullptr;
        VARIANT variant{};
    };

    HRESULT prepareIn(Slot &slot, VARTYPE type);
    void store(Slot &slot, VARTYPE type, VARIANT &target);
    static bool isOut(USHORT flags);

    const MethodInfo &method_;
    DISPPARAMS *params_;
    std::vector<Slot> slots_;
};
