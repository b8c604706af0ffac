// Forward declarations of the host interfaces.
#pragma once

#include "platform/com.h"

// Declaring these ahead lets one interface take another by pointer before its definition. For
// example, IDDKernel in host/items.h takes IDDItemArray and IDDCollection, which host/items.h does
// not define.
struct IDDItemReference;
struct IDDReferenceList;
struct IDDItem;
struct IDDItemCatalog;
struct IDDErrorLog;
struct IDDKernel;
struct IDDComponentModel;
struct IDDEditDisplay;

struct IDDVariable;
struct IDDVariableType;
struct IDDClassSet;
struct IDDEnumValue;
struct IDDBitEnumValue;
struct IDDStatusClassSet;
struct IDDOutputClassList;
struct IDDOutputClass;
struct IDDIndexList;

struct IDDCollection;
struct IDDMemberList;
struct IDDMember;
struct IDDItemArray;
struct IDDElementList;
struct IDDElement;
struct IDDUnitRelation;
struct IDDRefreshRelation;
struct IDDWriteAsOneRelation;
struct IDDVariableReferenceList;
struct IDDWriteAsOneItemList;
struct IDDWriteAsOneItem;

// These are in the same order that host/commands.h defines them. IDDCommand's getters name the two
// lists that are defined after it.
struct IDDCommand;
struct IDDTransactionList;
struct IDDTransaction;
struct IDDDataItemList;
struct IDDDataItem;
struct IDDResponseCodeList;
struct IDDResponseCode;

struct IDDMethod;
struct IDDMethodRuntime;
struct IDDMethodExecution;
struct IDDCharArray;

struct IDDMenu;
struct IDDMenuItemList;
struct IDDMenuItem;

struct IKernelInformation;
struct IDDDataModel;
