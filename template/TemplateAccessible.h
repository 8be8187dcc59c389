#pragma once

#include <QAccessibleWidget>

namespace tessarine {
class frmTemplate;
} // namespace tessarine

namespace tessarine::templates {

// What a screen reader sees of the "Design View": the window with three parts, the chart
// as a table of 32 x 32 cells ("row r, column c: colour k"), the legend as a list of the
// palette's colours, and the caption. The window paints its labels itself, so the parts
// are interfaces of their own over the labels, read afresh at every question.
class TemplateAccessible final : public QAccessibleWidget {
public:
    explicit TemplateAccessible(frmTemplate* window);

    [[nodiscard]] int childCount() const override;
    [[nodiscard]] QAccessibleInterface* child(int index) const override;
    [[nodiscard]] int indexOfChild(const QAccessibleInterface* child) const override;
    [[nodiscard]] QAccessibleInterface* childAt(int x, int y) const override;
    // The chart's cell under the keyboard's cursor, while the window has the focus.
    [[nodiscard]] QAccessibleInterface* focusChild() const override;

    // The order of the parts among the window's children.
    enum Part { Chart, Legend, Caption, PartCount };

private:
    [[nodiscard]] QAccessibleInterface* part(Part which) const;
};

// Lets Qt's accessibility layer make a TemplateAccessible for the "Design View". Safe to
// call more than once.
void InstallTemplateAccessibility();

} // namespace tessarine::templates

namespace tessarine {
using templates::InstallTemplateAccessibility;
using templates::TemplateAccessible;
} // namespace tessarine
