#pragma once
// This process's resident memory now and at its peak, read from /proc, for the benchmarks that
// report what a piece of work adds.
#include <unistd.h>

#include <fstream>
#include <string>

// Resident memory of this process now, in bytes.
inline double ResidentBytes()
{
    std::ifstream f("/proc/self/statm");
    double pages = 0, resident = 0;
    f >> pages >> resident;
    return resident * double(sysconf(_SC_PAGESIZE));
}

// The most resident memory since the last ResetPeak, in bytes.
inline double PeakBytes()
{
    std::ifstream f("/proc/self/status");
    std::string line;
    while (std::getline(f, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) * 1024;
    return 0;
}

// Makes the peak the memory resident now.
inline void ResetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }
