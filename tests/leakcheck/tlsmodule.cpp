// SPDX-License-Identifier: GPL-3.0-or-later
// A module with thread-local data: glibc gives each thread its block of it
// with malloc, on the thread's first use.
thread_local long block[18];

extern "C" long *touchBlock()
{
    block[0] = 1;
    return block;
}
