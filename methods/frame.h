// The method frame: a method's attributes, and the run of its body against the host's method runtime.
// A body reads like its DD script: MethodRun owns the locals and the runtime, hands the locals table to
// the runtime before every prompting call, and checks for an abort after every aborting call. Leaving
// at an abort check (after running the abort methods) unwinds to the end of the body.
#pragma once

#include <initializer_list>
#include <vector>

#include "host/items.h"
#include "host/methods.h"
#include "package/frame.h"
#include "package/procedures.h"
#include "package/text.h"

namespace dd::method {

// --- attributes -----------------------------------------------------------------------------------

struct Attributes {
    Text label = nullptr;  // null: the procedure sets nothing
    Text help = nullptr;
};
IDDMethod* attributes(IDDMethod** Obj, const Attributes& a);

// --- shared texts -------------------------------------------------------------------------------------

inline constexpr Text kWriteProtectMessage =
    u"|en|Aborting\r\nWrite Protection is enabled, it must be disabled prior to this operation."_t;
inline constexpr Text kLoopWarning = u"|en|Warning- Remove loop from automatic control."_t;
// Shown at the end of a method that warned about the loop.
inline constexpr Text kLoopReturnNotice = u"|en|Return loop to automatic control."_t;
inline constexpr Text kAbortNotice =
    u"Aborting method due to last error|fr|Abandon d? ? la derni?re erreur|de|Abbruch Vorgang wg. letzt. "
    u"Fehler|kt|era-niyori tyuusisimasita"_t;

// --- locals -------------------------------------------------------------------------------------------

enum class LocalKind { Integer, Real, IntegerArray, CharArray };
struct LocalDecl {
    Text name;
    LocalKind kind;
    LONG size = 0;  // elements of an integer array, Length of a character array
};
constexpr LocalDecl integer(Text name) { return {name, LocalKind::Integer}; }
constexpr LocalDecl real(Text name) { return {name, LocalKind::Real}; }
constexpr LocalDecl integerArray(Text name, LONG size) { return {name, LocalKind::IntegerArray, size}; }
constexpr LocalDecl charArray(Text name, LONG length) { return {name, LocalKind::CharArray, length}; }

// A prompt: a literal text, or the Text of a character-array local (read after the locals table).
struct Prompt {
    Text literal = nullptr;
    Text local = nullptr;
    Prompt(Text t) : literal(t) {}
    static Prompt fromLocal(Text name) {
        Prompt p(nullptr);
        p.local = name;
        return p;
    }
};
inline Prompt textOf(Text charArrayLocal) { return Prompt::fromLocal(charArrayLocal); }

// The identifier argument of a prompting call: no identifiers, or an integer-array local.
struct Ids {
    Text array = nullptr;
};
inline constexpr Ids NoIds{};
inline Ids idsOf(Text integerArrayLocal) { return Ids{integerArrayLocal}; }

// Leaving a body at an abort check; caught by MethodRun::run.
struct LeaveBody {};

// 32-bit arithmetic on locals; an overflow is an error.
LONG add(LONG a, LONG b);

// --- the run of one body ------------------------------------------------------------------------------

class MethodRun {
public:
    // Creates the locals: integer arrays first, then the character arrays in declaration order.
    MethodRun(IDDKernel* Kernel, IDDComponentModel* ComponentModel, BSTR* Name, IDDItem** Obj, VARIANT_BOOL* InAbort,
              std::initializer_list<LocalDecl> locals);
    ~MethodRun();
    MethodRun(const MethodRun&) = delete;
    MethodRun& operator=(const MethodRun&) = delete;

    // Obtains the runtime and runs the script; returns when the script ends or leaves at an abort check.
    template <class Script>
    void run(Script&& script) {
        obtainRuntime();
        try {
            script();
        } catch (const LeaveBody&) {
        }
    }

    // Locals.
    LONG& integer(Text name);
    FLOAT& real(Text name);
    LONG& element(Text integerArray, LONG index);  // DISP_E_BADINDEX outside the array
    IDDCharArray* chars(Text name);

    // Character arrays (host calls on the local's object).
    BYTE item(Text charArrayLocal, LONG index);
    // Tests of element 0 of a status local against several codes: every comparison is made, each
    // reading the element afresh (as the script's And / Or chains do).
    bool codeIsNoneOf(Text statusLocal, std::initializer_list<BYTE> codes);
    bool codeIsAnyOf(Text statusLocal, std::initializer_list<BYTE> codes);
    Bstr text(Text charArrayLocal);
    void setText(Text charArrayLocal, BSTR value);
    // GetLanguageText(text) becomes the Text of the local.
    void languageText(Text charArrayLocal, Text text);

    // Prompting and aborting calls.
    void acknowledge(Prompt prompt, Ids ids = NoIds);
    LONG selectFromList(Prompt prompt, Prompt options, Ids ids = NoIds);
    LONG getDevVarValue(Prompt prompt, Text variable, Ids ids = NoIds);
    void getLocalVarValue(Prompt prompt, Text realLocal, Ids ids = NoIds);
    void delay(LONG seconds, Prompt prompt, Ids ids = NoIds);
    void putMessage(Prompt text, Ids ids = NoIds);

    // Aborting calls.
    void send(LONG command, Text statusLocal);
    void sendCommand(LONG command);
    void getMoreStatus(Text statusLocal, Text moreStatusLocal);
    void displayResponseStatus(LONG command, BYTE responseCode);
    void displayXmtrStatus(Text variable, SHORT value);
    SHORT varId(Text variable);
    void abort();
    void processAbort();

    // Other calls.
    SHORT iVarValue(Text variable);
    DOUBLE fVarValue(Text variable);
    void iAssign(Text variable, SHORT value);
    void assignInt(Text variable, LONG value);
    void fAssign(Text variable, FLOAT value);
    void assignFloat(Text variable, FLOAT value);
    void assignString(Text variable, Text value);
    void saveValues();
    void addAbortMethod(Text method);
    void removeAbortMethod(Text method);
    void setCommStatusHandling(BYTE mask, LONG action);
    void setAllResponseCodesHandling(LONG action);
    void setNoDeviceHandling(LONG action);
    void setResponseCodeHandling(BYTE code, LONG action);
    void setDeviceStatusHandling(BYTE mask, LONG action);
    void setCommErrorHandling(LONG action);
    void setNumberOfRetries(LONG count);

    // Shared steps of many bodies.
    void standardPrologue();                // comm status, all response codes, device status: Ignore
    void writeProtectGate();                // command 15, then the message and ProcessAbort when protected
    void loopWarning();                     // Acknowledge(the loop warning)
    // DisplayResponseStatus(command, code) when element 0 of the status local is not 0 (read again for
    // the display).
    void showResponse(LONG command, Text statusLocal);
    // Send(command, status), then showResponse.
    void sendAndShow(LONG command, Text statusLocal);
    // DisplayResponseStatus(command, code), the abort notice through `noticeLocal`, Delay(2), ProcessAbort.
    void errorExit(LONG command, BYTE code, Text noticeLocal);
    // Delay / GetMoreStatus until the code is no longer 8 or `limit` polls have passed (counter, delay and
    // limit are the body's locals, set by the body before the loop).
    void timedPolling(Text progress, Text counter, Text delayLocal, Text limitLocal, Text statusLocal,
                      Text moreStatusLocal);
    // GetMoreStatus while the code is 32 or 8, at most 11 polls; SetNoDeviceHandling(2) first.
    void selfTestPolling(Text counter, Text statusLocal, Text moreStatusLocal);

    IDDKernel* kernel() const { return kernel_; }
    IDDComponentModel* componentModel() const { return componentModel_; }
    IDDMethodRuntime* runtime() const { return need(runtime_); }

private:
    struct Local {
        LocalDecl decl;
        LONG integer = 0;
        FLOAT real = 0;
        SAFEARRAY* array = nullptr;
        ComPtr<IDDCharArray> chars;
    };
    Local& local(Text name, LocalKind kind);
    void obtainRuntime();
    void releaseArrays() noexcept;
    void handLocals();                 // the locals table, then SetLocals
    BSTR promptText(const Prompt& p, Bstr& holder);  // the literal, or the local's Text read now
    VARIANT idsArgument(Ids ids, Variant& holder);
    void abortCheck();
    bool inAbort() const { return inAbort_ && *inAbort_ != 0; }

    IDDKernel* kernel_;
    IDDComponentModel* componentModel_;
    BSTR* name_;
    IDDItem** obj_;
    VARIANT_BOOL* inAbort_;
    std::vector<Local> locals_;
    ComPtr<ICollection> table_;
    ComPtr<IDDMethodRuntime> runtime_;
    ComPtr<IDDMethodExecution> execution_;
};

}  // namespace dd::method

// The attribute procedure of a method whose attributes are its row (dd::method::rows::<name>).
#define DD_METHOD_ATTRIBUTES(name)                                                                             \
    IDDMethod* dd::ComputeMethodAttrs_##name(IDDKernel*, IDDComponentModel*, IDDMethod** Obj) {                \
        return dd::method::attributes(Obj, dd::method::rows::name);                                           \
    }

// The head of a method body.
#define DD_METHOD_BODY(name)                                                                                   \
    void dd::ExecuteMethodBody_##name(IDDKernel* Kernel, IDDComponentModel* ComponentModel, BSTR* Name,        \
                                      IDDItem** Obj, VARIANT_BOOL* InAbort)
