#pragma once

#include "orlanthe/com/platform/comapi.h"
#include "orlanthe/com/platform/icreateerrorinfo.h"
#include "orlanthe/com/platform/ierrorinfo.h"

// Each thread holds at most one error object. Setting one replaces (and
// releases) the earlier one; getting it hands the reference to the caller
// and leaves the thread without one (S_FALSE and null when there is none).
// The reserved argument must be 0.
KORVEX_COM_API HRESULT SetErrorInfo(ULONG reserved, IErrorInfo *info);
KORVEX_COM_API HRESULT GetErrorInfo(ULONG reserved, IErrorInfo **info);
// A new, empty error object answering ICreateErrorInfo and IErrorInfo.
KORVEX_COM_API HRESULT CreateErrorInfo(ICreateErrorInfo **info);
