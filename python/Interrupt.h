#pragma once
// Ctrl+C while a command runs on Python's main thread. The GIL is released then, so Python's own
// handler could only act once the command ended; while the watch lives, SIGINT cancels the command
// through its progress instead, and End() says so, for the call to raise KeyboardInterrupt.
#include "platform/Progress.h"

#include <chrono>
#include <thread>

class CInterruptWatch {
public:
    // With the GIL held. Watches only on the main thread while SIGINT has Python's default handler
    // (a program that set its own keeps it).
    CInterruptWatch();
    ~CInterruptWatch();
    CInterruptWatch(const CInterruptWatch&) = delete;
    CInterruptWatch& operator=(const CInterruptWatch&) = delete;

    // The progress the command reports to; it answers a cancel request once SIGINT came.
    CProgress& Progress() { return m_progress; }
    // Puts Python's handler back; true when SIGINT came meanwhile.
    bool End();

private:
    class CCancelOnInterrupt : public CNullProgress {
    public:
        bool m_bWatching = false;
        std::thread::id m_mainThread;
        mutable std::chrono::steady_clock::time_point m_lastPythonCheck{};
        bool IsCancelRequested() const override;
    };

    CCancelOnInterrupt m_progress;
    bool m_bInstalled = false;
};
