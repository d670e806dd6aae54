// SPDX-License-Identifier: GPL-3.0-or-later
// Puts a module's dynamic thread-local block 16 bytes into a page, then ends
// with the leak check. The sanitizer runtime of GCC 12 (and of LLVM before 17)
// takes such a block for one with a glibc 2.19 header in front, reads that
// "header" (really the allocator's own chunk header) as an address and a
// size, and its leak check's tracer then reads wild memory and dies with
// signal 11. Where the block lands depends on what was allocated before, so
// in the real tests this struck at random; here it is made to happen.
// Exits 0 when the check runs through, 77 when the block could not be placed.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <iterator>

namespace {

constexpr std::uintptr_t Page = 4096;
constexpr std::uintptr_t Placed = 16;
constexpr std::size_t BlockBytes = 18 * sizeof(long); // the module's block

// Reachable to the end, so that the padding itself is no leak.
void *padding[4096];

} // namespace

int main()
{
    // Loaded first: loading allocates too, and would take the chunk meant
    // for the block. The block itself is allocated at its first use.
    void *module = dlopen(TLS_MODULE, RTLD_NOW);
    if (!module) {
        std::fprintf(stderr, "cannot load the module: %s\n", dlerror());
        return 1;
    }
    auto touchBlock = reinterpret_cast<long *(*)()>(dlsym(module, "touchBlock"));

    // Chunks of the block's size come one after another from the allocator:
    // allocate until the next one would start 16 bytes into a page.
    std::uintptr_t previous = 0;
    std::size_t count = 0;
    for (; count < std::size(padding); ++count) {
        padding[count] = std::malloc(BlockBytes);
        const auto at = reinterpret_cast<std::uintptr_t>(padding[count]);
        if (previous != 0 && at > previous && (at + (at - previous)) % Page == Placed)
            break;
        previous = at;
    }
    const auto block = reinterpret_cast<std::uintptr_t>(touchBlock());
    std::printf("thread-local block at %#lx, %lu bytes into its page, after %zu chunks\n",
                static_cast<unsigned long>(block), static_cast<unsigned long>(block % Page), count);
    if (block % Page != Placed) {
        std::printf("the block could not be placed where the fault strikes: nothing tried\n");
        return 77;
    }
    return 0;
}
