// Read and write twins for the message, for tag, descriptor and date, and for the final assembly number.
#include "commands/frame.h"
#include "commands/response_texts.h"

namespace dd::cmd::rows {

// The rows pair a read with a write of the same fields: 12 with 17, 13 with 18, and 16 with 19.
// Each read offers only codes 0, 16 and 32.
constexpr CommandRow read_message{
    .number = 12,
    .operation = Read,
    .reply = {var(u"response_code"_t), var(u"device_status"_t), var(u"message"_t)},
    .codes = {{0, Success, kNoSpecificError},
              {16, ModeError, kAccessRestricted},
              {32, ModeError, kBusy}},
};

// Each write sends its fields and gets them echoed in the reply. Writes add codes 5, 6 and 7 to
// the read's set of codes.
constexpr CommandRow write_message{
    .number = 17,
    .operation = Write,
    .request = {var(u"message"_t)},
    .reply = {var(u"response_code"_t), var(u"device_status"_t), var(u"message"_t)},
    .codes = {{0, Success, kNoSpecificError},
              {5, DataEntryError, kTooFewDataBytesReceived},
              {6, MiscError, kFieldDeviceSpecificError},
              {7, ModeError, kInWriteProtectMode},
              {16, ModeError, kAccessRestricted},
              {32, ModeError, kBusy}},
};

// Tag, descriptor and date travel as three separate fields, in the same order in command 13's
// reply and in command 18's request and reply.
constexpr CommandRow read_tag_descriptor_date{
    .number = 13,
    .operation = Read,
    .reply = {var(u"response_code"_t), var(u"device_status"_t), var(u"tag"_t), var(u"descriptor"_t),
              var(u"date"_t)},
    .codes = {{0, Success, kNoSpecificError},
              {16, ModeError, kAccessRestricted},
              {32, ModeError, kBusy}},
};

// Only this write adds code 9, kInvalidDateCodeDetected, a DataEntryError whose text has only an
// English segment.
constexpr CommandRow write_tag_descriptor_date{
    .number = 18,
    .operation = Write,
    .request = {var(u"tag"_t), var(u"descriptor"_t), var(u"date"_t)},
    .reply = {var(u"response_code"_t), var(u"device_status"_t), var(u"tag"_t), var(u"descriptor"_t),
              var(u"date"_t)},
    .codes = {{0, Success, kNoSpecificError},
              {5, DataEntryError, kTooFewDataBytesReceived},
              {6, MiscError, kFieldDeviceSpecificError},
              {7, ModeError, kInWriteProtectMode},
              {9, DataEntryError, kInvalidDateCodeDetected},
              {16, ModeError, kAccessRestricted},
              {32, ModeError, kBusy}},
};

// A read of the single final_assembly_number field, with the same codes as the other two reads.
constexpr CommandRow read_final_assembly_number{
    .number = 16,
    .operation = Read,
    .reply = {var(u"response_code"_t), var(u"device_status"_t), var(u"final_assembly_number"_t)},
    .codes = {{0, Success, kNoSpecificError},
              {16, ModeError, kAccessRestricted},
              {32, ModeError, kBusy}},
};

// It has the same codes as write_message, command 17, and the same echo of the written field.
constexpr CommandRow write_final_assembly_number{
    .number = 19,
    .operation = Write,
    .request = {var(u"final_assembly_number"_t)},
    .reply = {var(u"response_code"_t), var(u"device_status"_t), var(u"final_assembly_number"_t)},
    .codes = {{0, Success, kNoSpecificError},
              {5, DataEntryError, kTooFewDataBytesReceived},
              {6, MiscError, kFieldDeviceSpecificError},
              {7, ModeError, kInWriteProtectMode},
              {16, ModeError, kAccessRestricted},
              {32, ModeError, kBusy}},
};

}  // namespace dd::cmd::rows

// All six rows are passed to DD_COMMAND_ROW, read before write for each pair.
DD_COMMAND_ROW(read_message)
DD_COMMAND_ROW(write_message)
DD_COMMAND_ROW(read_tag_descriptor_date)
DD_COMMAND_ROW(write_tag_descriptor_date)
DD_COMMAND_ROW(read_final_assembly_number)
DD_COMMAND_ROW(write_final_assembly_number)
