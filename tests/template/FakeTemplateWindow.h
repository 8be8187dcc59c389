/*
 * Stands in for the chart window and its host in memory, so that a build can run without a real
 * window and its effects can be read back. The host makes the window on the first HideWindow() and
 * hands out that same one until Close(). Setters overwrite plain fields, so a field holds only the
 * last value written; the log keeps the order of the window-wide calls, and counters track label
 * creation, pixel writes and refreshes. Label setters and getters all go through label(), which
 * picks the element.
 */
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "template/TemplateWindow.h"

namespace tessarine::chart::testing {

// The field order matters: the window's constructor brace-initialises both bars by position, from
// left through to visible.
struct FakeLabel {
    float left = 0;
    float top = 0;
    float width = 0;
    float height = 0;
    RGBValue backColor = 0;
    RGBValue foreColor = 0;
    float fontSize = 0;
    std::string caption;
    bool visible = false;
};

// Stand-ins for the design's "not set by anyone" colours, so that a test can tell them
// from anything the builder writes.
inline constexpr RGBValue PrototypeBackColor = 0x123456;
inline constexpr RGBValue PrototypeForeColor = 0x654321;
inline constexpr float PrototypeFontSize = 6.75f;
inline constexpr RGBValue DesignBarColor = 0x0000FF;

// Records what the builder does to the chart window. It starts with the design values:
// element 0 of each array, red bars, a 34-pixel picture, a black back colour.
class FakeTemplateWindow final : public TemplateWindow {
public:
    FakeTemplateWindow() {
        FakeLabel prototype;
        prototype.backColor = PrototypeBackColor;
        prototype.foreColor = PrototypeForeColor;
        prototype.fontSize = PrototypeFontSize;
        cells.push_back(prototype);
        // push_back copied the prototype, so this leaves cell 0 hidden and makes only colour label
        // 0 visible.
        prototype.visible = true;
        colors.push_back(prototype);
        vertLine = FakeLabel{536, 416, 9, 65, DesignBarColor, 0, PrototypeFontSize, "", true};
        horizLine = FakeLabel{448, 472, 81, 9, DesignBarColor, 0, PrototypeFontSize, "", true};
        // -1 lies outside the 24-bit colours, so a pixel nobody wrote can be told from a black
        // one.
        pixels.fill(-1);
    }

    void ShowModeless() override {
        shown = true;
        log.push_back("show");
    }
    void SetBackColor(RGBValue colour) override {
        backColor = colour;
        log.push_back("back colour");
    }
    void SetOuterSizeTwips(float width, float height) override {
        outerWidth = width;
        outerHeight = height;
        log.push_back("size");
    }
    int CellCount() const override { return static_cast<int>(cells.size()); }
    void CreateLabel(LabelArray array, int index) override {
        auto& elements = array == LabelArray::Cell ? cells : colors;
        // Arrays grow only at their end. With element 0 alone, index 1 is appended, while index 0
        // or 3 changes no array and is counted as misplaced.
        if (index == static_cast<int>(elements.size())) {
            FakeLabel copy = elements.front();
            // A new element takes element 0's current values, except that it starts hidden even
            // when element 0 is visible.
            copy.visible = false;
            elements.push_back(copy);
            ++created;
        } else {
            ++misplacedCreations;
        }
    }
    void SetLeft(LabelId id, float value) override { label(id).left = value; }
    void SetTop(LabelId id, float value) override { label(id).top = value; }
    void SetWidth(LabelId id, float value) override { label(id).width = value; }
    void SetHeight(LabelId id, float value) override { label(id).height = value; }
    void SetBackColor(LabelId id, RGBValue value) override { label(id).backColor = value; }
    void SetForeColor(LabelId id, RGBValue value) override { label(id).foreColor = value; }
    void SetFontSize(LabelId id, float value) override { label(id).fontSize = value; }
    void SetCaption(LabelId id, std::string_view value) override {
        label(id).caption = std::string(value);
    }
    void SetVisible(LabelId id, bool value) override { label(id).visible = value; }
    float Left(LabelId id) const override { return label(id).left; }
    float Top(LabelId id) const override { return label(id).top; }
    float Width(LabelId id) const override { return label(id).width; }
    float Height(LabelId id) const override { return label(id).height; }
    void SetPictureLeft(float value) override { pictureLeft = value; }
    void SetPictureTop(float value) override { pictureTop = value; }
    float PictureTop() const override { return pictureTop; }
    float PictureHeight() const override { return pictureHeight; }
    void SetPicturePixel(int x, int y, RGBValue colour) override {
        // Row by row: x and y run from 0 to 31, so (31, 31) is the last index, 31 * 32 + 31 =
        // 1023.
        pixels.at(static_cast<std::size_t>(y * 32 + x)) = colour;
        ++pixelWrites;
        // Catches pixels written after the picture was already refreshed.
        if (refreshes > 0) {
            ++pixelsAfterRefresh;
        }
    }
    void RefreshPicture() override {
        ++refreshes;
        log.push_back("refresh");
    }

    // Casting const away is sound here, since this overload is only called on a non-const window.
    // The reference points into a vector for cells and colours, so a later CreateLabel on that
    // array can invalidate it.
    FakeLabel& label(LabelId id) { return const_cast<FakeLabel&>(std::as_const(*this).label(id)); }
    const FakeLabel& label(LabelId id) const {
        switch (id.array) {
        case LabelArray::Cell:
            // at() throws for an element that was never created, so a stray write fails the test
            // instead of passing unseen.
            return cells.at(static_cast<std::size_t>(id.index));
        case LabelArray::Colors:
            return colors.at(static_cast<std::size_t>(id.index));
        case LabelArray::VertLine:
            return vertLine;
        case LabelArray::HorizLine:
            break;
        }
        return horizLine;
    }
    RGBValue pixel(int x, int y) const { return pixels.at(static_cast<std::size_t>(y * 32 + x)); }

    std::vector<FakeLabel> cells;
    std::vector<FakeLabel> colors;
    FakeLabel vertLine;
    FakeLabel horizLine;
    RGBValue backColor = 0;
    float outerWidth = 0;
    float outerHeight = 0;
    float pictureLeft = 448;
    float pictureTop = 400;
    // The 32-pixel surface plus a one-pixel border above and below.
    float pictureHeight = 34;
    std::array<RGBValue, 32 * 32> pixels{};
    int created = 0;
    int misplacedCreations = 0;
    int pixelWrites = 0;
    int pixelsAfterRefresh = 0;
    int refreshes = 0;
    bool shown = false;
    // Stays true once the host has hidden the window; shown tells the current state.
    bool hidden = false;
    std::vector<std::string> log;
};

// Holds the one fake window; Close() is the user's close box, after which the next build
// meets a fresh window.
class FakeTemplateHost final : public TemplateWindowHost {
public:
    // The host keeps ownership, and the reference is good until Close(). A fresh window is logged
    // as hidden too, so its log also begins with "hide".
    TemplateWindow& HideWindow() override {
        ++hides;
        if (!window) {
            window = std::make_unique<FakeTemplateWindow>();
            ++windowsCreated;
        }
        window->shown = false;
        window->hidden = true;
        window->log.push_back("hide");
        return *window;
    }
    void Close() { window.reset(); }
    // Starts the log afresh, so that a test sees only the next build.
    void ClearLog() {
        // Before the first build or after Close() there is nothing to clear. The window's labels
        // and colours stay, as do the host's own counts.
        if (window) {
            window->log.clear();
            window->created = 0;
            window->refreshes = 0;
            window->pixelWrites = 0;
        }
    }

    std::unique_ptr<FakeTemplateWindow> window;
    int hides = 0;
    int windowsCreated = 0;
};

} // namespace tessarine::chart::testing
