/*
 * Implements MethodRun, which method bodies use to reach the method runtime. The constructor
 * allocates the declared locals, and every prompting call first hands the whole locals table to
 * the runtime by reference. The runtime therefore reads and writes the same storage that the body
 * reads through integer(), real(), element() and the char arrays. User-interaction, communication
 * and abort calls end with abortCheck. Once the runtime reports an abort outside an abort run,
 * abortCheck executes each listed abort method by name and throws LeaveBody. Value reads,
 * assignments, saveValues, abort-list edits and handling settings do not check for abort.
 */
#include "methods/frame.h"

#include <limits>
#include <new>
#include <utility>

namespace dd::method {

// With no label, returns the object untouched. Otherwise it sets Label, and Help when present, and
// returns *Obj.
IDDMethod* attributes(IDDMethod** Obj, const Attributes& a) {
    if (!a.label) return Obj ? *Obj : nullptr;
    IDDMethod* method = need(Obj ? *Obj : nullptr);
    hr(method->put_Label(arg(a.label)));
    if (a.help) hr(method->put_Help(arg(a.help)));
    return *Obj;
}

LONG add(LONG a, LONG b) {
    // The sum is formed in 64 bits so that overflow can be seen. For example, the LONG maximum
    // plus 1 fails with DISP_E_OVERFLOW instead of wrapping to the minimum.
    const long long sum = static_cast<long long>(a) + b;
    if (sum > std::numeric_limits<LONG>::max() || sum < std::numeric_limits<LONG>::min()) fail(DISP_E_OVERFLOW);
    return static_cast<LONG>(sum);
}

// --- locals -------------------------------------------------------------------------------------------

MethodRun::MethodRun(IDDKernel* Kernel, IDDComponentModel* ComponentModel, BSTR* Name, IDDItem** Obj,
                     VARIANT_BOOL* InAbort, std::initializer_list<LocalDecl> locals)
    : kernel_(Kernel), componentModel_(ComponentModel), name_(Name), obj_(Obj), inAbort_(InAbort) {
    // locals_ is filled only here, and reserving first keeps push_back from moving elements.
    // handLocals and idsArgument hand out addresses into these elements.
    locals_.reserve(locals.size());
    for (const LocalDecl& d : locals) locals_.push_back(Local{d});
    try {
        for (Local& l : locals_) {
            if (l.decl.kind != LocalKind::IntegerArray) continue;
            // Each integer array is zero-based with decl.size elements. A null result is reported
            // as bad_alloc.
            l.array = SafeArrayCreateVector(VT_I4, 0, static_cast<ULONG>(l.decl.size));
            if (!l.array) throw std::bad_alloc();
        }
        for (Local& l : locals_) {
            if (l.decl.kind != LocalKind::CharArray) continue;
            // Each char array is created and sized to its declared length, for example
            // CharArrayLength_StatusLength for a status local.
            l.chars = create<IDDCharArray>(CLSID_DDCharArray);
            hr(l.chars->put_Length(l.decl.size));
        }
    } catch (...) {
        releaseArrays();  // the destructor does not run for a constructor that throws
        throw;
    }
}

MethodRun::~MethodRun() { releaseArrays(); }

void MethodRun::releaseArrays() noexcept {
    for (Local& l : locals_)
        if (l.array) SafeArrayDestroy(std::exchange(l.array, nullptr));
}

// Linear search on both kind and name, so an integer named "status" would not match the char array
// "status". A miss fails with E_INVALIDARG.
MethodRun::Local& MethodRun::local(Text name, LocalKind kind) {
    for (Local& l : locals_)
        if (l.decl.kind == kind && bstrView(arg(l.decl.name)) == bstrView(arg(name))) return l;
    fail(E_INVALIDARG);  // a body names only its own locals
}

LONG& MethodRun::integer(Text name) { return local(name, LocalKind::Integer).integer; }
FLOAT& MethodRun::real(Text name) { return local(name, LocalKind::Real).real; }
IDDCharArray* MethodRun::chars(Text name) { return local(name, LocalKind::CharArray).chars.get(); }

LONG& MethodRun::element(Text integerArray, LONG index) {
    SAFEARRAY* a = local(integerArray, LocalKind::IntegerArray).array;
    // The index must lie in [0, count). For the two-element var_ids, index 2 fails with
    // DISP_E_BADINDEX.
    if (index < 0 || static_cast<ULONG>(index) >= a->count) fail(DISP_E_BADINDEX);
    return static_cast<LONG*>(a->data)[index];
}

BYTE MethodRun::item(Text charArrayLocal, LONG index) {
    BYTE b = 0;
    // Returns one byte of the char array. The shared steps read byte 0 of a status local as the
    // response code.
    hr(need(chars(charArrayLocal))->get_Item(index, &b));
    return b;
}

bool MethodRun::codeIsNoneOf(Text statusLocal, std::initializer_list<BYTE> codes) {
    bool none = true;
    // Reads byte 0 once per listed code. An empty list gives true.
    for (BYTE code : codes) none = (item(statusLocal, 0) != code) && none;
    return none;
}

bool MethodRun::codeIsAnyOf(Text statusLocal, std::initializer_list<BYTE> codes) {
    bool any = false;
    // An empty list gives false. For status byte 65 and codes {65, 112}, the result is true.
    for (BYTE code : codes) any = (item(statusLocal, 0) == code) || any;
    return any;
}

Bstr MethodRun::text(Text charArrayLocal) {
    Bstr t;
    hr(need(chars(charArrayLocal))->get_Text(&t));
    return t;
}

void MethodRun::setText(Text charArrayLocal, BSTR value) { hr(need(chars(charArrayLocal))->put_Text(value)); }

void MethodRun::languageText(Text charArrayLocal, Text text) {
    Bstr result;
    // The runtime picks the current language's section of the multilingual text, and the result
    // replaces the local's text.
    hr(runtime()->GetLanguageText(arg(text), &result));
    setText(charArrayLocal, result.get());
}

// --- runtime, locals table, abort check ------------------------------------------------------------

void MethodRun::obtainRuntime() {
    ComPtr<IDispatch> object;
    // The method runtime for this item and name is requested once, and the same object is queried
    // for both the runtime and execution interfaces.
    hr(need(componentModel_)->GetMethodRuntime(obj_ ? *obj_ : nullptr, name_, &object));
    runtime_ = as<IDDMethodRuntime>(object);
    execution_ = as<IDDMethodExecution>(object);
}

// Builds a new collection on each call, keyed by local name. Each item is a VT_BYREF pointer into
// locals_, so values the runtime writes during the call land in the body's locals.
void MethodRun::handLocals() {
    ComPtr<ICollection> table;
    hr(CreateCollection(&table));
    table_ = table;
    for (Local& l : locals_) {
        Variant key = Variant::str(bstrView(arg(l.decl.name)));
        // A null BSTR after building the key is treated as an allocation failure.
        if (!key.raw().bstrVal) throw std::bad_alloc();
        VARIANT item;
        VariantInit(&item);
        IDispatch* charsCopy = l.chars.get();
        switch (l.decl.kind) {
            case LocalKind::Integer:
                item.vt = VT_BYREF | VT_I4;
                item.plVal = &l.integer;
                break;
            case LocalKind::Real:
                item.vt = VT_BYREF | VT_R4;
                item.pfltVal = &l.real;
                break;
            case LocalKind::CharArray:
                item.vt = VT_BYREF | VT_DISPATCH;
                item.ppdispVal = &charsCopy;
                break;
            case LocalKind::IntegerArray:
                item.vt = VT_BYREF | VT_ARRAY | VT_I4;
                item.pparray = &l.array;
                break;
        }
        // The two optional arguments of Add are passed as missing.
        VARIANT missing = MissingArgument();
        VARIANT missingToo = MissingArgument();
        hr(table->Add(&item, key.get(), &missing, &missingToo));
    }
    ICollection* handed = table.get();
    // The table goes to the runtime through a pointer to the interface pointer.
    hr(runtime()->SetLocals(&handed));
}

BSTR MethodRun::promptText(const Prompt& p, Bstr& holder) {
    // A prompt names either a literal or a char-array local. The local's text is copied into
    // holder, which the caller keeps alive until the runtime call returns.
    if (!p.local) return arg(p.literal);  // a literal is passed as stored, without a copy
    holder = text(p.local);
    return holder.get();
}

VARIANT MethodRun::idsArgument(Ids ids, Variant& holder) {
    VARIANT v;
    VariantInit(&v);
    // Without an ids array, the runtime gets the 16-bit IdsArgument_NoIds value held in holder.
    // Otherwise it gets a reference to the local array, so it sees the current ids.
    if (!ids.array) {
        holder = Variant::i2(IdsArgument_NoIds);
        return holder.raw();
    }
    v.vt = VT_BYREF | VT_ARRAY | VT_I4;
    v.pparray = &local(ids.array, LocalKind::IntegerArray).array;
    return v;
}

void MethodRun::abortCheck() {
    VARIANT_BOOL aborted = VARIANT_FALSE;
    hr(runtime()->get_Aborted(&aborted));
    // Returns when no abort is pending, and also inside an abort run, so that abort methods run by
    // this check do not start it again.
    if (!aborted || inAbort()) return;

    // Walks the runtime's abort-method list as it stands now.
    auto walk = [&](auto&& each) {
        ComPtr<IDispatch> list;
        hr(runtime()->get_AbortMethods(&list));
        ComPtr<IEnumerable> enumerable = as<IEnumerable>(need(list));
        ComPtr<IUnknown> enumObject;
        hr(enumerable->get__NewEnum(&enumObject));
        ComPtr<IEnumVARIANT> entries = as<IEnumVARIANT>(need(enumObject));
        for (;;) {
            Variant entry;
            ULONG fetched = 0;
            hr(entries->Next(1, entry.get(), &fetched));
            if (fetched == 0) break;
            IUnknown* object = entry.type() == VT_DISPATCH ? entry.raw().pdispVal
                               : entry.type() == VT_UNKNOWN ? entry.raw().punkVal
                                                            : nullptr;
            if (entry.type() != VT_DISPATCH && entry.type() != VT_UNKNOWN) fail(DISP_E_TYPEMISMATCH);
            each(as<IDDItemReference>(need(object)));
        }
    };

    // The first pass resolves each entry through the catalog, then runs it by name with abortRun
    // set to true, against this run's item.
    walk([&](const ComPtr<IDDItemReference>& entry) {
        ComPtr<IDDItemCatalog> catalog;
        hr(need(componentModel_)->get_Catalog(&catalog));
        IDDItemReference* ref = entry.get();
        ComPtr<IDispatch> itemObject;
        hr(need(catalog)->get_Item(&ref, &itemObject));
        ComPtr<IDDItem> item = as<IDDItem>(need(itemObject));
        ComPtr<IDispatch> methodObject;
        hr(item->get_Method(&methodObject));
        ComPtr<IDDMethod> method = as<IDDMethod>(methodObject);
        Bstr name;
        hr(entry->get_Name(&name));
        BSTR nameArg = name.get();
        VARIANT_BOOL abortRun = VARIANT_TRUE;
        IDDItem* obj = obj_ ? *obj_ : nullptr;
        ExecuteMethodBodyByName(kernel_, componentModel_, &nameArg, &obj, &abortRun);
    });
    walk([&](const ComPtr<IDDItemReference>& entry) {
        IDDItemReference* ref = entry.get();
        ComPtr<IDispatch> resolved;
        hr(need(kernel_)->ResolveMethod(&ref, &resolved));
        ComPtr<IDDMethod> method = as<IDDMethod>(resolved);
    });
    // Thrown after the list has run, so the body's remaining steps are skipped.
    throw LeaveBody{};
}

// --- prompting and aborting calls -----------------------------------------------------------------

void MethodRun::acknowledge(Prompt prompt, Ids ids) {
    // The locals go out first, so the runtime sees current values while the prompt is shown.
    handLocals();
    Variant holder;
    VARIANT idArg = idsArgument(ids, holder);
    Bstr held;
    BSTR p = promptText(prompt, held);
    LONG result = 0;
    hr(runtime()->Acknowledge(p, &idArg, &result));
    abortCheck();
}

// Returns the runtime's selection. The bodies here treat 0 as the first option.
LONG MethodRun::selectFromList(Prompt prompt, Prompt options, Ids ids) {
    handLocals();
    Variant holder;
    VARIANT idArg = idsArgument(ids, holder);
    Bstr heldPrompt, heldOptions;
    BSTR p = promptText(prompt, heldPrompt);
    BSTR o = promptText(options, heldOptions);
    LONG result = 0;
    hr(runtime()->SelectFromList(p, &idArg, o, &result));
    abortCheck();
    return result;
}

LONG MethodRun::getDevVarValue(Prompt prompt, Text variable, Ids ids) {
    handLocals();
    Variant holder;
    VARIANT idArg = idsArgument(ids, holder);
    Bstr held;
    BSTR p = promptText(prompt, held);
    LONG result = 0;
    hr(runtime()->GetDevVarValue(p, &idArg, arg(variable), &result));
    abortCheck();
    return result;
}

void MethodRun::getLocalVarValue(Prompt prompt, Text realLocal, Ids ids) {
    handLocals();
    Variant holder;
    VARIANT idArg = idsArgument(ids, holder);
    Bstr held;
    BSTR p = promptText(prompt, held);
    VARIANT value;
    VariantInit(&value);
    // The runtime writes the entered value straight into the real local through this reference.
    value.vt = VT_BYREF | VT_R4;
    value.pfltVal = &real(realLocal);
    LONG result = 0;
    hr(runtime()->GetLocalVarValue(p, &idArg, &value, &result));
    abortCheck();
}

void MethodRun::delay(LONG seconds, Prompt prompt, Ids ids) {
    handLocals();
    Variant holder;
    VARIANT idArg = idsArgument(ids, holder);
    Bstr held;
    BSTR p = promptText(prompt, held);
    hr(runtime()->Delay(seconds, p, &idArg));
    abortCheck();
}

void MethodRun::putMessage(Prompt text, Ids ids) {
    handLocals();
    Variant holder;
    VARIANT idArg = idsArgument(ids, holder);
    Bstr held;
    BSTR t = promptText(text, held);
    hr(runtime()->PutMessage(t, &idArg));
    abortCheck();
}

void MethodRun::send(LONG command, Text statusLocal) {
    IDDCharArray* status = need(chars(statusLocal));
    LONG result = 0;
    // The status char array is passed by reference. The bodies then read the response code from
    // its byte 0.
    hr(runtime()->Send(command, &status, &result));
    abortCheck();
}

void MethodRun::sendCommand(LONG command) {
    LONG result = 0;
    hr(runtime()->SendCommand(command, &result));
    abortCheck();
}

void MethodRun::getMoreStatus(Text statusLocal, Text moreStatusLocal) {
    IDDCharArray* status = need(chars(statusLocal));
    IDDCharArray* more = need(chars(moreStatusLocal));
    LONG result = 0;
    hr(runtime()->GetMoreStatus(&status, &more, &result));
    abortCheck();
}

void MethodRun::displayResponseStatus(LONG command, BYTE responseCode) {
    hr(runtime()->DisplayResponseStatus(command, responseCode));
    abortCheck();
}

void MethodRun::displayXmtrStatus(Text variable, SHORT value) {
    hr(runtime()->DisplayXmtrStatus(arg(variable), value));
    abortCheck();
}

SHORT MethodRun::varId(Text variable) {
    SHORT id = 0;
    hr(runtime()->VarId(arg(variable), &id));
    abortCheck();
    return id;
}

void MethodRun::abort() {
    VARIANT_BOOL flag = VARIANT_FALSE;
    hr(runtime()->Abort(&flag));
    abortCheck();
}

void MethodRun::processAbort() {
    hr(runtime()->ProcessAbort());
    abortCheck();
}

// --- other calls ---------------------------------------------------------------------------------------

SHORT MethodRun::iVarValue(Text variable) {
    // Value reads and the assignments below make no abort check, so an abort takes effect only at
    // the next prompting or sending call.
    SHORT v = 0;
    hr(runtime()->IVarValue(arg(variable), &v));
    return v;
}

DOUBLE MethodRun::fVarValue(Text variable) {
    DOUBLE v = 0;
    hr(runtime()->FVarValue(arg(variable), &v));
    return v;
}

void MethodRun::iAssign(Text variable, SHORT value) {
    VARIANT_BOOL r = VARIANT_FALSE;
    hr(runtime()->IAssign(arg(variable), value, &r));
}
void MethodRun::assignInt(Text variable, LONG value) {
    VARIANT_BOOL r = VARIANT_FALSE;
    hr(runtime()->AssignInt(arg(variable), value, &r));
}
void MethodRun::fAssign(Text variable, FLOAT value) {
    VARIANT_BOOL r = VARIANT_FALSE;
    hr(runtime()->FAssign(arg(variable), value, &r));
}
void MethodRun::assignFloat(Text variable, FLOAT value) {
    VARIANT_BOOL r = VARIANT_FALSE;
    hr(runtime()->AssignFloat(arg(variable), value, &r));
}
void MethodRun::assignString(Text variable, Text value) {
    VARIANT_BOOL r = VARIANT_FALSE;
    hr(runtime()->AssignString(arg(variable), arg(value), &r));
}
void MethodRun::saveValues() {
    LONG r = 0;
    hr(runtime()->SaveValues(&r));
}
void MethodRun::addAbortMethod(Text method) {
    VARIANT_BOOL r = VARIANT_FALSE;
    hr(runtime()->AddAbortMethod(arg(method), &r));
}
void MethodRun::removeAbortMethod(Text method) {
    VARIANT_BOOL r = VARIANT_FALSE;
    hr(runtime()->RemoveAbortMethod(arg(method), &r));
}
void MethodRun::setCommStatusHandling(BYTE mask, LONG action) { hr(runtime()->SetCommStatusHandling(mask, action)); }
void MethodRun::setAllResponseCodesHandling(LONG action) { hr(runtime()->SetAllResponseCodesHandling(action)); }
void MethodRun::setNoDeviceHandling(LONG action) { hr(runtime()->SetNoDeviceHandling(action)); }
void MethodRun::setResponseCodeHandling(BYTE code, LONG action) { hr(runtime()->SetResponseCodeHandling(code, action)); }
void MethodRun::setDeviceStatusHandling(BYTE mask, LONG action) { hr(runtime()->SetDeviceStatusHandling(mask, action)); }
void MethodRun::setCommErrorHandling(LONG action) { hr(runtime()->SetCommErrorHandling(action)); }
void MethodRun::setNumberOfRetries(LONG count) { hr(runtime()->SetNumberOfRetries(count)); }

// --- shared steps ---------------------------------------------------------------------------------------

void MethodRun::standardPrologue() {
    // Comm status, response codes and device status are all ignored, so the body inspects the
    // status local itself.
    setCommStatusHandling(StatusMask_AllBits, StatusHandlingAction_Ignore);
    setAllResponseCodesHandling(StatusHandlingAction_Ignore);
    setDeviceStatusHandling(StatusMask_AllBits, StatusHandlingAction_Ignore);
}

void MethodRun::writeProtectGate() {
    // Command 15 refreshes write_protect before it is tested. When protected, the user
    // acknowledges the message and processAbort ends the run.
    sendCommand(15);
    if (iVarValue(u"write_protect"_t) == WriteProtectState_Protected) {
        acknowledge(kWriteProtectMessage);
        processAbort();
    }
}

void MethodRun::loopWarning() { acknowledge(kLoopWarning); }

void MethodRun::showResponse(LONG command, Text statusLocal) {
    // Only a non-success code is displayed. Byte 0 is read once for the test and once for the
    // display.
    if (item(statusLocal, 0) != HartResponseCode_Success) displayResponseStatus(command, item(statusLocal, 0));
}

void MethodRun::sendAndShow(LONG command, Text statusLocal) {
    send(command, statusLocal);
    showResponse(command, statusLocal);
}

// Shows the failing code, puts the abort notice into the notice local, and displays it for 2
// seconds. processAbort then runs the abort list.
void MethodRun::errorExit(LONG command, BYTE code, Text noticeLocal) {
    displayResponseStatus(command, code);
    languageText(noticeLocal, kAbortNotice);
    delay(2, textOf(noticeLocal));
    processAbort();
}

// The counter is not reset here; the caller sets its start. The loop continues while the device
// reports update in progress and the count before the poll is below the limit. With counter 0 and
// limit 3, it polls at most four times.
void MethodRun::timedPolling(Text progress, Text counter, Text delayLocal, Text limitLocal, Text statusLocal,
                             Text moreStatusLocal) {
    LONG previous = 0;
    do {
        delay(integer(delayLocal), progress);
        getMoreStatus(statusLocal, moreStatusLocal);
        previous = integer(counter);
        integer(counter) = add(previous, 1);
    } while (item(statusLocal, 0) == HartResponseCode_UpdateInProgress && previous < integer(limitLocal));
}

void MethodRun::selfTestPolling(Text counter, Text statusLocal, Text moreStatusLocal) {
    // Device absence is retried during self-test, and the counter starts at 0. Polling goes on
    // while the device is busy or updating, at most PollLimit_SelfTestPolls + 1 times.
    setNoDeviceHandling(StatusHandlingAction_Retry);
    integer(counter) = 0;
    LONG previous = 0;
    do {
        getMoreStatus(statusLocal, moreStatusLocal);
        previous = integer(counter);
        integer(counter) = add(previous, 1);
    } while (codeIsAnyOf(statusLocal, {HartResponseCode_Busy, HartResponseCode_UpdateInProgress}) &&
             previous < PollLimit_SelfTestPolls);
}

}  // namespace dd::method
