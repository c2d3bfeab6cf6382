#pragma once
// What -v says: which verb and command run, on what, with which options and threads, and how long
// the steps took.
#include "cli/CliArguments.h"

#include <chrono>
#include <string>

// "run median: photo.jpg -> smooth.png; options --mask sobel; 8 threads" (no prefix).
std::string DescribeCliRequest(const CCliRequest& request);

// Says with -v, when it ends, how long the step named took ("median took 0.123 s").
class CVerboseTimer {
public:
    explicit CVerboseTimer(std::string strStep);
    ~CVerboseTimer();
    CVerboseTimer(const CVerboseTimer&) = delete;
    CVerboseTimer& operator=(const CVerboseTimer&) = delete;

private:
    std::string m_strStep;
    std::chrono::steady_clock::time_point m_start = std::chrono::steady_clock::now();
};
