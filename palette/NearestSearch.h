#pragma once

#include <cmath>
#include <limits>
#include <type_traits>

namespace tessarine::palette {

// The one nearest-colour search that every mapping runs, whatever its difference: for each
// pixel of a block, the lowest-numbered colour at the least difference, and where wanted the
// lowest-numbered colour at the least difference among the other fourteen. The differences
// themselves are the parameter, a type that says how a colour and a pixel are compared:
//
//   using Pixel, Key;            what a pixel is given as, and what the search compares
//   Lanes                        the colours, 0-based; a key of lane Lanes - 1 is never chosen
//   Prepared<Count>, Prepare     what the search needs of a block of pixels, worked out once
//   KeyOf(prepared, k, c)        colour k's key for pixel c
//
// and then one of two kinds of key:
//
//   exact keys (KeysAreBounds false): keys order the colours as their differences do, so the
//     least two keys name the two nearest colours. SquareOf(prepared, c, key) is the square
//     of the difference a key stands for. Where KeysCarryNumber, every key is distinct and
//     holds its colour's number, NumberOf(key); otherwise the search keeps the numbers
//     beside the keys, and among equal keys the lower number comes first. The difference
//     found is the root of that square, or the square itself where DifferenceIsSquare.
//   lower bounds (KeysAreBounds true): a key is at most the square of the difference, which
//     Measure(prepared, c, k) gives in full. Colours are measured in the order of their
//     bounds until the least bound left exceeds the difference it would have to beat, so the
//     result is that of measuring all of them.
//
// A difference whose keys cover only part of the pixels (HasWideKeys) names the others by
// Covers(pixel), and they are searched again by its Wide() difference, one at a time.
//
// The loops run over the pixels of the block in lockstep, colours one after the other, so
// that a row of pixels fills the vector lanes; a block of one pixel runs the same loops over
// its colours. This header holds the only vector code of the searches; the translation units
// that compile it (NearestColor.cpp, NearestColorRows.cpp) do so without errno for the
// square roots, so that those too run in vector lanes.

enum class Wanted { Nearest, NearestTwo };

// For each pixel of a block: the nearest colour (0-based number) and its difference, in the
// unit of the difference searched by, and the same for the second nearest where wanted.
template <int Count> struct Found {
    alignas(32) int index[Count];
    alignas(32) double distance[Count];
    alignas(32) int secondIndex[Count];
    alignas(32) double secondDistance[Count];
};

template <Wanted wanted, typename Distance, int Count>
void FindNearest(const Distance& colours, const typename Distance::Pixel (&pixels)[Count],
                 Found<Count>& found);

namespace nearest_search {

// The least two of the bounds of one pixel: colours measured in full in the order of their
// bounds, each kept by difference first and number second, so that the order they come in
// does not matter.
template <Wanted wanted, typename Distance, int Count>
inline void searchByBounds(const Distance& colours,
                           const typename Distance::template Prepared<Count>& prepared, int c,
                           Found<Count>& found) {
    using Key = typename Distance::Key;
    constexpr int Lanes = Distance::Lanes;
    constexpr double Unlimited = std::numeric_limits<double>::infinity();
    // A colour is passed over only when its bound exceeds the best difference by more than
    // the rounding of the two computations could account for.
    constexpr double BoundMargin = 1e-12;
    alignas(64) Key bound[Lanes];
    for (int k = 0; k < Lanes; ++k) {
        bound[k] = colours.KeyOf(prepared, k, c);
    }
    bound[Lanes - 1] = Unlimited;
    int bestIndex = 0;
    double best = Unlimited;
    int secondIndex = 0;
    double second = Unlimited;
    bool hasBest = false;
    bool hasSecond = false;
    const auto before = [](double distance, int index, double other, int otherIndex) {
        return distance < other || (distance == other && index < otherIndex);
    };
    for (int measured = 0; measured < Lanes - 1; ++measured) {
        int next = 0;
        for (int k = 1; k < Lanes - 1; ++k) {
            next = bound[k] < bound[next] ? k : next;
        }
        const double limit = wanted == Wanted::Nearest ? best : second;
        if (bound[next] > limit * limit * (1.0 + BoundMargin)) {
            break;
        }
        bound[next] = Unlimited;
        const double distance = colours.Measure(prepared, c, next);
        if (!hasBest || before(distance, next, best, bestIndex)) {
            second = best;
            secondIndex = bestIndex;
            hasSecond = hasBest;
            best = distance;
            bestIndex = next;
            hasBest = true;
        } else if (!hasSecond || before(distance, next, second, secondIndex)) {
            second = distance;
            secondIndex = next;
            hasSecond = true;
        }
    }
    found.index[c] = bestIndex;
    found.distance[c] = best;
    if constexpr (wanted == Wanted::NearestTwo) {
        found.secondIndex[c] = secondIndex;
        found.secondDistance[c] = second;
    }
}

// The difference an exact key stands for, from its square.
template <typename Distance> inline double differenceOf(double square) {
    if constexpr (Distance::DifferenceIsSquare) {
        return square;
    } else {
        return std::sqrt(square);
    }
}

// Colours k, k + 1 and k + 2 offered to the least two keys of every pixel, the first three
// (First) to none yet: three colours to a pass over the block, so that the least keys are
// loaded and stored a third as often as with one colour to a pass. Keys that carry their
// number are all distinct, so a key that is not the least of those seen so far is a
// candidate for the second and a new least pushes the old one there: minima and maxima
// alone. Other keys take their numbers along, and a key only displaces a strictly greater
// one, which leaves the lower number first among equal keys.
template <Wanted wanted, bool First, typename Distance, int Count>
[[gnu::always_inline]] inline void
keepThree(const Distance& colours, const typename Distance::template Prepared<Count>& prepared,
          int k, typename Distance::Key (&leastKey)[Count],
          typename Distance::Key (&secondKey)[Count], int (&leastAt)[Count],
          int (&secondAt)[Count]) {
    using Key = typename Distance::Key;
    const auto smallerOf = [](Key a, Key b) { return b < a ? b : a; };
    const auto largerOf = [](Key a, Key b) { return a < b ? b : a; };
    for (int c = 0; c < Count; ++c) {
        const auto keyOf = [&](int j) { return colours.KeyOf(prepared, k + j, c); };
        if constexpr (Distance::KeysCarryNumber && wanted == Wanted::Nearest) {
            const Key three = smallerOf(smallerOf(keyOf(0), keyOf(1)), keyOf(2));
            leastKey[c] = First ? three : smallerOf(leastKey[c], three);
        } else if constexpr (Distance::KeysCarryNumber) {
            Key low = leastKey[c];
            Key high = secondKey[c];
            int j = 0;
            if constexpr (First) {
                const Key first = keyOf(0);
                const Key next = keyOf(1);
                low = smallerOf(first, next);
                high = largerOf(first, next);
                j = 2;
            }
            for (; j < 3; ++j) {
                const Key key = keyOf(j);
                high = smallerOf(high, largerOf(low, key));
                low = smallerOf(low, key);
            }
            leastKey[c] = low;
            secondKey[c] = high;
        } else {
            constexpr Key Largest = std::numeric_limits<Key>::infinity();
            Key low = First ? Largest : leastKey[c];
            Key high = First ? Largest : secondKey[c];
            int lowAt = First ? 0 : leastAt[c];
            int highAt = First ? 0 : secondAt[c];
            for (int j = 0; j < 3; ++j) {
                const Key key = keyOf(j);
                const bool nearer = key < low;
                if constexpr (wanted == Wanted::NearestTwo) {
                    const bool nearerThanSecond = key < high;
                    high = nearer ? low : (nearerThanSecond ? key : high);
                    highAt = nearer ? lowAt : (nearerThanSecond ? k + j : highAt);
                }
                low = nearer ? key : low;
                lowAt = nearer ? k + j : lowAt;
            }
            leastKey[c] = low;
            secondKey[c] = high;
            leastAt[c] = lowAt;
            secondAt[c] = highAt;
        }
    }
}

// The pixels a difference's keys do not cover, searched again one at a time by its wide
// keys: rare, and kept out of the way of the row loops.
template <Wanted wanted, typename Distance, int Count>
[[gnu::noinline, gnu::cold]] void searchUncovered(const Distance& colours,
                                                  const typename Distance::Pixel (&pixels)[Count],
                                                  Found<Count>& found) {
    const auto& wide = colours.Wide();
    for (int c = 0; c < Count; ++c) {
        if (!colours.Covers(pixels[c])) {
            const typename std::remove_cvref_t<decltype(wide)>::Pixel alone[1] = {pixels[c]};
            Found<1> one;
            FindNearest<wanted>(wide, alone, one);
            found.index[c] = one.index[0];
            found.distance[c] = one.distance[0];
            if constexpr (wanted == Wanted::NearestTwo) {
                found.secondIndex[c] = one.secondIndex[0];
                found.secondDistance[c] = one.secondDistance[0];
            }
        }
    }
}

} // namespace nearest_search

template <Wanted wanted, typename Distance, int Count>
[[gnu::always_inline]] inline void FindNearest(const Distance& colours,
                                               const typename Distance::Pixel (&pixels)[Count],
                                               Found<Count>& found) {
    using Key = typename Distance::Key;
    typename Distance::template Prepared<Count> prepared;
    colours.Prepare(pixels, prepared);
    if constexpr (Distance::KeysAreBounds) {
        for (int c = 0; c < Count; ++c) {
            nearest_search::searchByBounds<wanted>(colours, prepared, c, found);
        }
    } else {
        constexpr int Colours = Distance::Lanes - 1;
        static_assert(Colours % 3 == 0);
        alignas(32) Key leastKey[Count];
        alignas(32) Key secondKey[Count];
        alignas(32) int leastAt[Count];
        alignas(32) int secondAt[Count];
        nearest_search::keepThree<wanted, true>(colours, prepared, 0, leastKey, secondKey, leastAt,
                                                secondAt);
        for (int k = 3; k < Colours; k += 3) {
            nearest_search::keepThree<wanted, false>(colours, prepared, k, leastKey, secondKey,
                                                     leastAt, secondAt);
        }
        for (int c = 0; c < Count; ++c) {
            found.distance[c] =
                nearest_search::differenceOf<Distance>(colours.SquareOf(prepared, c, leastKey[c]));
            if constexpr (Distance::KeysCarryNumber) {
                found.index[c] = colours.NumberOf(prepared, c, leastKey[c]);
            } else {
                found.index[c] = leastAt[c];
            }
            if constexpr (wanted == Wanted::NearestTwo) {
                found.secondDistance[c] = nearest_search::differenceOf<Distance>(
                    colours.SquareOf(prepared, c, secondKey[c]));
                if constexpr (Distance::KeysCarryNumber) {
                    found.secondIndex[c] = colours.NumberOf(prepared, c, secondKey[c]);
                } else {
                    found.secondIndex[c] = secondAt[c];
                }
            }
        }
    }
    if constexpr (Distance::HasWideKeys) {
        if (!prepared.covered) {
            nearest_search::searchUncovered<wanted>(colours, pixels, found);
        }
    }
}

} // namespace tessarine::palette
