#pragma once

#include <string>
#include <string_view>

#include "platform/ColorValue.h"

namespace tessarine::templates {

// The labels of the chart window. Cell and Colors are arrays addressed by an index whose
// element 0 exists from the start; the two bars are single labels (index unused).
enum class LabelArray { Cell, Colors, VertLine, HorizLine };

struct LabelId {
    LabelArray array = LabelArray::Cell;
    int index = 0;

    static constexpr LabelId Cell(int index) { return {LabelArray::Cell, index}; }
    static constexpr LabelId Colors(int index) { return {LabelArray::Colors, index}; }
    static constexpr LabelId VertLine() { return {LabelArray::VertLine, 0}; }
    static constexpr LabelId HorizLine() { return {LabelArray::HorizLine, 0}; }
};

// What the chart builder does with the "Design View" window. Positions and sizes inside
// the window are pixels held in single precision: a value set is read back unchanged.
class TemplateWindow {
public:
    virtual ~TemplateWindow() = default;

    // Shows the window without blocking; the main window stays usable.
    virtual void ShowModeless() = 0;
    virtual void SetBackColor(RGBValue colour) = 0;
    // The outer size, frame included, in twips.
    virtual void SetOuterSizeTwips(float width, float height) = 0;

    // The number of existing elements of the cell array, element 0 included.
    [[nodiscard]] virtual int CellCount() const = 0;
    // Creates element `index` of the Cell or Colors array as a hidden copy of element 0.
    virtual void CreateLabel(LabelArray array, int index) = 0;

    virtual void SetLeft(LabelId label, float left) = 0;
    virtual void SetTop(LabelId label, float top) = 0;
    virtual void SetWidth(LabelId label, float width) = 0;
    virtual void SetHeight(LabelId label, float height) = 0;
    virtual void SetBackColor(LabelId label, RGBValue colour) = 0;
    virtual void SetForeColor(LabelId label, RGBValue colour) = 0;
    virtual void SetFontSize(LabelId label, float points) = 0;
    virtual void SetCaption(LabelId label, std::string_view caption) = 0;
    virtual void SetVisible(LabelId label, bool visible) = 0;
    [[nodiscard]] virtual float Left(LabelId label) const = 0;
    [[nodiscard]] virtual float Top(LabelId label) const = 0;
    [[nodiscard]] virtual float Width(LabelId label) const = 0;
    [[nodiscard]] virtual float Height(LabelId label) const = 0;

    // The small picture picTureDT: its place, its fixed height and its 32 x 32 surface.
    virtual void SetPictureLeft(float left) = 0;
    virtual void SetPictureTop(float top) = 0;
    [[nodiscard]] virtual float PictureTop() const = 0;
    [[nodiscard]] virtual float PictureHeight() const = 0;
    virtual void SetPicturePixel(int x, int y, RGBValue colour) = 0;
    // Puts the drawn pixels on the screen.
    virtual void RefreshPicture() = 0;
};

// Where the builder finds the one chart window.
class TemplateWindowHost {
public:
    virtual ~TemplateWindowHost() = default;
    // Hides the window, creating it from its design values first if it does not exist
    // (on first use, or after the user has closed it).
    virtual TemplateWindow& HideWindow() = 0;
};

} // namespace tessarine::templates

namespace tessarine::chart {
// The Design View's labels are named with the chart they show.
using templates::LabelArray;
using templates::LabelId;
using templates::TemplateWindow;
using templates::TemplateWindowHost;
} // namespace tessarine::chart
