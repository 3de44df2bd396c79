#pragma once

#include <QSplitter>
#include <QVariant>

class QSettings;

// A splitter whose handles carry three grip lines (narrow and coloured when
// decorated) and whose pane sizes are kept in the settings as a list of
// decimal numbers. Set the orientation first, then add the panes through
// addWidget so that their handles are decorated. GUI thread only.
class CustomSplitter : public QSplitter
{
    Q_OBJECT

public:
    explicit CustomSplitter(QWidget* parent = nullptr, bool decorated = false);

    void addWidget(QWidget* widget);
    // An invalid state or one without entries leaves the sizes as they are.
    void restoreSizes(const QVariant& state);
    // Invalid while the first pane is collapsed or not laid out yet.
    QVariant sizesState() const;
    void saveSizes(QSettings* settings, const QString& key) const;
    void decorateHandle(bool horizontal, int index);

private:
    const bool decorated_;
};
