#pragma once

#include <sched.h>

// Lets the calling thread, and the threads it starts, run on the first of its CPUs only; false where it
// cannot.
inline bool runOnOneCpu()
{
    cpu_set_t all;
    if (::sched_getaffinity(0, sizeof(all), &all) != 0)
        return false;
    cpu_set_t one;
    CPU_ZERO(&one);
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
        if (CPU_ISSET(cpu, &all)) {
            CPU_SET(cpu, &one);
            break;
        }
    }
    return ::sched_setaffinity(0, sizeof(one), &one) == 0;
}
