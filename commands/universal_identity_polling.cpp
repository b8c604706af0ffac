// Who the device is and how it is polled: read unique identifier (also by tag) and write polling address.
#include "commands/frame.h"
#include "commands/response_texts.h"

namespace dd::cmd::rows {

// Command 0 takes no request. Its reply opens with response_code and device_status, as every row
// in these files does, then carries the fixed value 254 through constant(), then the identity
// fields. Only hardware_revision and physical_signaling_code give var a second argument, 248 and
// 7.
constexpr CommandRow read_unique_identifier{
    .number = 0,
    .operation = Read,
    .reply = {var(u"response_code"_t), var(u"device_status"_t), constant(254), var(u"manufacturer_id"_t),
              var(u"device_type"_t), var(u"request_preambles"_t), var(u"universal_revision"_t),
              var(u"transmitter_revision"_t), var(u"software_revision"_t), var(u"hardware_revision"_t, 248),
              var(u"physical_signaling_code"_t, 7), var(u"device_flags"_t), var(u"device_id"_t)},
    .codes = {{0, Success, kNoSpecificError},
              {6, MiscError, kFieldDeviceSpecificError},
              {16, ModeError, kAccessRestricted}},
};

// Command 11 carries the tag in its request and returns the same reply list as command 0, entry
// for entry. A change to either reply list has to be made in both. It lists only the success code.
constexpr CommandRow read_unique_identifier_with_tag{
    .number = 11,
    .operation = Command,
    .request = {var(u"tag"_t)},
    .reply = {var(u"response_code"_t), var(u"device_status"_t), constant(254), var(u"manufacturer_id"_t),
              var(u"device_type"_t), var(u"request_preambles"_t), var(u"universal_revision"_t),
              var(u"transmitter_revision"_t), var(u"software_revision"_t), var(u"hardware_revision"_t, 248),
              var(u"physical_signaling_code"_t, 7), var(u"device_flags"_t), var(u"device_id"_t)},
    .codes = {{0, Success, kNoSpecificError}},
};

// The written polling_address is echoed in the reply. Code 2 uses kInvalidPollAddressSelection,
// whose text has only an English segment, not the general kInvalidSelection.
constexpr CommandRow write_polling_address{
    .number = 6,
    .operation = Write,
    .request = {var(u"polling_address"_t)},
    .reply = {var(u"response_code"_t), var(u"device_status"_t), var(u"polling_address"_t)},
    .codes = {{0, Success, kNoSpecificError},
              {2, DataEntryError, kInvalidPollAddressSelection},
              {5, DataEntryError, kTooFewDataBytesReceived},
              {6, MiscError, kFieldDeviceSpecificError},
              {7, ModeError, kInWriteProtectMode},
              {12, ModeError, kInvalidModeSelection},
              {16, ModeError, kAccessRestricted}},
};

}  // namespace dd::cmd::rows

DD_COMMAND_ROW(read_unique_identifier)
DD_COMMAND_ROW(read_unique_identifier_with_tag)
DD_COMMAND_ROW(write_polling_address)
