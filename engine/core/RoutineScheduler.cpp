/*
 * Runs coroutines as a list of entries, each holding the outermost routine and the innermost
 * suspended handle. Start runs a routine to its first wait; the awaitable calls
 * SuspendCurrentRoutine, which writes the wait into the entry that Resume made current. The
 * update, fixed and end-of-frame passes then resume entries whose wait is over. Finished entries
 * are only marked at first, and Compact removes them once no pass or start is on the stack. Entry
 * records and coroutine frames are recycled to avoid heap use.
 */
#include "engine/core/RoutineScheduler.h"

#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"

#include <memory>
#include <vector>

namespace engine {
namespace {

// root owns the coroutine frame, while leaf is the handle to resume: when a routine awaits
// another, leaf is the inner one. kind None means that no wait is registered, and until is read on
// the clock that kind selects.
struct Entry {
    std::uint64_t id = 0;
    const Component* owner = nullptr;
    Routine root;
    std::coroutine_handle<> leaf;
    WaitKind kind = WaitKind::None;
    double until = 0.0;
    std::int64_t frame = 0;
    std::int64_t fixedStep = 0;
    std::function<bool()> predicate;
    bool running = false;
    bool finished = false;
};

struct SchedulerState {
    std::vector<std::unique_ptr<Entry>> entries;
    std::uint64_t nextId = 0;
    Entry* current = nullptr;
    int passDepth = 0;
    bool dirty = false;
};

SchedulerState& S() {
    static SchedulerState s;
    return s;
}

// Finished entries kept for the next routines, so that starting one allocates no entry.
constexpr std::size_t kSpareEntries = 64;

std::vector<std::unique_ptr<Entry>>& SpareEntries() {
    static std::vector<std::unique_ptr<Entry>> spare;
    return spare;
}

// Freed routine frames by size class (64 bytes each, up to 4 KB), per thread.
constexpr std::size_t kFrameClass = 64;
constexpr std::size_t kFrameClasses = 64;
constexpr std::size_t kKeptFrames = 32;

struct FramePool {
    std::vector<void*> free[kFrameClasses];
    ~FramePool();
};
// A plain flag with no destructor can still be read after t_framePool is gone, so a frame freed
// late in thread exit goes to the heap and not into a dead list.
thread_local bool t_framePoolGone = false;
thread_local FramePool t_framePool;

FramePool::~FramePool() {
    t_framePoolGone = true;
    for (auto& list : free)
        for (void* frame : list)
            ::operator delete(frame);
}

// A coroutine frame must not be destroyed while its code runs, so a routine that stops itself is
// only marked here and Resume releases it afterwards.
void Finish(Entry& e) {
    if (e.finished)
        return;
    e.finished = true;
    S().dirty = true;
    if (!e.running) {
        e.root = Routine();
        e.predicate = nullptr;
    }
}

// Closes gaps while keeping start order: with A, finished B and C, kept is 1 when C is reached, C
// moves to slot 1 and the list shrinks to 2. It does nothing inside a pass, whose index would
// otherwise skip entries.
void Compact() {
    SchedulerState& s = S();
    if (s.passDepth != 0 || !s.dirty)
        return;
    auto& spare = SpareEntries();
    std::size_t kept = 0;
    for (std::size_t i = 0; i < s.entries.size(); ++i) {
        std::unique_ptr<Entry>& e = s.entries[i];
        if (e->finished && !e->running) {
            if (spare.size() < kSpareEntries) {
                if (spare.capacity() < kSpareEntries)
                    spare.reserve(kSpareEntries);
                *e = Entry{};
                spare.push_back(std::move(e));
            }
            continue;
        }
        if (kept != i)
            s.entries[kept] = std::move(e);
        ++kept;
    }
    s.entries.resize(kept);
    s.dirty = false;
}

// previous is restored because a routine may start another one, which nests a second Resume in
// this one. Clearing kind first shows afterwards whether a wait was registered: still None with
// root not done means the routine suspended on something this scheduler cannot resume.
void Resume(Entry& e, std::coroutine_handle<> h) {
    SchedulerState& s = S();
    Entry* previous = s.current;
    s.current = &e;
    e.kind = WaitKind::None;
    e.running = true;
    h.resume();
    e.running = false;
    s.current = previous;
    if (!e.finished && e.root.done()) {
        Finish(e);
    } else if (!e.finished && e.kind == WaitKind::None) {
        Log::Error("Routine: a routine suspended on something that is not a routine wait; it is stopped");
        Finish(e);
    }
    if (e.finished) {
        // Stopped while it ran, or ended: the frame can go now.
        e.root = Routine();
        e.predicate = nullptr;
    }
}

// Uses an index and reads the size each turn because a resumed routine may start others, and the
// append can move the vector's storage. The Entry reference stays good, since entries are held by
// pointer. Added entries are visited in the same pass.
template <class Ready> void Pass(Ready ready) {
    SchedulerState& s = S();
    ++s.passDepth;
    for (std::size_t i = 0; i < s.entries.size(); ++i) {
        Entry& e = *s.entries[i];
        if (e.finished || e.running || e.kind == WaitKind::None)
            continue;
        if (ready(e))
            Resume(e, e.leaf);
    }
    --s.passDepth;
    Compact();
}

} // namespace

// Rounds up to whole classes: 200 bytes gives (200 + 63) / 64 = 4, a 256-byte block. Blocks get
// the full class size so that another frame of that class can reuse them.
void* Routine::promise_type::operator new(std::size_t size) {
    const std::size_t sizeClass = (size + kFrameClass - 1) / kFrameClass;
    if (sizeClass >= kFrameClasses || t_framePoolGone)
        return ::operator new(size);
    std::vector<void*>& list = t_framePool.free[sizeClass];
    if (list.empty())
        return ::operator new(sizeClass* kFrameClass);
    void* frame = list.back();
    list.pop_back();
    return frame;
}

void Routine::promise_type::operator delete(void* frame, std::size_t size) noexcept {
    const std::size_t sizeClass = (size + kFrameClass - 1) / kFrameClass;
    if (sizeClass >= kFrameClasses || t_framePoolGone) {
        ::operator delete(frame);
        return;
    }
    std::vector<void*>& list = t_framePool.free[sizeClass];
    if (list.size() >= kKeptFrames) {
        ::operator delete(frame);
        return;
    }
    if (list.capacity() < kKeptFrames)
        list.reserve(kKeptFrames); // cannot fail in practice; a failure ends the program (noexcept)
    list.push_back(frame);
}

// Returning from here takes the coroutine to its final suspend, so it counts as done and an
// awaiting parent continues.
void Routine::promise_type::unhandled_exception() {
    Log::Error("Routine: an exception escaped a routine; the routine ends");
}

namespace detail {
void SuspendCurrentRoutine(WaitKind kind, double amount, std::function<bool()> predicate,
                           std::coroutine_handle<> leaf) {
    Entry* e = S().current;
    if (e == nullptr) {
        Log::Error("Routine: a routine wait was used outside a routine started with StartRoutine");
        return;
    }
    e->kind = kind;
    e->leaf = leaf;
    e->frame = Time::frameCount();
    e->fixedStep = Time::fixedStepCount();
    e->predicate = std::move(predicate);
    switch (kind) {
    case WaitKind::Seconds:
        // At game time 10.0 a wait of 0.5 gives 10.5, and the first later update pass at or past
        // that resumes it.
        e->until = Time::time() + amount;
        break;
    case WaitKind::SecondsRealtime:
        e->until = Time::realtimeSinceStartup() + amount;
        break;
    default:
        e->until = 0.0;
        break;
    }
}
} // namespace detail

void RoutineScheduler::Reserve(std::size_t routines, std::size_t framesPerSize) {
    SchedulerState& s = S();
    s.entries.reserve(s.entries.size() + routines);
    auto& spare = SpareEntries();
    const std::size_t entries = std::min(routines, kSpareEntries);
    if (spare.capacity() < kSpareEntries)
        spare.reserve(kSpareEntries);
    while (spare.size() < entries)
        spare.push_back(std::make_unique<Entry>());
    constexpr std::size_t kReservedFrameClasses = 1024 / kFrameClass;
    const std::size_t frames = std::min(framesPerSize, kKeptFrames);
    for (std::size_t c = 1; c <= kReservedFrameClasses && !t_framePoolGone; ++c) {
        std::vector<void*>& list = t_framePool.free[c];
        if (list.capacity() < kKeptFrames)
            list.reserve(kKeptFrames);
        while (list.size() < frames)
            list.push_back(::operator new(c* kFrameClass));
    }
}

RoutineHandle RoutineScheduler::Start(Component& owner, Routine routine) {
    if (!routine.valid() || routine.done())
        return {};
    SchedulerState& s = S();
    auto& spare = SpareEntries();
    std::unique_ptr<Entry> entry;
    if (spare.empty()) {
        entry = std::make_unique<Entry>();
    } else {
        entry = std::move(spare.back());
        spare.pop_back();
    }
    entry->id = ++s.nextId;
    entry->owner = &owner;
    entry->root = std::move(routine);
    Entry& e = *entry;
    s.entries.push_back(std::move(entry));
    ++s.passDepth; // keep the entry in place while it runs its first stretch
    Resume(e, e.root.handle());
    --s.passDepth;
    // The id is copied before Compact, which may reset the entry of a routine that has already
    // ended.
    const RoutineHandle handle{e.id};
    Compact();
    return handle;
}

void RoutineScheduler::Stop(const Component& owner, RoutineHandle handle) {
    if (!handle)
        return;
    for (auto& e : S().entries) {
        if (e->id == handle.id && e->owner == &owner) {
            Finish(*e);
            break;
        }
    }
    Compact();
}

void RoutineScheduler::StopAll(const Component& owner) {
    for (auto& e : S().entries)
        if (e->owner == &owner)
            Finish(*e);
    Compact();
}

void RoutineScheduler::RunUpdatePass() {
    const std::int64_t frame = Time::frameCount();
    Pass([frame](Entry& e) {
        if (e.frame >= frame)
            return false; // waits begun this frame end in a later one
        switch (e.kind) {
        case WaitKind::NextFrame:
            return true;
        case WaitKind::Seconds:
            return Time::time() >= e.until;
        case WaitKind::SecondsRealtime:
            return Time::realtimeSinceStartup() >= e.until;
        case WaitKind::Until:
            // An empty predicate counts as true, so the routine goes on in a later frame instead
            // of waiting for ever.
            return !e.predicate || e.predicate();
        default:
            return false;
        }
    });
}

void RoutineScheduler::RunFixedPass() {
    const std::int64_t step = Time::fixedStepCount();
    Pass([step](Entry& e) { return e.kind == WaitKind::FixedUpdate && e.fixedStep < step; });
}

void RoutineScheduler::RunEndOfFramePass() {
    Pass([](Entry& e) { return e.kind == WaitKind::EndOfFrame; });
}

std::size_t RoutineScheduler::activeCount() {
    std::size_t n = 0;
    for (auto& e : S().entries)
        if (!e->finished)
            ++n;
    return n;
}

// nextId keeps counting, so a handle from before the reset cannot match a later routine.
void RoutineScheduler::Reset() {
    SchedulerState& s = S();
    for (auto& e : s.entries)
        Finish(*e);
    Compact();
}

} // namespace engine
