// The device status page: its label grades the device from its status bytes, read afresh at every
// computation; its entries are fixed.
#include "menus/frame.h"

namespace dd::menu::rows {
namespace {

constexpr Text device_status = u"device_status"_t;
constexpr Text polling_address = u"polling_address"_t;
constexpr Text status_0 = u"device_specific_status_0"_t;
constexpr Text status_1 = u"device_specific_status_1"_t;
constexpr Text status_2 = u"device_specific_status_2"_t;
constexpr Text status_3 = u"device_specific_status_3"_t;
constexpr Text status_4 = u"device_specific_status_4"_t;

struct Term {
    Text variable;
    SHORT mask;
};

// The Or of the masked values, every term read in order.
LONG anyBits(Frame& f, std::initializer_list<Term> terms) {
    LONG bits = 0;
    for (const Term& t : terms) bits |= f.masked(t.variable, t.mask);
    return bits;
}

// Most severe grade first; Good when no listed bit is set.
void statusLabel(Frame& f) {
    f.label(u""_t);
    if (anyBits(f, {{status_0, 0x40}, {status_2, 0x80}, {status_4, 0x01}}))
        return f.label(u"|en zz|Device Status: Failed"_t);
    if (anyBits(f, {{status_2, 0x20}, {status_1, 0x09}, {status_2, 0x40}, {status_2, 0x02}, {status_3, 0x20},
                    {status_4, 0x48}, {status_4, 0x80}, {status_4, 0x26}, {device_status, 0x05}, {status_3, 0x01}}))
        return f.label(u"|en zz|Device Status: Maintenance"_t);
    LONG advisory = f.masked(device_status, 0x08);
    advisory &= f.equals(polling_address, 0);
    advisory |= anyBits(f, {{status_0, 0x80}, {status_1, 0x02}, {status_1, 0x80}, {status_3, 0xD0}, {status_2, 0x01}});
    if (advisory) return f.label(u"|en zz|Device Status: Advisory"_t);
    f.label(u"|en zz|Device Status: Good"_t);
}

}  // namespace

constexpr Menu device_status_menu{
    .entries = {method(u"method_refresh_alert_Y62"_t), variable(device_status, DisplayValue | ReadOnly),
                variable(status_0, DisplayValue | ReadOnly), variable(status_1, DisplayValue | ReadOnly),
                variable(status_2, DisplayValue | ReadOnly), variable(status_3, DisplayValue | ReadOnly),
                variable(status_4, DisplayValue | ReadOnly),
                variable(u"device_specific_status_5"_t, DisplayValue | ReadOnly)},
    .labelRule = statusLabel,
};

}  // namespace dd::menu::rows

DD_MENU_ROW(device_status_menu)
