#pragma once

#include <functional>

namespace tessarine::palette {

// Runs work(p) for palette p = 1..16, spread over a few threads; returns when all are done.
// The sixteen palettes of a mapping or a score never share anything they write, so the
// results are the same as in a plain loop, whatever the order the threads take them in.
// Where threads cannot be had (or only one core is there), the palettes run in turn here.
// An exception that work(p) throws on any thread is thrown here once all are done.
void ForEachPalette(const std::function<void(int palette)>& work);

// The same for any number of independent pieces of work, numbered 1..count. Work that itself
// calls ForEachPalette or ForEachTask runs those inner pieces in its own thread, one after
// the other.
void ForEachTask(int count, const std::function<void(int task)>& work);

// The threads that ForEachPalette and ForEachTask run their pieces on at most, the caller's
// included; a program that shares out the cores counts them.
int WorkerThreads();

// While one lives, ForEachPalette and ForEachTask called on its thread run their pieces in
// that thread, one after the other. For a thread that is one of enough to keep every core
// busy already, handing the pieces to the workers would add only the cost of waking them.
class PaletteWorkHere {
public:
    PaletteWorkHere();
    ~PaletteWorkHere();
    PaletteWorkHere(const PaletteWorkHere&) = delete;
    PaletteWorkHere& operator=(const PaletteWorkHere&) = delete;

private:
    bool previous_;
};

} // namespace tessarine::palette
