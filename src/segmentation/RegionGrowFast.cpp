// Region growing with its work in proportion to the region: one byte per region pixel, which marks
// it and holds its step on the walk's path, in a plane kept zero between grows and cleared row by
// row where the region reached. The walk runs in stretches that call nothing, so that its state
// stays in registers, and runs of one colour join without arithmetic; the picture outside the
// region is copied across threads once the region is known.
#include "platform/Parallel.h"
#include "segmentation/Plane.h"
#include "segmentation/RegionGrowForms.h"
#include "segmentation/RegionGrowJoin.h"
#include "segmentation/RegionGrowRun.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <mutex>
#include <vector>

namespace {
// What a region pixel's membership byte holds: the way it was entered from the pixel before it on
// the walk's path, or that it is the seed.
constexpr std::uint8_t kEnteredLeft = 1, kEnteredUp = 2, kEnteredRight = 3, kEnteredDown = 4, kSeed = 5;

// Membership planes left all zero by the grow before, kept for the next: fresh pages cost the
// system a zero fill each, a good part of a large region's time. One plane is kept, the largest
// up to a limit; a grow that finds it taken or too small gets a fresh one.
class CMemberPlanePool {
public:
    static CMemberPlanePool& Instance()
    {
        static CMemberPlanePool pool;
        return pool;
    }
    CPlaneMemory Take(std::size_t nBytes)
    {
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            if (m_kept.Bytes() >= nBytes)
                return std::move(m_kept);
        }
        CPlaneMemory fresh;
        fresh.Allocate(nBytes);
        return fresh;
    }
    // memory is all zero.
    void Give(CPlaneMemory&& memory)
    {
        constexpr std::size_t kKeptLimit = std::size_t(64) << 20;
        if (memory.Bytes() > kKeptLimit)
            return;
        const std::lock_guard<std::mutex> lock(m_mutex);
        if (memory.Bytes() > m_kept.Bytes())
            m_kept = std::move(memory);
    }

private:
    std::mutex m_mutex;
    CPlaneMemory m_kept;
};

// The region's pixels, a byte each in row order (a bit each would chain the joins of neighbours
// through one word's stores), in a plane that is all zero when it comes and when it goes back to
// the pool: only the rows the region reaches are written, and those are cleared again as the
// picture is copied. A byte per row says whether the region reached it.
class CRegionMembers {
public:
    CRegionMembers(int nWidth, int nHeight)
        : m_reached(std::size_t(nHeight), 0), m_nWidth(std::size_t(nWidth)),
          m_memory(CMemberPlanePool::Instance().Take(std::size_t(nWidth) * std::size_t(nHeight)))
    {
        m_pBytes = static_cast<std::uint8_t*>(m_memory.data());
    }
    CRegionMembers(const CRegionMembers&) = delete;
    CRegionMembers& operator=(const CRegionMembers&) = delete;
    // A plane not known to be clear again is dropped.
    ~CRegionMembers()
    {
        if (m_bClear)
            CMemberPlanePool::Instance().Give(std::move(m_memory));
    }
    bool Contains(std::size_t i) const { return m_pBytes[i] != 0; }
    std::uint8_t Mark(std::size_t i) const { return m_pBytes[i]; }
    // nMark is not 0.
    void Add(int y, std::size_t i, std::uint8_t nMark)
    {
        m_pBytes[i] = nMark;
        m_reached[std::size_t(y)] = 1;
    }
    bool Reached(int y) const { return m_reached[std::size_t(y)] != 0; }
    // The membership bytes of row y.
    std::uint8_t* Row(int y) const { return m_pBytes + std::size_t(y) * m_nWidth; }
    // Every reached row has been cleared (ClearRow, or ClearAll).
    void SetClear() { m_bClear = true; }
    void ClearRow(int y) const { std::memset(Row(y), 0, m_nWidth); }
    void ClearAll()
    {
        for (std::size_t y = 0; y < m_reached.size(); ++y)
            if (m_reached[y])
                ClearRow(int(y));
        m_bClear = true;
    }

    // The walks' handle on the members: bare pointers, which stay in registers where the byte
    // stores would make the compiler load the object's fields anew.
    struct CView {
        std::uint8_t* pBytes;
        std::uint8_t* pReached;
        bool Contains(std::size_t i) const { return pBytes[i] != 0; }
        std::uint8_t Mark(std::size_t i) const { return pBytes[i]; }
        // A row is first reached by a step up or down: a step sideways stays in a reached row.
        template <std::uint8_t nMark>
        void Add(int y, std::size_t i) const
        {
            pBytes[i] = nMark;
            if constexpr (nMark != kEnteredLeft && nMark != kEnteredRight)
                pReached[std::size_t(y)] = 1;
        }
    };
    CView View() { return {m_pBytes, m_reached.data()}; }

private:
    std::vector<std::uint8_t> m_reached;
    const std::size_t m_nWidth;
    CPlaneMemory m_memory;
    std::uint8_t* m_pBytes = nullptr;
    bool m_bClear = false;
};

// Where a walk goes on from: the next neighbour of the pixel in hand to visit, or the step back.
enum class EWalkAt { Left, Up, Right, Down, StepBack };

// Why a walk stopped.
enum class EWalkStop {
    Complete,    // back at the seed
    Poll,        // its moves are used up: time to poll the cancel request
    EnterRun,    // enough pixels of one colour joined in a row for a run
    NeedSegment, // the run's segment is used up
    LeaveRun,    // a pixel of another colour joins, or the run's colour no longer does
};

// What a visit of a neighbour did.
enum class EVisit { Rejected, Joined, JoinedThenStop, StopBefore };

// Pixels of one colour that join in a row before the walk switches to a run, and the most
// positions a run segment covers.
constexpr int kRunEntryJoins = 32;
constexpr std::int64_t kRunSegmentLimit = std::int64_t(1) << 30;

// A stretch of a run's positions that all show one colour and all let the run's colour join.
struct CRunSegment {
    COLORREF colour = 0;
    std::int64_t nLast = -1; // the positions from the one it was found at up to this
};

// The walk on the rule's float test. A pixel not yet in the region joins when it lies closer than
// the threshold to the running mean, and then shows that mean. The state lives in registers: a
// join costs one vector addition on the chain from join to join. It counts the pixels of one
// colour that join in a row, and stops for a run when there are enough.
struct CRuleVisit {
    const CRegionMembers::CView members;
    const COLORREF* const pSource;
    COLORREF* const pResult;
    const float fLeastRejected;
    CRegionFloat4 state;
    CRegionFloat4 means;
    std::int64_t nAccepted;
    COLORREF nLastColour;
    int nSameInRow;
    template <std::uint8_t nMark>
    EVisit Visit(int y, std::size_t i)
    {
        if (members.Contains(i))
            return EVisit::Rejected;
        const COLORREF c = pSource[i];
        const CRegionFloat4 sample = RegionSample(c);
        if (!RegionJoinsByFloat(means, sample, fLeastRejected))
            return EVisit::Rejected;
        pResult[i] = RegionMeanColour(means);
        state += sample;
        means = RegionMeans(state);
        members.Add<nMark>(y, i);
        ++nAccepted;
        // Counted without a branch on the colour, which photos would mispredict.
        const COLORREF nColour = c & 0x00FFFFFF;
        nSameInRow = int(nColour == nLastColour) * nSameInRow + 1;
        nLastColour = nColour;
        if (nSameInRow >= kRunEntryJoins) [[unlikely]]
            return EVisit::JoinedThenStop;
        return EVisit::Joined;
    }
    EWalkStop Reason() const { return EWalkStop::EnterRun; }
    static constexpr bool kSpans = false;
    std::size_t JoinLeftward(std::size_t, std::size_t) { return 0; }
    std::size_t JoinRightward(std::size_t, std::size_t, bool, std::size_t) { return 0; }
};

// The walk of a run: a pixel of the run's colour joins while the segment lasts and shows the
// segment's colour, with no arithmetic at all; a pixel of another colour is tested on the mean of
// the run's position, and ends the run if it joins.
struct CRunVisit {
    const CRunStretch& stretch;
    const std::int64_t nSegmentLast;
    const float fLeastRejected;
    const CRegionMembers::CView members;
    const COLORREF* const pSource;
    COLORREF* const pResult;
    const COLORREF nRunColour;
    const COLORREF nShown;
    std::int64_t nLeft; // joins the segment still takes
    EWalkStop reason = EWalkStop::Complete;
    template <std::uint8_t nMark>
    EVisit Visit(int y, std::size_t i)
    {
        if (members.Contains(i))
            return EVisit::Rejected;
        const COLORREF c = pSource[i] & 0x00FFFFFF;
        if (c == nRunColour) [[likely]] {
            if (nLeft == 0) {
                reason = EWalkStop::NeedSegment;
                return EVisit::StopBefore;
            }
            --nLeft;
            pResult[i] = nShown;
            members.Add<nMark>(y, i);
            return EVisit::Joined;
        }
        const std::int64_t k = nSegmentLast + 1 - nLeft;
        if (!RegionJoinsByFloat(RegionMeans(stretch.At(k)), RegionSample(c), fLeastRejected))
            return EVisit::Rejected;
        reason = EWalkStop::LeaveRun;
        return EVisit::StopBefore;
    }
    EWalkStop Reason() const { return reason; }

    // The visits a run makes one after another along a row, in a loop of their own: they decide
    // nothing the single visits would not.
    static constexpr bool kSpans = true;
    bool Takes(std::size_t j) const { return !members.Contains(j) && (pSource[j] & 0x00FFFFFF) == nRunColour; }
    // From pixel i, entered or about to visit its left neighbour: each pixel joined visits its
    // left neighbour first, so the run joins leftward while the pixels are its colour, not in the
    // region and the segment lasts; at most nMost. The number joined.
    std::size_t JoinLeftward(std::size_t i, std::size_t nMost)
    {
        nMost = std::min(nMost, std::size_t(nLeft));
        std::size_t k = 0;
        for (; k < nMost && Takes(i - 1 - k); ++k) {
            pResult[i - 1 - k] = nShown;
            members.pBytes[i - 1 - k] = kEnteredLeft;
        }
        nLeft -= std::int64_t(k);
        return k;
    }
    // From pixel i, just entered from its left: its left neighbour is in the region, so it joins
    // its right one when its upper one is in the region too (or it has none), and so on.
    std::size_t JoinRightward(std::size_t i, std::size_t nStride, bool bTopRow, std::size_t nMost)
    {
        nMost = std::min(nMost, std::size_t(nLeft));
        std::size_t k = 0;
        for (; k < nMost && (bTopRow || members.Contains(i + k - nStride)) && Takes(i + k + 1); ++k) {
            pResult[i + k + 1] = nShown;
            members.pBytes[i + k + 1] = kEnteredRight;
        }
        nLeft -= std::int64_t(k);
        return k;
    }
};

class CRegionGrower {
public:
    CRegionGrower(const CRaster& source, CRaster& result)
        : m_nWidth(source.Width()), m_nHeight(source.Height()), m_pSource(source.data()), m_pResult(result.data()),
          m_members(m_nWidth, m_nHeight)
    {}
    CRegionGrower(const CRegionGrower&) = delete;
    CRegionGrower& operator=(const CRegionGrower&) = delete;

    void SeedFromWindow(int nX, int nY);
    bool GrowRegion(int nX, int nY, const CProgress& progress);
    // Every pixel outside the region shows its source colour; the membership plane is cleared on
    // the way, so labels are written before.
    void WriteOutside(CRaster& result);
    // After a cancel: the membership plane cleared without the copy.
    void ClearMembers() { m_members.ClearAll(); }
    std::int64_t Accepted() const { return m_nAccepted; }
    // 1 for every region pixel, 0 for every other.
    void WriteMembers(CRegionLabelPlane& labels) const
    {
        labels.resize(std::size_t(m_nWidth) * std::size_t(m_nHeight));
        for (std::size_t i = 0; i < labels.size(); ++i)
            labels[i] = m_members.Contains(i);
    }

private:
    // The depth-first skeleton both walks share: from m_at of the pixel in hand for at most
    // nMoves moves, visiting each neighbour with visit.Visit<mark>(y, i).
    template <class TVisit>
    EWalkStop WalkWith(TVisit& visit, unsigned nMoves);
    // The walk on the rule's float test, and the walk of a run, each a function of its own so
    // that its loop has the registers to itself.
    [[gnu::noinline]] EWalkStop Walk(unsigned nMoves);
    [[gnu::noinline]] EWalkStop WalkRun(unsigned nMoves);
    // Starts a run of the colour that just joined; false when its first segment is empty.
    bool StartRun();
    // The segment from position k of the run's stretch on; false when the run's colour fails the
    // test there.
    bool FindSegment(std::int64_t k, CRunSegment& segment) const;
    // The run's state at the position its next join takes, ready for the walk on the rule's test.
    void LeaveRun();

    const int m_nWidth;
    const int m_nHeight;
    const COLORREF* m_pSource;
    COLORREF* m_pResult;
    CRegionMembers m_members;
    int m_nX = 0, m_nY = 0;
    EWalkAt m_at = EWalkAt::Left;
    CRegionFloat4 m_state = {0.0f, 0.0f, 0.0f, 0.0f};
    std::int64_t m_nAccepted = 0;
    const float m_fLeastRejected = LeastRejectedSquaredDistance();
    // The colour of the last pixels that joined and how many did in a row.
    COLORREF m_nLastColour = 0xFFFFFFFF;
    int m_nSameInRow = 0;
    // The run: its colour, its stretch, the segment in hand, and the position of its next join.
    COLORREF m_nRunColour = 0;
    CRunStretch m_stretch;
    CRunSegment m_segment;
    std::int64_t m_nRunPosition = 0;
};

void CRegionGrower::SeedFromWindow(int nX, int nY)
{
    for (int i = nX - kRegionWindowHalfSize; i <= nX + kRegionWindowHalfSize; ++i)
        for (int j = nY - kRegionWindowHalfSize; j <= nY + kRegionWindowHalfSize; ++j) {
            if (i <= 0 || j <= 0 || i >= m_nWidth || j >= m_nHeight)
                continue;
            m_state += RegionSample(m_pSource[std::size_t(j) * std::size_t(m_nWidth) + std::size_t(i)]);
        }
}

// Depth first, exactly as nested visits would go, with the pending work in the membership bytes: each
// region pixel's byte holds the direction by which it was entered (the seed's says it is the seed),
// so stepping back knows the pixel before and which of its neighbours comes next. One label per
// neighbour keeps the pixel in hand and its progress in registers, and gives each neighbour's test a
// branch of its own to predict.
template <class TVisit>
EWalkStop CRegionGrower::WalkWith(TVisit& visit, unsigned nMoves)
{
    const std::size_t nStride = std::size_t(m_nWidth);
    const int nLastX = m_nWidth - 1, nLastY = m_nHeight - 1;
    const CRegionMembers::CView members = m_members.View();
    int x = m_nX, y = m_nY;
    std::size_t i = std::size_t(y) * nStride + std::size_t(x);
    EWalkStop stop = EWalkStop::Complete;
    EVisit visited = EVisit::Rejected;
    switch (m_at) {
    case EWalkAt::Left:
        goto left;
    case EWalkAt::Up:
        goto up;
    case EWalkAt::Right:
        goto right;
    case EWalkAt::Down:
        goto down;
    case EWalkAt::StepBack:
        goto finished;
    }
left:
    if constexpr (TVisit::kSpans) {
        if (x > 0 && nMoves > 1) {
            const std::size_t k = visit.JoinLeftward(i, std::min(std::size_t(x), std::size_t(nMoves - 1)));
            x -= int(k), i -= k, nMoves -= unsigned(k);
        }
    }
    if (x > 0 && (visited = visit.template Visit<kEnteredLeft>(y, i - 1)) != EVisit::Rejected) {
        if (visited == EVisit::StopBefore) {
            m_at = EWalkAt::Left;
            goto interrupted;
        }
        --x, i -= 1;
        goto entered;
    }
up:
    if (y > 0 && (visited = visit.template Visit<kEnteredUp>(y - 1, i - nStride)) != EVisit::Rejected) {
        if (visited == EVisit::StopBefore) {
            m_at = EWalkAt::Up;
            goto interrupted;
        }
        --y, i -= nStride;
        goto entered;
    }
right:
    if (x < nLastX && (visited = visit.template Visit<kEnteredRight>(y, i + 1)) != EVisit::Rejected) {
        if (visited == EVisit::StopBefore) {
            m_at = EWalkAt::Right;
            goto interrupted;
        }
        ++x, i += 1;
        if constexpr (TVisit::kSpans) {
            if (nMoves > 2 && x < nLastX) {
                const std::size_t k =
                    visit.JoinRightward(i, nStride, y == 0, std::min(std::size_t(nLastX - x), std::size_t(nMoves - 2)));
                x += int(k), i += k, nMoves -= unsigned(k);
            }
        }
        goto entered;
    }
down:
    if (y < nLastY && (visited = visit.template Visit<kEnteredDown>(y + 1, i + nStride)) != EVisit::Rejected) {
        if (visited == EVisit::StopBefore) {
            m_at = EWalkAt::Down;
            goto interrupted;
        }
        ++y, i += nStride;
        goto entered;
    }
finished:
    if (--nMoves == 0) {
        m_at = EWalkAt::StepBack;
        stop = EWalkStop::Poll;
        goto stopped;
    }
    // Stepping back along a row, a pixel entered the same way as the one before it has that one as
    // its neighbour behind; when its upper and lower neighbours are in the region too (or are not
    // there), its remaining visits all fail and the walk steps back again at once.
    switch (members.Mark(i)) {
    case kEnteredLeft:
        ++x, i += 1;
        while (nMoves > 1 && members.Mark(i) == kEnteredLeft && (y == 0 || members.Contains(i - nStride)) &&
               (y == nLastY || members.Contains(i + nStride)))
            ++x, i += 1, --nMoves;
        goto up;
    case kEnteredUp:
        ++y, i += nStride;
        goto right;
    case kEnteredRight:
        --x, i -= 1;
        while (nMoves > 1 && members.Mark(i) == kEnteredRight && (y == nLastY || members.Contains(i + nStride)))
            --x, i -= 1, --nMoves;
        goto down;
    case kEnteredDown:
        --y, i -= nStride;
        goto finished;
    default:
        goto stopped; // back at the seed
    }
entered:
    if (visited == EVisit::JoinedThenStop) [[unlikely]] {
        m_at = EWalkAt::Left;
        stop = visit.Reason();
        goto stopped;
    }
    if (--nMoves != 0)
        goto left;
    m_at = EWalkAt::Left;
    stop = EWalkStop::Poll;
    goto stopped;
interrupted:
    stop = visit.Reason();
stopped:
    m_nX = x, m_nY = y;
    return stop;
}

EWalkStop CRegionGrower::Walk(unsigned nMoves)
{
    CRuleVisit visit{m_members.View(),     m_pSource,   m_pResult,     m_fLeastRejected, m_state,
                     RegionMeans(m_state), m_nAccepted, m_nLastColour, m_nSameInRow};
    const EWalkStop stop = WalkWith(visit, nMoves);
    m_state = visit.state;
    m_nAccepted = visit.nAccepted;
    m_nLastColour = visit.nLastColour;
    m_nSameInRow = visit.nSameInRow;
    return stop;
}

EWalkStop CRegionGrower::WalkRun(unsigned nMoves)
{
    CRunVisit visit{m_stretch,        m_segment.nLast,  m_fLeastRejected,
                    m_members.View(), m_pSource,        m_pResult,
                    m_nRunColour,     m_segment.colour, m_segment.nLast + 1 - m_nRunPosition};
    const EWalkStop stop = WalkWith(visit, nMoves);
    const std::int64_t nNext = m_segment.nLast + 1 - visit.nLeft;
    m_nAccepted += nNext - m_nRunPosition;
    m_nRunPosition = nNext;
    return stop;
}

bool CRegionGrower::FindSegment(std::int64_t k, CRunSegment& segment) const
{
    const CRegionFloat4 sample = m_stretch.Sample();
    const CRegionFloat4 means = RegionMeans(m_stretch.At(k));
    if (!RegionJoinsByFloat(means, sample, m_fLeastRejected))
        return false;
    segment.colour = RegionMeanColour(means);
    segment.nLast = k;
    if (k == 0)
        return true; // the state before the run is no part of the stretch's steps
    // Over the stretch's steps each truncated mean moves one way (the sums and the count grow
    // by fixed amounts, and rounding keeps the order of quotients), so the positions showing
    // the same colour run from k to some last one.
    const CRegionInt4 truncated = __builtin_convertvector(means, CRegionInt4);
    const auto sameColour = [&](std::int64_t p) {
        const CRegionInt4 t = __builtin_convertvector(RegionMeans(m_stretch.At(p)), CRegionInt4);
        return t[0] == truncated[0] && t[1] == truncated[1] && t[2] == truncated[2];
    };
    // The distance of the run's colour from those means is largest at one end of a span of
    // them, in each channel: the float test's largest total over the span from k to p.
    const auto joinsThroughout = [&](std::int64_t p) {
        const CRegionFloat4 a = sample - means, b = sample - RegionMeans(m_stretch.At(p));
        CRegionFloat4 dd;
        for (int c = 0; c < 3; ++c)
            dd[c] = std::max(a[c] * a[c], b[c] * b[c]);
        return dd[0] + dd[1] + dd[2] < m_fLeastRejected;
    };
    const auto lastOf = [&](std::int64_t nLow, std::int64_t nHigh, const auto& holds) {
        // holds(nLow); the last p in [nLow, nHigh] for which it holds, bracketed by doubling steps
        // (segments are often short) and then halved.
        std::int64_t nGood = nLow, nBad = nHigh + 1;
        for (std::int64_t nStep = 1; nGood + nStep < nBad; nStep *= 2) {
            if (!holds(nGood + nStep)) {
                nBad = nGood + nStep;
                break;
            }
            nGood += nStep;
        }
        while (nBad - nGood > 1) {
            const std::int64_t p = nGood + (nBad - nGood) / 2;
            (holds(p) ? nGood : nBad) = p;
        }
        return nGood;
    };
    const std::int64_t nLast = lastOf(k, std::min(m_stretch.Positions(), k + kRunSegmentLimit), sameColour);
    segment.nLast = lastOf(k, nLast, joinsThroughout);
    return true;
}

bool CRegionGrower::StartRun()
{
    m_nRunColour = m_nLastColour;
    m_stretch = CRunStretch(m_state, RegionSample(m_nRunColour));
    m_nRunPosition = 0;
    return FindSegment(0, m_segment);
}

void CRegionGrower::LeaveRun()
{
    m_state = m_stretch.At(m_nRunPosition);
    m_nSameInRow = 0;
}

bool CRegionGrower::GrowRegion(int nX, int nY, const CProgress& progress)
{
    // Moves between polls of the cancel request: a few microseconds of work.
    constexpr unsigned kPollMoves = 4096;
    const std::size_t i = std::size_t(nY) * std::size_t(m_nWidth) + std::size_t(nX);
    const CRegionFloat4 sample = RegionSample(m_pSource[i]);
    const CRegionFloat4 means = RegionMeans(m_state);
    if (!RegionJoinsByFloat(means, sample, m_fLeastRejected))
        return true;
    m_pResult[i] = RegionMeanColour(means);
    m_state += sample;
    m_members.Add(nY, i, kSeed);
    m_nAccepted = 1;
    m_nLastColour = m_pSource[i] & 0x00FFFFFF, m_nSameInRow = 1;
    m_nX = nX, m_nY = nY, m_at = EWalkAt::Left;
    bool bInRun = false;
    for (;;) {
        const EWalkStop stop = bInRun ? WalkRun(kPollMoves) : Walk(kPollMoves);
        switch (stop) {
        case EWalkStop::Complete:
            return true;
        case EWalkStop::Poll:
            if (progress.IsCancelRequested())
                return false;
            break;
        case EWalkStop::EnterRun:
            bInRun = StartRun();
            if (!bInRun)
                m_nSameInRow = -kRunEntryJoins; // not again for a while
            break;
        case EWalkStop::NeedSegment: {
            // A stretch ends where its last position's join begins the next stretch.
            std::int64_t k = m_nRunPosition;
            if (k > m_stretch.Positions()) {
                m_stretch = CRunStretch(m_stretch.At(m_stretch.Positions()), m_stretch.Sample());
                k = m_nRunPosition = 1;
            }
            if (!FindSegment(k, m_segment)) {
                LeaveRun();
                bInRun = false;
            }
            break;
        }
        case EWalkStop::LeaveRun:
            LeaveRun();
            bInRun = false;
            break;
        }
    }
}

// True when none of the nCount bytes is 0.
bool AllNonZero(const std::uint8_t* pBytes, std::size_t nCount)
{
    std::uint8_t nAll = 0xFF;
    for (std::size_t x = 0; x < nCount; ++x)
        nAll &= std::uint8_t(-std::uint8_t(pBytes[x] != 0));
    return nAll != 0;
}

void CRegionGrower::WriteOutside(CRaster& result)
{
    // Rows the region does not reach are copied whole.
    const COLORREF* pSource = m_pSource;
    const std::size_t nWidth = std::size_t(m_nWidth);
    ParallelForChunks(0, m_nHeight, RowsPerChunk(m_nWidth), [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            const std::size_t nRow = std::size_t(y) * nWidth;
            const COLORREF* pIn = pSource + nRow;
            COLORREF* pOut = result.row(y).data();
            if (!m_members.Reached(y)) {
                for (std::size_t x = 0; x < nWidth; ++x)
                    pOut[x] = pIn[x] & 0x00FFFFFF;
                continue;
            }
            // A row all region keeps what the walk wrote.
            const std::uint8_t* pMembers = m_members.Row(y);
            if (AllNonZero(pMembers, nWidth)) {
                m_members.ClearRow(y);
                continue;
            }
            // The region's pixels keep what the walk wrote: a select, which vectorises, rather than
            // a branch per pixel on the region's ragged edges.
            for (std::size_t x = 0; x < nWidth; ++x) {
                const COLORREF nKeep = COLORREF(0) - COLORREF(pMembers[x] != 0);
                pOut[x] = (pOut[x] & nKeep) | (pIn[x] & 0x00FFFFFF & ~nKeep);
            }
            m_members.ClearRow(y);
        }
    });
    m_members.SetClear();
}
} // namespace

std::int64_t RegionGrowFast(const CRaster& source, int nSeedX, int nSeedY, CRaster& result, const CProgress& progress,
                            CRegionLabelPlane* pLabels)
{
    // The grow writes the region's pixels; the rest are filled in afterwards, in parallel. Filling
    // them first would leave the result's lines in other cores' caches for the serial grow to win back.
    CRegionGrower grower(source, result);
    grower.SeedFromWindow(nSeedX, nSeedY);
    if (!grower.GrowRegion(nSeedX, nSeedY, progress)) {
        grower.ClearMembers();
        return -1;
    }
    if (pLabels)
        grower.WriteMembers(*pLabels);
    grower.WriteOutside(result);
    return grower.Accepted();
}
