#include "hostlib/runtime.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

#include "hostlib/items.h"
#include "hostlib/methods.h"

namespace hostlib {

namespace {

std::string nameOf(BSTR s) { return toUtf8(bstrView(s)); }

template <class T>
T takeOr(std::deque<T>& queue, T fallback) {
    if (queue.empty()) return fallback;
    T front = std::move(queue.front());
    queue.pop_front();
    return front;
}

// The value as a real, as the host converts it; false for a value that is not a number.
bool toReal(const VARIANT& v, double& out) {
    switch (v.vt) {
        case VT_EMPTY: out = 0; return true;
        case VT_I2: out = v.iVal; return true;
        case VT_I4: out = v.lVal; return true;
        case VT_UI1: out = v.bVal; return true;
        case VT_BOOL: out = v.boolVal; return true;
        case VT_R4: out = v.fltVal; return true;
        case VT_R8: out = v.dblVal; return true;
        default: return false;
    }
}

// Fills a status array: element 0 the response code, then the status bytes.
HRESULT fillStatus(IDDCharArray* array, BYTE code, const std::vector<BYTE>& status) {
    auto* chars = hostCast<DDCharArray>(array);
    if (!chars) return DISP_E_TYPEMISMATCH;
    std::vector<BYTE> bytes;
    bytes.reserve(status.size() + 1);
    bytes.push_back(code);
    for (BYTE b : status) bytes.push_back(b);
    chars->fill(bytes);
    return S_OK;
}

HRESULT charArray(IDDCharArray** p, IDDCharArray*& out) {
    if (!p || !*p) return E_POINTER;
    if (!hostCast<DDCharArray>(*p)) return DISP_E_TYPEMISMATCH;
    out = *p;
    return S_OK;
}

// Writes an entered value into a by-reference local.
HRESULT writeLocal(VARIANT& local, double value) {
    if (!(local.vt & VT_BYREF) || (local.vt & VT_ARRAY) || !local.plVal) return DISP_E_TYPEMISMATCH;
    const auto inRange = [&](double lo, double hi) { return std::nearbyint(value) >= lo && std::nearbyint(value) <= hi; };
    switch (local.vt & VT_TYPEMASK) {
        case VT_R4:  // beyond the single range: the infinity of its sign
            *local.pfltVal = std::fabs(value) > std::numeric_limits<FLOAT>::max() && !std::isinf(value)
                                 ? std::copysign(std::numeric_limits<FLOAT>::infinity(), static_cast<FLOAT>(value > 0 ? 1 : -1))
                                 : static_cast<FLOAT>(value);
            return S_OK;
        case VT_R8: *local.pdblVal = value; return S_OK;
        case VT_I4:
            if (!inRange(-2147483648.0, 2147483647.0)) return DISP_E_OVERFLOW;
            *local.plVal = static_cast<LONG>(std::nearbyint(value));
            return S_OK;
        case VT_I2:
            if (!inRange(-32768.0, 32767.0)) return DISP_E_OVERFLOW;
            *local.piVal = static_cast<SHORT>(std::nearbyint(value));
            return S_OK;
        default: return DISP_E_TYPEMISMATCH;
    }
}

bool isTagChar(char16_t c) { return (c >= u'a' && c <= u'z') || c == u' '; }

}  // namespace

std::u16string languageText(std::u16string_view text, std::u16string_view language) {
    struct Segment {
        std::u16string_view tag, body;
    };
    std::vector<Segment> segments;
    std::size_t start = 0;         // start of the current segment's body
    std::u16string_view tag;       // its tag ("" for the untagged lead)
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != u'|') continue;
        std::size_t j = i + 1;
        while (j < text.size() && j - i <= 8 && isTagChar(text[j])) ++j;
        if (j >= text.size() || text[j] != u'|' || j - i < 3 || text[i + 1] == u' ') continue;
        segments.push_back({tag, text.substr(start, i - start)});
        tag = text.substr(i + 1, j - i - 1);
        start = j + 1;
        i = j;
    }
    segments.push_back({tag, text.substr(start)});
    auto isEnglish = [](const Segment& s) { return (s.tag.empty() && !s.body.empty()) || s.tag == u"en" || s.tag.starts_with(u"en "); };
    if (language != u"en")
        for (const auto& s : segments)
            if (s.tag == language) return std::u16string(s.body);
    for (const auto& s : segments) {
        if (isEnglish(s)) return std::u16string(s.body);
    }
    return std::u16string(text);
}

std::u16string englishText(std::u16string_view text) { return languageText(text, u"en"); }

HRESULT createScriptedRuntime(MethodScript& script, IDDItem* /*item*/, BSTR* name, IDispatch** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    return guarded([&] {
        RunRecord record;
        record.method = name ? nameOf(*name) : std::string();
        script.runs.push_back(std::move(record));
        auto runtime = makeHostObject<ScriptedRuntime>(script, script.runs.size() - 1);
        *out = static_cast<IDDMethodRuntime*>(runtime.get());
        (*out)->AddRef();
        return S_OK;
    });
}

ScriptedRuntime::~ScriptedRuntime() {
    if (limitArmed_) limitArmed_->clearFaults();
}

void ScriptedRuntime::show(std::string_view what, std::u16string_view text) {
    if (script_.console) script_.console->show(what, text);
}

std::optional<EditAnswer> ScriptedRuntime::nextEdit(std::deque<EditAnswer>& queue, BSTR prompt, std::string_view name) {
    if (!queue.empty() || !script_.console) return takeOr(queue, EditAnswer{});
    auto answer = script_.console->edit(bstrView(prompt), name);
    if (!answer) userAbort();
    return answer;
}

void ScriptedRuntime::userAbort() { record().aborted = true; }

bool ScriptedRuntime::step() {
    ++script_.calls;
    // A script that runs away (a loop whose answers never end it): the user aborts, and every host call
    // on this thread fails until the runtime is released, so that even an abort method's loop ends.
    if (script_.callLimit != 0 && script_.calls > script_.callLimit) {
        limitArmed_ = &Instruments::get();
        limitArmed_->failAt(limitArmed_->calls() + 1, E_ABORT, true);
        record().aborted = true;
        return true;
    }
    if (script_.userAbortAt == 0 || script_.calls != script_.userAbortAt) return false;
    record().aborted = true;
    return true;
}

const Variant* ScriptedRuntime::lookup(BSTR name) const {
    auto it = script_.values.find(nameOf(name));
    return it == script_.values.end() ? nullptr : std::addressof(it->second);
}

HRESULT ScriptedRuntime::handling(const char* member, std::vector<LONG> args) {
    step();
    record().handling.push_back({member, std::move(args)});
    return S_OK;
}

HRESULT ScriptedRuntime::assign(Call& call, BSTR name, Variant value, VARIANT_BOOL* result) {
    if (!result) return E_POINTER;
    step();
    script_.values.insert_or_assign(nameOf(name), std::move(value));
    *result = VARIANT_TRUE;
    call.result(Bool{*result});
    return S_OK;
}

HRESULT ScriptedRuntime::get_Aborted(VARIANT_BOOL* result) {
    HOST_CALL("get_Aborted");
    if (!result) return E_POINTER;
    step();
    *result = record().aborted ? VARIANT_TRUE : VARIANT_FALSE;
    call_.result(Bool{*result});
    return S_OK;
}

HRESULT ScriptedRuntime::get_AbortMethods(IDispatch** result) {
    HOST_CALL("get_AbortMethods");
    if (!result) return E_POINTER;
    *result = nullptr;
    return guarded([&] {
        step();
        ComPtr<ICollection> list;
        HRESULT hr = CreateCollection(&list);
        if (FAILED(hr)) return hr;
        if (!list) return E_OUTOFMEMORY;
        for (const auto& name : record().abortMethods) {
            auto reference = makeHostObject<DDItemReference>();
            reference->set(name, DDItemKind_Method);
            Variant item = Variant::dispatch(static_cast<IDDItemReference*>(reference.get()));
            VARIANT missing1 = MissingArgument(), missing2 = MissingArgument(), missing3 = MissingArgument();
            hr = list->Add(item.get(), &missing1, &missing2, &missing3);
            if (FAILED(hr)) return hr;
        }
        call_.result(static_cast<IUnknown*>(list.get()));
        *result = list.detach();
        return S_OK;
    });
}

HRESULT ScriptedRuntime::SetCommStatusHandling(BYTE Mask, LONG Action) {
    HOST_CALL("SetCommStatusHandling", Mask, Action);
    return guarded([&] { return handling("SetCommStatusHandling", {Mask, Action}); });
}

HRESULT ScriptedRuntime::SetAllResponseCodesHandling(LONG Action) {
    HOST_CALL("SetAllResponseCodesHandling", Action);
    return guarded([&] { return handling("SetAllResponseCodesHandling", {Action}); });
}

HRESULT ScriptedRuntime::SetNoDeviceHandling(LONG Action) {
    HOST_CALL("SetNoDeviceHandling", Action);
    return guarded([&] { return handling("SetNoDeviceHandling", {Action}); });
}

HRESULT ScriptedRuntime::SetResponseCodeHandling(BYTE Code, LONG Action) {
    HOST_CALL("SetResponseCodeHandling", Code, Action);
    return guarded([&] { return handling("SetResponseCodeHandling", {Code, Action}); });
}

HRESULT ScriptedRuntime::SetDeviceStatusHandling(BYTE Mask, LONG Action) {
    HOST_CALL("SetDeviceStatusHandling", Mask, Action);
    return guarded([&] { return handling("SetDeviceStatusHandling", {Mask, Action}); });
}

HRESULT ScriptedRuntime::SetCommErrorHandling(LONG Action) {
    HOST_CALL("SetCommErrorHandling", Action);
    return guarded([&] { return handling("SetCommErrorHandling", {Action}); });
}

HRESULT ScriptedRuntime::Abort(VARIANT_BOOL* Flag) {
    HOST_CALL("Abort", BoolRef{Flag});
    if (!Flag) return E_POINTER;
    step();
    record().aborted = true;
    return S_OK;
}

HRESULT ScriptedRuntime::Acknowledge(BSTR Prompt, VARIANT* Ids, LONG* result) {
    HOST_CALL("Acknowledge", Prompt, Ids);
    if (!Ids || !result) return E_POINTER;
    return guarded([&] {
        show("Acknowledge", bstrView(Prompt));
        *result = step() ? 1 : 0;
        return S_OK;
    });
}

HRESULT ScriptedRuntime::AddAbortMethod(BSTR MethodName, VARIANT_BOOL* result) {
    HOST_CALL("AddAbortMethod", MethodName);
    if (!result) return E_POINTER;
    return guarded([&] {
        step();
        record().abortMethods.emplace_back(bstrView(MethodName));
        *result = VARIANT_TRUE;
        call_.result(Bool{*result});
        return S_OK;
    });
}

HRESULT ScriptedRuntime::AssignFloat(BSTR VarName, FLOAT Value, VARIANT_BOOL* result) {
    HOST_CALL("AssignFloat", VarName, Value);
    return guarded([&] { return assign(call_, VarName, Variant::r4(Value), result); });
}

HRESULT ScriptedRuntime::AssignInt(BSTR VarName, LONG Value, VARIANT_BOOL* result) {
    HOST_CALL("AssignInt", VarName, Value);
    return guarded([&] { return assign(call_, VarName, Variant::i4(Value), result); });
}

HRESULT ScriptedRuntime::Delay(LONG Seconds, BSTR Prompt, VARIANT* Ids) {
    HOST_CALL("Delay", Seconds, Prompt, Ids);
    if (!Ids) return E_POINTER;
    return guarded([&] {
        show("Delay " + std::to_string(Seconds) + " s", bstrView(Prompt));
        step();
        return S_OK;
    });
}

HRESULT ScriptedRuntime::DisplayResponseStatus(LONG Command, BYTE ResponseCode) {
    HOST_CALL("DisplayResponseStatus", Command, ResponseCode);
    return guarded([&] {
        show("Response code " + std::to_string(ResponseCode) + " of command " + std::to_string(Command), u"");
        step();
        return S_OK;
    });
}

HRESULT ScriptedRuntime::DisplayXmtrStatus(BSTR VarName, SHORT Value) {
    HOST_CALL("DisplayXmtrStatus", VarName, Value);
    return guarded([&] {
        show("Status " + nameOf(VarName) + " bits " + std::to_string(Value), u"");
        step();
        return S_OK;
    });
}

HRESULT ScriptedRuntime::FAssign(BSTR VarName, FLOAT Value, VARIANT_BOOL* result) {
    HOST_CALL("FAssign", VarName, Value);
    return guarded([&] { return assign(call_, VarName, Variant::r4(Value), result); });
}

HRESULT ScriptedRuntime::FVarValue(BSTR VarName, DOUBLE* result) {
    HOST_CALL("FVarValue", VarName);
    if (!result) return E_POINTER;
    const Variant* v = lookup(VarName);
    if (!v) return DISP_E_MEMBERNOTFOUND;
    double value = 0;
    if (!toReal(v->raw(), value)) return DISP_E_TYPEMISMATCH;
    step();
    *result = value;
    call_.result(*result);
    return S_OK;
}

HRESULT ScriptedRuntime::GetDevVarValue(BSTR Prompt, VARIANT* Ids, BSTR VarName, LONG* result) {
    HOST_CALL("GetDevVarValue", Prompt, Ids, VarName);
    if (!Ids || !result) return E_POINTER;
    return guarded([&] {
        std::optional<EditAnswer> answer;
        if (!step()) answer = nextEdit(script_.devVarEdits, Prompt, nameOf(VarName));
        if (!answer) {
            *result = 1;
        } else {
            if (answer->accept && answer->value)
                script_.values.insert_or_assign(nameOf(VarName), Variant::r8(*answer->value));
            *result = answer->accept ? 0 : 1;
        }
        call_.result(*result);
        return S_OK;
    });
}

HRESULT ScriptedRuntime::GetLocalVarValue(BSTR Prompt, VARIANT* Ids, VARIANT* LocalValue, LONG* result) {
    HOST_CALL("GetLocalVarValue", Prompt, Ids, LocalValue);
    if (!Ids || !LocalValue || !result) return E_POINTER;
    if (!(LocalValue->vt & VT_BYREF)) return DISP_E_TYPEMISMATCH;
    return guarded([&] {
        std::optional<EditAnswer> answer;
        if (!step()) answer = nextEdit(script_.localVarEdits, Prompt, "local value");
        *result = answer && answer->accept ? 0 : 1;
        if (answer && answer->accept && answer->value)
            if (HRESULT hr = writeLocal(*LocalValue, *answer->value); FAILED(hr)) return hr;
        call_.result(*result);
        return S_OK;
    });
}

HRESULT ScriptedRuntime::GetMoreStatus(IDDCharArray** Status, IDDCharArray** MoreStatus, LONG* result) {
    HOST_CALL("GetMoreStatus", Status, MoreStatus);
    IDDCharArray* status = nullptr;
    IDDCharArray* more = nullptr;
    if (!result) return E_POINTER;
    if (HRESULT hr = charArray(Status, status); FAILED(hr)) return hr;
    if (HRESULT hr = charArray(MoreStatus, more); FAILED(hr)) return hr;
    return guarded([&] {
        if (!step()) {
            MoreStatusReply reply = takeOr(script_.moreStatus, MoreStatusReply{});
            fillStatus(status, reply.responseCode, reply.status);
            hostCast<DDCharArray>(more)->fill(reply.data);
        }
        *result = 0;
        return S_OK;
    });
}

HRESULT ScriptedRuntime::IAssign(BSTR VarName, SHORT Value, VARIANT_BOOL* result) {
    HOST_CALL("IAssign", VarName, Value);
    return guarded([&] { return assign(call_, VarName, Variant::i2(Value), result); });
}

HRESULT ScriptedRuntime::IVarValue(BSTR VarName, SHORT* result) {
    HOST_CALL("IVarValue", VarName);
    if (!result) return E_POINTER;
    const Variant* v = lookup(VarName);
    if (!v) return DISP_E_MEMBERNOTFOUND;
    double value = 0;
    if (!toReal(v->raw(), value)) return DISP_E_TYPEMISMATCH;
    value = std::nearbyint(value);  // halves to even
    if (!(value >= -32768.0 && value <= 32767.0)) return DISP_E_OVERFLOW;
    step();
    *result = static_cast<SHORT>(value);
    call_.result(*result);
    return S_OK;
}

HRESULT ScriptedRuntime::ProcessAbort() {
    HOST_CALL("ProcessAbort");
    step();
    record().aborted = true;
    return S_OK;
}

HRESULT ScriptedRuntime::PutMessage(BSTR Text, VARIANT* Ids) {
    HOST_CALL("PutMessage", Text, Ids);
    if (!Ids) return E_POINTER;
    return guarded([&] {
        show("Message", bstrView(Text));
        step();
        return S_OK;
    });
}

HRESULT ScriptedRuntime::RemoveAbortMethod(BSTR MethodName, VARIANT_BOOL* result) {
    HOST_CALL("RemoveAbortMethod", MethodName);
    if (!result) return E_POINTER;
    step();
    auto& list = record().abortMethods;
    auto it = std::find(list.begin(), list.end(), bstrView(MethodName));
    const bool found = it != list.end();
    if (found) list.erase(it);
    *result = found ? VARIANT_TRUE : VARIANT_FALSE;
    call_.result(Bool{*result});
    return S_OK;
}

HRESULT ScriptedRuntime::SaveValues(LONG* result) {
    HOST_CALL("SaveValues");
    if (!result) return E_POINTER;
    step();
    *result = 0;
    return S_OK;
}

HRESULT ScriptedRuntime::SelectFromList(BSTR Prompt, VARIANT* Ids, BSTR Options, LONG* result) {
    HOST_CALL("SelectFromList", Prompt, Ids, Options);
    if (!Ids || !result) return E_POINTER;
    return guarded([&] {
        if (step()) {
            *result = -1;
        } else if (script_.choices.empty() && script_.console) {
            const auto chosen = script_.console->choose(bstrView(Prompt), bstrView(Options));
            if (chosen) *result = *chosen;
            else {
                userAbort();
                *result = -1;
            }
        } else {
            *result = takeOr(script_.choices, LONG{0});
        }
        call_.result(*result);
        return S_OK;
    });
}

HRESULT ScriptedRuntime::Send(LONG Command, IDDCharArray** Status, LONG* result) {
    HOST_CALL("Send", Command, Status);
    IDDCharArray* status = nullptr;
    if (!result) return E_POINTER;
    if (HRESULT hr = charArray(Status, status); FAILED(hr)) return hr;
    return guarded([&] {
        if (!step()) {
            CommandReply reply = takeOr(script_.replies, CommandReply{});
            fillStatus(status, reply.responseCode, reply.status);
        }
        *result = 0;
        return S_OK;
    });
}

HRESULT ScriptedRuntime::SendCommand(LONG Command, LONG* result) {
    HOST_CALL("SendCommand", Command);
    if (!result) return E_POINTER;
    return guarded([&] {
        if (!step()) takeOr(script_.replies, CommandReply{});
        *result = 0;
        return S_OK;
    });
}

HRESULT ScriptedRuntime::SetNumberOfRetries(LONG Count) {
    HOST_CALL("SetNumberOfRetries", Count);
    return guarded([&] { return handling("SetNumberOfRetries", {Count}); });
}

HRESULT ScriptedRuntime::VarId(BSTR VarName, SHORT* result) {
    HOST_CALL("VarId", VarName);
    if (!result) return E_POINTER;
    auto it = script_.varIds.find(nameOf(VarName));
    if (it == script_.varIds.end()) return DISP_E_MEMBERNOTFOUND;
    step();
    *result = it->second;
    call_.result(*result);
    return S_OK;
}

HRESULT ScriptedRuntime::AssignString(BSTR VarName, BSTR Value, VARIANT_BOOL* result) {
    HOST_CALL("AssignString", VarName, Value);
    return guarded([&] { return assign(call_, VarName, Variant::str(bstrView(Value)), result); });
}

HRESULT ScriptedRuntime::GetLanguageText(BSTR Text, BSTR* result) {
    HOST_CALL("GetLanguageText", Text);
    if (!result) return E_POINTER;
    *result = nullptr;
    return guarded([&] {
        step();
        const std::u16string english = englishText(bstrView(Text));
        *result = SysAllocStringLen(english.data(), static_cast<UINT>(english.size()));
        if (!*result) return E_OUTOFMEMORY;
        call_.result(*result);
        return S_OK;
    });
}

HRESULT ScriptedRuntime::SetLocals(ICollection** Locals) {
    HOST_CALL("SetLocals", Locals);
    if (!Locals || !*Locals) return E_POINTER;
    return guarded([&] {
        ICollection* table = *Locals;
        LONG count = 0;
        HRESULT hr = table->get_Count(&count);
        if (FAILED(hr)) return hr;
        std::vector<std::pair<std::string, std::string>> entries;
        for (LONG i = 1; i <= count; ++i) {
            Bstr key;
            hr = table->KeyAt(i, &key);
            if (FAILED(hr)) return hr;
            Variant index = Variant::i4(i);
            Variant value;
            hr = table->Item(index.get(), &value);
            if (FAILED(hr)) return hr;
            entries.emplace_back(key.utf8(), fmt(value.raw()));
        }
        step();
        locals_ = ComPtr<ICollection>(table);
        record().locals = std::move(entries);
        ++record().localsTables;
        return S_OK;
    });
}

}  // namespace hostlib
