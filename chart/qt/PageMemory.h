#pragma once

#include <cstddef>

#include <QImage>
#include <QSize>

namespace tessarine::chart {

// An RGB32 image of `pixels` in memory of its own, which the system is asked to back with
// huge pages; null when there is not enough memory. Its pixels are left as they come: new
// memory reads as black, kept memory as whatever the last page drew.
QImage PageImage(const QSize& pixels);

// While one of these lives, the memory of a page image that is done with is kept for the
// next page of the same size instead of going back to the system: a page of new memory is
// cleared and mapped by the system on its first write, which for a 300 dpi page costs about
// as much as drawing it. Whoever writes many pages in a row (a batch, a mosaic's tiles) holds
// one for as long; when the last goes, what was kept is given back. At most
// MostKeptPageBytes are kept at once (two 300 dpi pages), so that memory held for pages to
// come stays small beside the pages being drawn; larger pages are not kept.
class PageMemoryReuse {
public:
    PageMemoryReuse();
    ~PageMemoryReuse();
    PageMemoryReuse(const PageMemoryReuse&) = delete;
    PageMemoryReuse& operator=(const PageMemoryReuse&) = delete;
};

inline constexpr std::size_t MostKeptPageBytes = std::size_t{80} << 20;

// How many pages' memory is kept at this moment (for tests).
int KeptPageCount();

} // namespace tessarine::chart
