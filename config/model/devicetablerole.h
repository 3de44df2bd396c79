#pragma once

#include <Qt>

// The item-data roles through which views, delegates and editor dialogs ask
// the models of the configuration library what they may do and command
// them. Every custom role number of the library is declared here, once; the
// tree, parameter and notification models name their roles from this list.
// Numbers not listed are unused.
namespace DeviceTableRole {
enum Role : int {
    node = Qt::UserRole + 1,               // 257, tree model: the index's node
    canInsert = Qt::UserRole + 2,          // 258, answered for any index
    canRemove = Qt::UserRole + 3,          // 259
    hasTemplate = Qt::UserRole + 4,        // 260
    hasBinding = Qt::UserRole + 5,         // 261
    fieldDescription = Qt::UserRole + 6,   // 262
    cellOptions = Qt::UserRole + 7,        // 263
    moveRow = Qt::UserRole + 8,            // 264, setData only
    undo = Qt::UserRole + 9,               // 265, setData only
    redo = Qt::UserRole + 10,              // 266, setData only
    canUndo = Qt::UserRole + 11,           // 267, answered for any index
    canRedo = Qt::UserRole + 12,           // 268, answered for any index
    hiddenColumnsKey = Qt::UserRole + 13,  // 269, answered for any index
    copyText = Qt::UserRole + 14,          // 270
    paramHelpText = Qt::UserRole + 15,     // 271, parameter models only
    expressionContext = Qt::UserRole + 16, // 272
    clearCell = Qt::UserRole + 17,         // 273, setData only
    resetAllParams = Qt::UserRole + 18,    // 274, parameter models only
    templateTarget = Qt::UserRole + 19,    // 275
    bindingTarget = Qt::UserRole + 20,     // 276
    itemTarget = Qt::UserRole + 21,        // 277
    infoText = Qt::UserRole + 22,          // 278
    highlight = Qt::UserRole + 23,         // 279, notifications list, setData only
    rebuild = Qt::UserRole + 24,           // 280, notifications list, setData only
    baseNode = Qt::UserRole + 26,          // 282, tree model, answered for any index
    beginChanges = Qt::UserRole + 27,      // 283, setData only
    endChanges = Qt::UserRole + 28,        // 284, setData only
    paramHidden = Qt::UserRole + 29,       // 285, parameter models only
};
} // namespace DeviceTableRole
