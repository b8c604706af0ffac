// The host library's test instruments: a trace of every host call, fault injection at call N,
// and a live-object count per class.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/com.h"

namespace hostlib {

// Live objects of one host class, over all threads (an object may die on another thread than the
// one that made it). Counts without allocating, so that a destructor cannot fail.
class LiveCounter {
public:
    // Joins the list of counters that Instruments reads.
    explicit LiveCounter(const char* className) noexcept;
    LiveCounter(const LiveCounter&) = delete;
    LiveCounter& operator=(const LiveCounter&) = delete;

    void created() noexcept { count_.fetch_add(1, std::memory_order_relaxed); }
    void destroyed() noexcept { count_.fetch_sub(1, std::memory_order_relaxed); }

    const char* className() const { return className_; }
    long count() const { return count_.load(std::memory_order_relaxed); }
    static const LiveCounter* first();
    const LiveCounter* next() const { return next_; }

private:
    const char* className_;
    std::atomic<long> count_{0};
    const LiveCounter* next_ = nullptr;
};

// The counter of one host class.
template <class T>
LiveCounter& liveCounter() {
    static LiveCounter counter(T::className);
    return counter;
}

// The instruments of one host (or of one thread, for host objects made outside any host): every object
// the host makes counts, traces and fails against them, whichever thread calls it, so hosts on several
// threads do not disturb each other. One host used by two threads at the same time is the caller's to
// serialise. Live counts are the process's.
class Instruments : public std::enable_shared_from_this<Instruments> {
public:
    // The instruments in use on the calling thread: those of the host whose object is being called or
    // that is calling into the package here; else those of the host last made on this thread, while it
    // lives; else the thread's own, which serve host objects made outside any host.
    static Instruments& get();
    // The same, shared: what a new host object records into.
    static std::shared_ptr<Instruments> current();

    // Trace: one line per host call, e.g. `DDVariable#1.put_Label("|en|Tag")`.
    void setTracing(bool on) { tracing_ = on; }
    bool tracing() const { return tracing_; }
    const std::vector<std::string>& trace() const { return lines_; }
    std::string traceText() const;  // lines joined by '\n'
    void clearTrace() { dropTrace(lines_.size()); }
    // Forgets the trace's first n lines (a reader has taken them), so that a long run's trace need not grow.
    // Each line keeps its number (numbers are never used twice), so that a call under way still gets its
    // result.
    void dropTrace(std::size_t n);
    std::size_t traceStart() const { return dropped_; }  // the number of trace()'s first line

    // Fault injection: host call number n (1-based, counted from the last resetCalls) fails with code;
    // with fromThereOn, every later call fails too.
    void failAt(std::uint64_t n, HRESULT code, bool fromThereOn = false);
    void clearFaults() { faultAt_ = 0; }
    std::uint64_t calls() const { return calls_; }
    void resetCalls() { calls_ = 0; }

    // Live objects of each host class, over all threads.
    long live(std::string_view className) const;
    long liveTotal() const;
    std::map<std::string, long> liveCounts() const;  // classes with a non-zero count

    // Clears trace, faults, call count and instance numbering (live counts stay: they are facts; so do
    // the stops of runs under way).
    void reset();

    // A method run beyond its limit stops the calls: every later call fails with E_ABORT (where the
    // fault plan does not fail it first) until each stop is resumed. The fault plan is left as it is.
    void stopCalls() { ++stops_; }
    void resumeCalls() {
        if (stops_ != 0) --stops_;
    }

    // --- used by host objects ---
    // Counts one call; returns the injected failure for it, or S_OK.
    HRESULT countCall();
    bool recording() const { return tracing_; }
    std::size_t append(std::string line);  // the number of the new line
    void appendTo(std::size_t number, std::string_view tail);
    int nextInstance(const char* className);

private:
    bool tracing_ = false;
    std::vector<std::string> lines_;
    std::size_t dropped_ = 0;  // lines forgotten before lines_'s first
    std::uint64_t calls_ = 0;
    std::uint64_t faultAt_ = 0;
    HRESULT faultCode_ = S_OK;
    bool faultOn_ = false;
    unsigned stops_ = 0;
    std::map<std::string, int, std::less<>> instances_;
};

// Makes these instruments the ones in use on the calling thread while it lasts.
class InstrumentsInUse {
public:
    explicit InstrumentsInUse(Instruments& in) noexcept;
    ~InstrumentsInUse();
    InstrumentsInUse(const InstrumentsInUse&) = delete;
    InstrumentsInUse& operator=(const InstrumentsInUse&) = delete;

private:
    Instruments* previous_;
};

// The instruments that a host owns. From their making on they are the ones in use on the making thread
// (outside calls) until they go; then those in use there before come back, if they still exist. They
// may go at any point of a thread's or the process's end, after the thread's links to them.
class HostInstruments {
public:
    HostInstruments();
    ~HostInstruments();
    HostInstruments(const HostInstruments&) = delete;
    HostInstruments& operator=(const HostInstruments&) = delete;

    Instruments& get() const { return *own_; }

private:
    std::shared_ptr<Instruments> own_;
    std::weak_ptr<Instruments> before_;
};

// A Boolean argument, so that it prints as BOOL and not as I2.
struct Bool {
    VARIANT_BOOL value;
};
struct BoolRef {
    const VARIANT_BOOL* value;
};

// Trace forms of the argument types.
std::string fmt(LONG v);
std::string fmt(SHORT v);
std::string fmt(BYTE v);
std::string fmt(FLOAT v);
std::string fmt(DOUBLE v);
std::string fmt(Bool v);
std::string fmt(BoolRef v);
std::string fmt(BSTR v);
std::string fmt(const BSTR* v);
std::string fmt(const LONG* v);
std::string fmt(const SHORT* v);
std::string fmt(const VARIANT& v);
std::string fmt(const VARIANT* v);
std::string fmt(IUnknown* v);
std::string fmt(std::string_view text);  // quoted UTF-8
template <class T>
    requires std::is_base_of_v<IUnknown, T>
std::string fmt(T* v) {
    return fmt(static_cast<IUnknown*>(v));
}
template <class T>
    requires std::is_base_of_v<IUnknown, T>
std::string fmt(T* const* v) {
    return v ? fmt(static_cast<IUnknown*>(*v)) : "null";
}

// Identity of a host object inside the trace ("DDVariable#3").
struct IHostObject : IUnknown {
    static constexpr GUID iid = makeGuid("5b0e2f7a-9c41-4d3e-8a6f-0c1d2e3f4a5b");
    virtual const char* hostClassName() const = 0;
    virtual int hostInstance() const = 0;
    virtual Instruments& hostInstruments() const = 0;  // of the host that made the object

protected:
    ~IHostObject() = default;
};

// One host call: counts it, asks the fault plan, and writes its trace line, all in the instruments of
// the object's host, which are in use on the thread while the call lasts (what the call makes is that
// host's too).
class Call {
public:
    template <class... A>
    Call(const IHostObject& self, const char* member, const A&... args) : in_(self.hostInstruments()), inUse_(in_) {
        hr_ = in_.countCall();
        if (in_.recording()) begin(self, member, {fmt(args)...});
    }
    HRESULT hr() const { return hr_; }
    // Appends " -> value" to the line.
    template <class R>
    void result(const R& value) {
        if (line_ != npos) in_.appendTo(line_, " -> " + fmt(value));
    }

private:
    static constexpr std::size_t npos = static_cast<std::size_t>(-1);
    void begin(const IHostObject& self, const char* member, std::initializer_list<std::string> args);
    Instruments& in_;
    InstrumentsInUse inUse_;
    HRESULT hr_ = S_OK;
    std::size_t line_ = npos;
};

// Opens a host call inside a member of a host object; returns the injected failure if there is one.
#define HOST_CALL(member, ...)                                        \
    ::hostlib::Call call_(*this, member __VA_OPT__(, ) __VA_ARGS__);  \
    if (FAILED(call_.hr())) return call_.hr()

}  // namespace hostlib
