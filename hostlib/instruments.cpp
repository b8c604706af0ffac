/*
 * Holds the test instruments of each host and picks the ones a call records into. A thread-local
 * pointer set by InstrumentsInUse for the span of a host call wins; otherwise the thread's link to
 * the host last made there, kept by HostInstruments; otherwise instruments the thread owns, which
 * still exist during the thread's end. Each Call counts itself against the fault plan and the stop
 * count and, while tracing, writes one numbered line that result() extends by number even after
 * earlier lines were dropped. Live counters form a lock-free list shared by all threads, and the
 * fmt overloads turn arguments and VARIANTs into the trace's tagged text.
 */
#include "hostlib/instruments.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <mutex>
#include <utility>

#include "platform/runtime.h"

namespace hostlib {

namespace {
// The head of the list of live counters; a counter joins it once and never leaves.
std::atomic<const LiveCounter*> liveCounters{nullptr};
}  // namespace

// Pushes the counter onto the list head with a compare-and-swap loop; a failed exchange loads the
// current head into head, and next_ is set again before the retry. Release ordering on success
// publishes className_ and next_ to readers that load the head with acquire in first(), and since
// nothing removes a counter, a walker never meets a freed node.
LiveCounter::LiveCounter(const char* className) noexcept : className_(className) {
    const LiveCounter* head = liveCounters.load(std::memory_order_relaxed);
    do next_ = head;
    while (!liveCounters.compare_exchange_weak(head, this, std::memory_order_release, std::memory_order_relaxed));
}

const LiveCounter* LiveCounter::first() { return liveCounters.load(std::memory_order_acquire); }

namespace {
// Set while a host's object is called or the host calls into the package on this thread.
thread_local Instruments* inUse = nullptr;

// Set once the thread's links below are destroyed. A host held by a thread_local made before them, or
// with static storage, goes after them; trivially destructible, this flag stays readable until then.
thread_local bool linksGone = false;

// Its destructor raises linksGone, so code that runs later in the same thread's end sees the links
// as gone instead of touching a destroyed object.
struct ThreadLinks {
    std::weak_ptr<Instruments> madeHere;  // of the host last made on this thread
    std::shared_ptr<Instruments> own;     // the thread's own, made on first need
    ~ThreadLinks() { linksGone = true; }
};

// Null once the thread's end has destroyed them.
ThreadLinks* links() {
    // The flag is tested before the thread_local is touched, because using it after its
    // destruction is undefined; callers must handle the null. The links are made on first call,
    // not at thread start.
    if (linksGone) return nullptr;
    thread_local ThreadLinks here;
    return &here;
}

// The thread's own instruments; after its links are gone, instruments made then and kept to the
// process's end (only a destructor at the thread's end gets there).
std::shared_ptr<Instruments> threadsOwn() {
    // While the links live, the thread's own instruments are made once and held there, so repeated
    // calls share one object.
    if (ThreadLinks* l = links()) {
        if (!l->own) l->own = std::make_shared<Instruments>();
        return l->own;
    }
    // After the links are gone, each thread makes one set of instruments and parks it in a
    // process-wide vector that is never freed, so the pointer stays valid for the rest of the
    // thread's end. The mutex serialises threads ending at once, and allocating both with new
    // keeps them clear of static destruction.
    thread_local Instruments* late = nullptr;  // trivially destructible too
    if (!late) {
        static auto* lock = new std::mutex;
        static auto* kept = new std::vector<std::shared_ptr<Instruments>>;
        std::lock_guard hold(*lock);
        late = kept->emplace_back(std::make_shared<Instruments>()).get();
    }
    // shared_from_this works because the vector's shared_ptr owns the object.
    return late->shared_from_this();
}

// Null when the links are gone or when the host last made here has freed its instruments, since
// the weak link then fails to lock.
std::shared_ptr<Instruments> madeHere() {
    ThreadLinks* l = links();
    return l ? l->madeHere.lock() : nullptr;
}
}  // namespace

// Checks a call in progress first, so a host object reached from another host's thread still
// records into its own host.
Instruments& Instruments::get() {
    if (inUse) return *inUse;
    if (auto host = madeHere()) return *host;  // the host keeps them alive
    return *threadsOwn();                       // so do the thread's links, or the process
}

// Same order as get(), but gives shared ownership, so a new host object keeps its instruments
// alive even after its host goes.
std::shared_ptr<Instruments> Instruments::current() {
    if (inUse) return inUse->shared_from_this();
    if (auto host = madeHere()) return host;
    return threadsOwn();
}

// Makes this host's instruments the thread's default and keeps the link it replaces for the
// destructor; when the thread's links are already gone, nothing is linked.
HostInstruments::HostInstruments() : own_(std::make_shared<Instruments>()) {
    if (ThreadLinks* l = links()) before_ = std::exchange(l->madeHere, own_);
}

// Restores the earlier link only when this host's instruments are still the thread's latest, so
// out-of-order ends work: with host A made, then B, ending A leaves B in place. Destroyed on
// another thread, the making thread's link simply expires once own_ is freed.
HostInstruments::~HostInstruments() {
    ThreadLinks* l = links();  // elsewhere the making thread's link just expires
    if (l && l->madeHere.lock() == own_) l->madeHere = before_;
}

// Saving the previous pointer lets a call inside a call restore the outer instruments when it
// returns; as automatic objects, these scopes end in reverse order of their start.
InstrumentsInUse::InstrumentsInUse(Instruments& in) noexcept : previous_(inUse) { inUse = &in; }

InstrumentsInUse::~InstrumentsInUse() { inUse = previous_; }

std::string Instruments::traceText() const {
    std::string out;
    for (const auto& l : lines_) {
        out += l;
        out += '\n';
    }
    return out;
}

// An n of 0 turns the plan off, since countCall only acts when faultAt_ is not 0.
void Instruments::failAt(std::uint64_t n, HRESULT code, bool fromThereOn) {
    faultAt_ = n;
    faultCode_ = code;
    faultOn_ = fromThereOn;
}

// Adds up every counter whose name matches by content, so counters sharing a name count together.
long Instruments::live(std::string_view className) const {
    long n = 0;
    for (const LiveCounter* c = LiveCounter::first(); c; c = c->next())
        if (className == c->className()) n += c->count();
    return n;
}

long Instruments::liveTotal() const {
    long n = 0;
    for (const LiveCounter* c = LiveCounter::first(); c; c = c->next()) n += c->count();
    return n;
}

std::map<std::string, long> Instruments::liveCounts() const {
    std::map<std::string, long> out;
    // Merges counters of the same name, then drops classes whose total is zero.
    for (const LiveCounter* c = LiveCounter::first(); c; c = c->next()) out[c->className()] += c->count();
    std::erase_if(out, [](const auto& entry) { return entry.second == 0; });
    return out;
}

void Instruments::dropTrace(std::size_t n) {
    n = std::min(n, lines_.size());
    lines_.erase(lines_.begin(), lines_.begin() + static_cast<std::ptrdiff_t>(n));
    dropped_ += n;
}

// faultCode_ and stops_ stay; the code is unused once faultAt_ is 0.
void Instruments::reset() {
    tracing_ = false;
    clearTrace();
    calls_ = 0;
    faultAt_ = 0;
    faultOn_ = false;
    instances_.clear();
}

// Every call counts, failed ones too. With failAt(3, E_FAIL) only call 3 fails; with fromThereOn,
// calls 3, 4 and on fail. The fault plan comes before the stop count, which yields E_ABORT only
// otherwise.
HRESULT Instruments::countCall() {
    ++calls_;
    if (faultAt_ != 0 && (calls_ == faultAt_ || (faultOn_ && calls_ > faultAt_))) return faultCode_;
    return stops_ != 0 ? E_ABORT : S_OK;
}

// Returns the line's absolute number: with 5 lines dropped and none held, the new line is number
// 5.
std::size_t Instruments::append(std::string line) {
    lines_.push_back(std::move(line));
    return dropped_ + lines_.size() - 1;
}

// A number already dropped or never issued is ignored; testing number >= dropped_ first keeps the
// unsigned subtraction from wrapping.
void Instruments::appendTo(std::size_t number, std::string_view tail) {
    if (number >= dropped_ && number - dropped_ < lines_.size()) lines_[number - dropped_] += tail;
}

// The transparent comparator lets the lookup use the view without building a string; numbering
// starts at 1 for each class and restarts after reset().
int Instruments::nextInstance(const char* className) {
    auto it = instances_.find(std::string_view(className));
    if (it == instances_.end()) it = instances_.emplace(className, 0).first;
    return ++it->second;
}

// The line reads Class#n.member(arg, arg); a call the fault plan already failed gets " !! " and
// the HRESULT name, showing it never ran. Keeping the line's number lets result() add the return
// value afterwards.
void Call::begin(const IHostObject& self, const char* member, std::initializer_list<std::string> args) {
    std::string line = std::string(self.hostClassName()) + "#" + std::to_string(self.hostInstance());
    line += '.';
    line += member;
    line += '(';
    bool first = true;
    for (const auto& a : args) {
        if (!first) line += ", ";
        line += a;
        first = false;
    }
    line += ')';
    if (FAILED(hr_)) line += " !! " + hresultName(hr_);
    line_ = in_.append(std::move(line));
}

namespace {
template <class F>
std::string real(const char* tag, F v) {
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(tag) + std::string(buf, r.ptr);
}
}  // namespace

std::string fmt(LONG v) { return "I4:" + std::to_string(v); }
std::string fmt(SHORT v) { return "I2:" + std::to_string(v); }
std::string fmt(BYTE v) { return "UI1:" + std::to_string(v); }
std::string fmt(FLOAT v) { return real("R4:", v); }
std::string fmt(DOUBLE v) { return real("R8:", v); }
// The raw VARIANT_BOOL is printed, so VARIANT_TRUE shows as "BOOL:-1".
std::string fmt(Bool v) { return "BOOL:" + std::to_string(v.value); }
std::string fmt(BoolRef v) { return v.value ? fmt(Bool{*v.value}) : "null"; }
// Quotes and backslashes get a backslash, a newline becomes \n, and other characters pass
// unchanged: a"b becomes "a\"b".
std::string fmt(std::string_view text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        if (c == '\n') {
            out += "\\n";
            continue;
        }
        out += c;
    }
    return out + "\"";
}
std::string fmt(BSTR v) { return v ? fmt(std::string_view(toUtf8(bstrView(v)))) : "null"; }
std::string fmt(const BSTR* v) { return v ? fmt(*v) : "null"; }
std::string fmt(const LONG* v) { return v ? fmt(*v) : "null"; }
std::string fmt(const SHORT* v) { return v ? fmt(*v) : "null"; }
std::string fmt(const VARIANT* v) { return v ? fmt(*v) : "null"; }

// Prefers the host identity through IHostObject, then a collection's Count, then "Object". Each
// interface obtained is released, since QueryInterface adds a reference; if get_Count fails, the
// count shows as 0.
std::string fmt(IUnknown* v) {
    if (!v) return "Nothing";
    IHostObject* h = nullptr;
    if (SUCCEEDED(v->QueryInterface(IHostObject::iid, reinterpret_cast<void**>(&h))) && h) {
        std::string s = std::string(h->hostClassName()) + "#" + std::to_string(h->hostInstance());
        h->Release();
        return s;
    }
    ICollection* c = nullptr;
    if (SUCCEEDED(v->QueryInterface(ICollection::iid, reinterpret_cast<void**>(&c))) && c) {
        LONG n = 0;
        c->get_Count(&n);
        c->Release();
        return "Collection[" + std::to_string(n) + "]";
    }
    return "Object";
}

std::string fmt(const VARIANT& v) {
    // A by-reference value gets a tag with its whole vt in hex, e.g. VT_BYREF|VT_I4 gives
    // "ByRef4003:" then the value pointed to; plain values take the forms of the typed overloads.
    const VARTYPE base = v.vt & VT_TYPEMASK;
    if (v.vt & VT_BYREF) {
        char tag[16];
        std::snprintf(tag, sizeof tag, "ByRef%04X:", v.vt);
        // Only I4 and I2 elements are printed, others as "?"; a null array reads "null", and a
        // count without data "?".
        if (v.vt & VT_ARRAY) {
            std::string s = tag;
            SAFEARRAY* a = v.pparray ? *v.pparray : nullptr;
            if (!a) return s + "null";
            if (a->count && !a->data) return s + "?";
            s += '[';
            for (ULONG i = 0; i < a->count; ++i) {
                if (i) s += ',';
                if (a->vt == VT_I4) s += std::to_string(static_cast<LONG*>(a->data)[i]);
                else if (a->vt == VT_I2) s += std::to_string(static_cast<SHORT*>(a->data)[i]);
                else s += '?';
            }
            return s + ']';
        }
        // The pointer members share one union slot, so testing plVal tests whichever pointer was
        // stored.
        if (!v.plVal) return std::string(tag) + "null";
        switch (base) {
            case VT_I2: return tag + std::to_string(*v.piVal);
            case VT_I4: return tag + std::to_string(*v.plVal);
            case VT_R4: return real(tag, *v.pfltVal);
            case VT_R8: return real(tag, *v.pdblVal);
            case VT_UI1: return tag + std::to_string(*v.pbVal);
            case VT_BOOL: return tag + std::to_string(*v.pboolVal);
            case VT_BSTR: return tag + fmt(*v.pbstrVal);
            case VT_DISPATCH: return tag + fmt(static_cast<IUnknown*>(*v.ppdispVal));
            case VT_UNKNOWN: return tag + fmt(*v.ppunkVal);
            case VT_VARIANT:  // one level: a chain of references (maybe circular) is not followed
                return tag + (v.pvarVal->vt == (VT_BYREF | VT_VARIANT) ? std::string("?") : fmt(*v.pvarVal));
            default: return std::string(tag) + "?";
        }
    }
    switch (v.vt) {
        case VT_EMPTY: return "EMPTY";
        case VT_NULL: return "NULL";
        case VT_I2: return fmt(v.iVal);
        case VT_I4: return fmt(v.lVal);
        case VT_R4: return fmt(v.fltVal);
        case VT_R8: return fmt(v.dblVal);
        case VT_UI1: return fmt(v.bVal);
        case VT_BOOL: return fmt(Bool{v.boolVal});
        case VT_BSTR: return "BSTR:" + fmt(v.bstrVal);
        case VT_DISPATCH: return fmt(static_cast<IUnknown*>(v.pdispVal));
        case VT_UNKNOWN: return fmt(v.punkVal);
        case VT_ERROR: return "ERROR:" + hresultName(v.scode);
        // Any other type shows its vt in hex, e.g. VT_DATE as "VT0007".
        default: {
            char tag[32];
            std::snprintf(tag, sizeof tag, "VT%04X", v.vt);
            return tag;
        }
    }
}

}  // namespace hostlib
