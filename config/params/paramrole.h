#pragma once

#include <Qt>

// The item-data roles the parameter models answer. They are values of the
// table models' role enumeration; keep the numbers in step with it.
namespace ParamRole {
enum : int {
    fieldDescription = Qt::UserRole + 6,   // 262
    cellOptions = Qt::UserRole + 7,        // 263
    paramHelpText = Qt::UserRole + 15,     // 271
    expressionContext = Qt::UserRole + 16, // 272
    clearValue = Qt::UserRole + 17,        // 273
    resetAllParams = Qt::UserRole + 18,    // 274
    paramHidden = Qt::UserRole + 29,       // 285
};
} // namespace ParamRole
