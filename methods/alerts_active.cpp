// Active alerts: a method that has the device report its status afresh, and one that is valid only
// while no alert bit is set in the current status values.

#include "methods/frame.h"
#include "package/resolve.h"

namespace dd::method {
namespace {

constexpr Text device_status = u"device_status"_t;
constexpr Text polling_address = u"polling_address"_t;
constexpr Text status_0 = u"device_specific_status_0"_t;
constexpr Text status_1 = u"device_specific_status_1"_t;
constexpr Text status_2 = u"device_specific_status_2"_t;
constexpr Text status_3 = u"device_specific_status_3"_t;
constexpr Text status_4 = u"device_specific_status_4"_t;

// One alert term: the variable's value And the mask; with `atPollingAddressZero`, also And
// (polling_address = 0), the comparison giving all bits set or none.
struct AlertTerm {
    Text variable;
    LONG mask;
    bool atPollingAddressZero = false;
};

constexpr AlertTerm kAlertTerms[] = {
    {status_0, 0x40},      {status_2, 0x80}, {status_4, 0x01}, {status_1, 0x09}, {status_2, 0x20},
    {status_2, 0x40},      {status_2, 0x02}, {status_3, 0x20}, {status_4, 0x48}, {status_4, 0x80},
    {status_4, 0x26},      {device_status, 0x05}, {status_3, 0x01}, {device_status, 0x08, true},
    {status_0, 0x80},      {status_1, 0x02}, {status_1, 0x80}, {status_3, 0xD0}, {status_2, 0x01},
};


// The Or of every term, each evaluated whatever the earlier ones gave.
LONG activeAlertBits(IDDKernel* Kernel) {
    LONG any = 0;
    for (const AlertTerm& t : kAlertTerms) {
        LONG term = currentInteger(Kernel, t.variable) & t.mask;
        if (t.atPollingAddressZero) term &= currentEquals(Kernel, polling_address, 0) ? -1 : 0;
        any |= term;
    }
    return any;
}

}  // namespace

namespace rows {
constexpr Attributes method_refresh_alert_Y62{.label = u"|en|Refresh Alerts"_t, .help = u""_t};
constexpr Attributes method_no_active_alerts_Y62{.label = u"|en|Active Alerts"_t, .help = u""_t};
}  // namespace rows

}  // namespace dd::method

DD_METHOD_ATTRIBUTES(method_refresh_alert_Y62)

DD_METHOD_BODY(method_refresh_alert_Y62) {
    using namespace dd::method;
    constexpr Text status = u"status"_t;
    constexpr LONG read_additional_device_status = 48;
    MethodRun m(Kernel, ComponentModel, Name, Obj, InAbort, {charArray(status, CharArrayLength_StatusLength)});
    m.run([&] {
        m.setCommStatusHandling(StatusMask_AllBits, StatusHandlingAction_Ignore);
        m.setDeviceStatusHandling(StatusMask_AllBits, StatusHandlingAction_Ignore);
        m.setAllResponseCodesHandling(StatusHandlingAction_Ignore);
        m.send(read_additional_device_status, status);
        m.delay(3, u"|en|Reading Device Status"_t);
    });
}

// Valid while no alert is active; the validity is computed before the label and help.
IDDMethod* dd::ComputeMethodAttrs_method_no_active_alerts_Y62(IDDKernel* Kernel, IDDComponentModel*, IDDMethod** Obj) {
    using namespace dd::method;
    IDDMethod* method = need(Obj ? *Obj : nullptr);
    hr(method->put_Validity(VARIANT_TRUE));
    hr(method->put_Validity(activeAlertBits(Kernel) != 0 ? VARIANT_FALSE : VARIANT_TRUE));
    return attributes(Obj, rows::method_no_active_alerts_Y62);
}

DD_METHOD_BODY(method_no_active_alerts_Y62) {
    using namespace dd::method;
    MethodRun m(Kernel, ComponentModel, Name, Obj, InAbort, {});
    m.run([&] { m.acknowledge(u"|en|No Active Alerts"_t); });
}
