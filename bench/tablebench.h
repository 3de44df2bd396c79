#pragma once

// Shared by the table view benchmarks: the offscreen application and the
// copy a QTableView user writes by hand.
#include <QApplication>
#include <QClipboard>
#include <QItemSelectionModel>
#include <QLoggingCategory>
#include <QTableView>

#include <algorithm>

namespace tablebench {

inline void ensureApplication()
{
    static int argc = 1;
    static char name[] = "table_bench";
    static char* argv[] = {name, nullptr};
    // Left to the end of the process: destroying it during static
    // destruction, after the platform plugin is gone, crashes.
    static QApplication* app = nullptr;
    if (!app) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        app = new QApplication(argc, argv);
        // Paste reports its profiling line on the debug output.
        QLoggingCategory::setFilterRules(QStringLiteral("default.debug=false"));
    }
}

// The usual hand-written copy: selected indexes sorted by position.
inline void copySelected(const QTableView& view)
{
    QModelIndexList indexes = view.selectionModel()->selectedIndexes();
    std::sort(indexes.begin(), indexes.end());
    QString text;
    int row = indexes.isEmpty() ? 0 : indexes.first().row();
    for (const QModelIndex& index : indexes) {
        if (index.row() != row) {
            text += QStringLiteral("\r\n");
            row = index.row();
        } else if (!text.isEmpty() && !text.endsWith(QLatin1Char('\n'))) {
            text += QLatin1Char('\t');
        }
        text += index.data().toString();
    }
    QApplication::clipboard()->setText(text + QStringLiteral("\r\n"));
}

} // namespace tablebench
