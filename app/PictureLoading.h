#pragma once

#include <atomic>
#include <chrono>
#include <functional>

#include "picture/qt/SourcePicture.h"

namespace tessarine {

// Loads a picture on a thread of its own so that the windows stay painted however long a
// file takes. The caller waits, as for a loading on its own thread: a quick load returns
// at once; a slow one shows the busy cursor while the windows keep painting and take no
// other input, until the picture is there or the user presses Escape. Escape gives
// PictureProblem::Cancelled at once: the loading is asked to stop, and whatever it still
// makes is dropped.
class PictureLoading {
public:
    // How long a load may take before the busy cursor shows.
    static constexpr std::chrono::milliseconds QuickLoad{50};

    // Gets the flag that asks it to stop; it runs on another thread, so it must touch
    // nothing but the file and what it captured by value.
    using Loader = std::function<SourcePicture(const std::atomic<bool>& cancel)>;

    // Runs load and returns its picture; the busy cursor covers every window.
    static SourcePicture Run(Loader load);
};

} // namespace tessarine
