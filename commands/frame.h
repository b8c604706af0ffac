// The command-attribute procedure: one interpreter that fills a host command from a constexpr row:
// number, operation, one transaction with its request and reply items in wire order, and the
// response codes with their texts.
#pragma once

#include <initializer_list>

#include "host/commands.h"
#include "host/items.h"
#include "package/frame.h"
#include "package/procedures.h"
#include "package/text.h"
#include "relations/reference.h"

namespace dd::cmd {

// --- vocabulary of the rows ---------------------------------------------------------------------

inline constexpr LONG Read = DDCommandOperation_Read, Write = DDCommandOperation_Write,
                      Command = DDCommandOperation_Command;

inline constexpr LONG Success = DDResponseCodeType_Success, DataEntryWarning = DDResponseCodeType_DataEntryWarning,
                      MiscWarning = DDResponseCodeType_MiscWarning, DataEntryError = DDResponseCodeType_DataEntryError,
                      ModeError = DDResponseCodeType_ModeError, ProcessError = DDResponseCodeType_ProcessError,
                      MiscError = DDResponseCodeType_MiscError;

// deviceVariables[indexVariable].member, with the place of the expression in its source for the
// reference-error messages.
struct DeviceVariableReference {
    Text indexVariable;
    Text member;
    Text stem;  // ref::Univ5_2 or ref::Cmn7_4
    int line;
    int column;
};

// A data item: a named variable (with its mask and qualifiers), a constant, or an evaluated reference.
struct DataItem {
    Text variable = nullptr;
    LONG mask = 0;
    bool info = false;
    bool index = false;
    bool constant = false;
    SHORT value = 0;
    const DeviceVariableReference* evaluated = nullptr;
};

// Item constructors, so that a layout reads like the description.
constexpr DataItem var(Text name, LONG mask = 0) { return {.variable = name, .mask = mask}; }
constexpr DataItem info(Text name) { return {.variable = name, .info = true}; }
constexpr DataItem infoIndex(Text name) { return {.variable = name, .info = true, .index = true}; }
constexpr DataItem constant(SHORT value) { return {.constant = true, .value = value}; }
constexpr DataItem evaluated(const DeviceVariableReference& r, bool withInfo = false) {
    return {.info = withInfo, .evaluated = &r};
}

struct ResponseCode {
    LONG value;
    LONG type;
    Text description;
};

struct CommandRow {
    LONG number;
    LONG operation;
    std::initializer_list<DataItem> request = {};  // wire order
    std::initializer_list<DataItem> reply = {};    // wire order, beginning with response_code, device_status
    std::initializer_list<ResponseCode> codes = {};  // ascending values
};

// --- the interpreter ----------------------------------------------------------------------------

IDDCommand* compute(IDDKernel* Kernel, IDDComponentModel* ComponentModel, IDDCommand** Obj, const CommandRow& row);

// The evaluation of deviceVariables[index].MEMBER for a data item: the member's own reference, or
// Nothing after reporting why to the host's error log.
ComPtr<IDDItemReference> evaluate(IDDKernel* Kernel, IDDComponentModel* ComponentModel,
                                  const DeviceVariableReference& r);

}  // namespace dd::cmd

// The one line of a command whose content is its row (dd::cmd::rows::<name>).
#define DD_COMMAND_ROW(name)                                                                                    \
    IDDCommand* dd::ComputeCmdAttrs_##name(IDDKernel* Kernel, IDDComponentModel* ComponentModel, IDDCommand** Obj) { \
        return dd::cmd::compute(Kernel, ComponentModel, Obj, dd::cmd::rows::name);                              \
    }
