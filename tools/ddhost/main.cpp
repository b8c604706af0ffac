// ddhost: a command-line host for a device package. Loads the package through its entry points,
// registers its items and shows its identity, items, computed attributes and host-call traces.
#include <sys/auxv.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <csignal>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/package.h"
#include "hostlib/host.h"
#include "hostlib/inspect.h"
#include "hostlib/instruments.h"
#include "hostlib/menus.h"
#include "hostlib/methods.h"
#include "hostlib/prompt.h"
#include "hostlib/runtime.h"
#include "hostlib/values.h"
#include "hostlib/variables.h"
#include "tools/ddhost/line.h"
#include "tools/ddhost/run.h"
#include "tools/ddhost/transcript.h"

namespace {

constexpr const char* kPackageFile = "KDXQVLHR500K90302.so";

std::string usage() {
    return "usage: ddhost [--package PATH] [--set NAME=VALUE]... COMMAND\n"
           "commands:\n"
           "  info                 identity, version, server name and path, standard menu entries\n"
           "  list [KIND]          registered items (KIND: variable, command, menu, method, relation,\n"
           "                       unit, refresh, writeasone, array, collection)\n"
           "  show ITEM [--json]   the item's computed attributes\n"
           "  trace ITEM           the host calls the package makes to compute the item\n"
           "  menu [MENU]          the labelled menu tree (default root_menu)\n"
           "  run METHOD           runs a method: answers from --answers FILE, else from standard input\n"
           "options: --lang en|fr|de|kt (texts shown), --answers FILE (run; - for standard input),\n"
           "  --verbose (run: every call),\n"
           "  --json (show)\n" + ddhost::answersUsage();
}

struct Failure {
    std::string message;
};

[[noreturn]] void fail(std::string message) { throw Failure{std::move(message)}; }

void check(HRESULT hr, const std::string& what) {
    if (FAILED(hr)) fail(what + " failed: " + hresultName(hr));
}

// Standard output through one buffer that keeps the first write error (a full disk, a closed pipe), so
// that a lost listing ends with an error and not with exit 0.
class Output final : public std::streambuf {
public:
    Output() { setp(buffer_.data(), buffer_.data() + buffer_.size()); }
    int error() const { return error_; }

protected:
    int_type overflow(int_type c) override {
        if (!drain()) return traits_type::eof();
        if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
        *pptr() = traits_type::to_char_type(c);
        pbump(1);
        return c;
    }
    int sync() override { return drain() ? 0 : -1; }

private:
    bool drain() {
        for (const char* p = pbase(); p < pptr() && !error_;) {
            const ssize_t n = ::write(STDOUT_FILENO, p, static_cast<std::size_t>(pptr() - p));
            if (n > 0) p += n;
            else if (n == 0 || errno != EINTR) error_ = n == 0 ? EIO : errno;
        }
        setp(buffer_.data(), buffer_.data() + buffer_.size());
        return !error_;
    }

    std::array<char, 1 << 16> buffer_;
    int error_ = 0;
};

// Why the package file at `path` did not load: the reason the runtime gave (the loader's own message where
// the loader refused the file), else the code.
std::string packageFailure(const std::string& path, HRESULT hr) {
    const ErrorInfo info = GetErrorInfo();
    const std::string reason = info.number == hr && !info.description.empty() ? toUtf8(info.description) : hresultName(hr);
    return "cannot load the package " + path + ": " + reason;
}

// `file` in ddhost's own folder: the program's file as /proc tells it, or where /proc is not mounted the path
// it was started by (from the folder it started in, which it never leaves), links followed.
std::string besideExecutable(const char* file) {
    std::string self(4096, '\0');
    const ssize_t n = readlink("/proc/self/exe", self.data(), self.size() - 1);
    if (n > 0) {
        self.resize(static_cast<std::size_t>(n));
    } else {
        const auto* started = reinterpret_cast<const char*>(getauxval(AT_EXECFN));
        const std::unique_ptr<char, decltype(&std::free)> real(started ? realpath(started, nullptr) : nullptr,
                                                               &std::free);
        if (!real) return file;
        self = real.get();
    }
    const auto slash = self.rfind('/');
    return (slash == std::string::npos ? std::string(".") : self.substr(0, slash)) + "/" + file;
}

// The kinds a KIND word of `list` stands for ("relation": all three relation kinds).
std::vector<DDItemKind> parseKind(const std::string& word) {
    static const std::pair<const char*, std::vector<DDItemKind>> kinds[] = {
        {"variable", {DDItemKind_Variable}},   {"command", {DDItemKind_Command}},
        {"menu", {DDItemKind_Menu}},           {"method", {DDItemKind_Method}},
        {"array", {DDItemKind_ItemArray}},     {"collection", {DDItemKind_Collection}},
        {"unit", {DDItemKind_UnitRelation}},   {"refresh", {DDItemKind_RefreshRelation}},
        {"writeasone", {DDItemKind_WriteAsOneRelation}},
        {"relation", {DDItemKind_UnitRelation, DDItemKind_RefreshRelation, DDItemKind_WriteAsOneRelation}},
    };
    std::string w = word;
    if (!w.empty() && w.back() == 's') w.pop_back();
    for (const auto& [name, kind] : kinds)
        if (w == name) return kind;
    return {};
}

constexpr std::string_view kCommands[] = {"info", "list", "show", "trace", "menu", "run"};

constexpr DDItemKind kAllKinds[] = {
    DDItemKind_Variable,        DDItemKind_Command,      DDItemKind_Menu,
    DDItemKind_Method,          DDItemKind_UnitRelation, DDItemKind_WriteAsOneRelation,
    DDItemKind_RefreshRelation, DDItemKind_ItemArray,    DDItemKind_Collection,
};

class Tool {
public:
    Tool(std::string packagePath, std::vector<std::pair<std::string, std::string>> values, std::string language = "en")
        : packagePath_(std::move(packagePath)), values_(std::move(values)), language_(fromUtf8(language)) {
        if (const HRESULT hr = host_.loadPackage(packagePath_); FAILED(hr)) fail(packageFailure(packagePath_, hr));
    }

    void info() {
        if (!values_.empty()) registerAll();  // only to check them: no value changes what info shows
        IKernelInformation* ki = host_.kernelInformation();
        if (!ki) fail("the package offers no KernelInformation");
        auto text = [](HRESULT hr, Bstr& s) -> std::string {
            if (FAILED(hr)) return "(fails: " + hresultName(hr) + ")";
            return s.isNull() ? "(null)" : "\"" + s.utf8() + "\"";
        };
        auto field = [&](const char* name, HRESULT (IKernelInformation::*get)(BSTR*)) {
            Bstr s;
            const HRESULT hr = (ki->*get)(&s);
            std::cout << name << ": " << text(hr, s) << "\n";
        };
        field("ManufacturerName", &IKernelInformation::get_ManufacturerName);
        field("DeviceName", &IKernelInformation::get_DeviceName);
        field("DeviceDescription", &IKernelInformation::get_DeviceDescription);
        field("Version", &IKernelInformation::get_GetLocalVersion);
        field("ServerName", &IKernelInformation::get_ServerName);
        field("ServerPath", &IKernelInformation::get_ServerPath);
        field("ExternalHelpFile", &IKernelInformation::get_ExternalHelpFile);
        auto icon = [&](const char* name, HRESULT (IKernelInformation::*get)(IPictureDisp**)) {
            ComPtr<IPictureDisp> picture;
            const HRESULT hr = (ki->*get)(&picture);
            std::cout << name << ": ";
            if (FAILED(hr) || !picture) {
                std::cout << "(fails: " << hresultName(hr) << ")\n";
                return;
            }
            LONG count = 0;
            picture->get_ImageCount(&count);
            for (LONG i = 0; i < count; ++i) {
                LONG w = 0, h = 0;
                picture->GetImageSize(i, &w, &h);
                std::cout << (i ? ", " : "icon ") << w << "x" << h;
            }
            std::cout << "\n";
        };
        icon("ManufacturerIcon", &IKernelInformation::get_ManufacturerIcon);
        icon("DeviceIcon", &IKernelInformation::get_DeviceIcon);
        std::cout << "StdMenuEntry:\n";
        for (LONG id = 1; id <= 12; ++id) {
            Bstr s;
            const HRESULT hr = ki->get_StdMenuEntry(id, &s);
            std::cout << "  " << id << ": " << text(hr, s) << "\n";
        }
    }

    // Every item grouped by kind, or the items of the given kinds in registration order.
    void list(const std::vector<DDItemKind>& only) {
        registerAll();
        if (only.empty()) {
            for (DDItemKind kind : kAllKinds)
                for (const auto* item : host_.items(kind))
                    std::cout << hostlib::kindName(kind) << " " << item->nameUtf8() << "\n";
            return;
        }
        for (const auto& entry : host_.catalog()->entries())
            if (std::find(only.begin(), only.end(), entry.kind) != only.end())
                std::cout << hostlib::kindName(entry.kind) << " " << toUtf8(entry.name) << "\n";
    }

    // The item's attributes, texts in the chosen language (whole in JSON), and under them what the
    // package reported to the error log while computing it: why a reference came out as Nothing.
    void show(const std::string& name, bool json) {
        hostlib::ItemCore& item = prepare(name);
        const std::size_t reported = host_.errorMessages().size();
        check(host_.compute(item), "computing " + name);
        hostlib::Node node = hostlib::inspect(item.itemFace());
        const std::vector<std::string> messages = host_.errorMessages();
        shownValue(item, node, json);
        if (messages.size() > reported) {
            hostlib::Node log{"error log", "", {}};
            for (auto m = messages.begin() + static_cast<std::ptrdiff_t>(reported); m != messages.end(); ++m)
                log.children.push_back({"message", *m, {}});
            node.children.push_back(std::move(log));
        }
        std::cout << (json ? hostlib::renderJson(node) + "\n" : hostlib::renderText(node, language_));
    }

    void trace(const std::string& name) {
        hostlib::ItemCore& item = prepare(name);
        auto& in = hostlib::Instruments::get();
        in.clearTrace();
        in.setTracing(true);
        const HRESULT hr = host_.compute(item);
        in.setTracing(false);
        for (const auto& line : in.trace()) std::cout << line << "\n";
        check(hr, "computing " + name);
    }

    void menu(const std::string& name) {
        hostlib::ItemCore& root = prepare(name);
        if (root.itemKind() != DDItemKind_Menu) fail(ddhost::readable(name) + " is not a menu");
        std::set<std::u16string> shown;
        menuTree(root, 0, shown);
    }

    void run(const std::string& name, const std::string& answersFile, bool verbose) {
        hostlib::ItemCore& item = prepare(name);
        if (item.itemKind() != DDItemKind_Method) fail(ddhost::readable(name) + " is not a method");
        ddhost::runMethod(host_, item, {answersFile, verbose, language_});
    }

private:
    // A variable's value as a person reads it, as the run's now: line gives it ("1 (Frequency Output)", "0.50 ms
    // (5 in the device)"); in JSON also what shows, the number read of a scaled value and the value the device
    // holds, under keys of their own. Its type and unit are found as a run finds them.
    void shownValue(hostlib::ItemCore& item, hostlib::Node& node, bool json) {
        const auto* variable = hostlib::hostCast<hostlib::DDVariable>(item.itemFace());
        const auto line = std::find_if(node.children.begin(), node.children.end(),
                                       [](const hostlib::Node& n) { return n.key == "value"; });
        if (!variable || line == node.children.end()) return;
        const auto types = hostlib::valueTypes(host_);
        const auto known = types.find(item.nameUtf8());
        const hostlib::ValueType type = known == types.end() ? hostlib::valueType(*variable) : known->second;
        const hostlib::HostPromptResolver variables(host_, hostlib::registrationIds(host_));
        const VARIANT& value = variable->value().raw();
        line->value = hostlib::showHeld(type, value, language_, &variables);
        if (!json) return;
        line->children = {{"shown", hostlib::showValue(type, value, language_, &variables), {}}};
        if (const auto scaled = hostlib::scaledValue(type, value)) line->children.push_back({"scaled", *scaled, {}});
        line->children.push_back({"in the device", hostlib::heldValue(type, value), {}});
    }

    std::string labelOf(hostlib::ItemCore& item) {
        host_.compute(item);
        std::u16string label;
        if (auto* v = hostlib::hostCast<hostlib::DDVariable>(item.itemFace()); v && v->label()) label = *v->label();
        if (auto* m = hostlib::hostCast<hostlib::DDMenu>(item.itemFace()); m && m->label()) label = m->label()->view();
        if (auto* m = hostlib::hostCast<hostlib::DDMethod>(item.itemFace()); m && m->label()) label = m->label()->view();
        return toUtf8(hostlib::languageText(label, language_));
    }

    // A menu's line (with the qualifiers of the entry that leads to it), then its entries beneath.
    void menuTree(hostlib::ItemCore& menu, int depth, std::set<std::u16string>& shown, const std::string& marks = "") {
        const std::string indent(static_cast<std::size_t>(depth) * 2, ' ');
        const std::string label = labelOf(menu);
        std::cout << indent << label << (label.empty() ? "" : " ") << "(" << menu.nameUtf8() << ")" << marks << "\n";
        if (!shown.insert(menu.name()).second) return;  // each menu's entries once
        auto* m = hostlib::hostCast<hostlib::DDMenu>(menu.itemFace());
        auto* list = m ? hostlib::hostCast<hostlib::DDMenuItemList>(m->items()) : nullptr;
        if (!list) return;
        for (const auto& entry : list->entries()) {
            auto* e = hostlib::hostCast<hostlib::DDMenuItem>(entry.get());
            std::u16string name;
            LONG kind = 0;
            if (!e || !hostlib::referenceIdentity(e->reference(), name, kind)) continue;
            const std::string qualifiers = hostlib::qualifierText(*e);
            const std::string marks = qualifiers.empty() ? "" : " [" + qualifiers + "]";
            hostlib::ItemCore* target = host_.find(std::u16string_view(name), static_cast<DDItemKind>(kind));
            if (!target) {
                std::cout << indent << "  ? " << toUtf8(name) << marks << "\n";
            } else if (kind == DDItemKind_Menu) {
                menuTree(*target, depth + 1, shown, marks);
            } else {
                const std::string l = labelOf(*target);
                std::cout << indent << "  " << (kind == DDItemKind_Method ? "> " : "- ") << l << (l.empty() ? "" : " ")
                          << "(" << toUtf8(name) << ")" << marks << "\n";
            }
        }
    }

    // Registers every item and gives the --set values, each checked against its variable's type.
    void registerAll() {
        check(host_.registerAll(), "registering the items");
        if (values_.empty()) return;
        // The types come from a host of their own: computing appends to what an item already holds, and
        // show, trace and run compute this host's items again.
        hostlib::Host types;
        if (const HRESULT hr = types.loadPackage(packagePath_); FAILED(hr)) fail(packageFailure(packagePath_, hr));
        check(types.registerAll(), "registering the items");
        for (const auto& [variable, value] : values_) {
            Variant checked = checkedValue(types, variable, value);
            types.setValue(variable, checked);
            host_.setValue(variable, std::move(checked));
        }
    }

    // A --set value, read by the variable's type as the package computes it in `types`, once, with the values
    // set before.
    static Variant checkedValue(hostlib::Host& types, const std::string& variable, const std::string& written) {
        const std::string given = "--set " + ddhost::readable(variable + "=" + written) + ": ";
        hostlib::ItemCore* core = types.find(std::string_view(variable), DDItemKind_Variable);
        if (!core) fail(given + "no variable named " + ddhost::readable(variable));
        if (core->computeState() != hostlib::ItemCore::ComputeState::Done)
            check(types.compute(*core), given + "computing " + variable);
        const auto* computed = hostlib::hostCast<hostlib::DDVariable>(core->itemFace());
        if (!computed) fail(given + variable + " has no computed attributes");
        const hostlib::ValueType type = hostlib::valueType(*computed);
        auto value = hostlib::readValue(type, written);
        if (!value) fail(given + variable + " takes " + hostlib::takes(type));
        return std::move(*value);
    }

    // Registers everything, applies --set values and finds the item (any kind).
    hostlib::ItemCore& prepare(const std::string& name) {
        registerAll();
        for (DDItemKind kind : kAllKinds)
            if (auto* item = host_.find(std::string_view(name), kind)) return *item;
        fail("no item named " + ddhost::readable(name));
    }

    std::string packagePath_;
    std::vector<std::pair<std::string, std::string>> values_;
    std::u16string language_;
    hostlib::Host host_;
};

int run(int argc, char** argv) {
    std::string package = besideExecutable(kPackageFile);
    std::vector<std::pair<std::string, std::string>> values;
    std::vector<std::string> args;
    bool json = false, verbose = false;
    std::string language = "en", answers;
    bool answersGiven = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--lang" || a == "--answers") {
            if (i + 1 >= argc) fail(a + " needs a value");
            if (a == "--answers" && std::exchange(answersGiven, true)) fail("--answers is given twice");
            (a == "--lang" ? language : answers) = argv[++i];
            if (a == "--lang" && language != "en" && language != "fr" && language != "de" && language != "kt")
                fail("--lang takes en, fr, de or kt");
            if (a == "--answers" && answers.empty()) fail("--answers needs a path");
        } else if (a == "--package" || a == "--set") {
            if (i + 1 >= argc) fail(a + " needs a value");
            const std::string v = argv[++i];
            if (a == "--package") {
                // A path, never a name for the loader to search: a bare file name is in the working folder.
                if (v.empty()) fail("--package needs a path");
                package = v;
            } else {
                const std::string pair(ddhost::withoutTrailingBlanks(v));
                const auto eq = pair.find('=');
                if (eq == std::string::npos || eq == 0) fail("--set needs NAME=VALUE");
                values.emplace_back(pair.substr(0, eq), pair.substr(eq + 1));
            }
        } else if (a == "--json") {
            json = true;
        } else if (a == "--verbose") {
            verbose = true;
        } else if (a == "-h" || a == "--help") {
            std::cout << usage();
            return 0;
        } else if (a.size() > 1 && a[0] == '-') {
            fail("unknown option " + ddhost::readable(a));
        } else {
            args.push_back(a);
        }
    }
    if (args.empty()) {
        std::cerr << usage();
        return 2;
    }
    const std::string& command = args[0];
    // An option of one command alone, given to another command, is an error (the global options serve all).
    const struct {
        bool given;
        const char* option;
        const char* owner;
    } ownOptions[] = {{json, "--json", "show"}, {verbose, "--verbose", "run"}, {answersGiven, "--answers", "run"}};
    if (std::find(std::begin(kCommands), std::end(kCommands), command) == std::end(kCommands))
        fail("unknown command " + ddhost::readable(command) + " (see ddhost --help)");
    for (const auto& o : ownOptions)
        if (o.given && command != o.owner)
            fail(std::string(o.option) + " is an option of " + o.owner + ", not of " + command);
    auto needs = [&](std::size_t n) {
        if (args.size() != n) fail(command + ": wrong number of arguments (see ddhost --help)");
    };
    if (command == "info") {
        needs(1);
        Tool(package, values).info();
    } else if (command == "list") {
        if (args.size() > 2) fail("list takes at most one KIND");
        std::vector<DDItemKind> kind;
        if (args.size() == 2) {
            kind = parseKind(args[1]);
            if (kind.empty()) fail("unknown kind " + ddhost::readable(args[1]));
        }
        Tool(package, values).list(kind);
    } else if (command == "show") {
        needs(2);
        Tool(package, values, language).show(args[1], json);
    } else if (command == "trace") {
        needs(2);
        Tool(package, values).trace(args[1]);
    } else if (command == "menu") {
        if (args.size() > 2) fail("menu takes at most one MENU");
        Tool(package, values, language).menu(args.size() == 2 ? args[1] : "root_menu");
    } else {
        needs(2);  // run
        Tool(package, values, language).run(args[1], answers, verbose);
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // A closed pipe is a write error like any other, not a silent end.
    std::signal(SIGPIPE, SIG_IGN);
    Output output;
    std::streambuf* const standard = std::cout.rdbuf(&output);
    int status = 1;
    int signal = 0;  // the signal that ended the run ends ddhost, once everything is written
    try {
        status = run(argc, argv);
    } catch (const ddhost::RunFailure& f) {
        std::cout.flush();
        std::cerr.clear();  // a write that a signal cut short leaves the error line its place
        std::cerr << "ddhost: " << f.what() << "\n";
        status = f.status;
        signal = f.signal;
    } catch (const Failure& f) {
        std::cout.flush();
        std::cerr << "ddhost: " << f.message << "\n";
    } catch (const std::exception& e) {
        std::cout.flush();
        std::cerr << "ddhost: " << e.what() << "\n";
    }
    std::cout.flush();
    std::cout.rdbuf(standard);
    if (output.error()) {
        std::cerr << "ddhost: cannot write output: " << std::strerror(output.error()) << "\n";
        status = std::max(status, 1);
    }
    if (signal) {
        std::cerr.flush();
        ddhost::endBy(signal);
    }
    return status;
}
