#pragma once

#include <QComboBox>

namespace tessarine::platform {

// A list to choose from whose current choice a screen reader speaks, labelled or not. Qt's
// own list gives a reader the choice only as a selection among its items, which Qt 6.4
// does not offer on Linux, so a reader that finds a label for the list says the label
// alone; this one also gives its current choice as its text, where readers look next.
class SpokenComboBox final : public QComboBox {
    Q_OBJECT

public:
    explicit SpokenComboBox(QWidget* parent = nullptr);

private:
    // The choice a screen reader was last told of.
    QString shownText_;
};

} // namespace tessarine::platform
