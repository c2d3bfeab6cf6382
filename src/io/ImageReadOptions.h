#pragma once
// How files are read: whether the EXIF orientation is applied (the default) or the stored order kept.
// A process-wide default (the CLI's --no-auto-orient) and a per-thread override for one call (Python's
// auto_orient=False), read by the decoder on the thread that opens the file.

bool AutoOrientImages();
void SetAutoOrientDefault(bool bAutoOrient);

// Overrides the default on this thread for its lifetime.
class CAutoOrientScope {
public:
    explicit CAutoOrientScope(bool bAutoOrient);
    ~CAutoOrientScope();
    CAutoOrientScope(const CAutoOrientScope&) = delete;
    CAutoOrientScope& operator=(const CAutoOrientScope&) = delete;

private:
    int m_nPrevious;
};
