// The profiling registry: named timing items, each filed in a set when it is constructed and
// taken out again when it goes. Every frame the statistics overlay shows the engine's set,
// one row per item with its measured time in milliseconds and a blank row after them
// (zanRenderUtils::DisplayProfiles); an empty set shows nothing and costs one test a frame.
// No timer runs behind the items yet, so every measured time is 0.
//
//     zanProfileItem drawWorld( "Draw World", zan::profiles );
//     drawWorld.StartTimer();
//     ...
//     drawWorld.EndTimer();
//
// Main thread only.
#pragma once

class zanProfilerSet;

// A span of work on the main thread.
class zanProfileItem {
  public:
    zanProfileItem(const char *name, zanProfilerSet &set);
    virtual ~zanProfileItem();
    zanProfileItem(const zanProfileItem &) = delete;
    zanProfileItem &operator=(const zanProfileItem &) = delete;

    virtual void StartTimer() {}
    virtual void EndTimer() {}
    // Milliseconds between the last StartTimer and EndTimer.
    virtual float GetMeasuredTime() const { return 0.0f; }

    const char *GetName() const { return name; }
    const zanProfileItem *GetNext() const { return next; }

  private:
    friend class zanProfilerSet;
    const char *name;
    zanProfilerSet &set;
    zanProfileItem *next = nullptr;
};

// A span of work as the GPU runs it, which ends later than the calls that queue it.
class zanProfileGPUItem : public zanProfileItem {
  public:
    using zanProfileItem::zanProfileItem;
    void StartTimer() override {}
    void EndTimer() override {}
    float GetMeasuredTime() const override { return 0.0f; }
};

// Items in the order they were filed; constant-initialised, so static items may file
// themselves whichever file is constructed first.
class zanProfilerSet {
  public:
    constexpr zanProfilerSet() = default;
    zanProfilerSet(const zanProfilerSet &) = delete;
    zanProfilerSet &operator=(const zanProfilerSet &) = delete;

    const zanProfileItem *First() const { return first; }
    bool IsEmpty() const { return first == nullptr; }
    // The item filed under that name (compared case-insensitively), or null.
    zanProfileItem *Find(const char *name) const;

  private:
    friend class zanProfileItem;
    void Add(zanProfileItem &item);
    void Remove(zanProfileItem &item);

    zanProfileItem *first = nullptr;
};

namespace zan {
// The engine's set, shown by the statistics overlay.
extern zanProfilerSet profiles;
} // namespace zan
